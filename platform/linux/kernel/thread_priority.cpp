// SetThreadPriority and GetThreadPriority over the eight levels of the handheld platform:
// the idle level is the Linux SCHED_IDLE class, the others SCHED_OTHER with a nice value.
#include <sched.h>
#include <sys/resource.h>

#include "thread.h"

namespace kernel {

namespace {

// Nice values for levels 0 (time critical) to 6 (above idle); level 7 is SCHED_IDLE.
constexpr int kNiceByLevel[] = {-15, -10, -5, 0, 5, 10, 19};

// What GetThreadPriority answers on failure.
constexpr int kPriorityErrorReturn = 0x7FFFFFFF;

}  // namespace

bool ApplyPriority(pid_t tid, int priority)
{
    sched_param parameters{};
    if (priority == THREAD_PRIORITY_IDLE)
        return sched_setscheduler(tid, SCHED_IDLE, &parameters) == 0;
    if (sched_getscheduler(tid) != SCHED_OTHER && sched_setscheduler(tid, SCHED_OTHER, &parameters) != 0)
        return false;
    // On Linux a nice value set for a thread id applies to that thread alone.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNiceByLevel[priority]) == 0;
}

}  // namespace kernel

extern "C" BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority)
{
    using namespace kernel;
    if (kernel::FailsByInjection("SetThreadPriority", ERROR_ACCESS_DENIED))
        return FALSE;
    std::shared_ptr<Thread> thread = FindObject<Thread>(hThread);
    if (!thread)
        return FALSE;
    if (nPriority < THREAD_PRIORITY_TIME_CRITICAL || nPriority > THREAD_PRIORITY_IDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(thread->mutex);
    // A thread whose routine has returned keeps the level only as a number.
    if (!thread->finished && !ApplyPriority(thread->tid, nPriority)) {
        SetLastError(ERROR_ACCESS_DENIED);  // raising a priority needs privileges on Linux
        return FALSE;
    }
    thread->priority = nPriority;
    return TRUE;
}

extern "C" int WINAPI GetThreadPriority(HANDLE hThread)
{
    std::shared_ptr<kernel::Thread> thread = kernel::FindObject<kernel::Thread>(hThread);
    if (!thread)
        return kernel::kPriorityErrorReturn;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return thread->priority;
}
