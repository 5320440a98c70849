// WaitForSingleObject and Sleep, and the one wait loop behind them: every kernel wait shares
// one lock and condition, woken by state changes and by moves of the scripted clock.
#include "wait.h"

#include <chrono>
#include <condition_variable>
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

std::mutex& WaitMutex()
{
    static auto* mutex = new std::mutex();  // lives as long as the process: detached threads use it
    return *mutex;
}

std::condition_variable& WaitChanged()
{
    static auto* changed = new std::condition_variable();
    return *changed;
}

void WatchScriptedClock()
{
    static std::once_flag once;
    std::call_once(once, [] { sys::OnClockAdvanced(WakeWaiters); });
}

}  // namespace

BlockingScope::BlockingScope()
{
    sys::UiBlocking();
}

BlockingScope::~BlockingScope()
{
    sys::UiRunning();
}

void WakeWaiters()
{
    { std::lock_guard<std::mutex> lock(WaitMutex()); }
    WaitChanged().notify_all();
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    std::unique_lock<std::mutex> lock(WaitMutex());
    if (sys::IsSimulated()) {
        WatchScriptedClock();
        const uint64_t start = sys::NowMs();
        for (;;) {
            if (done())
                return true;
            if (timeoutMs != INFINITE && sys::NowMs() - start >= timeoutMs)
                return false;
            BlockingScope blocking;
            WaitChanged().wait(lock);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done())
            return true;
        if (timeoutMs != INFINITE && std::chrono::steady_clock::now() >= deadline)
            return false;
        BlockingScope blocking;
        if (timeoutMs == INFINITE)
            WaitChanged().wait(lock);
        else
            WaitChanged().wait_until(lock, deadline);
    }
}

}  // namespace kernel

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    if (sys::ShouldFail("WaitForSingleObject")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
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
