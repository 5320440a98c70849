// The load graph's geometry as plain arithmetic: from the client rectangle, the grid phase
// and the two histories to the drawing operations, in drawing order.
#pragma once

#include "platform/win32.h"
#include "sampler/load_math.h"

#define GRAPH_CELL 12          // grid cell size in pixels
#define GRAPH_SAMPLE_STEP 2    // pixels between neighbouring samples, and the grid's step
#define GRAPH_MAX_POINTS HISTORY_LENGTH

#define GRAPH_GRID_COLOR RGB(0, 127, 0)
#define GRAPH_CPU_COLOR RGB(0, 255, 0)
#define GRAPH_MEMORY_COLOR RGB(255, 255, 0)

// What an operation draws, and so with which pen.
#define GRAPHOP_BACKGROUND 0 // Rectangle of pPoints[0] to pPoints[1], default pen, black brush
#define GRAPHOP_GRIDLINE 1   // Polyline of two points, grid pen
#define GRAPHOP_CPUCURVE 2   // Polyline, CPU pen
#define GRAPHOP_MEMCURVE 3   // Polyline, memory pen

typedef struct tagGRAPHOP {
    int nKind;
    const POINT* pPoints;
    int nPoints;
} GRAPHOP;

// Receives each operation in turn; the points are valid only during the call.
typedef void (*GRAPHOPPROC)(const GRAPHOP* pOp, void* pContext);

// The phase that the next drawing uses: (nPhase + 2) mod 12.
int AdvanceGridPhase(int nPhase);

// The row of a percentage: T + ((100 - v) * (B - T)) / 100, truncating toward zero.
int GraphRowOfValue(const RECT* prc, int nValue);

// Fills pPoints (room for GRAPH_MAX_POINTS) with a curve of the history, newest sample at
// x = R and each older one 2 pixels further left while x > L; returns the number of points.
int BuildCurvePoints(const RECT* prc, const signed char* pHistory, POINT* pPoints);

// Hands pfnOp every operation of one drawing with grid phase nPhase: the background, the
// horizontal then the vertical grid lines, the CPU curve, the memory curve. The curves are
// built in turn in pPoints (room for GRAPH_MAX_POINTS).
void PlanLoadGraph(const RECT* prc, int nPhase, const signed char* pCpuHistory, const signed char* pMemHistory,
                   POINT* pPoints, GRAPHOPPROC pfnOp, void* pContext);
