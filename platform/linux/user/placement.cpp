// Showing, moving and sizing: ShowWindow, SetWindowPos, MoveWindow, deferred batches, and the
// rectangles and coordinate mappings of windows.
#include "placement.h"

#include <algorithm>

#include "../common/handle_table.h"
#include "../display/display.h"
#include "../include/w32/kernel.h"
#include "focus.h"
#include "foreign_windows.h"
#include "nonclient.h"
#include "painting.h"

namespace user {

namespace {

std::vector<HWND>& SiblingList(Window* window)
{
    if (Window* parent = ParentOf(window))
        return parent->children;
    return TopLevelWindows();
}

// Puts the window after `insertAfter` among its siblings (HWND_TOP: first, HWND_BOTTOM: last).
bool Reorder(Window* window, HWND insertAfter)
{
    auto& siblings = SiblingList(window);
    auto current = std::find(siblings.begin(), siblings.end(), window->handle);
    if (current == siblings.end())
        return false;
    size_t before = static_cast<size_t>(current - siblings.begin());
    siblings.erase(current);
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(window->handle);
    } else {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST ||
            after == siblings.end())
            siblings.insert(siblings.begin(), window->handle);
        else
            siblings.insert(std::next(after), window->handle);
    }
    auto now = std::find(siblings.begin(), siblings.end(), window->handle);
    return static_cast<size_t>(now - siblings.begin()) != before;
}

void ChangeVisibility(Window* window, bool visible)
{
    if (visible == window->IsVisibleFlag())
        return;
    if (visible) {
        window->style |= WS_VISIBLE;
        InvalidateWholeWindow(window, true);
    } else {
        window->style &= ~WS_VISIBLE;
        InvalidateUnderChild(window, window->rect);
    }
    if (!window->IsChild())
        display::TopLevelShown(window->handle, visible);
}

struct DeferredMove {
    HWND hwnd;
    HWND insertAfter;
    int x, y, width, height;
    UINT flags;
};
using DeferredBatch = std::vector<DeferredMove>;

common::HandleTable<DeferredBatch>& Batches()
{
    static auto* batches = new common::HandleTable<DeferredBatch>(0x300010, 0x10);
    return *batches;
}

Window* OwnWindowOrFail(HWND hwnd)
{
    Window* window = WindowOf(hwnd);
    if (!window)
        Fail(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

}  // namespace

void RecalculateClientArea(Window* window)
{
    RECT rect = window->rect;
    CallProcedure(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rect));
    // The answer is the client area in the parent's coordinates; keep it inside the window.
    RECT client{rect.left - window->rect.left, rect.top - window->rect.top, rect.right - window->rect.left,
                rect.bottom - window->rect.top};
    client.left = std::clamp<LONG>(client.left, 0, window->Width());
    client.top = std::clamp<LONG>(client.top, 0, window->Height());
    client.right = std::clamp<LONG>(client.right, client.left, window->Width());
    client.bottom = std::clamp<LONG>(client.bottom, client.top, window->Height());
    window->client = client;
}

LPARAM ClientSizeParam(const Window* window)
{
    RECT client = ClientRectInClient(window);
    return MAKELPARAM(client.right, client.bottom);
}

LPARAM ClientOriginParam(const Window* window)
{
    POINT origin = window->IsChild() ? POINT{window->rect.left + window->client.left, window->rect.top + window->client.top}
                                     : ClientOriginOnScreen(window);
    return MAKELPARAM(origin.x, origin.y);
}

void SendSizeAndMove(Window* window)
{
    CallProcedure(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(window));
    if (!window->destroyed)
        CallProcedure(window, WM_MOVE, 0, ClientOriginParam(window));
}

void HideForDestruction(Window* window)
{
    ChangeVisibility(window, false);
    LeaveFocusAndActivation(window);
}

