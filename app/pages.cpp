// The main window's three pages: creating them in the tab control, laying them out, switching
// between them and finding the one of an index.
#include "app/pages.h"
#include "app/resources.h"
#include "pages/cpu/cpu_page.h"
#include "pages/process/process_page.h"
#include "pages/task/task_page.h"
#include "resource.h"

typedef struct tagPAGEDEF {
    const WCHAR* pszTabText;
    int nTemplateId;
    DLGPROC pfnDlgProc;
} PAGEDEF;

// In tab order: the index of an entry is the nCurPage that selects its page.
static const PAGEDEF g_pageDefs[PAGE_COUNT] = {
    {TEXT("CPU"), IDD_CPU, CpuPageDlgProc},
    {TEXT("Process"), IDD_PROCESS, ProcessPageDlgProc},
    {TEXT("Task"), IDD_TASK, TaskPageDlgProc},
};

// Inserts the tab item of nPage, creates its page as a child of the tab control and hands it
// the state block; NULL when any of it fails.
static HWND CreatePage(APPSTATE* pState, int nPage)
{
    TCITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = (LPWSTR)g_pageDefs[nPage].pszTabText; // read only by the control
    item.iImage = -1;
    if (SendMessageW(pState->hwndTab, TCM_INSERTITEMW, (WPARAM)nPage, (LPARAM)&item) == -1)
        return NULL;

    LPCDLGTEMPLATEW pTemplate = LoadDialogTemplate(pState->hInstance, g_pageDefs[nPage].nTemplateId);
    if (pTemplate == NULL)
        return NULL;
    HWND hwndPage =
        CreateDialogIndirectParamW(pState->hInstance, pTemplate, pState->hwndTab, g_pageDefs[nPage].pfnDlgProc, 0);
    if (hwndPage == NULL)
        return NULL;
    SendMessageW(hwndPage, WM_ATTACHSTATE, (WPARAM)pState, 0);
    return hwndPage;
}

BOOL CreatePages(APPSTATE* pState)
{
    pState->hwndTab = GetDlgItem(pState->hwndMain, IDC_TAB);
    if (pState->hwndTab == NULL)
        return FALSE;

    HWND hwndPages[PAGE_COUNT];
    for (int nPage = 0; nPage < PAGE_COUNT; ++nPage) {
        hwndPages[nPage] = CreatePage(pState, nPage);
        if (hwndPages[nPage] == NULL)
            return FALSE;
    }
    // The handles reach the block only now: while the pages initialise, all three are NULL.
    pState->hwndProcessPage = hwndPages[PAGE_PROCESS];
    pState->hwndCpuPage = hwndPages[PAGE_CPU];
    pState->hwndTaskPage = hwndPages[PAGE_TASK];
    return TRUE;
}

void LayOutPages(APPSTATE* pState, int cxClient, int cyClient)
{
    if (pState->hwndTab == NULL)
        return;
    // The tab control sits at 0, 0 of the client area, so its display area is also valid in
    // its own client coordinates, where the pages live.
    RECT rcDisplay;
    SetRect(&rcDisplay, 0, 0, cxClient, cyClient);
    SendMessageW(pState->hwndTab, TCM_ADJUSTRECT, FALSE, (LPARAM)&rcDisplay);

    int x = rcDisplay.left;
    int y = rcDisplay.top;
    int cx = rcDisplay.right - rcDisplay.left;
    int cy = rcDisplay.bottom - rcDisplay.top;
    HDWP hdwp = BeginDeferWindowPos(4);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, pState->hwndTab, NULL, 0, 0, cxClient, cyClient, SWP_NOMOVE | SWP_NOZORDER);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, pState->hwndProcessPage, NULL, x, y, cx, cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, pState->hwndCpuPage, NULL, x, y, cx, cy, 0);
    if (hdwp != NULL)
        hdwp = DeferWindowPos(hdwp, pState->hwndTaskPage, NULL, x, y, cx, cy, 0);
    if (hdwp != NULL)
        EndDeferWindowPos(hdwp);
}

HWND PageOfIndex(const APPSTATE* pState, int nPage)
{
    switch (nPage) {
    case PAGE_CPU:
        return pState->hwndCpuPage;
    case PAGE_PROCESS:
        return pState->hwndProcessPage;
    case PAGE_TASK:
        return pState->hwndTaskPage;
    }
    return NULL;
}

void ShowPageOfIndex(APPSTATE* pState, int nPage)
{
    if (nPage < 0 || nPage >= PAGE_COUNT)
        return;
    // Always in the order CPU, Process, Task.
    for (int nEach = 0; nEach < PAGE_COUNT; ++nEach)
        ShowWindow(PageOfIndex(pState, nEach), nEach == nPage ? SW_SHOWNORMAL : SW_HIDE);
}
