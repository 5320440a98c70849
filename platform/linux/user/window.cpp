// Window creation and destruction, the handle table of the process's windows, and the one
// path by which messages reach window procedures.
#include "window.h"

#include <algorithm>

#include "../common/handle_table.h"
#include "../common/text.h"
#include "../display/display.h"
#include "../include/w32/kernel.h"
#include "dialog.h"
#include "focus.h"
#include "foreign_windows.h"
#include "message_queue.h"
#include "nonclient.h"
#include "painting.h"
#include "placement.h"
#include "window_class.h"

namespace user {

namespace {

common::HandleTable<Window>& Table()
{
    static auto* table = new common::HandleTable<Window>(0x100010, 0x10);
    return *table;
}

std::mutex g_observerMutex;
MessageObserver g_observer;

}  // namespace

std::shared_ptr<Window> FindWindowRecord(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    return Table().Find(reinterpret_cast<uintptr_t>(hwnd));
}

Window* WindowOf(HWND hwnd)
{
    return FindWindowRecord(hwnd).get();
}

std::vector<HWND>& TopLevelWindows()
{
    static auto* windows = new std::vector<HWND>();
    return *windows;
}

void SetMessageObserver(MessageObserver observer)
{
    std::lock_guard<std::mutex> lock(g_observerMutex);
    g_observer = std::move(observer);
}

LRESULT CallProcedure(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || !window->procedure)
        return 0;
    {
        std::lock_guard<std::mutex> lock(g_observerMutex);
        if (g_observer)
            g_observer(window->handle, message, wParam, lParam);
    }
    // The record stays alive for the whole call even if the procedure destroys the window.
    auto keep = FindWindowRecord(window->handle);
    return window->procedure(window->handle, message, wParam, lParam);
}

void Fail(DWORD error)
{
    SetLastError(error);
}

namespace {

constexpr int kLargestSurfaceSide = 4096;

void ResizeSurface(Window* window)
{
    if (!window->surface)
        return;
    int width = std::clamp(window->Width(), 0, kLargestSurfaceSide);
    int height = std::clamp(window->Height(), 0, kLargestSurfaceSide);
    if (window->surface->width != width || window->surface->height != height)
        window->surface->Resize(width, height);
}

void Unlink(Window* window)
{
    if (Window* parent = WindowOf(window->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window->handle), siblings.end());
    } else {
        auto& topLevels = TopLevelWindows();
        topLevels.erase(std::remove(topLevels.begin(), topLevels.end(), window->handle), topLevels.end());
    }
}

void SendDestroy(Window* window)
{
    window->destroying = true;
    KillTimersOfWindow(window->handle);
    CallProcedure(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        if (Window* record = WindowOf(child); record && !record->destroying)
            SendDestroy(record);
}

void SendNcDestroy(Window* window)
{
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        if (Window* record = WindowOf(child))
            SendNcDestroy(record);
    auto keep = FindWindowRecord(window->handle);
    KillTimersOfWindow(window->handle);
    CallProcedure(window, WM_NCDESTROY, 0, 0);
    ForgetWindowInFocus(window->handle);
    Unlink(window);
    bool topLevel = !window->IsChild();
    Table().Remove(reinterpret_cast<uintptr_t>(window->handle));
    window->destroyed = true;
    if (topLevel)
        display::TopLevelDestroyed(window->handle);
}

}  // namespace

void ResizeSurfaceOf(Window* window)
{
    ResizeSurface(window);
}

bool DestroyWindowRecord(Window* window)
{
    if (window->destroying)
        return true;
    auto keep = FindWindowRecord(window->handle);
    HWND hwnd = window->handle;

    // Owned windows go first, then the window leaves the screen.
    std::vector<HWND> owned;
    for (HWND topLevel : TopLevelWindows())
        if (Window* record = WindowOf(topLevel); record && record->owner == hwnd)
            owned.push_back(topLevel);
    for (HWND ownedWindow : owned)
        if (Window* record = WindowOf(ownedWindow))
            DestroyWindowRecord(record);
    if (window->destroying)
        return true;

    if (window->IsVisibleFlag())
        HideForDestruction(window);
    window->destroying = true;
    LeaveFocusAndActivation(window);
    SendDestroy(window);
    SendNcDestroy(window);
    return true;
}

}  // namespace user

