// The probe's helpers: log, waits, sends with a time limit, another process's list views and
// tab control through memory allocated in that process, and window lookup.
#include "probe_support.h"

#include <stdarg.h>

// Counts every Fail call made since the probe started. Failures returns this count, and nothing
// resets it.
static int g_nFailures = 0;

// Builds the prefix, the formatted text and a CRLF in UTF-16, converts the whole line to UTF-8,
// and writes it straight to the standard output handle with no C runtime buffering in between.
static void WriteLine(const WCHAR* pszPrefix, const WCHAR* format, va_list args)
{
    WCHAR szText[1100];
    int nPrefix = lstrlenW(pszPrefix);
    lstrcpyW(szText, pszPrefix);
    wvsprintfW(szText + nPrefix, format, args);
    lstrcatW(szText, L"\r\n");
    char szUtf8[3300];
    // A source length of -1 makes the returned count include the terminating zero. A result of 0
    // means the conversion failed and 1 means the text was empty; neither writes anything.
    int cb = WideCharToMultiByte(CP_UTF8, 0, szText, -1, szUtf8, sizeof(szUtf8), NULL, NULL);
    if (cb <= 1)
        return;
    DWORD dwWritten = 0;
    // Writing cb - 1 bytes leaves the terminating zero out of the output.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), szUtf8, (DWORD)(cb - 1), &dwWritten, NULL);
}

void Log(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLine(L"", format, args);
    va_end(args);
}

void Fail(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteLine(L"FAIL: ", format, args);
    va_end(args);
    ++g_nFailures;
}

int Failures(void)
{
    return g_nFailures;
}

// Draining the probe's own queue keeps windows owned by the probe's thread answering while it
// waits.
static void PumpMessages(void)
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

BOOL WaitUntil(PROBE_CONDITION condition, void* context, DWORD timeoutMs)
{
    DWORD dwStart = GetTickCount();
    for (;;) {
        PumpMessages();
        if (condition(context))
            return TRUE;
        // The timeout is checked after the condition, so a condition that turns true on the last
        // poll still succeeds. With timeoutMs 0 the condition is tested exactly once. The unsigned
        // subtraction stays correct across a wrap of GetTickCount.
        if (GetTickCount() - dwStart > timeoutMs)
            return FALSE;
        // Sleeps up to 50 ms but wakes early when a new message reaches the probe.
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
}

static BOOL Never(void* context)
{
    return FALSE;
}

void PumpFor(DWORD ms)
{
    // Never does not hold, so this always runs the full ms while still dispatching messages.
    WaitUntil(Never, NULL, ms);
}

BOOL SendWithin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    DWORD_PTR dwResult = 0;
    // SMTO_ABORTIFHUNG returns at once if the receiver is already considered hung. On a timeout
    // the result stays 0.
    BOOL bAnswered = SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, PROBE_SEND_MS, &dwResult) != 0;
    if (pResult != NULL)
        *pResult = (LRESULT)dwResult;
    return bAnswered;
}

// Layout of the remote page: the record first, then the text buffer.
#define REMOTE_SIZE 4096
// The first 512 bytes hold the record a message points at (an LVITEMW or a RECT), and the text
// buffer follows it, so the two never overlap.
#define REMOTE_TEXT_OFFSET 512
// (4096 - 512) / 2 gives 1792 characters of text room.
#define REMOTE_TEXT_CHARS ((REMOTE_SIZE - REMOTE_TEXT_OFFSET) / sizeof(WCHAR))

BOOL OpenRemote(DWORD processId, REMOTE* pRemote)
{
    // pBase is cleared first so CloseRemote works after any failed open, including one where the
    // handle opened but the allocation failed.
    pRemote->pBase = NULL;
    pRemote->hProcess = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (pRemote->hProcess == NULL)
        return FALSE;
    // The page lives in the target process, so pointers into it are valid for that process's
    // controls.
    pRemote->pBase = (BYTE*)VirtualAllocEx(pRemote->hProcess, NULL, REMOTE_SIZE, MEM_COMMIT, PAGE_READWRITE);
    return pRemote->pBase != NULL;
}

void CloseRemote(REMOTE* pRemote)
{
    if (pRemote->pBase != NULL)
        VirtualFreeEx(pRemote->hProcess, pRemote->pBase, 0, MEM_RELEASE);
    if (pRemote->hProcess != NULL)
        CloseHandle(pRemote->hProcess);
    pRemote->hProcess = NULL;
    pRemote->pBase = NULL;
}

static BOOL WriteRemote(REMOTE* pRemote, SIZE_T offset, const void* pData, SIZE_T cb)
{
    SIZE_T cbDone = 0;
    // A partial write counts as a failure.
    return WriteProcessMemory(pRemote->hProcess, pRemote->pBase + offset, pData, cb, &cbDone) && cbDone == cb;
}

