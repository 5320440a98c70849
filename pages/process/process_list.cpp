// The process list: columns, rows added from a process snapshot, and the prune of rows whose
// process has gone. Rows carry the process id as item data and are never rewritten.
#include "pages/process/process_list.h"
#include "pages/process/list_rows.h"
#include "pages/process/process_ids.h"
#include "pages/process/process_text.h"

#define PROCESS_COLUMN_COUNT 3

typedef struct tagPROCESSCOLUMN {
    const WCHAR* pszHeader;
    int fmt;
    int cxInitial; // kept only when the id width cannot be measured
} PROCESSCOLUMN;

static const PROCESSCOLUMN g_processColumns[PROCESS_COLUMN_COUNT] = {
    {TEXT("image name"), LVCFMT_LEFT, 100},
    {TEXT("id"), LVCFMT_RIGHT, 64},
    {TEXT("Threads"), LVCFMT_RIGHT, 32},
};

// The pixel width of ten zeros in the font the list draws its rows with; 0 when it cannot be
// measured. A fresh device context holds the system font, which on a desktop is wider than
// the list's own: measured there, the columns overrun the list once its scroll bar shows.
static int MeasureIdColumnWidth(HWND hList)
{
    HDC hdc = GetDC(hList);
    if (hdc == NULL)
        return 0;
    HFONT hFont = (HFONT)SendMessageW(hList, WM_GETFONT, 0, 0);
    HGDIOBJ hOldFont = hFont != NULL ? SelectObject(hdc, hFont) : NULL;
    SIZE size;
    size.cx = 0;
    size.cy = 0;
    if (!GetTextExtentExPointW(hdc, TEXT("0000000000"), 10, 0, NULL, NULL, &size))
        size.cx = 0;
    if (hOldFont != NULL)
        SelectObject(hdc, hOldFont);
    ReleaseDC(hList, hdc);
    return size.cx;
}

static void SetColumnWidth(HWND hList, int nColumn, int cx)
{
    SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)nColumn, MAKELPARAM(cx, 0));
}

int SetupProcessList(HWND hList)
{
    if (hList == NULL)
        return 0;
    for (int nColumn = 0; nColumn < PROCESS_COLUMN_COUNT; ++nColumn) {
        LVCOLUMNW column;
        memset(&column, 0, sizeof(column));
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = g_processColumns[nColumn].fmt;
        column.cx = g_processColumns[nColumn].cxInitial;
        column.pszText = (LPWSTR)g_processColumns[nColumn].pszHeader; // read only by the control
        column.iSubItem = nColumn;
        if (SendMessageW(hList, LVM_INSERTCOLUMNW, (WPARAM)nColumn, (LPARAM)&column) == -1)
            return 0;
    }
    int cxId = MeasureIdColumnWidth(hList);
    SetColumnWidth(hList, 0, LVSCW_AUTOSIZE_USEHEADER);
    // Without a measure the id and thread columns keep their insertion widths rather than
    // vanishing at width 0.
    if (cxId > 0) {
        SetColumnWidth(hList, 1, cxId);
        SetColumnWidth(hList, 2, cxId / 2);
    }
    return 1;
}

static void SetRowText(HWND hList, int iRow, int iSubItem, WCHAR* pszText)
{
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.iSubItem = iSubItem;
    item.pszText = pszText;
    SendMessageW(hList, LVM_SETITEMTEXTW, (WPARAM)iRow, (LPARAM)&item);
}

static BOOL HasRowOfProcess(HWND hList, DWORD dwProcessId)
{
    LVFINDINFOW find;
    memset(&find, 0, sizeof(find));
    find.flags = LVFI_PARAM;
    find.lParam = (LPARAM)dwProcessId;
    return SendMessageW(hList, LVM_FINDITEMW, (WPARAM)-1, (LPARAM)&find) != -1;
}