using namespace user;

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    UserLock lock;
    EnsureSystemClasses();
    auto windowClass = FindClass(lpClassName, hInstance);
    if (!windowClass) {
        Fail(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    Window* parent = nullptr;
    HWND owner = nullptr;
    if (dwStyle & WS_CHILD) {
        parent = WindowOf(hWndParent);
        if (!parent || parent->destroying) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    } else if (hWndParent) {
        Window* ownerWindow = WindowOf(hWndParent);
        if (!ownerWindow) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        owner = TopLevelOf(ownerWindow)->handle;
    }

    auto window = std::make_shared<Window>();
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->style = dwStyle & ~WS_VISIBLE;
    if (!(dwStyle & (WS_CHILD | WS_POPUP)))
        window->style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption
    window->exStyle = dwExStyle;
    window->instance = hInstance;
    window->id = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
    window->extraBytes.assign(static_cast<size_t>(windowClass->windowExtraBytes), 0);
    window->parent = parent ? parent->handle : nullptr;
    window->owner = owner;
    window->thread = std::this_thread::get_id();
    window->threadId = GetCurrentThreadId();

    if (X == CW_USEDEFAULT || nWidth == CW_USEDEFAULT) {
        RECT workArea{};
        if (!display::WorkArea(&workArea))
            workArea = display::ScreenRect();
        if (X == CW_USEDEFAULT) {
            X = parent ? 0 : workArea.left;
            Y = parent ? 0 : workArea.top;
        }
        if (nWidth == CW_USEDEFAULT) {
            nWidth = parent ? 0 : workArea.right - workArea.left;
            nHeight = parent ? 0 : workArea.bottom - workArea.top;
        }
    }
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    window->rect = RECT{X, Y, X + nWidth, Y + nHeight};
    window->client = RECT{0, 0, nWidth, nHeight};

    HWND hwnd = reinterpret_cast<HWND>(Table().Insert(window));
    window->handle = hwnd;
    if (parent) {
        parent->children.push_back(hwnd);  // new children go to the bottom of the z-order
    } else {
        TopLevelWindows().insert(TopLevelWindows().begin(), hwnd);
        window->surface = std::make_unique<gdi::Surface>();
        ResizeSurface(window.get());
        display::TopLevelCreated(hwnd);
    }

    CREATESTRUCTW create{};
    create.lpCreateParams = lpParam;
    create.hInstance = hInstance;
    create.hMenu = hMenu;
    create.hwndParent = hWndParent;
    create.cy = nHeight;
    create.cx = nWidth;
    create.y = Y;
    create.x = X;
    create.style = static_cast<LONG>(dwStyle);
    create.lpszName = lpWindowName;
    create.lpszClass = lpClassName;
    create.dwExStyle = dwExStyle;

    if (!CallProcedure(window.get(), WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        // Refused before it existed: no WM_DESTROY, only WM_NCDESTROY.
        if (!window->destroyed) {
            window->destroying = true;
            SendNcDestroy(window.get());
        }
        return nullptr;
    }
    if (window->destroyed)
        return nullptr;
    RecalculateClientArea(window.get());
    if (CallProcedure(window.get(), WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1 || window->destroyed) {
        if (!window->destroyed)
            DestroyWindowRecord(window.get());
        return nullptr;
    }
    SendSizeAndMove(window.get());
    if (window->destroyed)
        return nullptr;
    window->frameNeeded = true;
    InvalidateWholeWindow(window.get(), true);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(hwnd, parent ? SW_SHOW : SW_SHOWNORMAL);
    if (window->destroyed)
        return nullptr;
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->thread != std::this_thread::get_id()) {
        Fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return DestroyWindowRecord(window) ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    UserLock lock;
    if (WindowOf(hWnd))
        return TRUE;
    return IsForeignWindow(hWnd) ? TRUE : FALSE;
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (!lpPrevWndFunc)
        return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}
