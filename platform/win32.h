// The program's one door to the platform. On Windows it is the SDK; on Linux it is our own
// implementation of the Win32 subset that the program calls (platform/linux).
#pragma once

#ifdef _WIN32

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <string.h>
#include <wchar.h>

// Calls that exist only on the handheld platform, mapped onto desktop Windows.
inline BOOL CloseToolhelp32Snapshot(HANDLE hSnapshot)
{
    return CloseHandle(hSnapshot);
}

// The handheld heap walk names its snapshot; the desktop one finds it by process and heap id.
inline BOOL Heap32First(HANDLE, LPHEAPENTRY32 lphe, DWORD th32ProcessID, ULONG_PTR th32HeapID)
{
    return ::Heap32First(lphe, th32ProcessID, th32HeapID);
}
inline BOOL Heap32Next(HANDLE, LPHEAPENTRY32 lphe)
{
    return ::Heap32Next(lphe);
}

// The handheld entry point takes a UTF-16 command line: on the desktop that is wWinMain.
#define WinMain wWinMain

#else

#include "linux/include/w32/base.h"
#include "linux/include/w32/comctl.h"
#include "linux/include/w32/crt.h"
#include "linux/include/w32/gdi.h"
#include "linux/include/w32/kernel.h"
#include "linux/include/w32/resource.h"
#include "linux/include/w32/shell.h"
#include "linux/include/w32/toolhelp.h"
#include "linux/include/w32/user.h"

// The program's entry point, called by the platform's main with the UTF-16 command line.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

#endif