int AddProcessRow(HWND hList, const PROCESSENTRY32* pRecord)
{
    if (hList == NULL || pRecord == NULL)
        return 0;
    if (HasRowOfProcess(hList, pRecord->th32ProcessID))
        return 0;

    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 0;
    item.iSubItem = 0;
    item.pszText = (LPWSTR)pRecord->szExeFile; // read only by the control
    item.lParam = (LPARAM)pRecord->th32ProcessID;
    int iRow = (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&item);
    if (iRow == -1)
        return 0;

    WCHAR szText[PROCESS_ROW_TEXT_LENGTH];
    FormatProcessId(szText, pRecord->th32ProcessID);
    SetRowText(hList, iRow, 1, szText);
    FormatThreadCount(szText, pRecord->cntThreads);
    SetRowText(hList, iRow, 2, szText);
    return 1;
}

int PruneProcessRows(HWND hList, const DWORD* seenPids, int nSeen)
{
    int iRow = GetNextListRow(hList, -1);
    while (iRow != -1) {
        if (IsProcessIdAmong(GetListRowParam(hList, iRow), seenPids, nSeen)) {
            iRow = GetNextListRow(hList, iRow);
            continue;
        }
        // The rows behind a deleted row move up by one: the walk goes on with the row that now
        // holds its place. The rows above were all seen, so starting again from the top would
        // delete the same rows in the same order. A row that will not go is passed over.
        if (SendMessageW(hList, LVM_DELETEITEM, (WPARAM)iRow, 0))
            iRow = GetNextListRow(hList, iRow - 1);
        else
            iRow = GetNextListRow(hList, iRow);
    }
    return 1;
}

// The ids the rows carry now, sorted: FALSE when they find no room.
static BOOL GetListedProcessIds(HWND hList, PROCESSIDS* pListed)
{
    int nRows = (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
    for (int iRow = 0; iRow < nRows; ++iRow) {
        LPARAM processId = GetListRowParam(hList, iRow);
        if (processId >= 0 && (ULONG_PTR)processId <= 0xFFFFFFFF && !AddProcessId(pListed, (DWORD)processId))
            return FALSE;
    }
    SortProcessIds(pListed);
    return TRUE;
}

int RefreshProcessList(HWND hList)
{
    if (hList == NULL)
        return 0;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return 0;

    PROCESSENTRY32 record;
    memset(&record, 0, sizeof(record));
    record.dwSize = sizeof(record);
    if (!Process32First(hSnapshot, &record) || record.dwSize != sizeof(record)) {
        CloseToolhelp32Snapshot(hSnapshot);
        return 0;
    }

    // Most processes have a row already: one look at the rows' ids spares each of them a
    // search through every row. Without room for those ids, every process is searched for.
    PROCESSIDS listed;
    memset(&listed, 0, sizeof(listed));
    BOOL bListedKnown = GetListedProcessIds(hList, &listed);
    PROCESSIDS seen;
    memset(&seen, 0, sizeof(seen));
    BOOL bSeenWhole = TRUE;
    BOOL bMore = TRUE;
    while (bMore) {
        // The name is shown as a zero-terminated text, whatever the record held.
        record.szExeFile[sizeof(record.szExeFile) / sizeof(record.szExeFile[0]) - 1] = 0;
        if (!bListedKnown || !IsProcessIdAmong((LPARAM)record.th32ProcessID, listed.pIds, listed.nCount))
            AddProcessRow(hList, &record);
        // Without room for every id the prune cannot tell which rows have gone; the rows are
        // still added.
        if (bSeenWhole && !AddProcessId(&seen, record.th32ProcessID))
            bSeenWhole = FALSE;
        bMore = Process32Next(hSnapshot, &record);
    }
    // A snapshot that could not be read to its end says nothing of the processes it did not
    // deliver: their rows stay until a complete one.
    BOOL bComplete = GetLastError() == ERROR_NO_MORE_FILES && bSeenWhole;
    if (bComplete) {
        SortProcessIds(&seen);
        PruneProcessRows(hList, seen.pIds, seen.nCount);
    }
    FreeProcessIds(&seen);
    FreeProcessIds(&listed);
    CloseToolhelp32Snapshot(hSnapshot);
    if (GetSelectedItemParam(hList) == 0)
        SelectListRow(hList, 0);
    return bComplete ? 1 : 0;
}
