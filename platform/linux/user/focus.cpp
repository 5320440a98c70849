// Keyboard focus, activation of top-level windows, the foreground window (ours or another
// program's), mouse capture and enabling.
#include "focus.h"

#include <algorithm>

#include "../display/display.h"
#include "../include/w32/kernel.h"
#include "foreign_windows.h"

namespace user {

namespace {

HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
HWND g_foreground = nullptr;

bool Contains(const Window* ancestor, HWND hwnd)
{
    Window* window = WindowOf(hwnd);
    return window && (window == ancestor || IsDescendant(ancestor, window));
}

HWND SetFocusTo(Window* window)
{
    HWND previous = g_focus;
    HWND next = window ? window->handle : nullptr;
    if (previous == next)
        return previous;
    if (window) {
        Window* topLevel = TopLevelOf(window);
        if (topLevel->handle != g_active)
            ActivateWindow(topLevel, WA_ACTIVE);
        if (window->destroyed)
            return previous;
    }
    previous = g_focus;
    if (previous == next)
        return previous;
    g_focus = next;
    if (Window* old = WindowOf(previous))
        CallProcedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
    if (window && g_focus == next && !window->destroyed)
        CallProcedure(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

// Makes no window of ours active (another program came to the front, or none is left).
void Deactivate()
{
    HWND previous = g_active;
    if (!previous)
        return;
    SetFocusTo(nullptr);
    g_active = nullptr;
    if (WindowOf(g_foreground))
        g_foreground = nullptr;  // none of ours is in front any more
    if (Window* old = WindowOf(previous)) {
        old->frameNeeded = true;
        CallProcedure(old, WM_NCACTIVATE, FALSE, 0);
        if (Window* stillThere = WindowOf(previous))
            CallProcedure(stillThere, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

bool CanActivate(const Window* window)
{
    return window && !window->IsChild() && window->IsVisibleFlag() && !window->IsDisabledFlag() && !window->destroying;
}

}  // namespace

HWND FocusWindow()
{
    return g_focus;
}

HWND ActiveWindow()
{
    return g_active;
}

HWND CaptureWindow()
{
    return g_capture;
}

void ActivateWindow(Window* topLevel, int how)
{
    topLevel = TopLevelOf(topLevel);
    if (!topLevel)
        return;
    auto& topLevels = TopLevelWindows();
    auto it = std::find(topLevels.begin(), topLevels.end(), topLevel->handle);
    if (it != topLevels.end() && it != topLevels.begin()) {
        topLevels.erase(it);
        topLevels.insert(topLevels.begin(), topLevel->handle);
    }
    g_foreground = topLevel->handle;
    if (g_active == topLevel->handle)
        return;
    HWND previous = g_active;
    g_active = topLevel->handle;
    if (Window* old = WindowOf(previous)) {
        old->frameNeeded = true;
        CallProcedure(old, WM_NCACTIVATE, FALSE, 0);
        if (Window* stillThere = WindowOf(previous))
            CallProcedure(stillThere, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(topLevel->handle));
    }
    if (topLevel->destroyed || g_active != topLevel->handle)
        return;
    topLevel->frameNeeded = true;
    CallProcedure(topLevel, WM_NCACTIVATE, TRUE, 0);
    if (!topLevel->destroyed)
        CallProcedure(topLevel, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(previous));
    if (!topLevel->destroyed)
        display::TopLevelActivated(topLevel->handle);
}

void LeaveFocusAndActivation(Window* window)
{
    if (g_capture && Contains(window, g_capture))
        ReleaseCapture();
    if (g_focus && Contains(window, g_focus)) {
        Window* parent = ParentOf(window);
        SetFocusTo(parent && !parent->destroying ? parent : nullptr);
    }
    if (window->IsChild() || g_active != window->handle)
        return;
    // The owner takes over, else the next window of ours that can be active, else none.
    Window* next = WindowOf(window->owner);
    if (!CanActivate(next)) {
        next = nullptr;
        for (HWND hwnd : TopLevelWindows()) {
            Window* candidate = WindowOf(hwnd);
            if (candidate != window && CanActivate(candidate) && candidate->thread == window->thread) {
                next = candidate;
                break;
            }
        }
    }
    if (next)
        ActivateWindow(next, WA_ACTIVE);
    else
        Deactivate();
}

void DeactivateForOtherProgram()
{
    Deactivate();
}

void ForgetWindowInFocus(HWND hwnd)
{
    if (g_focus == hwnd)
        g_focus = nullptr;
    if (g_active == hwnd)
        g_active = nullptr;
    if (g_capture == hwnd)
        g_capture = nullptr;
    if (g_foreground == hwnd)
        g_foreground = nullptr;
}

}  // namespace user

using namespace user;

HWND WINAPI SetFocus(HWND hWnd)
{
    UserLock lock;
    if (!hWnd)
        return SetFocusTo(nullptr);
    Window* window = WindowOf(hWnd);
    if (!window || window->destroying) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->thread != std::this_thread::get_id()) {
        Fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return SetFocusTo(window);
}

HWND WINAPI GetFocus(void)
{
    UserLock lock;
    return g_focus;
}

HWND WINAPI SetActiveWindow(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = g_active;
    ActivateWindow(window, WA_ACTIVE);
    return previous;
}

HWND WINAPI GetActiveWindow(void)
{
    UserLock lock;
    return g_active;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    UserLock lock;
    if (Window* window = WindowOf(hWnd)) {
        ActivateWindow(window, WA_ACTIVE);
        return TRUE;
    }
    if (!IsForeignWindow(hWnd)) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!ActivateForeignWindow(hWnd))
        return FALSE;
    Deactivate();
    g_foreground = hWnd;
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    UserLock lock;
    if (WindowOf(g_foreground))
        return g_foreground;
    ForeignWindowFacts facts;
    return DescribeForeignWindow(g_foreground, &facts) ? g_foreground : nullptr;
}

HWND WINAPI SetCapture(HWND hWnd)
{
    UserLock lock;
    HWND previous = g_capture;
    Window* window = WindowOf(hWnd);
    if (!window)
        return previous;
    g_capture = hWnd;
    if (previous && previous != hWnd)
        if (Window* old = WindowOf(previous))
            CallProcedure(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    UserLock lock;
    HWND previous = g_capture;
    g_capture = nullptr;
    if (Window* old = WindowOf(previous))
        CallProcedure(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void)
{
    UserLock lock;
    return g_capture;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL wasDisabled = window->IsDisabledFlag() ? TRUE : FALSE;
    if ((bEnable != FALSE) == !wasDisabled)
        return wasDisabled;
    if (bEnable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        if (g_capture && Contains(window, g_capture))
            ReleaseCapture();
        if (g_focus && Contains(window, g_focus))
            SetFocusTo(nullptr);
    }
    CallProcedure(window, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    return window && !window->IsDisabledFlag() ? TRUE : FALSE;
}
