// Damage and painting. Each window keeps the bounding rectangle of its damaged client area;
// painting happens later, when the queue has nothing else, parents before children, and the
// damaged part of each surface is then presented. Parents do not clip their children, so
// damage to a parent also damages every visible child it touches.
// Not reproduced: update regions are one bounding rectangle (ValidateRect takes away only a
// part that leaves a rectangle); WS_CLIPCHILDREN and WS_CLIPSIBLINGS are not honoured.
#include "painting.h"

#include <algorithm>
#include <cstring>

#include "../display/display.h"
#include "../gdi/device_context.h"
#include "../include/w32/gdi.h"
#include "message_queue.h"
#include "nonclient.h"

namespace user {

namespace {

bool Empty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(result))
        return RECT{0, 0, 0, 0};
    return result;
}

RECT Union(const RECT& a, const RECT& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT rc, int dx, int dy)
{
    return RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

void WakeOwner(const Window* window)
{
    if (window->thread != std::this_thread::get_id())
        WakeThread(window->thread);
}

// Sends WM_NCPAINT when the frame needs drawing; the default procedure draws it.
void PaintFrameIfNeeded(Window* window)
{
    if (!window->frameNeeded)
        return;
    window->frameNeeded = false;
    CallProcedure(window, WM_NCPAINT, 1, 0);
}

// Finds, parents first and bottom sibling first, the next window that needs WM_PAINT.
Window* FindPaintTarget(Window* window, HWND filter)
{
    if (!window->IsVisibleFlag() || window->destroying)
        return nullptr;
    if (!Empty(window->update) && MatchesWindowFilter(window->handle, filter))
        return window;
    PaintFrameIfNeeded(window);
    if (window->destroyed)
        return nullptr;
    std::vector<HWND> children = window->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Window* child = WindowOf(*it))
            if (Window* target = FindPaintTarget(child, filter))
                return target;
    return nullptr;
}

// UpdateWindow: paints the window and then its descendants right away.
void PaintNow(Window* window)
{
    if (!window->IsVisibleFlag() || window->destroying)
        return;
    PaintFrameIfNeeded(window);
    if (!Empty(window->update))
        CallProcedure(window, WM_PAINT, 0, 0);
    std::vector<HWND> children = window->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Window* child = WindowOf(*it))
            PaintNow(child);
}

}  // namespace

void InvalidateClientArea(Window* window, const RECT* area, bool erase)
{
    RECT client = ClientRectInClient(window);
    RECT damaged = area ? Intersection(*area, client) : client;
    if (Empty(damaged))
        return;
    window->update = Union(window->update, damaged);
    window->eraseNeeded = window->eraseNeeded || erase;
    WakeOwner(window);
    for (HWND childHandle : window->children) {
        Window* child = WindowOf(childHandle);
        if (!child || !child->IsVisibleFlag())
            continue;
        RECT touched = Intersection(damaged, child->rect);
        if (Empty(touched))
            continue;
        child->frameNeeded = true;
        RECT inChild = Offset(touched, -child->rect.left - child->client.left, -child->rect.top - child->client.top);
        InvalidateClientArea(child, &inChild, erase);
    }
}

void InvalidateWholeWindow(Window* window, bool erase)
{
    window->frameNeeded = true;
    InvalidateClientArea(window, nullptr, erase);
    WakeOwner(window);
}

void InvalidateUnderChild(const Window* window, const RECT& rectInParent)
{
    Window* parent = ParentOf(window);
    if (!parent)
        return;
    RECT inParentClient = rectInParent;
    InvalidateClientArea(parent, &inParentClient, true);
}

bool TakePaintMessage(std::thread::id thread, HWND filter, MSG* out)
{
    std::vector<HWND> topLevels = TopLevelWindows();
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        Window* window = WindowOf(*it);
        if (!window || window->thread != thread)
            continue;
        if (Window* target = FindPaintTarget(window, filter)) {
            *out = MSG{target->handle, WM_PAINT, 0, 0, 0, {0, 0}};
            return true;
        }
    }
    return false;
}

