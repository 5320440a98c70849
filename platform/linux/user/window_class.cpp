// RegisterClassW and friends: classes are kept by name (compared without regard to case) and
// atom; a module's own classes shadow global ones.
#include "window_class.h"

#include <vector>

#include "../common/text.h"
#include "../include/w32/kernel.h"
#include "controls.h"

namespace user {

namespace {

std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::vector<std::shared_ptr<WindowClass>>();
    return *classes;
}

ATOM g_nextAtom = 0xC000;

bool NameMatches(const WindowClass& windowClass, LPCWSTR name)
{
    if (IS_INTRESOURCE(name))
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return common::EqualsIgnoreCase(windowClass.name, common::View(name));
}

std::shared_ptr<WindowClass> FindExact(LPCWSTR name, HINSTANCE instance, bool global)
{
    for (auto& windowClass : Classes()) {
        if (!NameMatches(*windowClass, name))
            continue;
        if (global ? windowClass->global : (!windowClass->global && windowClass->instance == instance))
            return windowClass;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    if (auto own = FindExact(name, instance, false))
        return own;
    if (auto global = FindExact(name, instance, true))
        return global;
    // A module-local class asked for with another instance handle: the process has one module
    // that registers classes, so the name alone decides.
    for (auto& windowClass : Classes())
        if (NameMatches(*windowClass, name))
            return windowClass;
    return nullptr;
}

void EnsureSystemClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    WNDCLASSW dialogClass{};
    dialogClass.style = CS_DBLCLKS | CS_GLOBALCLASS;
    dialogClass.lpfnWndProc = DefDlgProcW;
    dialogClass.cbWndExtra = DLGWINDOWEXTRA;
    dialogClass.lpszClassName = kDialogClassName;
    RegisterClassW(&dialogClass);

    RegisterSystemControlClasses();
}

}  // namespace user

using namespace user;

ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass)
{
    UserLock lock;
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc || lpWndClass->cbWndExtra < 0 ||
        lpWndClass->cbClsExtra < 0 || IS_INTRESOURCE(lpWndClass->lpszClassName) ||
        common::Length(lpWndClass->lpszClassName) == 0) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    EnsureSystemClasses();
    bool global = (lpWndClass->style & CS_GLOBALCLASS) != 0;
    if (FindExact(lpWndClass->lpszClassName, lpWndClass->hInstance, global)) {
        Fail(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = std::u16string(common::View(lpWndClass->lpszClassName));
    windowClass->style = lpWndClass->style;
    windowClass->procedure = lpWndClass->lpfnWndProc;
    windowClass->classExtraBytes = lpWndClass->cbClsExtra;
    windowClass->windowExtraBytes = lpWndClass->cbWndExtra;
    windowClass->instance = lpWndClass->hInstance;
    windowClass->icon = lpWndClass->hIcon;
    windowClass->cursor = lpWndClass->hCursor;
    windowClass->background = lpWndClass->hbrBackground;
    windowClass->global = global;
    windowClass->atom = g_nextAtom++;
    Classes().push_back(windowClass);
    return windowClass->atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance)
{
    UserLock lock;
    auto& classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (!NameMatches(**it, lpClassName) || ((*it)->instance != hInstance && !(*it)->global))
            continue;
        // Windows of the class keep their shared copy of the record.
        classes.erase(it);
        return TRUE;
    }
    Fail(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    UserLock lock;
    EnsureSystemClasses();
    auto windowClass = FindClass(lpClassName, hInstance);
    if (!windowClass || !lpWndClass) {
        Fail(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    lpWndClass->style = windowClass->style;
    lpWndClass->lpfnWndProc = windowClass->procedure;
    lpWndClass->cbClsExtra = windowClass->classExtraBytes;
    lpWndClass->cbWndExtra = windowClass->windowExtraBytes;
    lpWndClass->hInstance = windowClass->instance;
    lpWndClass->hIcon = windowClass->icon;
    lpWndClass->hCursor = windowClass->cursor;
    lpWndClass->hbrBackground = windowClass->background;
    lpWndClass->lpszMenuName = nullptr;
    lpWndClass->lpszClassName = windowClass->name.c_str();
    return TRUE;
}