static BOOL ReadRemote(REMOTE* pRemote, SIZE_T offset, void* pData, SIZE_T cb)
{
    SIZE_T cbDone = 0;
    return ReadProcessMemory(pRemote->hProcess, pRemote->pBase + offset, pData, cb, &cbDone) && cbDone == cb;
}

int ListRowCount(HWND hList)
{
    LRESULT count = 0;
    // Returns -1 when the send fails, which keeps it distinct from an empty list. Callers' loops
    // then run zero times.
    return SendWithin(hList, LVM_GETITEMCOUNT, 0, 0, &count) ? (int)count : -1;
}

BOOL ReadListText(REMOTE* pRemote, HWND hList, int iRow, int iColumn, WCHAR* pszText, int cchText)
{
    // Clearing the buffer first means every failure leaves an empty string.
    pszText[0] = 0;
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.iSubItem = iColumn;
    // Points into the target's page, not the probe's memory; the control copies the cell text
    // there.
    item.pszText = (LPWSTR)(pRemote->pBase + REMOTE_TEXT_OFFSET);
    item.cchTextMax = REMOTE_TEXT_CHARS;
    // A zeroed first remote character means a cell the control leaves untouched reads back as
    // empty.
    WCHAR zero = 0;
    if (!WriteRemote(pRemote, 0, &item, sizeof(item)) || !WriteRemote(pRemote, REMOTE_TEXT_OFFSET, &zero, sizeof(zero)))
        return FALSE;
    if (!SendWithin(hList, LVM_GETITEMTEXTW, (WPARAM)iRow, (LPARAM)pRemote->pBase, NULL))
        return FALSE;
    // Reads the smaller of the caller's size and 1792 characters. For example, a cchText of 300
    // reads 600 bytes.
    int cch = cchText < (int)REMOTE_TEXT_CHARS ? cchText : (int)REMOTE_TEXT_CHARS;
    if (!ReadRemote(pRemote, REMOTE_TEXT_OFFSET, pszText, cch * sizeof(WCHAR)))
        return FALSE;
    // Terminates the text at the last character in case it filled the whole buffer.
    pszText[cch - 1] = 0;
    return TRUE;
}

BOOL ReadListItem(REMOTE* pRemote, HWND hList, int iRow, LPARAM* plParam, int* piImage)
{
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    item.mask = LVIF_PARAM | LVIF_IMAGE;
    item.iItem = iRow;
    LRESULT ok = 0;
    // LVM_GETITEMW's own FALSE for a bad row is checked apart from the send's success. The record
    // is read back only when both succeed.
    if (!WriteRemote(pRemote, 0, &item, sizeof(item)) || !SendWithin(hList, LVM_GETITEMW, 0, (LPARAM)pRemote->pBase, &ok) ||
        !ok || !ReadRemote(pRemote, 0, &item, sizeof(item)))
        return FALSE;
    *plParam = item.lParam;
    if (piImage != NULL)
        *piImage = item.iImage;
    return TRUE;
}

int FindListRowByParam(REMOTE* pRemote, HWND hList, LPARAM lParam)
{
    int count = ListRowCount(hList);
    for (int iRow = 0; iRow < count; ++iRow) {
        LPARAM lRow = 0;
        // A row whose read fails is skipped rather than ending the search.
        if (ReadListItem(pRemote, hList, iRow, &lRow, NULL) && lRow == lParam)
            return iRow;
    }
    return -1;
}

int FindListRowByText(REMOTE* pRemote, HWND hList, const WCHAR* pszText)
{
    int count = ListRowCount(hList);
    for (int iRow = 0; iRow < count; ++iRow) {
        WCHAR szRow[300];
        // Only column 0 is compared, and the comparison is case-sensitive.
        if (ReadListText(pRemote, hList, iRow, 0, szRow, 300) && lstrcmpW(szRow, pszText) == 0)
            return iRow;
    }
    return -1;
}

BOOL SelectListRowRemote(REMOTE* pRemote, HWND hList, int iRow)
{
    LVITEMW item;
    ZeroMemory(&item, sizeof(item));
    // Only the two bits named in stateMask change, and only on this row. Other selected rows stay
    // selected in a list that allows several.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    LRESULT ok = 0;
    return WriteRemote(pRemote, 0, &item, sizeof(item)) &&
           SendWithin(hList, LVM_SETITEMSTATE, (WPARAM)iRow, (LPARAM)pRemote->pBase, &ok) && ok &&
           SendWithin(hList, LVM_ENSUREVISIBLE, (WPARAM)iRow, FALSE, NULL);
}

