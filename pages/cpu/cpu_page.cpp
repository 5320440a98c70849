// The CPU page: lays out the graph and the text, rewrites the text and has the graph redrawn
// on every tick the main window forwards, and draws the graph on WM_DRAWITEM.
#include "pages/cpu/cpu_page.h"
#include "pages/cpu/cpu_layout.h"
#include "pages/cpu/cpu_text.h"
#include "pages/cpu/load_graph.h"
#include "resource.h"

#define CPU_TEXT_LENGTH 128

static APPSTATE* g_pCpuPageState = NULL;

// Whether the text, drawn as the static control draws it (its font, tabs expanded), is no
// wider than the control.
static BOOL TextFitsControl(HWND hwndText, const WCHAR* pszText)
{
    RECT rcClient;
    SetRect(&rcClient, 0, 0, 0, 0);
    GetClientRect(hwndText, &rcClient);
    HDC hdc = GetDC(hwndText);
    if (hdc == NULL)
        return TRUE;
    HFONT hFont = (HFONT)SendMessageW(hwndText, WM_GETFONT, 0, 0);
    HGDIOBJ hOldFont = hFont != NULL ? SelectObject(hdc, hFont) : NULL;
    RECT rcText;
    SetRect(&rcText, 0, 0, rcClient.right, 0);
    DrawTextW(hdc, pszText, -1, &rcText, DT_CALCRECT | DT_EXPANDTABS | DT_LEFT);
    if (hOldFont != NULL)
        SelectObject(hdc, hOldFont);
    ReleaseDC(hwndText, hdc);
    return rcText.right <= rcClient.right;
}

static void FormatCpuTextInUnit(const CPUTEXTFIGURES* pFigures, int nUnit, WCHAR* pszText)
{
    int nUsed = 0;
    int nTotal = 0;
    ScaleMemoryFigures(pFigures->usedKB, pFigures->totalKB, nUnit, &nUsed, &nTotal);
    const WCHAR* pszUnit = MemoryUnitName(nUnit);
    wsprintfW(pszText, TEXT("CPU time\t%d%%\r\nMemory used\t%d%s/%d%s"), pFigures->nCpuLoad, nUsed, pszUnit, nTotal,
              pszUnit);
}

// The text with the memory figures in the smallest unit that can show them and whose text
// fits the control; when none fits, the largest such unit, whose text is the shortest. A
// 32 MB handheld's kilobytes fit the page.
static void FormatCpuText(HWND hwndText, const CPUTEXTFIGURES* pFigures, WCHAR* pszText)
{
    int nLastUsable = MEMORY_UNIT_GB;
    BOOL bAnyUsable = FALSE;
    for (int nUnit = MEMORY_UNIT_KB; nUnit < MEMORY_UNIT_COUNT; ++nUnit) {
        int nUsed = 0;
        int nTotal = 0;
        if (!ScaleMemoryFigures(pFigures->usedKB, pFigures->totalKB, nUnit, &nUsed, &nTotal))
            continue;
        nLastUsable = nUnit;
        bAnyUsable = TRUE;
        FormatCpuTextInUnit(pFigures, nUnit, pszText);
        if (TextFitsControl(hwndText, pszText))
            return;
    }
    // No unit fits (or, past any real host, none can show the figures exactly).
    if (!bAnyUsable)
        nLastUsable = MEMORY_UNIT_GB;
    FormatCpuTextInUnit(pFigures, nLastUsable, pszText);
}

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
    FormatCpuText(hwndText, &figures, szText);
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
