// Book-keeping about the user-interface thread, so that a test driver can tell when the
// program has nothing left to do: the UI thread reports each time it blocks and wakes.
#pragma once

#include <cstdint>

namespace sys {

// Marks the calling thread as the one that runs the program's windows and message loops.
void SetUiThread();
bool IsUiThread();

// Called by every blocking wait on the UI thread (message wait, kernel wait).
void UiBlocking();
void UiRunning();

// For the driver: the number of times the UI thread has blocked so far, and a wait for the
// UI thread to be blocked after having blocked more than `afterCount` times.
uint64_t UiBlockCount();
// Waits until the UI thread is blocked and its block count exceeds afterCount, or the real
// timeout (ms) passes. Returns true when that state was reached.
bool WaitUntilUiBlocked(uint64_t afterCount, int timeoutMs);
bool UiIsBlocked();

// A thread that sleeps in a kernel wait gives up the window manager's lock meanwhile, as
// Windows holds no such lock across a wait: other threads' window calls and a test driver's
// requests go on. The window manager registers how to release and retake its lock.
using LockRelease = int (*)();
using LockReacquire = void (*)(int depth);
void SetKernelWaitLockHooks(LockRelease release, LockReacquire reacquire);
// Called by kernel waits around their sleep; the value returned goes back to the second call.
int ReleaseLocksForKernelWait();
void ReacquireLocksAfterKernelWait(int depth);

}  // namespace sys
