// EnumWindows, EnumChildWindows, FindWindowW and GetWindowThreadProcessId over the process's
// own windows and, through the foreign-window source, other programs' top-level windows.
#include <unistd.h>

#include "../common/text.h"
#include "../include/w32/kernel.h"
#include "foreign_windows.h"
#include "window.h"

namespace user {

namespace {

// Own top-level windows first (in z-order), then other programs'.
std::vector<HWND> AllTopLevels()
{
    std::vector<HWND> result = TopLevelWindows();
    std::vector<HWND> foreign = ForeignTopLevels();
    result.insert(result.end(), foreign.begin(), foreign.end());
    return result;
}

bool EnumerateChildren(const Window* parent, WNDENUMPROC procedure, LPARAM lParam)
{
    std::vector<HWND> children = parent->children;
    for (HWND child : children) {
        Window* window = WindowOf(child);
        if (!window)
            continue;
        if (!procedure(child, lParam))
            return false;
        if (Window* stillThere = WindowOf(child); stillThere && !EnumerateChildren(stillThere, procedure, lParam))
            return false;
    }
    return true;
}

}  // namespace

}  // namespace user

using namespace user;

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc) {
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserLock lock;
    for (HWND hwnd : AllTopLevels())
        if (!lpEnumFunc(hwnd, lParam))
            break;
    return TRUE;
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    if (!hWndParent)
        return EnumWindows(lpEnumFunc, lParam);
    UserLock lock;
    Window* parent = WindowOf(hWndParent);
    if (!parent) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    EnumerateChildren(parent, lpEnumFunc, lParam);
    return TRUE;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    UserLock lock;
    auto classMatches = [&](std::u16string_view className) {
        return !lpClassName || common::EqualsIgnoreCase(className, common::View(lpClassName));
    };
    auto titleMatches = [&](std::u16string_view title) { return !lpWindowName || title == common::View(lpWindowName); };
    for (HWND hwnd : TopLevelWindows()) {
        Window* window = WindowOf(hwnd);
        if (window && !window->destroying && classMatches(window->windowClass->name) && titleMatches(window->text))
            return hwnd;
    }
    for (HWND hwnd : ForeignTopLevels()) {
        ForeignWindowFacts facts;
        if (DescribeForeignWindow(hwnd, &facts) && classMatches(facts.className) && titleMatches(facts.title))
            return hwnd;
    }
    Fail(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    UserLock lock;
    if (Window* window = WindowOf(hWnd)) {
        if (lpdwProcessId)
            *lpdwProcessId = GetCurrentProcessId();
        return window->threadId;
    }
    ForeignWindowFacts facts;
    if (DescribeForeignWindow(hWnd, &facts)) {
        if (lpdwProcessId)
            *lpdwProcessId = facts.processId;
        // Other programs' thread ids are not known; the process id stands in, never 0.
        return facts.processId ? facts.processId : 1;
    }
    if (lpdwProcessId)
        *lpdwProcessId = 0;
    Fail(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}
