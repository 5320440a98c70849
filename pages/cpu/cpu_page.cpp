// The CPU page: lays out the graph and the text, rewrites the text and has the graph redrawn
// on every tick the main window forwards, and draws the graph on WM_DRAWITEM.
#include "pages/cpu/cpu_page.h"
#include "pages/cpu/cpu_layout.h"
#include "pages/cpu/cpu_text.h"
#include "pages/cpu/load_graph.h"
#include "resource.h"

#define CPU_TEXT_LENGTH 128

static APPSTATE* g_pCpuPageState = NULL;

BOOL UpdateCpuText(APPSTATE* pState)
{
    if (pState == NULL || pState->hwndCpuPage == NULL)
        return FALSE;
    HWND hwndText = GetDlgItem(pState->hwndCpuPage, IDC_CPUTEXT);
    if (hwndText == NULL)
        return FALSE;

    MEMORYSTATUS memoryStatus;
    memset(&memoryStatus, 0, sizeof(memoryStatus));
    memoryStatus.dwLength = sizeof(memoryStatus);
    GlobalMemoryStatus(&memoryStatus);

    CPUTEXTFIGURES figures;
    ComputeCpuTextFigures(pState->cpuHistory[0], memoryStatus.dwTotalPhys, memoryStatus.dwAvailPhys, &figures);
    WCHAR szText[CPU_TEXT_LENGTH];
    wsprintfW(szText, TEXT("CPU time\t%d%%\r\nMemory used\t%dKB/%dKB"), figures.nCpuLoad, (int)figures.usedKB,
              (int)figures.totalKB);
    SetWindowTextW(hwndText, szText);
    return TRUE;
}

static void OnAttachState(HWND hDlg, WPARAM wParam)
{
    g_pCpuPageState = (APPSTATE*)wParam;
    DrawLoadGraph(g_pCpuPageState, GetDlgItem(hDlg, IDC_GRAPH));
    UpdateCpuText(g_pCpuPageState);
}

static void OnSize(HWND hDlg, LPARAM lParam)
{
    if (g_pCpuPageState == NULL)
        return;
    RECT rcText;
    SetRect(&rcText, 0, 0, 0, 0);
    GetClientRect(GetDlgItem(hDlg, IDC_CPUTEXT), &rcText);

    PLACE graph;
    PLACE text;
    ComputeCpuPageLayout(LOWORD(lParam), HIWORD(lParam), rcText.bottom, &graph, &text);
    HDWP hdwp = BeginDeferWindowPos(2);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, GetDlgItem(hDlg, IDC_GRAPH), NULL, graph.x, graph.y, graph.cx, graph.cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, GetDlgItem(hDlg, IDC_CPUTEXT), NULL, text.x, text.y, text.cx, text.cy, 0);
    if (hdwp != NULL)
        EndDeferWindowPos(hdwp);
    UpdateCpuText(g_pCpuPageState);
}

static void OnTimer(HWND hDlg)
{
    UpdateCpuText(g_pCpuPageState);
    InvalidateRect(GetDlgItem(hDlg, IDC_GRAPH), NULL, FALSE);
}

static void OnDrawItem(LPARAM lParam)
{
    const DRAWITEMSTRUCT* pDrawItem = (const DRAWITEMSTRUCT*)lParam;
    if (pDrawItem != NULL)
        DrawLoadGraph(g_pCpuPageState, pDrawItem->hwndItem);
}

INT_PTR CALLBACK CpuPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_ATTACHSTATE:
        OnAttachState(hDlg, wParam);
        return TRUE;
    case WM_SIZE:
        OnSize(hDlg, lParam);
        return FALSE;
    case WM_TIMER:
        OnTimer(hDlg);
        return FALSE;
    case WM_DRAWITEM:
        OnDrawItem(lParam);
        return TRUE;
    }
    return FALSE;
}
