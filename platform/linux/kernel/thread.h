// The kernel's thread object: one per CreateThread, shared by its handle and by the running
// thread itself, so that it outlives whichever lets go first.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "handles.h"

namespace kernel {

// The words that the suspension signal handler and the suspending thread exchange. Each
// suspension is an episode with its own number, so a late or repeated signal cannot confuse
// one episode with the next.
struct SuspensionWords {
    std::atomic<uint32_t> request{0};       // the episode asked for
    std::atomic<uint32_t> acknowledged{0};  // the episode the thread has stopped for
    std::atomic<uint32_t> grant{0};         // the episode that may end
    // Signals sent and taken: while one is still pending, a new episode needs no other, which
    // keeps a thread that gets no processor from piling up queued signals.
    std::atomic<uint32_t> signalsSent{0};
    std::atomic<uint32_t> signalsTaken{0};
};

struct Thread : KernelObject {
    static constexpr ObjectKind Kind = ObjectKind::Thread;
    Thread() : KernelObject(Kind) {}

    std::mutex mutex;                   // guards the fields below, except the atomics
    std::condition_variable changed;    // started, or the start gate opened

    // Written once by the new thread as it starts.
    pid_t tid = 0;
    clockid_t cpuClock = 0;
    bool started = false;

    // The routine runs only once the suspend count has dropped to 0 (CREATE_SUSPENDED).
    bool running = false;
    // The routine has returned; from here on the system thread may be gone, so nothing
    // may be sent to or read from it.
    bool finished = false;

    DWORD suspendCount = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    size_t creationIndex = 0;
    uint64_t creationTime100ns = 0;  // FILETIME of creation
    uint64_t exitTime100ns = 0;      // FILETIME of the end, 0 while running

    // Times kept when the routine returned (100-ns units).
    uint64_t finalKernel100ns = 0;
    uint64_t finalTotal100ns = 0;

    // The times at the moment a running thread was stopped, answered while it stays suspended.
    bool timesFrozen = false;
    uint64_t frozenKernel100ns = 0;
    uint64_t frozenTotal100ns = 0;

    DWORD exitCode = STILL_ACTIVE;
    std::atomic<bool> signaled{false};  // what waits see: the thread has ended

    SuspensionWords suspension;
};

// The wait behind WaitForSingleObject on a thread handle.
DWORD WaitForThread(Thread& thread, DWORD timeoutMs);

// Suspension (thread_suspend.cpp). Installs the handler once per process.
void InstallSuspensionHandler();
// Lets the calling thread take the suspension signal even if its creator blocked it.
void AcceptSuspensionSignal();

// CPU times (thread_times.cpp), in 100-ns units.
// A CPU-time clock (a thread's, or CLOCK_THREAD_CPUTIME_ID) read now.
uint64_t CpuClock100ns(clockid_t clock);
// Kernel and total time; kernel <= total.
// Reads a live thread (call with thread.mutex held and the thread not finished).
void ReadLiveThreadTimes(const Thread& thread, uint64_t* kernel100ns, uint64_t* total100ns);
// Called by the thread itself as its routine returns, with thread.mutex held.
void KeepFinalTimes(Thread& thread);
// /proc/self/task/TID/NAME read into `buffer` (zero-terminated) without allocating: a
// suspended thread may hold an allocator lock.
bool ReadThreadFile(pid_t tid, const char* name, char* buffer, size_t capacity);
// The start of field `field` of the thread's stat file (numbered as in proc(5), 3 the state),
// read into `buffer`, or null.
const char* ThreadStatField(pid_t tid, int field, char* buffer, size_t capacity);
// The wall-clock time now as a FILETIME count.
uint64_t NowAsFileTime();

// Priority (thread_priority.cpp): gives the system thread `tid` the scheduling of a level.
bool ApplyPriority(pid_t tid, int priority);

}  // namespace kernel
