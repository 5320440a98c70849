// The load graph's geometry as plain arithmetic: from the client rectangle, the grid phase
// and the two histories to the drawing operations, in drawing order.
#include "pages/cpu/graph_geometry.h"

int AdvanceGridPhase(int nPhase)
{
    return (nPhase + GRAPH_SAMPLE_STEP) % GRAPH_CELL;
}

int GraphRowOfValue(const RECT* prc, int nValue)
{
    return prc->top + ((100 - nValue) * (prc->bottom - prc->top)) / 100;
}

int BuildCurvePoints(const RECT* prc, const signed char* pHistory, POINT* pPoints)
{
    int n = 0;
    while (n < GRAPH_MAX_POINTS && prc->right - GRAPH_SAMPLE_STEP * n > prc->left) {
        pPoints[n].x = prc->right - GRAPH_SAMPLE_STEP * n;
        pPoints[n].y = GraphRowOfValue(prc, pHistory[n]);
        ++n;
    }
    return n;
}

static void EmitLine(int x1, int y1, int x2, int y2, GRAPHOPPROC pfnOp, void* pContext)
{
    POINT line[2];
    line[0].x = x1;
    line[0].y = y1;
    line[1].x = x2;
    line[1].y = y2;
    GRAPHOP op = {GRAPHOP_GRIDLINE, line, 2};
    pfnOp(&op, pContext);
}

static void EmitGrid(const RECT* prc, int nPhase, GRAPHOPPROC pfnOp, void* pContext)
{
    for (int j = 0; GRAPH_CELL * j < prc->bottom - prc->top; ++j)
        EmitLine(prc->left, prc->top + GRAPH_CELL * j, prc->right, prc->top + GRAPH_CELL * j, pfnOp, pContext);
    for (int k = 1; GRAPH_CELL * k < nPhase + (prc->right - prc->left); ++k) {
        int x = prc->left + GRAPH_CELL * k - nPhase;
        EmitLine(x, prc->top, x, prc->bottom, pfnOp, pContext);
    }
}

static void EmitCurve(int nKind, const RECT* prc, const signed char* pHistory, POINT* pPoints, GRAPHOPPROC pfnOp,
                      void* pContext)
{
    GRAPHOP op = {nKind, pPoints, BuildCurvePoints(prc, pHistory, pPoints)};
    pfnOp(&op, pContext);
}

void PlanLoadGraph(const RECT* prc, int nPhase, const signed char* pCpuHistory, const signed char* pMemHistory,
                   POINT* pPoints, GRAPHOPPROC pfnOp, void* pContext)
{
    POINT corners[2];
    corners[0].x = prc->left;
    corners[0].y = prc->top;
    corners[1].x = prc->right;
    corners[1].y = prc->bottom;
    GRAPHOP background = {GRAPHOP_BACKGROUND, corners, 2};
    pfnOp(&background, pContext);

    EmitGrid(prc, nPhase, pfnOp, pContext);
    EmitCurve(GRAPHOP_CPUCURVE, prc, pCpuHistory, pPoints, pfnOp, pContext);
    EmitCurve(GRAPHOP_MEMCURVE, prc, pMemHistory, pPoints, pfnOp, pContext);
}
