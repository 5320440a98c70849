// The heap walk of one process with Tool Help, the memory line it feeds, and the termination of
// the selected process after a warning.
#include "pages/process/process_memory.h"
#include "pages/process/list_rows.h"
#include "pages/process/process_text.h"
#include "resource.h"

// Adds the sizes of the heap's blocks in use to *pTotal; FALSE when the walk fails.
static BOOL AddHeapBlockBytes(HANDLE hSnapshot, const HEAPLIST32* pHeap, SIZE_T* pTotal)
{
    HEAPENTRY32 block;
    memset(&block, 0, sizeof(block));
    block.dwSize = sizeof(block);
    if (!Heap32First(hSnapshot, &block, pHeap->th32ProcessID, pHeap->th32HeapID))
        return FALSE;
    do {
        if (block.dwFlags != LF32_FREE)
            *pTotal += block.dwBlockSize;
    } while (Heap32Next(hSnapshot, &block));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

SIZE_T GetProcessHeapBytes(DWORD dwProcessId)
{
    if (dwProcessId == 0)
        return 0;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, dwProcessId);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return 0;

    HEAPLIST32 heap;
    memset(&heap, 0, sizeof(heap));
    heap.dwSize = sizeof(heap);
    if (!Heap32ListFirst(hSnapshot, &heap)) {
        CloseToolhelp32Snapshot(hSnapshot);
        return 0;
    }
    SIZE_T total = 0;
    for (;;) {
        if (!AddHeapBlockBytes(hSnapshot, &heap, &total)) {
            CloseToolhelp32Snapshot(hSnapshot);
            return 0;
        }
        if (!Heap32ListNext(hSnapshot, &heap)) {
            // Read before closing: the close may change the last error.
            DWORD dwError = GetLastError();
            CloseToolhelp32Snapshot(hSnapshot);
            return dwError == ERROR_NO_MORE_FILES ? total : 0;
        }
    }
}

// The memory text in the smallest unit in which it fits on the line, measured in the line's
// own font: the line is one text line high, and a longer text would wrap below its frame. The
// largest unit serves when none fits, kilobytes when nothing can be measured.
static void FormatFittingMemoryText(HWND hText, SIZE_T heapBytes, WCHAR* pszText)
{
    RECT rc;
    SetRect(&rc, 0, 0, 0, 0);
    GetClientRect(hText, &rc);
    HDC hdc = GetDC(hText);
    HFONT hFont = (HFONT)SendMessageW(hText, WM_GETFONT, 0, 0);
    HGDIOBJ hOldFont = hdc != NULL && hFont != NULL ? SelectObject(hdc, hFont) : NULL;
    for (int nUnit = MEMORY_UNIT_KB; nUnit < MEMORY_UNIT_COUNT; ++nUnit) {
        FormatProcessMemoryText(pszText, heapBytes, nUnit);
        if (hdc == NULL || nUnit == MEMORY_UNIT_COUNT - 1)
            break;
        // A figure past the format's %d is never shown in that unit.
        if (HeapBytesInUnit(heapBytes, nUnit) > 0x7FFFFFFF)
            continue;
        SIZE size;
        size.cx = 0;
        size.cy = 0;
        if (GetTextExtentPoint32W(hdc, pszText, (int)wcslen(pszText), &size) && size.cx <= rc.right)
            break;
    }
    if (hOldFont != NULL)
        SelectObject(hdc, hOldFont);
    if (hdc != NULL)
        ReleaseDC(hText, hdc);
}

void UpdateProcessMemoryText(HWND hDlg)
{
    LPARAM processId = GetSelectedItemParam(GetDlgItem(hDlg, IDC_PROCESSLIST));
    HWND hText = GetDlgItem(hDlg, IDC_PROCMEM);
    WCHAR szText[PROCESS_MEMORY_TEXT_LENGTH];
    FormatFittingMemoryText(hText, GetProcessHeapBytes((DWORD)processId), szText);
    SetWindowTextW(hText, szText);
}

void TerminateSelectedProcess(HWND hList)
{
    // Read before the box opens: ticks go on refreshing the rows while it is open.
    DWORD dwProcessId = (DWORD)GetSelectedItemParam(hList);
    if (dwProcessId == 0)
        return;
    // Opened before the box too: the handle holds this very process, so OK ends it or, if it
    // has ended meanwhile and its id has gone to a new process, nothing at all. Desktop
    // Windows refuses TerminateProcess without the terminate right.
    HANDLE hProcess = OpenProcess(PROCESS_TERMINATE, FALSE, dwProcessId);
    int nAnswer = MessageBoxW(hList,
                              TEXT("Warning: After ending a process, data is lost or a system becomes unstable."),
                              TEXT("Pelltrix"), MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    if (hProcess == NULL)
        return;
    if (nAnswer == IDOK)
        TerminateProcess(hProcess, 0);
    CloseHandle(hProcess);
}