BOOL ClickTab(REMOTE* pRemote, HWND hTab, int iTab)
{
    RECT rc;
    ZeroMemory(&rc, sizeof(rc));
    LRESULT ok = 0;
    if (!WriteRemote(pRemote, 0, &rc, sizeof(rc)) || !SendWithin(hTab, TCM_GETITEMRECT, (WPARAM)iTab, (LPARAM)pRemote->pBase, &ok) ||
        !ok || !ReadRemote(pRemote, 0, &rc, sizeof(rc)))
        return FALSE;
    // Takes the centre in client coordinates. For example, the rect 10,2,90,22 gives (50,12).
    LPARAM point = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    // The press and release are posted, not sent, so this returns before the tab handles them.
    // Callers must wait for the change to appear.
    return PostMessageW(hTab, WM_LBUTTONDOWN, MK_LBUTTON, point) && PostMessageW(hTab, WM_LBUTTONUP, 0, point);
}

// Carries the filters into MatchProcessWindow and carries the first match back out.
typedef struct {
    DWORD processId;
    const WCHAR* pszClass;
    const WCHAR* pszTitle;
    HWND hwndExcluded;
    HWND hwndFound;
} WINDOW_SEARCH;

static BOOL CALLBACK MatchProcessWindow(HWND hwnd, LPARAM lParam)
{
    WINDOW_SEARCH* pSearch = (WINDOW_SEARCH*)lParam;
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    // Returning TRUE keeps EnumWindows going, while returning FALSE stops it at the first match.
    if (processId != pSearch->processId || hwnd == pSearch->hwndExcluded || !IsWindowVisible(hwnd))
        return TRUE;
    WCHAR szText[300];
    GetClassNameW(hwnd, szText, 300);
    // The class is compared ignoring case, and the title is compared exactly.
    if (lstrcmpiW(szText, pSearch->pszClass) != 0)
        return TRUE;
    GetWindowTextW(hwnd, szText, 300);
    if (pSearch->pszTitle != NULL && lstrcmpW(szText, pSearch->pszTitle) != 0)
        return TRUE;
    pSearch->hwndFound = hwnd;
    return FALSE;
}

HWND FindProcessWindow(DWORD processId, const WCHAR* pszClass, const WCHAR* pszTitle, HWND hwndExcluded)
{
    WINDOW_SEARCH search = {processId, pszClass, pszTitle, hwndExcluded, NULL};
    // Only top-level windows are enumerated, and the first match in enumeration order wins.
    EnumWindows(MatchProcessWindow, (LPARAM)&search);
    return search.hwndFound;
}

typedef struct {
    const WCHAR* pszPart;
    BOOL bFound;
} TEXT_SEARCH;

// TRUE when the part occurs in the text, letter case aside.
static BOOL ContainsText(const WCHAR* pszText, const WCHAR* pszPart)
{
    int cchText = lstrlenW(pszText);
    int cchPart = lstrlenW(pszPart);
    // Compares every window of cchPart characters. An empty part matches at i = 0, even in empty
    // text.
    for (int i = 0; i + cchPart <= cchText; ++i)
        if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, pszText + i, cchPart, pszPart, cchPart) == CSTR_EQUAL)
            return TRUE;
    return FALSE;
}

static BOOL CALLBACK MatchChildText(HWND hwnd, LPARAM lParam)
{
    TEXT_SEARCH* pSearch = (TEXT_SEARCH*)lParam;
    WCHAR szText[512];
    szText[0] = 0;
    GetWindowTextW(hwnd, szText, 512);
    if (!ContainsText(szText, pSearch->pszPart))
        return TRUE;
    pSearch->bFound = TRUE;
    return FALSE;
}

BOOL HasChildText(HWND hwnd, const WCHAR* pszPart)
{
    TEXT_SEARCH search = {pszPart, FALSE};
    // EnumChildWindows visits all descendants, not only direct children.
    EnumChildWindows(hwnd, MatchChildText, (LPARAM)&search);
    return search.bFound;
}

HANDLE StartProgram(const WCHAR* pszCommandLine, DWORD* pProcessId)
{
    WCHAR szCommandLine[MAX_PATH * 2];
    // CreateProcessW may modify its command line, so a writable copy is passed. Lines longer than
    // 519 characters are cut off.
    lstrcpynW(szCommandLine, pszCommandLine, MAX_PATH * 2);
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info;
    if (!CreateProcessW(NULL, szCommandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info))
        return NULL;
    // The thread handle is not needed. The caller owns the returned process handle.
    CloseHandle(info.hThread);
    if (pProcessId != NULL)
        *pProcessId = info.dwProcessId;
    return info.hProcess;
}
