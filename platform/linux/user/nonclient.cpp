// Frames and captions drawn by the layer. Every 3D edge goes through gdi::PaintEdge; the
// caption glyphs are small pixel pictures so they look the same whatever fonts are installed.
// Not reproduced: no system menu, minimise or maximise buttons, no sizing by the frame, no
// keyboard move; the help button sends WM_HELP at once (the handheld way) rather than
// entering a context-help mode, and caption buttons are tracked with the capture instead of a
// modal loop inside WM_NCLBUTTONDOWN.
#include "nonclient.h"

#include <algorithm>
#include <string>

#include "../gdi/device_context.h"
#include "../gdi/edge.h"
#include "../gdi/font.h"
#include "../include/w32/gdi.h"
#include "dialog.h"
#include "focus.h"
#include "painting.h"

namespace user {

namespace {

bool HasDialogFrame(DWORD style, DWORD exStyle)
{
    return (exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME) || (style & WS_THICKFRAME);
}

bool HasCaption(DWORD style)
{
    return (style & WS_CAPTION) == WS_CAPTION;
}

// The rectangle inside the outer frame (window coordinates), where the caption starts.
RECT InsideFrame(DWORD style, DWORD exStyle, int width, int height)
{
    RECT rc{0, 0, width, height};
    int frame = HasDialogFrame(style, exStyle) ? kDialogFrameWidth : (style & WS_BORDER) ? kBorderWidth : 0;
    rc.left += frame;
    rc.top += frame;
    rc.right -= frame;
    rc.bottom -= frame;
    return rc;
}

RECT CaptionRect(const Window* window)
{
    RECT inside = InsideFrame(window->style, window->exStyle, window->Width(), window->Height());
    return RECT{inside.left, inside.top, inside.right, inside.top + kCaptionHeight};
}

// 8 x 7 cross of the close button and 6 x 8 question mark of the help button.
constexpr const char* kCloseGlyph[] = {"##....##", ".##..##.", "..####..", "...##...",
                                       "..####..", ".##..##.", "##....##"};
constexpr const char* kHelpGlyph[] = {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##.."};

template <size_t Rows>
void DrawGlyph(HDC hdc, const RECT& button, const char* const (&glyph)[Rows], bool pressed, COLORREF color)
{
    int width = static_cast<int>(std::char_traits<char>::length(glyph[0]));
    int height = static_cast<int>(Rows);
    int left = button.left + (button.right - button.left - width) / 2 + (pressed ? 1 : 0);
    int top = button.top + (button.bottom - button.top - height) / 2 + (pressed ? 1 : 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (glyph[y][x] == '#')
                SetPixel(hdc, left + x, top + y, color);
}

void FillSides(HDC hdc, RECT outer, int width, int colorIndex)
{
    HBRUSH brush = GetSysColorBrush(colorIndex);
    RECT top{outer.left, outer.top, outer.right, outer.top + width};
    RECT bottom{outer.left, outer.bottom - width, outer.right, outer.bottom};
    RECT left{outer.left, outer.top, outer.left + width, outer.bottom};
    RECT right{outer.right - width, outer.top, outer.right, outer.bottom};
    FillRect(hdc, &top, brush);
    FillRect(hdc, &bottom, brush);
    FillRect(hdc, &left, brush);
    FillRect(hdc, &right, brush);
}

void PaintCaption(HDC hdc, const Window* window, RECT caption)
{
    const Window* topLevel = window;
    while (topLevel && topLevel->IsChild())
        topLevel = ParentOf(topLevel);
    bool active = topLevel && topLevel->handle == ActiveWindow();
    FillRect(hdc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));

    int buttonsLeft = caption.right;
    for (int hit : {HTCLOSE, HTHELP}) {
        RECT button = CaptionButtonRect(window, hit);
        if (IsRectEmpty(&button))
            continue;
        buttonsLeft = std::min<int>(buttonsLeft, button.left);
        bool pressed = window->trackedCaptionButton == hit && window->trackedButtonPressed;
        RECT face = button;
        gdi::PaintEdge(hdc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        if (hit == HTCLOSE)
            DrawGlyph(hdc, button, kCloseGlyph, pressed, ink);
        else
            DrawGlyph(hdc, button, kHelpGlyph, pressed, ink);
    }

    RECT title{caption.left + 4, caption.top, buttonsLeft - 2, caption.bottom};
    if (title.right > title.left && !window->text.empty()) {
        HGDIOBJ previousFont = SelectObject(hdc, gdi::SystemFont());
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        SetBkMode(hdc, TRANSPARENT);
        DrawTextW(hdc, reinterpret_cast<LPCWSTR>(window->text.c_str()), static_cast<int>(window->text.size()), &title,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(hdc, previousFont);
    }
}

}  // namespace

RECT ClientAreaFor(DWORD style, DWORD exStyle, int width, int height)
{
    RECT rc = InsideFrame(style, exStyle, width, height);
    if (HasCaption(style))
        rc.top += kCaptionHeight;
    if (exStyle & WS_EX_CLIENTEDGE)
        InflateRect(&rc, -kEdgeWidth, -kEdgeWidth);
    if (exStyle & WS_EX_STATICEDGE)
        InflateRect(&rc, -1, -1);
    rc.right = std::max(rc.right, rc.left);
    rc.bottom = std::max(rc.bottom, rc.top);
    return rc;
}

RECT CaptionButtonRect(const Window* window, int hit)
{
    RECT none{0, 0, 0, 0};
    if (!HasCaption(window->style))
        return none;
    RECT caption = CaptionRect(window);
    int top = caption.top + (kCaptionHeight - kCaptionButtonSize) / 2;
    RECT close{caption.right - 2 - kCaptionButtonSize, top, caption.right - 2, top + kCaptionButtonSize};
    bool hasClose = (window->style & WS_SYSMENU) != 0;
    if (hit == HTCLOSE)
        return hasClose ? close : none;
    if (hit == HTHELP && (window->exStyle & WS_EX_CONTEXTHELP)) {
        int right = hasClose ? close.left - 2 : close.right;
        return RECT{right - kCaptionButtonSize, top, right, top + kCaptionButtonSize};
    }
    return none;
}

LRESULT HitTestWindow(const Window* window, POINT screen)
{
    POINT origin = WindowOriginOnScreen(window);
    POINT at{screen.x - origin.x, screen.y - origin.y};
    RECT whole{0, 0, window->Width(), window->Height()};
    if (!PtInRect(&whole, at))
        return HTNOWHERE;
    if (PtInRect(&window->client, at))
        return HTCLIENT;
    for (int hit : {HTCLOSE, HTHELP}) {
        RECT button = CaptionButtonRect(window, hit);
        if (PtInRect(&button, at))
            return hit;
    }
    if (HasCaption(window->style)) {
        RECT caption = CaptionRect(window);
        if (PtInRect(&caption, at))
            return HTCAPTION;
    }
    return HTBORDER;
}

void PaintNonClientArea(Window* window)
{
    window->frameNeeded = false;
    RECT client = window->client;
    RECT whole{0, 0, window->Width(), window->Height()};
    if (EqualRect(&client, &whole))
        return;
    HDC hdc = MakeDeviceContext(window, true, nullptr);
    if (!hdc)
        return;
    RECT rc = whole;
    if (HasDialogFrame(window->style, window->exStyle)) {
        gdi::PaintEdge(hdc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST);
        int gap = kDialogFrameWidth - kEdgeWidth;  // any face between the edge and the caption
        if (gap > 0) {
            FillSides(hdc, rc, gap, COLOR_BTNFACE);
            InflateRect(&rc, -gap, -gap);
        }
    } else if (window->style & WS_BORDER) {
        FillSides(hdc, rc, kBorderWidth, COLOR_WINDOWFRAME);
        InflateRect(&rc, -kBorderWidth, -kBorderWidth);
    }
    if (HasCaption(window->style)) {
        RECT caption{rc.left, rc.top, rc.right, rc.top + kCaptionHeight};
        PaintCaption(hdc, window, caption);
        rc.top += kCaptionHeight;
    }
    if (window->exStyle & WS_EX_CLIENTEDGE)
        gdi::PaintEdge(hdc, &rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (window->exStyle & WS_EX_STATICEDGE)
        gdi::PaintEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    gdi::DeleteDeviceContext(hdc);
}

void PressCaptionButton(Window* window, int hit)
{
    window->trackedCaptionButton = hit;
    window->trackedButtonPressed = true;
    window->frameNeeded = true;
    SetCapture(window->handle);
}

void MoveOverCaptionButton(Window* window, POINT screen)
{
    bool over = HitTestWindow(window, screen) == window->trackedCaptionButton;
    if (over != window->trackedButtonPressed) {
        window->trackedButtonPressed = over;
        window->frameNeeded = true;
    }
}

void ReleaseCaptionButton(Window* window, int hit)
{
    int tracked = window->trackedCaptionButton;
    window->trackedCaptionButton = 0;
    window->trackedButtonPressed = false;
    window->frameNeeded = true;
    if (CaptureWindow() == window->handle)
        ReleaseCapture();
    if (tracked && hit == tracked)
        SendMessageW(window->handle, WM_SYSCOMMAND, tracked == HTCLOSE ? SC_CLOSE : SC_CONTEXTHELP, 0);
}

namespace {

bool IsMouseMove(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
}

bool IsLeftRelease(UINT message)
{
    return message == WM_LBUTTONUP || message == WM_NCLBUTTONUP;
}

bool IsKeyboardMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
}

}  // namespace

void MoveWithPointer(HWND hwnd, POINT start)
{
    RECT original{};
    if (!GetWindowRect(hwnd, &original))
        return;
    POINT grip{start.x - original.left, start.y - original.top};
    auto follow = [&](POINT pointer) {
        SetWindowPos(hwnd, nullptr, pointer.x - grip.x, pointer.y - grip.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    SetCapture(hwnd);
    SendMessageW(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // Mouse messages are taken by their point on the screen, whichever window they were
    // converted for: those that were waiting when the move began went to the window under the
    // pointer, as non-client messages.
    MSG msg;
    while (IsWindow(hwnd) && GetCapture() == hwnd && GetModalLoopMessage(&msg)) {
        if (IsMouseMove(msg.message)) {
            follow(msg.pt);
            continue;
        }
        if (IsLeftRelease(msg.message)) {
            follow(msg.pt);
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(hwnd, nullptr, original.left, original.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (IsKeyboardMessage(msg.message) || (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL) ||
            (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCLBUTTONDBLCLK))
            continue;  // the move has the mouse and the keyboard
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (IsWindow(hwnd))
        SendMessageW(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace user
