// Window text and class names: SetWindowTextW and GetWindowTextW go through WM_SETTEXT and
// WM_GETTEXT for the process's own windows; other programs' windows answer from their source.
#include "../common/text.h"
#include "../include/w32/kernel.h"
#include "foreign_windows.h"
#include "window.h"

using namespace user;

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!FindWindowRecord(hWnd)) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (lpString && nMaxCount > 0)
        lpString[0] = 0;
    if (FindWindowRecord(hWnd)) {
        if (!lpString || nMaxCount <= 0)
            return 0;
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    }
    ForeignWindowFacts facts;
    if (!DescribeForeignWindow(hWnd, &facts)) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return common::CopyToBuffer(facts.title, lpString, nMaxCount);
}

int WINAPI GetWindowTextLengthW(HWND hWnd)
{
    if (FindWindowRecord(hWnd))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    ForeignWindowFacts facts;
    if (!DescribeForeignWindow(hWnd, &facts)) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(facts.title.size());
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    std::u16string name;
    {
        UserLock lock;
        if (Window* window = WindowOf(hWnd)) {
            name = window->windowClass->name;
        } else {
            ForeignWindowFacts facts;
            if (!DescribeForeignWindow(hWnd, &facts)) {
                Fail(ERROR_INVALID_WINDOW_HANDLE);
                if (lpClassName && nMaxCount > 0)
                    lpClassName[0] = 0;
                return 0;
            }
            name = facts.className;
        }
    }
    return common::CopyToBuffer(name, lpClassName, nMaxCount);
}

BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        if (lpString && cchMax > 0)
            lpString[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}