void PresentDamagedSurfaces(std::thread::id thread)
{
    for (HWND hwnd : TopLevelWindows()) {
        Window* window = WindowOf(hwnd);
        if (!window || window->thread != thread || !window->surface || !window->IsVisibleFlag())
            continue;
        if (!Empty(window->surface->damage))
            display::Present(hwnd);
    }
}

HDC MakeDeviceContext(Window* window, bool wholeWindow, const RECT* clip)
{
    Window* topLevel = TopLevelOf(window);
    gdi::Surface* surface = topLevel ? topLevel->surface.get() : nullptr;
    POINT origin = wholeWindow ? WindowOriginOnSurface(window) : ClientOriginOnSurface(window);
    RECT visible{0, 0, 0, 0};
    if (surface && IsReallyVisible(window)) {
        RECT own = wholeWindow ? RECT{0, 0, window->Width(), window->Height()} : ClientRectInClient(window);
        visible = Offset(own, origin.x, origin.y);
        for (const Window* ancestor = ParentOf(window); ancestor; ancestor = ParentOf(ancestor)) {
            POINT ancestorOrigin = ClientOriginOnSurface(ancestor);
            visible = Intersection(visible, Offset(ClientRectInClient(ancestor), ancestorOrigin.x, ancestorOrigin.y));
        }
        visible = Intersection(visible, RECT{0, 0, surface->width, surface->height});
        if (clip)
            visible = Intersection(visible, Offset(*clip, origin.x, origin.y));
    }
    return gdi::CreateDeviceContext(surface, origin, visible, window->handle);
}

}  // namespace user

using namespace user;

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    UserLock lock;
    if (!hWnd) {
        for (HWND topLevel : TopLevelWindows())
            if (Window* window = WindowOf(topLevel))
                InvalidateWholeWindow(window, bErase);
        return TRUE;
    }
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateClientArea(window, lpRect, bErase);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update area is one rectangle: it is cleared when the validated part covers it, and
    // loses a band that the validated part covers from side to side; otherwise it stays whole.
    RECT& update = window->update;
    RECT covered = lpRect ? Intersection(*lpRect, update) : update;
    if (!lpRect || EqualRect(&covered, &update)) {
        update = RECT{0, 0, 0, 0};
        window->eraseNeeded = false;
    } else if (!Empty(covered)) {
        bool fullWidth = covered.left == update.left && covered.right == update.right;
        bool fullHeight = covered.top == update.top && covered.bottom == update.bottom;
        if (fullWidth && covered.top == update.top)
            update.top = covered.bottom;
        else if (fullWidth && covered.bottom == update.bottom)
            update.bottom = covered.top;
        else if (fullHeight && covered.left == update.left)
            update.left = covered.right;
        else if (fullHeight && covered.right == update.right)
            update.right = covered.left;
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect)
        *lpRect = window->update;
    return Empty(window->update) ? FALSE : TRUE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->thread == std::this_thread::get_id())
        PaintNow(window);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (flags & RDW_FRAME)
        window->frameNeeded = true;
    if (flags & RDW_INVALIDATE)
        InvalidateClientArea(window, lprcUpdate, (flags & RDW_ERASE) != 0);
    if ((flags & RDW_UPDATENOW) && window->thread == std::this_thread::get_id())
        PaintNow(window);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window || !lpPaint) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    PaintFrameIfNeeded(window);
    RECT area = window->update;
    bool erase = window->eraseNeeded;
    window->update = RECT{0, 0, 0, 0};
    window->eraseNeeded = false;
    HDC hdc = MakeDeviceContext(window, false, &area);
    std::memset(lpPaint, 0, sizeof *lpPaint);
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = area;
    lpPaint->fErase = FALSE;
    if (erase && hdc)
        lpPaint->fErase = CallProcedure(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    gdi::DeleteDeviceContext(lpPaint->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hWnd)
{
    UserLock lock;
    if (!hWnd)
        return gdi::CreateDeviceContext(nullptr, POINT{0, 0}, RECT{0, 0, 0, 0}, nullptr);
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return MakeDeviceContext(window, false, nullptr);
}

HDC WINAPI GetWindowDC(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return MakeDeviceContext(window, true, nullptr);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    return gdi::DeleteDeviceContext(hDC) ? 1 : 0;
}
