// The sampler's arithmetic on plain numbers: CPU time in milliseconds, the CPU load of an
// interval, the tray icon level of a load, and the set-up and shift of a history.
#pragma once

#include "platform/win32.h"

#define HISTORY_LENGTH 512
#define HISTORY_EMPTY (-1) // an entry that no sample has reached yet

// Kernel plus user time, as 100-ns counts, in whole milliseconds (low 32 bits).
DWORD FileTimesToMs(const FILETIME* pKernel, const FILETIME* pUser);

// CPU load in percent over the interval since the previous sample; 0 for the first sample
// (both previous readings 0) and when no time passed. Unsigned 32-bit modular arithmetic, so
// the tick count and the idle time may wrap; negative when the idle thread got more time than
// passed.
int ComputeCpuLoad(DWORD dwLastTick, DWORD dwLastIdleMs, DWORD dwTick, DWORD dwIdleMs);

// Tray icon level 0 to 11 of a load: 11 * load / 100 in unsigned arithmetic, a result above 11
// gives 0, and so does every negative load.
int LoadIconLevel(int nLoad);

// The start values of a history: every entry empty except entry 0, which is 0.
void ResetHistory(signed char* pHistory);

// Moves entries 0 to 510 to 1 to 511 and stores the low 8 bits of nValue at entry 0.
void PushHistory(signed char* pHistory, int nValue);
