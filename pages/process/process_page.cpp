// The Process page: the list of running processes reconciled on every tick the main window
// forwards, the selected process's heap memory, and its termination.
#include "pages/process/process_page.h"
#include "app/app_state.h"
#include "pages/process/process_layout.h"
#include "pages/process/process_list.h"
#include "pages/process/process_memory.h"
#include "resource.h"

// Set by WM_ATTACHSTATE; the page reads nothing through it, it only lets the layout run.
static APPSTATE* g_pProcessPageState = NULL;

void LayoutProcessPage(HWND hDlg, LPARAM lParam)
{
    HWND hwndList = GetDlgItem(hDlg, IDC_PROCESSLIST);
    HWND hwndButton = GetDlgItem(hDlg, IDC_TERMINATE);
    HWND hwndText = GetDlgItem(hDlg, IDC_PROCMEM);
    RECT rcButton;
    SetRect(&rcButton, 0, 0, 0, 0);
    GetClientRect(hwndButton, &rcButton);

    PLACE list;
    PLACE button;
    PLACE text;
    ComputeProcessPageLayout(LOWORD(lParam), HIWORD(lParam), rcButton.right, rcButton.bottom, &list, &button, &text);
    HDWP hdwp = BeginDeferWindowPos(3);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hwndList, NULL, list.x, list.y, list.cx, list.cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hwndButton, NULL, button.x, button.y, button.cx, button.cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, hwndText, NULL, text.x, text.y, text.cx, text.cy, 0);
    if (hdwp != NULL)
        EndDeferWindowPos(hdwp);
}

static void OnInitDialog(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_PROCESSLIST);
    SetupProcessList(hList);
    RefreshProcessList(hList);
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
}

static void OnSize(HWND hDlg, LPARAM lParam)
{
    if (g_pProcessPageState != NULL)
        LayoutProcessPage(hDlg, lParam);
}

static void OnTimer(HWND hDlg)
{
    RefreshProcessList(GetDlgItem(hDlg, IDC_PROCESSLIST));
    UpdateProcessMemoryText(hDlg);
}

static void OnCommand(HWND hDlg, WPARAM wParam)
{
    if (LOWORD(wParam) == IDC_TERMINATE)
        TerminateSelectedProcess(GetDlgItem(hDlg, IDC_PROCESSLIST));
}

INT_PTR CALLBACK ProcessPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog(hDlg);
        return TRUE;
    case WM_ATTACHSTATE:
        g_pProcessPageState = (APPSTATE*)wParam;
        return TRUE;
    case WM_SIZE:
        OnSize(hDlg, lParam);
        return FALSE;
    case WM_TIMER:
        OnTimer(hDlg);
        return FALSE;
    case WM_COMMAND:
        OnCommand(hDlg, wParam);
        return FALSE;
    }
    return FALSE;
}
