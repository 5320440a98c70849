// The figures of the CPU page's two-line text: the latest CPU load and the physical memory
// in use and in total, in kilobytes, and the same memory figures in a larger unit for a host
// whose kilobytes do not fit the page.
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

// Units of the memory figures, smallest first. The page uses the smallest whose text fits.
#define MEMORY_UNIT_KB 0
#define MEMORY_UNIT_MB 1
#define MEMORY_UNIT_GB 2
#define MEMORY_UNIT_COUNT 3

// The memory figures in a unit: kilobytes shifted right by 10 bits per step up from KB
// (rounded down, as the kilobytes are). FALSE when the unit cannot show them: a figure past
// the format's signed 32-bit number (held at 0x7FFFFFFF), or, above KB, a total that reads 0.
BOOL ScaleMemoryFigures(SIZE_T usedKB, SIZE_T totalKB, int nUnit, int* pnUsed, int* pnTotal);
// The unit's name as the text shows it: "KB", "MB" or "GB".
const WCHAR* MemoryUnitName(int nUnit);
