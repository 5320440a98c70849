// The Task page's actions on the selected row's window.
#include "pages/task/task_actions.h"
#include "pages/process/list_rows.h"
#include "resource.h"

void SwitchToSelectedTask(const APPSTATE* pState, HWND hList)
{
    HWND window = (HWND)GetSelectedItemParam(hList);
    if (window == NULL)
        return;
    // The main window goes first; the tray icon brings it back.
    if (pState != NULL)
        ShowWindow(pState->hwndMain, SW_HIDE);
    SetForegroundWindow(window);
}

void CloseSelectedTask(HWND hList)
{
    HWND window = (HWND)GetSelectedItemParam(hList);
    if (window == NULL)
        return;
    // No confirmation and no wait: the row goes at the first refresh that no longer finds it.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

// The process that created window; 0 for no window or one that has gone.
static DWORD GetOwningProcessId(HWND window)
{
    DWORD dwProcessId = 0;
    if (window == NULL)
        return 0;
    if (GetWindowThreadProcessId(window, &dwProcessId) == 0)
        return 0;
    return dwProcessId;
}

void ShowProcessOfSelectedTask(const APPSTATE* pState, HWND hList)
{
    DWORD dwProcessId = GetOwningProcessId((HWND)GetSelectedItemParam(hList));
    HWND hProcessList = GetDlgItem(pState->hwndProcessPage, IDC_PROCESSLIST);
    // The row is selected while the Process page is still hidden; with id 0 the selection
    // stays as it was.
    if (dwProcessId != 0)
        SelectItemByParam(hProcessList, (LPARAM)dwProcessId);

    // Selecting a tab this way sends no notification, so the main window is told as the tab
    // control would tell it, and swaps the pages before this call returns.
    SendMessageW(pState->hwndTab, TCM_SETCURSEL, PAGE_PROCESS, 0);
    NMHDR header;
    memset(&header, 0, sizeof(header));
    header.hwndFrom = pState->hwndTab;
    header.idFrom = IDC_TAB;
    header.code = TCN_SELCHANGE;
    SendMessageW(pState->hwndMain, WM_NOTIFY, 0, (LPARAM)&header);

    SetFocus(hProcessList);
}
