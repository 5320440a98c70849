// The figures of the CPU page's two-line text and their units, as plain arithmetic.
#include "pages/cpu/cpu_text.h"

void ComputeCpuTextFigures(signed char cpuEntry, SIZE_T totalPhys, SIZE_T availPhys, CPUTEXTFIGURES* pFigures)
{
    SIZE_T totalKB = totalPhys >> 10;
    SIZE_T availKB = availPhys >> 10;
    pFigures->nCpuLoad = cpuEntry;
    pFigures->totalKB = totalKB;
    // An odd memory report must not wrap the unsigned difference into a huge figure.
    pFigures->usedKB = availKB <= totalKB ? totalKB - availKB : 0;
}

#define FIGURE_MAX 0x7FFFFFFF

static int ScaleFigure(SIZE_T kilobytes, int nUnit, BOOL* pbExact)
{
    SIZE_T scaled = kilobytes >> (10 * nUnit);
    if (scaled > FIGURE_MAX) {
        *pbExact = FALSE;
        return FIGURE_MAX;
    }
    return (int)scaled;
}

BOOL ScaleMemoryFigures(SIZE_T usedKB, SIZE_T totalKB, int nUnit, int* pnUsed, int* pnTotal)
{
    BOOL bExact = TRUE;
    if (nUnit < MEMORY_UNIT_KB)
        nUnit = MEMORY_UNIT_KB;
    if (nUnit > MEMORY_UNIT_GB)
        nUnit = MEMORY_UNIT_GB;
    *pnUsed = ScaleFigure(usedKB, nUnit, &bExact);
    *pnTotal = ScaleFigure(totalKB, nUnit, &bExact);
    return bExact && (nUnit == MEMORY_UNIT_KB || *pnTotal > 0);
}

const WCHAR* MemoryUnitName(int nUnit)
{
    switch (nUnit) {
    case MEMORY_UNIT_MB:
        return TEXT("MB");
    case MEMORY_UNIT_GB:
        return TEXT("GB");
    }
    return TEXT("KB");
}
