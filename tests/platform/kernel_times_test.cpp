// CPU times of threads on the live system: sub-millisecond resolution, the kernel and user
// split, and the times kept after a thread has ended.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <time.h>

#include <cstdio>

#include "kernel_test_support.h"

using namespace kernel_test;

TEST(KernelTimes, ThreadTimesHaveSubMillisecondResolution)
{
    // The thread reads its own times: its CPU time moves only while it runs, so consecutive
    // distinct readings differ by about the cost of one reading, however busy the machine is.
    // A tick-based clock would move in steps of 10 ms (100,000 units) on whole milliseconds.
    struct Readings {
        HANDLE self = nullptr;
        uint64_t smallestStep = UINT64_MAX;
        int offWholeMillisecond = 0;
    } readings;
    auto routine = [](LPVOID parameter) -> DWORD {
        auto* r = static_cast<Readings*>(parameter);
        uint64_t previous = CpuTime100ns(r->self);
        for (int distinct = 0; distinct < 50;) {
            const uint64_t now = CpuTime100ns(r->self);
            if (now == previous)
                continue;
            r->smallestStep = std::min(r->smallestStep, now - previous);
            r->offWholeMillisecond += (now % 10000) != 0;
            previous = now;
            ++distinct;
        }
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, routine, &readings, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    readings.self = thread;
    ResumeThread(thread);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
    std::printf("smallest step between readings: %.1f us\n", readings.smallestStep / 10.0);
    EXPECT_LT(readings.smallestStep, 10000u);
    EXPECT_GT(readings.offWholeMillisecond, 25);
}

// The times after the end are those the thread had at its end, and stay so.
TEST(KernelTimes, TimesAreKeptAfterTheThreadEnds)
{
    struct Report {
        uint64_t ownCpu100ns = 0;
        FILETIME createdBefore{};
    } report;
    auto routine = [](LPVOID parameter) -> DWORD {
        auto* r = static_cast<Report*>(parameter);
        timespec own{};
        do
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
        while (own.tv_nsec < 30000000 && own.tv_sec == 0);  // about 30 ms of CPU
        r->ownCpu100ns = static_cast<uint64_t>(own.tv_sec) * 10000000u + static_cast<uint64_t>(own.tv_nsec) / 100;
        return 0;
    };
    HANDLE handle = CreateThread(nullptr, 0, routine, &report, 0, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(WaitForSingleObject(handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));

    FILETIME creation, exit, kernel, user;
    ASSERT_TRUE(GetThreadTimes(handle, &creation, &exit, &kernel, &user));
    const uint64_t total = FromFileTime(kernel) + FromFileTime(user);
    EXPECT_GE(total, report.ownCpu100ns);
    // Its end costs far less than its 30 ms of work (a sanitizer's slower end included).
    EXPECT_LT(total - report.ownCpu100ns, report.ownCpu100ns) << "the times ran on after its last reading";
    EXPECT_GE(FromFileTime(exit), FromFileTime(creation));
    EXPECT_GT(FromFileTime(creation), 0u);

    Spend(20);
    FILETIME later[4];
    ASSERT_TRUE(GetThreadTimes(handle, &later[0], &later[1], &later[2], &later[3]));
    EXPECT_EQ(FromFileTime(later[2]) + FromFileTime(later[3]), total);
    EXPECT_EQ(FromFileTime(later[1]), FromFileTime(exit));
    CloseHandle(handle);
}

// Time spent in system calls shows as kernel time; plain computation as user time.
TEST(KernelTimes, KernelAndUserTimesSplitTheTotal)
{
    struct Case {
        const char* what;
        LPTHREAD_START_ROUTINE routine;
        double minKernelShare;
        double maxKernelShare;
    };
    const Case cases[] = {
        {"computing", SpinUntilStopped, 0.0, 0.3},
        {"in system calls",
         [](LPVOID parameter) -> DWORD {
             // Reading /dev/zero: the kernel clears the buffer, the loop itself costs little.
             auto* control = static_cast<ThreadControl*>(parameter);
             static char buffer[1 << 20];
             int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
             control->started = true;
             while (!control->stop.load())
                 if (read(zero, buffer, sizeof buffer) <= 0)
                     break;
             close(zero);
             return 0;
         },
         0.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestThread thread(c.routine);
        // The split is taken over a stretch of steady running: the thread's start (and what
        // a sanitizer adds to it) costs kernel time of its own. Deadlines are generous: an
        // instrumented build on a loaded machine runs threads many times slower.
        FILETIME creation, exit, kernel, user;
        ASSERT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > 1000000; }, 120000));  // 100 ms of CPU
        ASSERT_TRUE(GetThreadTimes(thread.handle, &creation, &exit, &kernel, &user));
        const uint64_t kernelBefore = FromFileTime(kernel);
        const uint64_t userBefore = FromFileTime(user);
        ASSERT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > kernelBefore + userBefore + 3000000; },
                               120000));  // 300 ms more
        ASSERT_TRUE(GetThreadTimes(thread.handle, &creation, &exit, &kernel, &user));
        const double kernelTime = static_cast<double>(FromFileTime(kernel) - kernelBefore);
        const double total = kernelTime + static_cast<double>(FromFileTime(user) - userBefore);
        const double kernelShare = kernelTime / total;
        EXPECT_GE(kernelShare, c.minKernelShare);
        EXPECT_LE(kernelShare, c.maxKernelShare);
        EXPECT_EQ(FromFileTime(exit), 0u) << "a running thread has no exit time";
    }
}
