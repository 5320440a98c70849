// Events on the program's top-level windows: exposure repaints from the surface; pointer and
// keys become the window manager's input in screen coordinates (the pointer's own, which stay
// right while the window moves under it); a move or resize by the window manager becomes the
// window's placement (WM_MOVE, WM_SIZE, GetWindowRect); focus coming and going becomes
// activation and deactivation; the window manager's close request becomes WM_CLOSE; and
// another process of this layer asks for ShowWindow or SetForegroundWindow, which run here,
// on the window's own thread, as Windows delivers them through the owner's queue.
// Not done: the mouse wheel, key repeat counts, input methods.
#include <functional>
#include <thread>

#include "../../include/w32/user.h"
#include "../../user/focus.h"
#include "../../user/input.h"
#include "../../user/message_queue.h"
#include "../../user/window.h"
#include "keyboard.h"
#include "top_level.h"
#include "x11.h"

namespace display::x11 {

namespace {

constexpr long kLastShowCommand = 11;  // SW_FORCEMINIMIZE

// Runs a window manager call on the thread that owns the window, as the window's queue would.
void RunOnWindowThread(HWND hwnd, const std::function<void()>& task)
{
    user::Window* window = user::WindowOf(hwnd);
    if (!window)
        return;
    if (window->thread == std::this_thread::get_id())
        task();
    else
        user::RunOnThread(window->thread, task);
}

void PostPointer(HWND hwnd, user::InputKind kind, unsigned int button, int xRoot, int yRoot)
{
    user::InputEvent input;
    input.kind = kind;
    input.screen = POINT{xRoot, yRoot};
    input.topLevel = hwnd;
    switch (button) {
    case Button1:
        input.button = user::MouseButton::Left;
        break;
    case Button2:
        input.button = user::MouseButton::Middle;
        break;
    case Button3:
        input.button = user::MouseButton::Right;
        break;
    default:
        if (kind != user::InputKind::Move)
            return;  // the wheel and further buttons have no messages here
        break;
    }
    user::PostInput(input);
}

void PostKey(HWND hwnd, XKeyEvent& key)
{
    bool down = key.type == KeyPress;
    KeySym unshifted = XLookupKeysym(&key, 0);
    KeySym typed = NoSymbol;
    char text[16];
    XLookupString(&key, text, sizeof text, &typed, nullptr);
    UINT virtualKey = VirtualKeyOf(unshifted);
    if (virtualKey) {
        user::InputEvent input;
        input.kind = down ? user::InputKind::KeyDown : user::InputKind::KeyUp;
        input.virtualKey = virtualKey;
        input.topLevel = hwnd;
        user::PostInput(input);
        return;
    }
    // A key without a virtual key of its own types its character directly.
    if (WCHAR character = ExtraCharacterOf(typed); down && character) {
        user::InputEvent input;
        input.kind = user::InputKind::Char;
        input.character = character;
        input.topLevel = hwnd;
        user::PostInput(input);
    }
}

// The enabled, visible window that `hwnd` owns, if any (the modal dialog of a disabled owner).
HWND EnabledOwnedWindow(HWND hwnd)
{
    for (HWND candidate : user::TopLevelWindows()) {
        user::Window* window = user::WindowOf(candidate);
        if (window && window->owner == hwnd && window->IsVisibleFlag() && !window->IsDisabledFlag())
            return candidate;
    }
    return nullptr;
}

void OnFocusIn(HWND hwnd, const XFocusChangeEvent& focus)
{
    if (focus.detail == NotifyPointer || focus.detail == NotifyPointerRoot || focus.detail == NotifyDetailNone)
        return;
    user::Window* window = user::WindowOf(hwnd);
    if (!window || !window->IsVisibleFlag())
        return;
    if (window->IsDisabledFlag()) {
        // The owner of a modal dialog passes the focus to the dialog, as a click on it would.
        if (HWND dialog = EnabledOwnedWindow(hwnd)) {
            RunOnWindowThread(dialog, [dialog] {
                if (GetActiveWindow() != dialog)
                    SetActiveWindow(dialog);
            });
            TopLevelActivated(dialog);
        }
        return;
    }
    RunOnWindowThread(hwnd, [hwnd] {
        if (GetActiveWindow() != hwnd)
            SetActiveWindow(hwnd);
    });
}

// Whether the X focus now rests on one of the program's windows (or inside one).
bool FocusIsOurs()
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(Connection(), &focus, &revert);
    for (int depth = 0; focus && focus != PointerRoot && focus != Root() && depth < 16; ++depth) {
        if (HandleOfXWindow(focus))
            return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(Connection(), focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

void OnFocusOut(const XFocusChangeEvent& focus)
{
    // Grabs and moves inside the window are not a change of program.
    if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyInferior ||
        focus.detail == NotifyPointer)
        return;
    HWND active = user::ActiveWindow();
    if (!active || FocusIsOurs())
        return;
    RunOnWindowThread(active, [] { user::DeactivateForOtherProgram(); });
}

void OnClientMessage(HWND hwnd, const XClientMessageEvent& message)
{
    const Atoms& atoms = Names();
    if (message.format != 32)
        return;
    if (message.message_type == atoms.wmProtocols && static_cast<Atom>(message.data.l[0]) == atoms.wmDeleteWindow) {
        user::Window* window = user::WindowOf(hwnd);
        if (window && !window->IsDisabledFlag())
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    if (message.message_type == atoms.layerShowWindow) {
        long command = message.data.l[0];
        if (command < SW_HIDE || command > kLastShowCommand)
            return;  // not a show command: ignored, as a bad request from outside must be
        RunOnWindowThread(hwnd, [hwnd, command] { ShowWindow(hwnd, static_cast<int>(command)); });
        return;
    }
    if (message.message_type == atoms.layerSetForeground)
        RunOnWindowThread(hwnd, [hwnd] { SetForegroundWindow(hwnd); });
}

// The window manager moved or sized the window (or confirmed the layer's own move): the
// program's window takes that place, as if it had been moved by SetWindowPos. Every report
// waiting for the window is taken, in order; the place after the last one counts.
void OnConfigure(HWND hwnd, XEvent& event)
{
    RECT place{};
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
        do {
            changed = TakeServerPlace(hwnd, event.xconfigure, &place) || changed;
        } while (XCheckTypedWindowEvent(Connection(), event.xany.window, ConfigureNotify, &event));
    }
    if (!changed)
        return;
    RunOnWindowThread(hwnd, [hwnd, place] {
        RECT current{};
        if (GetWindowRect(hwnd, &current) && !EqualRect(&current, &place))
            SetWindowPos(hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

}  // namespace

bool HandleTopLevelEvent(XEvent& event)
{
    HWND hwnd = HandleOfXWindow(event.xany.window);
    if (!hwnd)
        return false;
    switch (event.type) {
    case Expose: {
        const XExposeEvent& expose = event.xexpose;
        PutSurface(hwnd, RECT{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        NoteEventTime(event.xbutton.time);
        PostPointer(hwnd, event.type == ButtonPress ? user::InputKind::ButtonDown : user::InputKind::ButtonUp,
                    event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root);
        break;
    case MotionNotify: {
        // Only the newest position of a run of motion counts.
        {
            std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
            while (XCheckTypedWindowEvent(Connection(), event.xany.window, MotionNotify, &event)) {
            }
        }
        NoteEventTime(event.xmotion.time);
        PostPointer(hwnd, user::InputKind::Move, 0, event.xmotion.x_root, event.xmotion.y_root);
        break;
    }
    case KeyPress:
    case KeyRelease:
        NoteEventTime(event.xkey.time);
        PostKey(hwnd, event.xkey);
        break;
    case ConfigureNotify:
        OnConfigure(hwnd, event);
        break;
    case FocusIn:
        OnFocusIn(hwnd, event.xfocus);
        break;
    case FocusOut:
        OnFocusOut(event.xfocus);
        break;
    case ClientMessage:
        OnClientMessage(hwnd, event.xclient);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace display::x11
