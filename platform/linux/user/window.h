// The window record and the window tree: what the window manager knows of each of the
// process's own windows, the lock that guards it, and lookups shared by the user/ files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../gdi/surface.h"
#include "../include/w32/base.h"
#include "../include/w32/user.h"

namespace user {

struct WindowClass {
    std::u16string name;  // the spelling it was registered with
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    bool global = false;
};

struct DialogInfo;

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extraBytes;
    std::u16string text;
    HWND parent = nullptr;        // child windows only
    HWND owner = nullptr;         // top-level windows only
    std::vector<HWND> children;   // z-order, top first
    RECT rect{};                  // parent's client coordinates, or the screen's for a top-level
    RECT client{};                // the client area in window coordinates (0, 0 = top left)
    std::thread::id thread;       // the thread whose queue serves the window
    DWORD threadId = 0;           // the same, as GetCurrentThreadId tells it

    // Painting: the damaged part of the client area, and whether the frame needs drawing.
    RECT update{};
    bool eraseNeeded = false;
    bool frameNeeded = false;
    std::unique_ptr<gdi::Surface> surface;  // top-level windows only

    // Caption button being pressed with the mouse (HTCLOSE, HTHELP or 0) and whether the
    // pointer is still over it.
    int trackedCaptionButton = 0;
    bool trackedButtonPressed = false;

    HICON smallIcon = nullptr;
    HICON bigIcon = nullptr;
    std::unique_ptr<DialogInfo> dialog;

    bool destroying = false;
    bool destroyed = false;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
    bool IsDisabledFlag() const { return (style & WS_DISABLED) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// Every entry point that reads or changes windows holds this lock. It is recursive per thread;
// a thread's message wait releases every level it holds and takes them back when it wakes, so
// other threads (a test's thread, a sender) get in exactly while the window's thread waits.
class UserLock {
public:
    UserLock();
    ~UserLock();
    UserLock(const UserLock&) = delete;
    UserLock& operator=(const UserLock&) = delete;
};
int ReleaseUserLockForWait();     // returns the depth the thread held
void ReacquireUserLock(int depth);

// Own windows by handle: null for a stale handle, a foreign window's or one being torn down
// past WM_NCDESTROY.
std::shared_ptr<Window> FindWindowRecord(HWND hwnd);
Window* WindowOf(HWND hwnd);  // the same, as a plain pointer (valid while the lock is held)

// Top-level windows of the process in z-order, top first.
std::vector<HWND>& TopLevelWindows();

// The window procedure call every message goes through; it reports to the observer first.
LRESULT CallProcedure(Window* window, UINT message, WPARAM wParam, LPARAM lParam);

// Observer of every message that reaches a window procedure (the test driver's log).
using MessageObserver = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
void SetMessageObserver(MessageObserver observer);

// Relations and geometry.
Window* ParentOf(const Window* window);
Window* TopLevelOf(Window* window);
bool IsDescendant(const Window* ancestor, const Window* window);
bool IsReallyVisible(const Window* window);  // the window and all its ancestors
POINT WindowOriginOnScreen(const Window* window);
POINT ClientOriginOnScreen(const Window* window);
// The client area's origin on the top-level window's surface.
POINT ClientOriginOnSurface(const Window* window);
POINT WindowOriginOnSurface(const Window* window);
RECT ClientRectInClient(const Window* window);  // 0, 0, width, height of the client area

// Sets the last error through the kernel family.
void Fail(DWORD error);

// Destroys a window the way DestroyWindow does (owned windows, WM_DESTROY down the tree,
// WM_NCDESTROY up from the leaves). Returns false for a window of another thread.
bool DestroyWindowRecord(Window* window);
// Gives a top-level window's surface the window's size (bounded; see window.cpp).
void ResizeSurfaceOf(Window* window);

}  // namespace user