bool PlaceWindow(Window* window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    auto keep = FindWindowRecord(window->handle);
    WINDOWPOS position{window->handle, insertAfter, x, y, width, height, flags};
    if (flags & SWP_NOMOVE) {
        position.x = window->rect.left;
        position.y = window->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        position.cx = window->Width();
        position.cy = window->Height();
    }
    position.cx = std::max(position.cx, 0);
    position.cy = std::max(position.cy, 0);
    CallProcedure(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    if (window->destroyed)
        return false;

    RECT old = window->rect;
    RECT oldClient = window->client;
    bool moved = position.x != old.left || position.y != old.top;
    bool sized = position.cx != old.right - old.left || position.cy != old.bottom - old.top;
    bool frameChanged = (position.flags & SWP_FRAMECHANGED) != 0;
    bool visible = window->IsVisibleFlag();

    if (moved || sized || frameChanged) {
        if (visible && window->IsChild())
            InvalidateUnderChild(window, old);
        window->rect = RECT{position.x, position.y, position.x + position.cx, position.y + position.cy};
        if (sized || frameChanged)
            RecalculateClientArea(window);
        if (!window->IsChild()) {
            ResizeSurfaceOf(window);
            display::TopLevelMoved(window->handle);
        }
        if (visible && (window->IsChild() || sized || frameChanged))
            InvalidateWholeWindow(window, true);
    }
    if (!(position.flags & SWP_NOZORDER) && Reorder(window, position.hwndInsertAfter) && visible)
        InvalidateWholeWindow(window, true);
    if (position.flags & SWP_SHOWWINDOW)
        ChangeVisibility(window, true);
    if (position.flags & SWP_HIDEWINDOW) {
        ChangeVisibility(window, false);
        LeaveFocusAndActivation(window);
    }
    if (!window->IsChild() && (position.flags & SWP_SHOWWINDOW) && !(position.flags & SWP_NOACTIVATE))
        ActivateWindow(window, WA_ACTIVE);

    bool clientSized = oldClient.right - oldClient.left != window->client.right - window->client.left ||
                       oldClient.bottom - oldClient.top != window->client.bottom - window->client.top;
    bool clientMoved = moved || oldClient.left != window->client.left || oldClient.top != window->client.top;
    position.flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
    if (!sized && !clientSized)
        position.flags |= SWP_NOSIZE;
    if (!clientMoved)
        position.flags |= SWP_NOMOVE;
    CallProcedure(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    return true;
}

bool ShowWindowRecord(Window* window, int command)
{
    bool wasVisible = window->IsVisibleFlag();
    bool show = true;
    bool activate = !window->IsChild();
    switch (command) {
    case SW_HIDE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        show = false;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        activate = false;
        break;
    default:
        break;
    }
    if (!show) {
        if (!wasVisible)
            return false;
        CallProcedure(window, WM_SHOWWINDOW, FALSE, 0);
        if (!window->destroyed)
            PlaceWindow(window, nullptr, 0, 0, 0, 0,
                        SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    if (!wasVisible) {
        CallProcedure(window, WM_SHOWWINDOW, TRUE, 0);
        if (window->destroyed)
            return false;
        PlaceWindow(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (activate && !window->destroyed && !window->IsDisabledFlag())
        ActivateWindow(window, WA_ACTIVE);
    return wasVisible;
}

Window* WindowUnderPoint(POINT screen, LRESULT* hit)
{
    *hit = HTNOWHERE;
    for (HWND hwnd : TopLevelWindows()) {
        Window* window = WindowOf(hwnd);
        if (!window || !window->IsVisibleFlag() || HitTestWindow(window, screen) == HTNOWHERE)
            continue;
        if (window->IsDisabledFlag()) {
            *hit = HitTestWindow(window, screen);
            return window;
        }
        LRESULT answer = CallProcedure(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        if (answer == HTTRANSPARENT)
            continue;
        // Down through the children under the point: hidden or disabled ones pass it to their parent.
        for (;;) {
            Window* found = nullptr;
            if (answer == HTCLIENT) {
                std::vector<HWND> children = window->children;
                for (HWND childHandle : children) {
                    Window* child = WindowOf(childHandle);
                    if (!child || !child->IsVisibleFlag() || child->IsDisabledFlag() ||
                        HitTestWindow(child, screen) == HTNOWHERE)
                        continue;
                    LRESULT childAnswer = CallProcedure(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                    if (childAnswer == HTTRANSPARENT)
                        continue;
                    found = child;
                    answer = childAnswer;
                    break;
                }
            }
            if (!found)
                break;
            window = found;
        }
        *hit = answer;
        return window;
    }
    return nullptr;
}

}  // namespace user

using namespace user;

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        if (IsForeignWindow(hWnd))
            return ShowForeignWindow(hWnd, nCmdShow) ? TRUE : FALSE;
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return ShowWindowRecord(window, nCmdShow) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    UserLock lock;
    if (Window* window = WindowOf(hWnd))
        return IsReallyVisible(window) ? TRUE : FALSE;
    ForeignWindowFacts facts;
    return DescribeForeignWindow(hWnd, &facts) && facts.visible ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    return window && PlaceWindow(window, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    return window && PlaceWindow(window, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE) ? TRUE : FALSE;
}

HDWP WINAPI BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto batch = std::make_shared<DeferredBatch>();
    batch->reserve(static_cast<size_t>(nNumWindows));
    return reinterpret_cast<HDWP>(Batches().Insert(batch));
}

HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    auto batch = Batches().Find(reinterpret_cast<uintptr_t>(hWinPosInfo));
    if (!batch) {
        Fail(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!FindWindowRecord(hWnd)) {
        // As on Windows, a bad window spoils the whole batch.
        Batches().Remove(reinterpret_cast<uintptr_t>(hWinPosInfo));
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    batch->push_back(DeferredMove{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo)
{
    auto batch = Batches().Remove(reinterpret_cast<uintptr_t>(hWinPosInfo));
    if (!batch) {
        Fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    UserLock lock;
    BOOL result = TRUE;
    for (const DeferredMove& move : *batch) {
        Window* window = WindowOf(move.hwnd);
        if (!window || !PlaceWindow(window, move.insertAfter, move.x, move.y, move.width, move.height, move.flags))
            result = FALSE;
    }
    return result;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    if (!window || !lpRect)
        return FALSE;
    *lpRect = ClientRectInClient(window);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    if (!window || !lpRect)
        return FALSE;
    POINT origin = WindowOriginOnScreen(window);
    *lpRect = RECT{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    POINT origin = ClientOriginOnScreen(window);
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    UserLock lock;
    Window* window = OwnWindowOrFail(hWnd);
    if (!window || !lpPoint)
        return FALSE;
    POINT origin = ClientOriginOnScreen(window);
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    UserLock lock;
    POINT from{0, 0};
    POINT to{0, 0};
    if (hWndFrom) {
        Window* window = OwnWindowOrFail(hWndFrom);
        if (!window)
            return 0;
        from = ClientOriginOnScreen(window);
    }
    if (hWndTo) {
        Window* window = OwnWindowOrFail(hWndTo);
        if (!window)
            return 0;
        to = ClientOriginOnScreen(window);
    }
    int dx = from.x - to.x;
    int dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(static_cast<short>(dx)), static_cast<WORD>(static_cast<short>(dy)));
}

HWND WINAPI WindowFromPoint(POINT Point)
{
    UserLock lock;
    LRESULT hit = HTNOWHERE;
    Window* window = WindowUnderPoint(Point, &hit);
    return window ? window->handle : nullptr;
}

HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    UserLock lock;
    Window* parent = OwnWindowOrFail(hWndParent);
    if (!parent)
        return nullptr;
    RECT client = ClientRectInClient(parent);
    if (!PtInRect(&client, Point))
        return nullptr;
    for (HWND childHandle : parent->children)
        if (Window* child = WindowOf(childHandle); child && PtInRect(&child->rect, Point))
            return childHandle;
    return hWndParent;
}
