// The Task page's dialog procedure: builds the image list and the list at start, lays the page
// out, refreshes the list on the ticks the main window forwards, and runs the actions.
#include "pages/task/task_page.h"
#include "app/app_state.h"
#include "pages/task/task_actions.h"
#include "pages/task/task_layout.h"
#include "pages/task/task_list.h"
#include "resource.h"

static APPSTATE* g_pTaskPageState = NULL;

static BOOL OnInitDialog(HWND hDlg)
{
    if (!CreateTaskImages())
        return FALSE;
    HWND hList = GetDlgItem(hDlg, IDC_TASKLIST);
    SetupTaskList(hList);
    RefreshTaskList(hList);
    return TRUE;
}

void LayoutTaskPage(HWND hDlg, LPARAM lParam)
{
    HWND hList = GetDlgItem(hDlg, IDC_TASKLIST);
    HWND hSwitch = GetDlgItem(hDlg, IDC_SWITCH);
    HWND hClose = GetDlgItem(hDlg, IDC_CLOSETASK);
    RECT rcSwitch;
    RECT rcClose;
    SetRect(&rcSwitch, 0, 0, 0, 0);
    SetRect(&rcClose, 0, 0, 0, 0);
    GetClientRect(hSwitch, &rcSwitch);
    GetClientRect(hClose, &rcClose);

    PLACE list;
    PLACE switchButton;
    PLACE closeButton;
    ComputeTaskPageLayout(LOWORD(lParam), HIWORD(lParam), rcSwitch.right, rcSwitch.bottom, rcClose.right, &list,
                          &switchButton, &closeButton);
    HDWP hdwp = BeginDeferWindowPos(3);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hList, NULL, list.x, list.y, list.cx, list.cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hSwitch, NULL, switchButton.x, switchButton.y, switchButton.cx, switchButton.cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hClose, NULL, closeButton.x, closeButton.y, closeButton.cx, closeButton.cy, 0);
    if (hdwp != NULL)
        EndDeferWindowPos(hdwp);

    // After every layout the column is as wide as the list's client area.
    RECT rcList;
    SetRect(&rcList, 0, 0, 0, 0);
    GetClientRect(hList, &rcList);
    SendMessageW(hList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(rcList.right, 0));
}

static void OnCommand(HWND hDlg, WPARAM wParam)
{
    HWND hList = GetDlgItem(hDlg, IDC_TASKLIST);
    switch (LOWORD(wParam)) {
    case IDC_SWITCH:
        SwitchToSelectedTask(g_pTaskPageState, hList);
        break;
    case IDC_CLOSETASK:
        CloseSelectedTask(hList);
        break;
    }
}

// Only a double-click in this page's own list, once the page knows the state block.
static void OnNotify(HWND hDlg, LPARAM lParam)
{
    const NMHDR* pHeader = (const NMHDR*)lParam;
    if (g_pTaskPageState == NULL || pHeader == NULL)
        return;
    HWND hList = GetDlgItem(hDlg, IDC_TASKLIST);
    if (pHeader->hwndFrom != hList || pHeader->idFrom != IDC_TASKLIST || pHeader->code != NM_DBLCLK)
        return;
    ShowProcessOfSelectedTask(g_pTaskPageState, hList);
}

INT_PTR CALLBACK TaskPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInitDialog(hDlg);
    case WM_ATTACHSTATE:
        g_pTaskPageState = (APPSTATE*)wParam;
        return TRUE;
    case WM_SIZE:
        if (g_pTaskPageState != NULL)
            LayoutTaskPage(hDlg, lParam);
        return FALSE;
    case WM_TIMER:
        RefreshTaskList(GetDlgItem(hDlg, IDC_TASKLIST));
        return FALSE;
    case WM_COMMAND:
        OnCommand(hDlg, wParam);
        return FALSE;
    case WM_NOTIFY:
        OnNotify(hDlg, lParam);
        return FALSE;
    case WM_DESTROY:
        DestroyTaskImages(GetDlgItem(hDlg, IDC_TASKLIST));
        return FALSE;
    }
    return FALSE;
}
