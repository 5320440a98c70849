// The load graph on the CPU page's owner-drawn button: the geometry comes from
// graph_geometry, this file turns it into pens, a device context and GDI calls.
#include "pages/cpu/load_graph.h"
#include "pages/cpu/graph_geometry.h"

static int g_nGridPhase = 0;

// The device context and pens of one drawing, and which pen the context holds now.
typedef struct tagGRAPHDC {
    HDC hdc;
    HPEN hGridPen;
    HPEN hCpuPen;
    HPEN hMemPen;
    int nSelectedKind; // GRAPHOP_BACKGROUND while the context's own pen is selected
    HGDIOBJ hPreviousPen;
} GRAPHDC;

static HPEN PenOfKind(const GRAPHDC* pGraphDc, int nKind)
{
    switch (nKind) {
    case GRAPHOP_GRIDLINE:
        return pGraphDc->hGridPen;
    case GRAPHOP_CPUCURVE:
        return pGraphDc->hCpuPen;
    case GRAPHOP_MEMCURVE:
        return pGraphDc->hMemPen;
    }
    return NULL;
}

// Puts back the pen that was selected before the current group of lines.
static void RestorePen(GRAPHDC* pGraphDc)
{
    if (pGraphDc->nSelectedKind != GRAPHOP_BACKGROUND)
        SelectObject(pGraphDc->hdc, pGraphDc->hPreviousPen);
    pGraphDc->nSelectedKind = GRAPHOP_BACKGROUND;
}

static void DrawGraphOp(const GRAPHOP* pOp, void* pContext)
{
    GRAPHDC* pGraphDc = (GRAPHDC*)pContext;
    if (pOp->nKind == GRAPHOP_BACKGROUND) {
        // With the context's default black pen; the brush stays until the context is released.
        SelectObject(pGraphDc->hdc, GetStockObject(BLACK_BRUSH));
        Rectangle(pGraphDc->hdc, pOp->pPoints[0].x, pOp->pPoints[0].y, pOp->pPoints[1].x, pOp->pPoints[1].y);
        return;
    }
    if (pOp->nKind != pGraphDc->nSelectedKind) {
        RestorePen(pGraphDc);
        pGraphDc->hPreviousPen = SelectObject(pGraphDc->hdc, PenOfKind(pGraphDc, pOp->nKind));
        pGraphDc->nSelectedKind = pOp->nKind;
    }
    Polyline(pGraphDc->hdc, pOp->pPoints, pOp->nPoints);
}

static void DeletePens(GRAPHDC* pGraphDc)
{
    if (pGraphDc->hGridPen != NULL)
        DeleteObject(pGraphDc->hGridPen);
    if (pGraphDc->hCpuPen != NULL)
        DeleteObject(pGraphDc->hCpuPen);
    if (pGraphDc->hMemPen != NULL)
        DeleteObject(pGraphDc->hMemPen);
}

BOOL DrawLoadGraph(APPSTATE* pState, HWND hwndGraph)
{
    POINT points[GRAPH_MAX_POINTS];
    memset(points, 0, sizeof(points));
    RECT rcClient;
    SetRect(&rcClient, 0, 0, 0, 0);
    GetClientRect(hwndGraph, &rcClient);

    if (pState == NULL)
        return FALSE;
    if (pState->nCurPage != PAGE_CPU)
        return TRUE;
    g_nGridPhase = AdvanceGridPhase(g_nGridPhase);

    GRAPHDC graphDc;
    memset(&graphDc, 0, sizeof(graphDc));
    graphDc.nSelectedKind = GRAPHOP_BACKGROUND;
    graphDc.hGridPen = CreatePen(PS_SOLID, 1, GRAPH_GRID_COLOR);
    if (graphDc.hGridPen != NULL)
        graphDc.hCpuPen = CreatePen(PS_SOLID, 1, GRAPH_CPU_COLOR);
    if (graphDc.hCpuPen != NULL)
        graphDc.hMemPen = CreatePen(PS_SOLID, 1, GRAPH_MEMORY_COLOR);
    if (graphDc.hMemPen == NULL) {
        DeletePens(&graphDc);
        return FALSE;
    }
    graphDc.hdc = GetDC(hwndGraph);
    if (graphDc.hdc == NULL) {
        DeletePens(&graphDc);
        return FALSE;
    }

    PlanLoadGraph(&rcClient, g_nGridPhase, pState->cpuHistory, pState->memHistory, points, DrawGraphOp, &graphDc);
    RestorePen(&graphDc);

    DeletePens(&graphDc);
    ReleaseDC(hwndGraph, graphDc.hdc);
    return TRUE;
}
