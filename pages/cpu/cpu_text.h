// The figures of the CPU page's two-line text: the latest CPU load and the physical memory
// in use and in total, in kilobytes.
#pragma once

#include "platform/win32.h"

typedef struct tagCPUTEXTFIGURES {
    int nCpuLoad;
    SIZE_T usedKB;
    SIZE_T totalKB;
} CPUTEXTFIGURES;

// From the newest CPU history entry (a signed byte, so 0xFE is -2) and the memory status in
// bytes. Each figure becomes kilobytes before the subtraction; more available than total
// memory counts as none in use.
void ComputeCpuTextFigures(signed char cpuEntry, SIZE_T totalPhys, SIZE_T availPhys, CPUTEXTFIGURES* pFigures);
