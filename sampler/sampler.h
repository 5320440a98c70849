// The idle-priority measuring thread and the per-tick sampler of the CPU and memory load.
#pragma once

#include "app/app_state.h"

// Non-zero tells the idle thread to end. The one datum two threads share: always read and
// written with atomic operations, so the thread's loop sees every write.
extern volatile LONG g_bStopIdle;

// Creates the idle thread suspended, gives it the lowest priority and lets it run; 1 when it
// runs, 0 when it cannot be created (hIdleThread stays NULL).
BOOL StartIdleThread(APPSTATE* pState);

// The idle thread's body: spins until g_bStopIdle is set.
DWORD WINAPI IdleThreadProc(LPVOID pParameter);

// One sample: the CPU load since the previous one, the tray picture, the memory load, and
// both histories pushed by one entry.
void SampleLoad(APPSTATE* pState);

// Tells the idle thread to end, lets it run and waits for it at most 3000 ms.
void StopIdleThread(APPSTATE* pState);
