// GetThreadTimes: CPU time from the thread's own CPU clock (nanosecond resolution), split into
// kernel and user time in the proportion the Linux accounting gives, so that the sum is exact.
// A thread's times are kept when it ends.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../system/simulated.h"
#include "thread.h"

namespace kernel {

namespace {

// 100-ns units between 1601-01-01 (the FILETIME epoch) and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

uint64_t To100ns(const timespec& time)
{
    return static_cast<uint64_t>(time.tv_sec) * 10000000u + static_cast<uint64_t>(time.tv_nsec) / 100u;
}

// The kernel's share of `total`, in the ratio of the accounted system and user times.
uint64_t KernelShare(uint64_t total, uint64_t userAccounted, uint64_t systemAccounted)
{
    const uint64_t accounted = userAccounted + systemAccounted;
    if (accounted == 0)
        return 0;
    return static_cast<uint64_t>(static_cast<unsigned __int128>(total) * systemAccounted / accounted);
}

// utime and stime (clock ticks, fields 14 and 15) of the thread's stat file.
bool ReadAccountedTicks(pid_t tid, uint64_t* userTicks, uint64_t* systemTicks)
{
    char buffer[1024];
    const char* field = ThreadStatField(tid, 14, buffer, sizeof buffer);
    if (!field)
        return false;
    char* end = nullptr;
    *userTicks = std::strtoull(field, &end, 10);
    *systemTicks = std::strtoull(end, nullptr, 10);
    return true;
}

void ToFileTime(uint64_t value, LPFILETIME time)
{
    if (!time)
        return;
    time->dwLowDateTime = static_cast<DWORD>(value);
    time->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

}  // namespace

bool ReadThreadFile(pid_t tid, const char* name, char* buffer, size_t capacity)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/%s", static_cast<int>(tid), name);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t length = read(fd, buffer, capacity - 1);
    close(fd);
    if (length <= 0)
        return false;
    buffer[length] = 0;
    return true;
}

const char* ThreadStatField(pid_t tid, int field, char* buffer, size_t capacity)
{
    if (!ReadThreadFile(tid, "stat", buffer, capacity))
        return nullptr;
    // Field 3 (the state) follows the name, which ends at the last ')'; fields are single-spaced.
    const char* cursor = std::strrchr(buffer, ')');
    if (!cursor || cursor[1] != ' ')
        return nullptr;
    cursor += 2;
    for (int current = 3; current < field; ++current) {
        cursor = std::strchr(cursor, ' ');
        if (!cursor)
            return nullptr;
        ++cursor;
    }
    return *cursor ? cursor : nullptr;
}

uint64_t NowAsFileTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return kUnixEpochAsFileTime + To100ns(now);
}

uint64_t CpuClock100ns(clockid_t clock)
{
    timespec cpu{};
    clock_gettime(clock, &cpu);
    return To100ns(cpu);
}

void ReadLiveThreadTimes(const Thread& thread, uint64_t* kernel100ns, uint64_t* total100ns)
{
    *total100ns = CpuClock100ns(thread.cpuClock);
    uint64_t userTicks = 0, systemTicks = 0;
    *kernel100ns = ReadAccountedTicks(thread.tid, &userTicks, &systemTicks)
                       ? KernelShare(*total100ns, userTicks, systemTicks)
                       : 0;
}

void KeepFinalTimes(Thread& thread)
{
    thread.finalTotal100ns = CpuClock100ns(CLOCK_THREAD_CPUTIME_ID);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto micro = [](const timeval& value) {
        return static_cast<uint64_t>(value.tv_sec) * 1000000u + static_cast<uint64_t>(value.tv_usec);
    };
    thread.finalKernel100ns = KernelShare(thread.finalTotal100ns, micro(usage.ru_utime), micro(usage.ru_stime));
}

}  // namespace kernel

extern "C" BOOL WINAPI GetThreadTimes(HANDLE hThread, LPFILETIME lpCreationTime, LPFILETIME lpExitTime,
                                      LPFILETIME lpKernelTime, LPFILETIME lpUserTime)
{
    using namespace kernel;
    if (kernel::FailsByInjection("GetThreadTimes", ERROR_ACCESS_DENIED))
        return FALSE;
    std::shared_ptr<Thread> thread = FindObject<Thread>(hThread);
    if (!thread)
        return FALSE;
    uint64_t kernel = 0, total = 0;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        if (thread->finished) {
            kernel = thread->finalKernel100ns;
            total = thread->finalTotal100ns;
        } else if (thread->timesFrozen) {
            kernel = thread->frozenKernel100ns;
            total = thread->frozenTotal100ns;
        } else {
            ReadLiveThreadTimes(*thread, &kernel, &total);
        }
        ToFileTime(thread->creationTime100ns, lpCreationTime);
        ToFileTime(thread->exitTime100ns, lpExitTime);
    }
    if (sys::IsSimulated()) {
        // Scripted CPU time for the i-th thread created, all of it user time.
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        kernel = 0;
        total = thread->creationIndex < system.threadCpu100ns.size() ? system.threadCpu100ns[thread->creationIndex] : 0;
    }
    ToFileTime(kernel, lpKernelTime);
    ToFileTime(total - kernel, lpUserTime);
    return TRUE;
}
