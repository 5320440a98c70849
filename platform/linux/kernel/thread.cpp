// CreateThread and the life of a thread: its start gate (CREATE_SUSPENDED), its end, its exit
// code and the wait on it.
#include "thread.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <memory>

#include "../system/simulated.h"
#include "wait.h"

namespace kernel {

namespace {

std::atomic<size_t> g_threadsCreated{0};

struct StartPacket {
    std::shared_ptr<Thread> thread;
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
};

// The simulated system may keep a returned thread looking alive forever.
bool HoldsThreadExit()
{
    if (!sys::IsSimulated())
        return false;
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    return system.holdThreadExit;
}

void FinishThread(Thread& thread, DWORD exitCode)
{
    const bool hold = HoldsThreadExit();
    {
        std::lock_guard<std::mutex> lock(thread.mutex);
        KeepFinalTimes(thread);
        thread.finished = true;
        if (!hold) {
            thread.exitTime100ns = NowAsFileTime();
            thread.exitCode = exitCode;
            thread.signaled = true;
        }
    }
    WakeWaiters();
}

void* RunThread(void* argument)
{
    std::unique_ptr<StartPacket> packet(static_cast<StartPacket*>(argument));
    std::shared_ptr<Thread> keep = packet->thread;  // the handle may be closed meanwhile
    Thread& thread = *keep;
    AcceptSuspensionSignal();
    {
        std::unique_lock<std::mutex> lock(thread.mutex);
        thread.tid = gettid();
        pthread_getcpuclockid(pthread_self(), &thread.cpuClock);
        thread.started = true;
        thread.changed.notify_all();
        thread.changed.wait(lock, [&] { return thread.suspendCount == 0; });
        thread.running = true;
    }
    DWORD exitCode = packet->routine(packet->parameter);
    FinishThread(thread, exitCode);
    return nullptr;
}

}  // namespace

DWORD WaitForThread(Thread& thread, DWORD timeoutMs)
{
    return WaitUntil([&] { return thread.signaled.load(); }, timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace kernel

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                      LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                                      DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    using namespace kernel;
    if (kernel::FailsByInjection("CreateThread", ERROR_NOT_ENOUGH_MEMORY))
        return nullptr;
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InstallSuspensionHandler();

    auto thread = std::make_shared<Thread>();
    thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    thread->creationIndex = g_threadsCreated++;
    thread->creationTime100ns = NowAsFileTime();

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (dwStackSize != 0)
        pthread_attr_setstacksize(&attributes, dwStackSize < SIZE_T(PTHREAD_STACK_MIN) ? SIZE_T(PTHREAD_STACK_MIN) : dwStackSize);
    auto* packet = new StartPacket{thread, lpStartAddress, lpParameter};
    pthread_t system;
    int failure = pthread_create(&system, &attributes, RunThread, packet);
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        delete packet;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    // Wait until the thread knows its id, so that it can be suspended or prioritised at once.
    pid_t tid;
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        thread->changed.wait(lock, [&] { return thread->started; });
        tid = thread->tid;
    }
    if (lpThreadId)
        *lpThreadId = static_cast<DWORD>(tid);
    return AddHandle(thread);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    if (kernel::FailsByInjection("GetExitCodeThread", ERROR_INVALID_HANDLE))
        return FALSE;
    std::shared_ptr<kernel::Thread> thread = kernel::FindObject<kernel::Thread>(hThread);
    if (!thread)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(thread->mutex);
    *lpExitCode = thread->exitCode;
    return TRUE;
}

extern "C" DWORD WINAPI GetCurrentThreadId(void)
{
    return static_cast<DWORD>(gettid());
}
