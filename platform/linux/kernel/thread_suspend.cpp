// SuspendThread and ResumeThread. Linux cannot stop one thread from another, so the suspender
// sends the thread a real-time signal whose handler acknowledges and then sleeps on a futex
// until it is resumed. Everything the handler touches is async-signal-safe: atomics and raw
// futex system calls. While a thread is suspended its times are those read when it stopped.
#include <errno.h>
#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "thread.h"

namespace kernel {

namespace {

// A real-time signal, so that requests queue rather than merge; glibc keeps the first few.
int SuspensionSignal()
{
    return SIGRTMIN + 6;
}

void FutexWait(std::atomic<uint32_t>* word, uint32_t expected)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

// Stops the calling thread for the episode last requested, until that episode is granted.
void ParkUntilResumed(SuspensionWords& words)
{
    const uint32_t episode = words.request.load();
    if (words.grant.load() == episode)
        return;  // already resumed before the signal arrived
    words.acknowledged.store(episode);
    FutexWake(&words.acknowledged);
    for (uint32_t granted = words.grant.load(); granted != episode; granted = words.grant.load())
        FutexWait(&words.grant, granted);
}

void OnSuspensionSignal(int, siginfo_t* info, void*)
{
    // Only our own requests carry the thread's words; anything else is ignored.
    if (info->si_code != SI_QUEUE || info->si_pid != getpid() || !info->si_value.sival_ptr)
        return;
    const int savedErrno = errno;
    auto* words = static_cast<SuspensionWords*>(info->si_value.sival_ptr);
    ++words->signalsTaken;
    ParkUntilResumed(*words);
    errno = savedErrno;
}

bool SendSuspensionSignal(pid_t tid, SuspensionWords& words)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    info.si_signo = SuspensionSignal();
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_ptr = &words;
    return syscall(SYS_rt_tgsigqueueinfo, getpid(), tid, SuspensionSignal(), &info) == 0;
}

// The scheduling state letter of a thread (field 3 of its stat file), '?' when unreadable.
char ThreadState(pid_t tid)
{
    char buffer[512];
    const char* state = ThreadStatField(tid, 3, buffer, sizeof buffer);
    return state ? *state : '?';
}

// True when the thread blocks the suspension signal (SigBlk of its status file), or when that
// cannot be read.
bool BlocksSuspensionSignal(pid_t tid)
{
    char buffer[4096];
    if (!ReadThreadFile(tid, "status", buffer, sizeof buffer))
        return true;
    const char* line = std::strstr(buffer, "\nSigBlk:");
    if (!line)
        return true;
    const unsigned long long blocked = std::strtoull(line + 8, nullptr, 16);
    return (blocked >> (SuspensionSignal() - 1)) & 1;
}

// Returns true once the thread runs no more of its own code. That is so when it sleeps in the
// handler, and also when its CPU clock stands still over a short window while the signal is
// pending and not blocked: a thread that gets no processor (an idle-class thread on a busy
// system may wait seconds) runs the handler before anything else once it is scheduled.
// Waiting for it to get there would stall the caller for as long. False when the thread
// keeps the signal blocked for seconds.
bool WaitUntilStopped(const Thread& thread, uint32_t episode)
{
    const SuspensionWords& words = thread.suspension;
    const timespec window{0, 1000000};  // 1 ms
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const time_t giveUp = now.tv_sec + 3;
    for (;;) {
        const uint32_t seen = words.acknowledged.load();
        if (seen == episode && ThreadState(thread.tid) != 'R')
            return true;  // asleep in the handler's futex wait
        const uint64_t before = CpuClock100ns(thread.cpuClock);
        if (seen != episode) {
            // Ends early when the acknowledgement comes.
            syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&words.acknowledged), FUTEX_WAIT_PRIVATE, seen,
                    &window, nullptr, 0);
        } else {
            nanosleep(&window, nullptr);  // a few instructions from its wait: let it get there
        }
        if (CpuClock100ns(thread.cpuClock) == before &&
            (words.acknowledged.load() == episode || !BlocksSuspensionSignal(thread.tid)))
            return true;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > giveUp)
            return false;
    }
}

}  // namespace

void InstallSuspensionHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = OnSuspensionSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigfillset(&action.sa_mask);  // nothing else interrupts a parked thread
        sigaction(SuspensionSignal(), &action, nullptr);
    });
}

void AcceptSuspensionSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SuspensionSignal());
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace kernel

extern "C" DWORD WINAPI SuspendThread(HANDLE hThread)
{
    using namespace kernel;
    if (kernel::FailsByInjection("SuspendThread", ERROR_ACCESS_DENIED))
        return static_cast<DWORD>(-1);
    std::shared_ptr<Thread> thread = FindObject<Thread>(hThread);
    if (!thread)
        return static_cast<DWORD>(-1);
    std::unique_lock<std::mutex> lock(thread->mutex);
    if (thread->signaled) {
        SetLastError(ERROR_ACCESS_DENIED);  // a thread that has ended cannot be suspended
        return static_cast<DWORD>(-1);
    }
    const DWORD previous = thread->suspendCount++;
    // Only the first suspension of a thread that runs its routine stops it; before its start
    // it waits at its gate anyway, and a returned thread held by the simulation runs nothing.
    if (previous != 0 || !thread->running || thread->finished)
        return previous;
    SuspensionWords& words = thread->suspension;
    const uint32_t episode = words.request.load() + 1;
    words.request.store(episode);
    if (thread->tid == gettid()) {
        lock.unlock();
        ParkUntilResumed(words);
        return previous;
    }
    // Gives the episode up: a signal still on its way finds it over and returns at once.
    auto refuse = [&] {
        words.grant.store(episode);
        --thread->suspendCount;
        SetLastError(ERROR_ACCESS_DENIED);
        return static_cast<DWORD>(-1);
    };
    if (words.signalsSent.load() == words.signalsTaken.load()) {
        ++words.signalsSent;
        if (!SendSuspensionSignal(thread->tid, words)) {
            --words.signalsSent;
            return refuse();
        }
    }
    // The lock stays held: the thread cannot finish while it is being stopped.
    if (!WaitUntilStopped(*thread, episode))
        return refuse();
    ReadLiveThreadTimes(*thread, &thread->frozenKernel100ns, &thread->frozenTotal100ns);
    thread->timesFrozen = true;
    return previous;
}

extern "C" DWORD WINAPI ResumeThread(HANDLE hThread)
{
    using namespace kernel;
    if (kernel::FailsByInjection("ResumeThread", ERROR_ACCESS_DENIED))
        return static_cast<DWORD>(-1);
    std::shared_ptr<Thread> thread = FindObject<Thread>(hThread);
    if (!thread)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> lock(thread->mutex);
    const DWORD previous = thread->suspendCount;
    if (previous == 0)
        return 0;
    if (--thread->suspendCount == 0) {
        if (!thread->running) {
            thread->changed.notify_all();  // opens the start gate
        } else {
            thread->timesFrozen = false;
            thread->suspension.grant.store(thread->suspension.request.load());
            FutexWake(&thread->suspension.grant);
        }
    }
    return previous;
}
