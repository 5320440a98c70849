// DefWindowProcW: the default answers of every window (frame and caption, text, painting the
// background, closing, the caption buttons, size and move notifications, icons, colours).
#include <cstring>

#include "../common/text.h"
#include "../display/display.h"
#include "../include/w32/gdi.h"
#include "focus.h"
#include "input_queue.h"
#include "nonclient.h"
#include "placement.h"
#include "window.h"

namespace user {

namespace {

// A class background may be a brush or a system colour index plus one.
HBRUSH BackgroundBrush(const Window* window)
{
    HBRUSH brush = window->windowClass->background;
    auto value = reinterpret_cast<uintptr_t>(brush);
    if (value > 0 && value <= COLOR_INFOBK + 1)
        return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

void SetText(Window* window, LPCWSTR text)
{
    if (text && text[0] == 0xFFFF)
        window->text.clear();  // a resource ordinal (an icon of a static), not text
    else
        window->text = std::u16string(common::View(text));
    if (!window->IsChild())
        display::TopLevelTitleChanged(window->handle);
    if ((window->style & WS_CAPTION) == WS_CAPTION)
        window->frameNeeded = true;
}

LRESULT SendHelp(Window* window)
{
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = window->IsChild() ? static_cast<int>(window->id) : 0;
    help.hItemHandle = window->handle;
    help.dwContextId = 0;
    help.MousePos = CursorPosition();
    return CallProcedure(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
}

}  // namespace

}  // namespace user

using namespace user;

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window)
        return 0;
    switch (Msg) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create)
            SetText(window, create->lpszName);
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        RECT client = ClientAreaFor(window->style, window->exStyle, rect->right - rect->left, rect->bottom - rect->top);
        OffsetRect(&client, rect->left, rect->top);
        *rect = client;
        return 0;
    }
    case WM_NCHITTEST:
        return HitTestWindow(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        PaintNonClientArea(window);
        return 0;
    case WM_NCACTIVATE:
        window->frameNeeded = true;
        return TRUE;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCLOSE || wParam == HTHELP)
            PressCaptionButton(window, static_cast<int>(wParam));
        else if (wParam == HTCAPTION && !window->IsChild())
            return CallProcedure(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return 0;
    case WM_NCLBUTTONUP:
        if (window->trackedCaptionButton)
            ReleaseCaptionButton(window, static_cast<int>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            return CallProcedure(window, WM_CLOSE, 0, 0);
        case SC_CONTEXTHELP:
            SendHelp(window);
            return 0;
        case SC_MOVE:
            // With the mouse (the low bits say from where it was pressed): the window follows it.
            if ((wParam & 0x000F) != 0)
                MoveWithPointer(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        default:
            return 0;
        }
    case WM_HELP:
        // A child's help request goes up to its parent.
        if (window->IsChild())
            if (Window* parent = ParentOf(window))
                return CallProcedure(parent, WM_HELP, wParam, lParam);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(hWnd, &paint);
        EndPaint(hWnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = BackgroundBrush(window);
        if (!brush)
            return 0;
        RECT client = ClientRectInClient(window);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT:
        SetText(window, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return common::CopyToBuffer(window->text, reinterpret_cast<WCHAR*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!position)
            return 0;
        if (!(position->flags & SWP_NOMOVE))
            CallProcedure(window, WM_MOVE, 0, ClientOriginParam(window));
        if (!(position->flags & SWP_NOSIZE) && !window->destroyed)
            CallProcedure(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(window));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            Window* focus = WindowOf(FocusWindow());
            if (!focus || (focus != window && !IsDescendant(window, focus)))
                SetFocus(hWnd);
        }
        return 0;
    case WM_SETICON: {
        HICON* slot = wParam == ICON_BIG ? &window->bigIcon : &window->smallIcon;
        HICON previous = *slot;
        *slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->bigIcon : window->smallIcon);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_MOUSEACTIVATE:
        return 1;  // MA_ACTIVATE
    default:
        return 0;
    }
}
