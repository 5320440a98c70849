// Blocking waits of the kernel: on real time in the live system, on the scripted clock in a
// simulated one, with the UI thread's blocking reported to the test driver.
#pragma once

#include <functional>

#include "../include/w32/kernel.h"

namespace kernel {

// Blocks until `done()` holds or `timeoutMs` milliseconds pass (INFINITE: no limit). True when
// `done()` held. A change announced by WakeWaiters after a check of `done` is never missed;
// `done` runs with no lock of the waits held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Call after a change that may end a wait (a thread ended, a process was terminated).
void WakeWaiters();

// Reports the calling thread as blocked or running again when it is the UI thread.
struct BlockingScope {
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

private:
    int lockDepth_;  // the window manager's lock, given up for the sleep
};

}  // namespace kernel
