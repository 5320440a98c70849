// What the Wine smoke test's probe needs to drive another program through Win32 alone: a log,
// waits that keep the probe's own messages flowing, reading and selecting rows of a list view
// in another process (its pointers must live in that process's memory), and finding windows.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <commctrl.h>

// Generous: the test must pass while every core is busy.
#define PROBE_WAIT_MS 60000
// A send to Pelltrix that takes longer than this means Pelltrix is frozen.
#define PROBE_SEND_MS 10000

// Writes one line to standard output (a file: the runner never gives Wine a pipe).
void Log(const WCHAR* format, ...);
// Logs "FAIL: ..." and counts the failure; the probe's exit code is the number of failures.
void Fail(const WCHAR* format, ...);
int Failures(void);

typedef BOOL (*PROBE_CONDITION)(void* context);
// Waits until the condition holds, pumping the probe's own messages meanwhile.
BOOL WaitUntil(PROBE_CONDITION condition, void* context, DWORD timeoutMs);
// Lets the probe's own messages flow for a while.
void PumpFor(DWORD ms);

// A send that gives up on a frozen receiver; FALSE when it did.
BOOL SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// A page of memory in another process, for the records that list-view messages point to.
typedef struct {
    HANDLE hProcess;
    BYTE* pBase;
} REMOTE;
BOOL OpenRemote(DWORD processId, REMOTE* pRemote);
void CloseRemote(REMOTE* pRemote);

int ListRowCount(HWND hList);
// The text of one cell; empty when it cannot be read.
BOOL ReadListText(REMOTE* pRemote, HWND hList, int iRow, int iColumn, WCHAR* pszText, int cchText);
// The item data and image index of one row.
BOOL ReadListItem(REMOTE* pRemote, HWND hList, int iRow, LPARAM* plParam, int* piImage);
// The first row whose item data is lParam, or -1.
int FindListRowByParam(REMOTE* pRemote, HWND hList, LPARAM lParam);
// The first row whose first column is the text, or -1.
int FindListRowByText(REMOTE* pRemote, HWND hList, const WCHAR* pszText);
// Makes the row the selected and focused one, as a click on it does.
BOOL SelectListRowRemote(REMOTE* pRemote, HWND hList, int iRow);
// Clicks the middle of a tab of a tab control in another process.
BOOL ClickTab(REMOTE* pRemote, HWND hTab, int iTab);

// The visible top-level window of a process with the class and title (title NULL: any), not
// the one excluded; NULL when there is none.
HWND FindProcessWindow(DWORD processId, const WCHAR* pszClass, const WCHAR* pszTitle, HWND hwndExcluded);
// TRUE when a child of the window has the text somewhere in its own.
BOOL HasChildText(HWND hwnd, const WCHAR* pszPart);

// Starts a program with a command line; its process handle, or NULL.
HANDLE StartProgram(const WCHAR* pszCommandLine, DWORD* pProcessId);
