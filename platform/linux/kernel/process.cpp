// OpenProcess, TerminateProcess, GetExitCodeProcess and the wait on a process. On the live
// system a pidfd pins the process that was opened; SIGKILL ends it, so the process's own exit
// status is that of a killed process, whatever exit code was asked for.
#include "process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "../system/simulated.h"
#include "wait.h"

namespace kernel {

namespace {

// The exit status a shell reports for a process that a signal ended.
constexpr DWORD kSignalExitBase = 128;

int OpenPidfd(DWORD pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
}

// A pidfd becomes readable once its process has ended.
bool HasEnded(int pidfd, int timeoutMs)
{
    pollfd entry{pidfd, POLLIN, 0};
    int ready;
    do
        ready = poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// The simulated table's entry for the process a handle was opened on, with the table's lock
// held by the caller; null once that process has left the table, even if its id is in use again.
sys::SimulatedProcess* FindSimulated(const Process& opened)
{
    sys::SimulatedProcess* process = sys::Simulated().FindProcess(opened.pid);
    return process && process->identity == opened.simulatedIdentity ? process : nullptr;
}

bool SimulatedHasEnded(const Process& opened)
{
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    sys::SimulatedProcess* process = FindSimulated(opened);
    return !process || process->terminated;
}

}  // namespace

Process::~Process()
{
    if (pidfd >= 0)
        close(pidfd);
}

DWORD WaitForProcess(Process& process, DWORD timeoutMs)
{
    if (process.pidfd < 0)
        return WaitUntil([&] { return SimulatedHasEnded(process); }, timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    if (HasEnded(process.pidfd, 0))
        return WAIT_OBJECT_0;
    if (timeoutMs == 0)
        return WAIT_TIMEOUT;
    BlockingScope blocking;
    // poll takes an int: longer waits go in slices.
    DWORD left = timeoutMs;
    for (;;) {
        int slice = (timeoutMs == INFINITE) ? -1 : static_cast<int>(left < INT_MAX ? left : INT_MAX);
        if (HasEnded(process.pidfd, slice))
            return WAIT_OBJECT_0;
        if (timeoutMs != INFINITE) {
            left -= static_cast<DWORD>(slice);
            if (left == 0)
                return WAIT_TIMEOUT;
        }
    }
}

}  // namespace kernel

extern "C" HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId)
{
    using namespace kernel;
    if (kernel::FailsByInjection("OpenProcess", ERROR_ACCESS_DENIED, dwProcessId))
        return nullptr;
    if (dwProcessId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto process = std::make_shared<Process>();
    process->pid = dwProcessId;
    if (sys::IsSimulated()) {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        sys::SimulatedProcess* simulated = system.FindProcess(dwProcessId);
        if (!simulated || simulated->terminated) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        process->simulatedIdentity = simulated->identity;
    } else {
        process->pidfd = OpenPidfd(dwProcessId);
        if (process->pidfd < 0) {
            SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    return AddHandle(process);
}

extern "C" BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    using namespace kernel;
    if (kernel::FailsByInjection("TerminateProcess", ERROR_ACCESS_DENIED))
        return FALSE;
    std::shared_ptr<Process> process = FindObject<Process>(hProcess);
    if (!process)
        return FALSE;
    // A process that has already ended cannot be terminated.
    if (process->pidfd < 0) {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        sys::SimulatedProcess* simulated = FindSimulated(*process);
        if (!simulated || simulated->terminated || !simulated->terminable) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        simulated->terminated = true;
        simulated->exitCode = uExitCode;
    } else {
        if (HasEnded(process->pidfd, 0) ||
            syscall(SYS_pidfd_send_signal, process->pidfd, SIGKILL, nullptr, 0u) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    {
        std::lock_guard<std::mutex> lock(process->mutex);
        process->terminatedHere = true;
        process->requestedExitCode = uExitCode;
    }
    WakeWaiters();
    return TRUE;
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    using namespace kernel;
    if (kernel::FailsByInjection("GetExitCodeProcess", ERROR_ACCESS_DENIED))
        return FALSE;
    std::shared_ptr<Process> process = FindObject<Process>(hProcess);
    if (!process)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process->pidfd < 0) {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        sys::SimulatedProcess* simulated = FindSimulated(*process);
        // A process gone from the table ended without a recorded code.
        *lpExitCode = !simulated ? 0 : simulated->terminated ? simulated->exitCode : STILL_ACTIVE;
        return TRUE;
    }
    if (!HasEnded(process->pidfd, 0)) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(process->mutex);
    // Only a parent learns how its child ended, and only until it reaps it.
    siginfo_t info{};
    if (waitid(P_PIDFD, static_cast<id_t>(process->pidfd), &info, WEXITED | WNOWAIT) == 0 && info.si_pid != 0) {
        if (info.si_code == CLD_EXITED)
            *lpExitCode = static_cast<DWORD>(info.si_status);
        else if (process->terminatedHere && info.si_status == SIGKILL)
            *lpExitCode = process->requestedExitCode;
        else
            *lpExitCode = kSignalExitBase + static_cast<DWORD>(info.si_status);
        return TRUE;
    }
    if (process->terminatedHere) {
        *lpExitCode = process->requestedExitCode;
        return TRUE;
    }
    SetLastError(ERROR_NOT_SUPPORTED);  // Linux keeps no exit status for other processes
    return FALSE;
}

extern "C" DWORD WINAPI GetCurrentProcessId(void)
{
    return static_cast<DWORD>(getpid());
}
