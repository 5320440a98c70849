// Relations between windows (parent, owner, siblings, dialog items), the values behind
// Get/SetWindowLong, and the coordinate helpers the other user/ files share.
#include <algorithm>
#include <cstring>

#include "../include/w32/kernel.h"
#include "foreign_windows.h"
#include "window.h"

namespace user {

Window* ParentOf(const Window* window)
{
    return window && window->IsChild() ? WindowOf(window->parent) : nullptr;
}

Window* TopLevelOf(Window* window)
{
    while (window && window->IsChild()) {
        Window* parent = WindowOf(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window;
}

bool IsDescendant(const Window* ancestor, const Window* window)
{
    for (const Window* step = ParentOf(window); step; step = ParentOf(step))
        if (step == ancestor)
            return true;
    return false;
}

bool IsReallyVisible(const Window* window)
{
    for (const Window* step = window; step; step = ParentOf(step)) {
        if (!step->IsVisibleFlag())
            return false;
        if (!step->IsChild())
            return true;
    }
    return false;
}

POINT WindowOriginOnScreen(const Window* window)
{
    POINT origin{window->rect.left, window->rect.top};
    if (const Window* parent = ParentOf(window)) {
        POINT parentClient = ClientOriginOnScreen(parent);
        origin.x += parentClient.x;
        origin.y += parentClient.y;
    }
    return origin;
}

POINT ClientOriginOnScreen(const Window* window)
{
    POINT origin = WindowOriginOnScreen(window);
    return POINT{origin.x + window->client.left, origin.y + window->client.top};
}

POINT WindowOriginOnSurface(const Window* window)
{
    if (!window->IsChild())
        return POINT{0, 0};
    const Window* parent = ParentOf(window);
    if (!parent)
        return POINT{0, 0};
    POINT parentClient = ClientOriginOnSurface(parent);
    return POINT{parentClient.x + window->rect.left, parentClient.y + window->rect.top};
}

POINT ClientOriginOnSurface(const Window* window)
{
    POINT origin = WindowOriginOnSurface(window);
    return POINT{origin.x + window->client.left, origin.y + window->client.top};
}

RECT ClientRectInClient(const Window* window)
{
    return RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
}

namespace {

HWND DesktopHandle()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

const std::vector<HWND>* SiblingsOf(const Window* window)
{
    if (const Window* parent = ParentOf(window))
        return &parent->children;
    return &TopLevelWindows();
}

// Reads or writes a value in the window's extra bytes; false when it does not fit.
template <typename Value>
bool ExtraBytes(Window* window, int index, Value* read, const Value* write)
{
    if (index < 0 || static_cast<size_t>(index) + sizeof(Value) > window->extraBytes.size()) {
        Fail(ERROR_INVALID_INDEX);
        return false;
    }
    if (read)
        std::memcpy(read, window->extraBytes.data() + index, sizeof(Value));
    if (write)
        std::memcpy(window->extraBytes.data() + index, write, sizeof(Value));
    return true;
}

LONG_PTR GetLongValue(HWND hwnd, int index, size_t width)
{
    UserLock lock;
    Window* window = WindowOf(hwnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0) {
        if (width == sizeof(LONG)) {
            LONG value = 0;
            return ExtraBytes<LONG>(window, index, &value, nullptr) ? value : 0;
        }
        LONG_PTR value = 0;
        return ExtraBytes<LONG_PTR>(window, index, &value, nullptr) ? value : 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle);
    case GWLP_ID:
        return window->id;
    case GWLP_USERDATA:
        return window->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
    default:
        Fail(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetLongValue(HWND hwnd, int index, LONG_PTR value, size_t width)
{
    UserLock lock;
    Window* window = WindowOf(hwnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0) {
        if (width == sizeof(LONG)) {
            LONG previous = 0;
            LONG next = static_cast<LONG>(value);
            return ExtraBytes<LONG>(window, index, &previous, &next) ? previous : 0;
        }
        LONG_PTR previous = 0;
        return ExtraBytes<LONG_PTR>(window, index, &previous, &value) ? previous : 0;
    }
    LONG_PTR previous = GetLongValue(hwnd, index, width);
    switch (index) {
    case GWL_STYLE:
        // WS_VISIBLE follows ShowWindow; frames change with SetWindowPos(SWP_FRAMECHANGED).
        window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
        break;
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_ID:
        window->id = value;
        break;
    case GWLP_USERDATA:
        window->userData = value;
        break;
    case GWLP_WNDPROC:
        if (!value) {
            Fail(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        if (!window->IsChild()) {
            Window* owner = WindowOf(reinterpret_cast<HWND>(value));
            window->owner = owner ? TopLevelOf(owner)->handle : nullptr;
        }
        break;
    default:
        Fail(ERROR_INVALID_INDEX);
        return 0;
    }
    return previous;
}

}  // namespace

}  // namespace user

using namespace user;

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(GetLongValue(hWnd, nIndex, sizeof(LONG)));
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(SetLongValue(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    return GetLongValue(hWnd, nIndex, sizeof(LONG_PTR));
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return SetLongValue(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

HWND WINAPI GetParent(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        if (!IsForeignWindow(hWnd))
            Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->IsChild())
        return window->parent;
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    switch (uCmd) {
    case GW_CHILD:
        return window->children.empty() ? nullptr : window->children.front();
    case GW_OWNER:
        return window->IsChild() ? nullptr : window->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        const std::vector<HWND>& siblings = *SiblingsOf(window);
        if (siblings.empty())
            return nullptr;
        if (uCmd == GW_HWNDFIRST)
            return siblings.front();
        if (uCmd == GW_HWNDLAST)
            return siblings.back();
        auto it = std::find(siblings.begin(), siblings.end(), hWnd);
        if (it == siblings.end())
            return nullptr;
        if (uCmd == GW_HWNDNEXT)
            return std::next(it) == siblings.end() ? nullptr : *std::next(it);
        return it == siblings.begin() ? nullptr : *std::prev(it);
    }
    default:
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
{
    UserLock lock;
    Window* window = WindowOf(hwnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    switch (gaFlags) {
    case GA_PARENT:
        return window->IsChild() ? window->parent : DesktopHandle();
    case GA_ROOT:
        return TopLevelOf(window)->handle;
    default:
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND WINAPI GetDesktopWindow(void)
{
    return DesktopHandle();
}

int WINAPI GetDlgCtrlID(HWND hWnd)
{
    UserLock lock;
    Window* window = WindowOf(hWnd);
    if (!window) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->IsChild() ? static_cast<int>(window->id) : 0;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    UserLock lock;
    Window* dialog = WindowOf(hDlg);
    if (!dialog) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND child : dialog->children)
        if (Window* record = WindowOf(child); record && static_cast<int>(record->id) == nIDDlgItem)
            return child;
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
{
    UserLock lock;
    Window* parent = WindowOf(hWndParent);
    Window* window = WindowOf(hWnd);
    return parent && window && IsDescendant(parent, window) ? TRUE : FALSE;
}
