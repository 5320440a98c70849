// The "Button" window class: push and default push buttons in the classic raised look, and
// owner-drawn buttons that the parent paints through WM_DRAWITEM.
// Not done: check boxes, radio buttons and group boxes (drawn as push buttons), BS_NOTIFY
// focus notifications, WM_CTLCOLORBTN, bitmaps and images on buttons.
#include "controls.h"

#include <string>

#include "../gdi/edge.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"
#include "control_record.h"

namespace user {

namespace {

const WCHAR kButtonClass[] = u"Button";

struct ButtonInfo {
    HFONT font = nullptr;
    bool pushed = false;      // drawn pressed (BST_PUSHED)
    bool focused = false;     // has the keyboard focus (BST_FOCUS)
    bool mouseDown = false;   // the left button went down on it and the mouse is captured
    bool spaceDown = false;   // the space bar went down while it had the focus
};

ButtonInfo* InfoOf(HWND hwnd)
{
    return user::ControlRecord<ButtonInfo>(hwnd);
}

UINT ButtonKind(HWND hwnd)
{
    return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

void SetPushed(HWND hwnd, ButtonInfo* info, bool pushed)
{
    if (info->pushed == pushed)
        return;
    info->pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Tells the parent the button was clicked. The parent may destroy the button meanwhile, so
// nothing of the button is touched afterwards.
void NotifyClicked(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

bool PointInClient(HWND hwnd, LPARAM lParam)
{
    RECT client;
    GetClientRect(hwnd, &client);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, point) != FALSE;
}

// Ends a press that went nowhere (focus lost, capture taken, window disabled).
void CancelPress(HWND hwnd, ButtonInfo* info)
{
    bool hadCapture = info->mouseDown;
    info->mouseDown = false;
    info->spaceDown = false;
    SetPushed(hwnd, info, false);
    if (hadCapture && GetCapture() == hwnd)
        ReleaseCapture();
}

void OnLeftButtonDown(HWND hwnd, ButtonInfo* info)
{
    SetFocus(hwnd);
    SetCapture(hwnd);
    info->mouseDown = true;
    SetPushed(hwnd, info, true);
}

void OnMouseMove(HWND hwnd, ButtonInfo* info, LPARAM lParam)
{
    if (info->mouseDown)
        SetPushed(hwnd, info, PointInClient(hwnd, lParam));
}

void OnLeftButtonUp(HWND hwnd, ButtonInfo* info, LPARAM lParam)
{
    if (!info->mouseDown)
        return;
    bool inside = PointInClient(hwnd, lParam);
    info->mouseDown = false;  // before ReleaseCapture, so WM_CAPTURECHANGED finds no press
    ReleaseCapture();
    SetPushed(hwnd, info, false);
    if (inside)
        NotifyClicked(hwnd);
}

void OnKeyDown(HWND hwnd, ButtonInfo* info, WPARAM key)
{
    if (key == VK_SPACE && !info->mouseDown) {
        info->spaceDown = true;
        SetPushed(hwnd, info, true);
    } else if (key == VK_RETURN && !info->mouseDown && !info->spaceDown) {
        NotifyClicked(hwnd);
    }
}

void OnKeyUp(HWND hwnd, ButtonInfo* info, WPARAM key)
{
    if (key != VK_SPACE || !info->spaceDown)
        return;
    info->spaceDown = false;
    SetPushed(hwnd, info, false);
    NotifyClicked(hwnd);
}

void PaintOwnerDrawn(HWND hwnd, ButtonInfo* info, HDC hdc)
{
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) | (info->pushed ? ODS_SELECTED : 0) |
                     (info->focused ? ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = hdc;
    GetClientRect(hwnd, &item.rcItem);
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// The classic push button: a black frame around a default button, a raised face (sunken
// while pressed), the text centred (one pixel down and right while pressed, grey when
// disabled) and a dotted focus rectangle inside the face.
void PaintPushButton(HWND hwnd, ButtonInfo* info, HDC hdc)
{
    RECT face;
    GetClientRect(hwnd, &face);
    if (ButtonKind(hwnd) == BS_DEFPUSHBUTTON)
        gdi::PaintEdge(hdc, &face, BDR_RAISEDOUTER, BF_RECT | BF_MONO | BF_ADJUST);
    // BF_SOFT: white outside and grey inside, the classic button rather than the window frame.
    gdi::PaintEdge(hdc, &face, info->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);

    int length = GetWindowTextLengthW(hwnd);
    if (length > 0) {
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        length = GetWindowTextW(hwnd, text.data(), length + 1);
        HGDIOBJ oldFont = info->font ? SelectObject(hdc, info->font) : nullptr;
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT textArea = face;
        if (info->pushed)
            OffsetRect(&textArea, 1, 1);
        DrawTextW(hdc, text.data(), length, &textArea, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (oldFont)
            SelectObject(hdc, oldFont);
    }
    if (info->focused) {
        RECT focus = face;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(hdc, &focus);
    }
}

void OnPaint(HWND hwnd, ButtonInfo* info)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    if (ButtonKind(hwnd) == BS_OWNERDRAW)
        PaintOwnerDrawn(hwnd, info, hdc);
    else
        PaintPushButton(hwnd, info, hdc);
    EndPaint(hwnd, &paint);
}

LRESULT OnGetDialogCode(HWND hwnd)
{
    switch (ButtonKind(hwnd)) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    default:
        return DLGC_BUTTON;
    }
}

LRESULT OnSetState(HWND hwnd, ButtonInfo* info, bool pushed)
{
    SetPushed(hwnd, info, pushed);
    return 0;
}

LRESULT OnGetState(ButtonInfo* info)
{
    return (info->pushed ? BST_PUSHED : 0) | (info->focused ? BST_FOCUS : 0);
}

// The low word of wParam is the new button style; the dialog manager uses it to move the
// default-button frame between push buttons.
LRESULT OnSetStyle(HWND hwnd, WPARAM style, BOOL redraw)
{
    DWORD current = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((current & 0xFFFF0000u) | LOWORD(style)));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT OnClick(HWND hwnd)
{
    if (IsWindowEnabled(hwnd))
        NotifyClicked(hwnd);
    return 0;
}

void OnFocusChanged(HWND hwnd, ButtonInfo* info, bool focused)
{
    info->focused = focused;
    if (!focused)
        CancelPress(hwnd, info);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        user::AttachControlRecord(hwnd, new ButtonInfo);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ButtonInfo* info = InfoOf(hwnd);
    if (!info)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_NCDESTROY:
        user::DetachControlRecord<ButtonInfo>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
        OnPaint(hwnd, info);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the face, or the owner's drawing, covers the whole control
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLeftButtonDown(hwnd, info);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, info, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(hwnd, info, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        if (info->mouseDown)
            CancelPress(hwnd, info);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, info, wParam);
        return 0;
    case WM_KEYUP:
        OnKeyUp(hwnd, info, wParam);
        return 0;
    case WM_SETFOCUS:
        OnFocusChanged(hwnd, info, true);
        return 0;
    case WM_KILLFOCUS:
        OnFocusChanged(hwnd, info, false);
        return 0;
    case WM_ENABLE:
        if (!wParam)
            CancelPress(hwnd, info);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_SETFONT:
        info->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case WM_GETDLGCODE:
        return OnGetDialogCode(hwnd);
    case BM_GETSTATE:
        return OnGetState(info);
    case BM_SETSTATE:
        return OnSetState(hwnd, info, wParam != 0);
    case BM_SETSTYLE:
        return OnSetStyle(hwnd, wParam, static_cast<BOOL>(lParam));
    case BM_CLICK:
        return OnClick(hwnd);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = ButtonWindowProc;
    windowClass.cbWndExtra = sizeof(ButtonInfo*);
    windowClass.lpszClassName = kButtonClass;
    RegisterClassW(&windowClass);
}

}  // namespace user
