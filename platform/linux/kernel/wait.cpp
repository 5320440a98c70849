// WaitForSingleObject and Sleep, and the one wait loop behind them. Every kernel wait sleeps on
// one generation counter (a futex), which each state change and each move of the scripted
// clock advances. No lock is held while a wait's condition is checked, so the condition may
// take any lock of its own (the simulated system's, say) without an order to keep.
#include "wait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <thread>

#include "../system/clock.h"
#include "../system/simulated.h"
#include "../system/ui_thread.h"
#include "handles.h"
#include "process.h"
#include "thread.h"

namespace kernel {

namespace {

std::atomic<uint32_t> g_generation{0};

// Sleeps while the generation is still `seen`, at most `timeout` (null: no limit).
void SleepWhileUnchanged(uint32_t seen, const timespec* timeout)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&g_generation), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}

void WatchScriptedClock()
{
    static std::once_flag once;
    std::call_once(once, [] { sys::OnClockAdvanced(WakeWaiters); });
}

int64_t MonotonicNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

BlockingScope::BlockingScope() : lockDepth_(sys::ReleaseLocksForKernelWait())
{
    sys::UiBlocking();
}

BlockingScope::~BlockingScope()
{
    sys::UiRunning();
    sys::ReacquireLocksAfterKernelWait(lockDepth_);
}

void WakeWaiters()
{
    ++g_generation;
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&g_generation), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const bool scripted = sys::IsSimulated();
    if (scripted)
        WatchScriptedClock();
    const uint64_t scriptedStart = scripted ? sys::NowMs() : 0;
    const int64_t deadlineNs = MonotonicNowNs() + static_cast<int64_t>(timeoutMs) * 1000000;
    for (;;) {
        // Read before the check: a change after it moves the generation and ends the sleep.
        const uint32_t seen = g_generation.load();
        if (done())
            return true;
        if (timeoutMs != INFINITE && scripted && sys::NowMs() - scriptedStart >= timeoutMs)
            return false;
        if (timeoutMs == INFINITE || scripted) {
            BlockingScope blocking;
            SleepWhileUnchanged(seen, nullptr);
            continue;
        }
        const int64_t leftNs = deadlineNs - MonotonicNowNs();
        if (leftNs <= 0)
            return false;
        const timespec left{static_cast<time_t>(leftNs / 1000000000), static_cast<long>(leftNs % 1000000000)};
        BlockingScope blocking;
        SleepWhileUnchanged(seen, &left);
    }
}

}  // namespace kernel

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    if (kernel::FailsByInjection("WaitForSingleObject", ERROR_INVALID_HANDLE))
        return WAIT_FAILED;
    std::shared_ptr<kernel::KernelObject> object = kernel::FindAnyObject(hHandle);
    if (!object)
        return WAIT_FAILED;
    switch (object->kind) {
    case kernel::ObjectKind::Thread:
        return kernel::WaitForThread(static_cast<kernel::Thread&>(*object), dwMilliseconds);
    case kernel::ObjectKind::Process:
        return kernel::WaitForProcess(static_cast<kernel::Process&>(*object), dwMilliseconds);
    case kernel::ObjectKind::Mutex:
        // Mutexes here only mark a name; they are never owned, so there is nothing to acquire.
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    case kernel::ObjectKind::Snapshot:
        break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

extern "C" void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0 && !sys::IsSimulated()) {
        std::this_thread::yield();
        return;
    }
    kernel::WaitUntil([] { return false; }, dwMilliseconds);
}
