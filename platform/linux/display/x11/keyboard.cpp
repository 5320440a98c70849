// Keys: X key symbols mapped to virtual keys (Escape, Enter, Tab, arrows, space, letters,
// digits, modifiers and the editing keys) and to the characters of other printable keys.
// Not done: dead keys and input methods; the numeric keypad gives its digits and arrows.
#include "keyboard.h"

#include "../../include/w32/user.h"

#include <X11/keysym.h>

namespace display::x11 {

UINT VirtualKeyOf(unsigned long keysym)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<UINT>('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<UINT>('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<UINT>('0' + (keysym - XK_0));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<UINT>('0' + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
    switch (keysym) {
    case XK_Escape:
        return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_BackSpace:
        return VK_BACK;
    case XK_space:
    case XK_KP_Space:
        return VK_SPACE;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Prior:
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
        return VK_NEXT;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    default:
        return 0;
    }
}

WCHAR ExtraCharacterOf(unsigned long keysym)
{
    bool madeFromKey = (keysym >= XK_a && keysym <= XK_z) || (keysym >= XK_A && keysym <= XK_Z) ||
                       (keysym >= XK_0 && keysym <= XK_9) || keysym == XK_space;
    if (madeFromKey)
        return 0;
    // Latin-1 key symbols are their own code points; Unicode ones carry theirs plus 0x01000000.
    if ((keysym >= 0x21 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<WCHAR>(keysym);
    if (keysym >= 0x01000100 && keysym <= 0x0100FFFF)
        return static_cast<WCHAR>(keysym - 0x01000000);
    return 0;
}

}  // namespace display::x11
