// The figures of the CPU page's two-line text, as plain arithmetic.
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
