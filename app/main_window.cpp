// The main window: start-up, layout, page switching, the sampling tick and its forwarding,
// commands and shutdown. Tray, hidden start and About box hook in from their own files.
#include "app/main_window.h"
#include "app/about.h"
#include "app/app_state.h"
#include "app/hidden_start.h"
#include "app/main_placement.h"
#include "app/pages.h"
#include "app/tray.h"
#include "resource.h"
#include "sampler/sampler.h"

static APPSTATE* g_pState = NULL;

static void PlaceMainWindow(HWND hDlg)
{
    RECT rcWork;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0))
        return;
    PLACE place;
    ComputeMainWindowPlace(rcWork.right, rcWork.bottom, &place);
    MoveWindow(hDlg, place.x, place.y, place.cx, place.cy, FALSE);
}

static void FailStartUp(HWND hDlg)
{
    MessageBoxW(hDlg, TEXT("Application initialize failed."), TEXT("Pelltrix"), MB_OK | MB_ICONHAND);
    EndDialog(hDlg, 0);
}

static BOOL OnInitDialog(HWND hDlg)
{
    g_pState = (APPSTATE*)LocalAlloc(LPTR, sizeof(APPSTATE));
    if (g_pState == NULL) {
        EndDialog(hDlg, 0);
        return FALSE;
    }
    memset(g_pState, 0, sizeof(APPSTATE));
    SetUpAppState(g_pState, hDlg);

    // The WM_SIZE this move causes comes before the pages exist and lays nothing out.
    PlaceMainWindow(hDlg);

    if (!CreatePages(g_pState) || !LoadTrayIcons(g_pState) || !StartIdleThread(g_pState)) {
        FailStartUp(hDlg);
        return FALSE;
    }
    g_pState->nCurPage = PAGE_CPU;
    AddTrayIcon(g_pState);
    SetTimer(hDlg, IDT_SAMPLE, g_pState->uInterval, NULL);
    if (g_bStartHidden)
        BeginHiddenStart(hDlg);
    ShowWindow(g_pState->hwndCpuPage, SW_SHOWNORMAL);

    // The pages get their size only from a WM_SIZE of this window, and the one the placement
    // sent came before they existed: lay them out once now, with the client size of this
    // moment. A later WM_SIZE of the platform lays them out again.
    RECT rcClient;
    if (GetClientRect(hDlg, &rcClient))
        LayOutPages(g_pState, rcClient.right - rcClient.left, rcClient.bottom - rcClient.top);
    return TRUE;
}

static void OnSize(LPARAM lParam)
{
    LayOutPages(g_pState, LOWORD(lParam), HIWORD(lParam));
}

static void OnNotify(LPARAM lParam)
{
    const NMHDR* pHeader = (const NMHDR*)lParam;
    if (pHeader == NULL || g_pState->hwndTab == NULL)
        return;
    if (pHeader->hwndFrom != g_pState->hwndTab || pHeader->idFrom != IDC_TAB || pHeader->code != TCN_SELCHANGE)
        return;
    g_pState->nCurPage = (int)SendMessageW(g_pState->hwndTab, TCM_GETCURSEL, 0, 0);
    ShowPageOfIndex(g_pState, g_pState->nCurPage);
}

static void OnTimer(HWND hDlg, WPARAM wParam, LPARAM lParam)
{
    SampleLoad(g_pState);
    if (!IsWindowVisible(hDlg))
        return;
    HWND hwndPage = PageOfIndex(g_pState, g_pState->nCurPage);
    if (hwndPage != NULL)
        PostMessageW(hwndPage, WM_TIMER, wParam, lParam);
}

static BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        return TRUE;
    case IDCANCEL:
        if (IsWindowVisible(hDlg))
            ShowWindow(hDlg, SW_HIDE);
        return TRUE;
    }
    return FALSE;
}

static void OnDestroy(HWND hDlg)
{
    if (g_pState == NULL)
        return;
    KillTimer(hDlg, IDT_SAMPLE);
    RemoveTrayIcon(g_pState);
    StopIdleThread(g_pState);
    LocalFree(g_pState);
    g_pState = NULL;
}

INT_PTR CALLBACK MainDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
        return OnInitDialog(hDlg);
    // Before the block exists (or once it is freed) there is nothing to act on.
    if (g_pState == NULL)
        return FALSE;

    switch (uMsg) {
    case WM_SIZE:
        OnSize(lParam);
        return FALSE;
    case WM_NOTIFY:
        OnNotify(lParam);
        return FALSE;
    case WM_TIMER:
        OnTimer(hDlg, wParam, lParam);
        return FALSE;
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_CLOSE:
        EndDialog(hDlg, 0);
        return TRUE;
    case WM_DESTROY:
        OnDestroy(hDlg);
        return FALSE;
    case WM_HELP:
        ShowAboutBox(g_pState);
        return FALSE;
    case WM_TRAYNOTIFY:
        OnTrayNotify(g_pState, lParam);
        return FALSE;
    }
    return FALSE;
}
