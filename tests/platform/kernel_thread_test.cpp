// Threads on the live system: creation held until resumed, suspension that really stops the
// thread, suspend counts, the idle scheduling class, and CPU times.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>

#include "kernel_test_support.h"

using namespace kernel_test;

namespace {

// A thread made by CreateThread that runs `routine` with a fresh control block; stopped and
// closed at the end of the test.
struct TestThread {
    explicit TestThread(LPTHREAD_START_ROUTINE routine, DWORD flags = 0)
    {
        handle = CreateThread(nullptr, 0, routine, &control, flags, &id);
    }
    ~TestThread()
    {
        control.stop = true;
        if (handle) {
            DWORD previous;
            do
                previous = ResumeThread(handle);
            while (previous > 1 && previous != static_cast<DWORD>(-1));
            WaitForSingleObject(handle, 10000);
            CloseHandle(handle);
        }
    }
    ThreadControl control;
    DWORD id = 0;
    HANDLE handle = nullptr;
};

void Spend(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

// Suspended N times, a spinning thread stands still until the N-th resume, then moves again.
class SuspendDepth : public ::testing::TestWithParam<int> {};

TEST_P(SuspendDepth, CpuTimeStandsStillUntilTheLastResume)
{
    const int depth = GetParam();
    TestThread thread(SpinUntilStopped);
    ASSERT_NE(thread.handle, nullptr);
    const uint64_t begin = CpuTime100ns(thread.handle);
    ASSERT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > begin + 200000; }))
        << "the thread never ran";

    for (int i = 0; i < depth; ++i)
        EXPECT_EQ(SuspendThread(thread.handle), static_cast<DWORD>(i));
    const uint64_t suspendedAt = CpuTime100ns(thread.handle);
    Spend(200);
    EXPECT_EQ(CpuTime100ns(thread.handle), suspendedAt) << "CPU time moved while suspended";

    for (int i = depth; i > 1; --i)
        EXPECT_EQ(ResumeThread(thread.handle), static_cast<DWORD>(i));
    Spend(50);
    EXPECT_EQ(CpuTime100ns(thread.handle), suspendedAt) << "ran before its last resume";

    EXPECT_EQ(ResumeThread(thread.handle), 1u);
    EXPECT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > suspendedAt + 100000; }))
        << "did not run again after its last resume";
}

INSTANTIATE_TEST_SUITE_P(Kernel, SuspendDepth, ::testing::Values(1, 2, 3));

TEST(KernelThread, RepeatedQuickSuspensionsAlwaysStopTheThread)
{
    TestThread thread(SpinUntilStopped);
    ASSERT_TRUE(Eventually([&] { return thread.control.started.load(); }));
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(SuspendThread(thread.handle), 0u) << "round " << round;
        const uint64_t first = CpuTime100ns(thread.handle);
        const uint64_t second = CpuTime100ns(thread.handle);
        ASSERT_EQ(first, second) << "round " << round;
        ASSERT_EQ(ResumeThread(thread.handle), 1u) << "round " << round;
    }
}

TEST(KernelThread, CreateSuspendedRunsNothingBeforeTheLastResume)
{
    TestThread thread(SpinUntilStopped, CREATE_SUSPENDED);
    ASSERT_NE(thread.handle, nullptr);
    EXPECT_NE(thread.id, 0u);

    // The gate holds through extra suspensions and partial resumes.
    EXPECT_EQ(SuspendThread(thread.handle), 1u);
    Spend(100);
    EXPECT_FALSE(thread.control.started.load());
    EXPECT_EQ(ResumeThread(thread.handle), 2u);
    Spend(50);
    EXPECT_FALSE(thread.control.started.load());
    EXPECT_LT(CpuTime100ns(thread.handle), 10000u) << "a held thread used a millisecond of CPU";

    EXPECT_EQ(ResumeThread(thread.handle), 1u);
    ASSERT_TRUE(Eventually([&] { return thread.control.started.load(); }));
    EXPECT_EQ(thread.control.threadId.load(), thread.id) << "the id CreateThread gave is the thread's own";
}

TEST(KernelThread, ResumeOfARunningThreadAnswersZero)
{
    TestThread thread(WaitUntilStopped);
    ASSERT_TRUE(Eventually([&] { return thread.control.started.load(); }));
    EXPECT_EQ(ResumeThread(thread.handle), 0u);
    EXPECT_EQ(ResumeThread(thread.handle), 0u);
}

TEST(KernelThread, SuspendingAThreadBlockedInASleepHoldsIt)
{
    TestThread thread(WaitUntilStopped);
    ASSERT_TRUE(Eventually([&] { return thread.control.started.load(); }));
    EXPECT_EQ(SuspendThread(thread.handle), 0u);
    thread.control.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread.handle, 200), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a suspended thread went on to return";
    EXPECT_EQ(ResumeThread(thread.handle), 1u);
    EXPECT_EQ(WaitForSingleObject(thread.handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
}

// A thread that blocks every signal cannot be stopped here: the suspension gives up after a
// few seconds with an error instead of hanging, and the thread runs on.
TEST(KernelThread, SuspendingAThreadThatBlocksSignalsFailsCleanly)
{
    auto routine = [](LPVOID parameter) -> DWORD {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        return SpinUntilStopped(parameter);
    };
    TestThread thread(routine);
    ASSERT_TRUE(Eventually([&] { return thread.control.started.load(); }));
    SetLastError(0);
    EXPECT_EQ(SuspendThread(thread.handle), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ResumeThread(thread.handle), 0u) << "a refused suspension must not count";
    const uint64_t after = CpuTime100ns(thread.handle);
    EXPECT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > after + 100000; })) << "the thread stopped";
}

// Calls on handles that are not live threads fail cleanly with the right error.
TEST(KernelThread, CallsOnBadHandlesFail)
{
    TestThread ended(SpinUntilStopped);
    ended.control.stop = true;
    ASSERT_EQ(WaitForSingleObject(ended.handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    HANDLE closed = CreateThread(nullptr, 0, SpinUntilStopped, &ended.control, 0, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    HANDLE unnamedMutex = CreateMutexW(nullptr, FALSE, nullptr);

    struct Case {
        const char* what;
        HANDLE handle;
        DWORD error;
    };
    const Case cases[] = {
        {"null", nullptr, ERROR_INVALID_HANDLE},
        {"made up", reinterpret_cast<HANDLE>(0x7777), ERROR_INVALID_HANDLE},
        {"closed", closed, ERROR_INVALID_HANDLE},
        {"a mutex", unnamedMutex, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILETIME times[4];
        DWORD code;
        SetLastError(0);
        EXPECT_EQ(SuspendThread(c.handle), static_cast<DWORD>(-1));
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_EQ(ResumeThread(c.handle), static_cast<DWORD>(-1));
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_FALSE(GetThreadTimes(c.handle, &times[0], &times[1], &times[2], &times[3]));
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_FALSE(GetExitCodeThread(c.handle, &code));
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(0);
        EXPECT_FALSE(SetThreadPriority(c.handle, THREAD_PRIORITY_IDLE));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(WaitForSingleObject(c.handle, 0), static_cast<DWORD>(WAIT_FAILED));
    }
    // An ended thread can no longer be suspended.
    SetLastError(0);
    EXPECT_EQ(SuspendThread(ended.handle), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(unnamedMutex));
    EXPECT_FALSE(CloseHandle(closed));
}

TEST(KernelThread, ClosingTheHandleLeavesTheThreadRunning)
{
    ThreadControl control;
    control.exitCode = 5;
    HANDLE handle = CreateThread(nullptr, 0, SpinUntilStopped, &control, 0, nullptr);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(Eventually([&] { return control.started.load(); }));
    ASSERT_TRUE(CloseHandle(handle));
    const pid_t tid = static_cast<pid_t>(control.threadId.load());
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    EXPECT_EQ(access(task.c_str(), F_OK), 0) << "the thread went with its handle";
    control.stop = true;
    EXPECT_TRUE(Eventually([&] { return access(task.c_str(), F_OK) != 0; })) << "the thread did not end";
}

TEST(KernelThread, ExitCodeIsStillActiveUntilTheRoutineReturns)
{
    const DWORD codes[] = {0, 42, 0xC0000005};
    for (DWORD expected : codes) {
        TestThread thread(WaitUntilStopped);
        thread.control.exitCode = expected;
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(thread.handle, &code));
        EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
        thread.control.stop = true;
        ASSERT_EQ(WaitForSingleObject(thread.handle, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        ASSERT_TRUE(GetExitCodeThread(thread.handle, &code));
        EXPECT_EQ(code, expected);
    }
}

// Each level lands on the Linux scheduling it stands for.
TEST(KernelThread, PriorityLevelsMapOntoLinuxScheduling)
{
    struct Case {
        int level;
        int policy;
        int nice;  // for SCHED_OTHER only
    };
    const Case cases[] = {
        {THREAD_PRIORITY_IDLE, SCHED_IDLE, 0},          {THREAD_PRIORITY_ABOVE_IDLE, SCHED_OTHER, 19},
        {THREAD_PRIORITY_LOWEST, SCHED_OTHER, 10},      {THREAD_PRIORITY_BELOW_NORMAL, SCHED_OTHER, 5},
        {THREAD_PRIORITY_NORMAL, SCHED_OTHER, 0},       {THREAD_PRIORITY_ABOVE_NORMAL, SCHED_OTHER, -5},
        {THREAD_PRIORITY_HIGHEST, SCHED_OTHER, -10},    {THREAD_PRIORITY_TIME_CRITICAL, SCHED_OTHER, -15},
    };
    TestThread thread(WaitUntilStopped, CREATE_SUSPENDED);
    const pid_t tid = static_cast<pid_t>(thread.id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (!SetThreadPriority(thread.handle, c.level)) {
            // Raising a thread above normal needs privileges this run may lack.
            EXPECT_LT(c.nice, 0);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            continue;
        }
        EXPECT_EQ(GetThreadPriority(thread.handle), c.level);
        EXPECT_EQ(sched_getscheduler(tid), c.policy);
        if (c.policy == SCHED_OTHER) {
            EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(tid)), c.nice);
        }
    }
    const int invalid[] = {-1, 8, 15};
    for (int level : invalid) {
        SetLastError(0);
        EXPECT_FALSE(SetThreadPriority(thread.handle, level));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The level reaches the thread before it runs its first instruction.
    ASSERT_TRUE(SetThreadPriority(thread.handle, THREAD_PRIORITY_IDLE));
    EXPECT_FALSE(thread.control.started.load());
    EXPECT_EQ(sched_getscheduler(tid), SCHED_IDLE);
}

// A spinning thread sharing one CPU with a busy normal thread: at the idle level it gets
// almost nothing, at the normal level it gets a fair share.
TEST(KernelThread, IdleLevelGetsOnlyTheTimeNobodyElseWants)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);

    struct Case {
        int level;
        double maxShare;        // of the CPU's time
        double minAgainstBusy;  // spinner time / busy thread time
        double maxAgainstBusy;
    };
    const Case cases[] = {
        {THREAD_PRIORITY_IDLE, 0.02, 0.0, 1.0},
        {THREAD_PRIORITY_NORMAL, 1.0, 0.5, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::atomic<bool> stopBusy{false};
        std::thread busy([&] {
            sched_setaffinity(0, sizeof one, &one);
            while (!stopBusy.load(std::memory_order_relaxed)) {
            }
        });
        clockid_t busyClock;
        ASSERT_EQ(pthread_getcpuclockid(busy.native_handle(), &busyClock), 0);
        auto busyCpu100ns = [&] {
            timespec now{};
            clock_gettime(busyClock, &now);
            return static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100;
        };
        TestThread spinner(SpinUntilStopped, CREATE_SUSPENDED);
        ASSERT_TRUE(SetThreadPriority(spinner.handle, c.level));
        ASSERT_EQ(sched_setaffinity(static_cast<pid_t>(spinner.id), sizeof one, &one), 0);
        ResumeThread(spinner.handle);

        Spend(100);  // let both settle on the CPU
        const auto start = std::chrono::steady_clock::now();
        const uint64_t spinnerBefore = CpuTime100ns(spinner.handle);
        const uint64_t busyBefore = busyCpu100ns();
        Spend(1000);
        const uint64_t spinnerCpu = CpuTime100ns(spinner.handle) - spinnerBefore;
        const uint64_t busyCpu = busyCpu100ns() - busyBefore;
        const double elapsed100ns =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() * 1e4;
        stopBusy = true;
        busy.join();

        // Other work on the same CPU lowers both figures; the ratio to the busy thread's time
        // tells the share the scheduler gave the spinner against it.
        const double share = spinnerCpu / elapsed100ns;
        const double againstBusy = busyCpu ? static_cast<double>(spinnerCpu) / busyCpu : 0.0;
        std::printf("level %d on CPU %d: spinner %.3f ms of CPU in %.1f ms (%.2f %% of the CPU), busy thread %.1f ms "
                    "(spinner/busy %.4f)\n",
                    c.level, cpu, spinnerCpu / 1e4, elapsed100ns / 1e4, share * 100, busyCpu / 1e4, againstBusy);
        EXPECT_LE(share, c.maxShare);
        EXPECT_GE(againstBusy, c.minAgainstBusy);
        EXPECT_LE(againstBusy, c.maxAgainstBusy);
    }
}

// An idle-level thread on a CPU that a busy thread keeps full gets no processor for long
// stretches (seconds). Suspending it must not wait until it is scheduled again: the suspension
// returns while the thread still has not run, and its times stand still from there.
TEST(KernelThread, SuspendingAStarvedIdleThreadDoesNotWaitForItToRun)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);

    struct Starved {
        ThreadControl control;
        std::atomic<clockid_t> clock{0};
    } starved;
    auto routine = [](LPVOID parameter) -> DWORD {
        auto* self = static_cast<Starved*>(parameter);
        clockid_t clock;
        pthread_getcpuclockid(pthread_self(), &clock);
        self->clock = clock;
        return SpinUntilStopped(&self->control);
    };
    std::atomic<bool> stopBusy{false};
    std::thread busy([&] {
        sched_setaffinity(0, sizeof one, &one);
        while (!stopBusy.load(std::memory_order_relaxed)) {
        }
    });
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, routine, &starved, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    ASSERT_EQ(sched_setaffinity(static_cast<pid_t>(id), sizeof one, &one), 0);
    ResumeThread(thread);
    ASSERT_TRUE(Eventually([&] { return starved.control.started.load(); }));
    auto ownClock = [&] {
        timespec now{};
        clock_gettime(starved.clock.load(), &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    };

    int returnedWhileNotRunning = 0;
    for (int round = 0; round < 5; ++round) {
        Spend(20);
        const uint64_t before = ownClock();
        ASSERT_EQ(SuspendThread(thread), 0u);
        returnedWhileNotRunning += ownClock() == before;
        const uint64_t stopped = CpuTime100ns(thread);
        Spend(30);
        EXPECT_EQ(CpuTime100ns(thread), stopped) << "round " << round;
        ASSERT_EQ(ResumeThread(thread), 1u);
    }
    std::printf("%d of 5 suspensions returned before the starved thread ran\n", returnedWhileNotRunning);
    EXPECT_GE(returnedWhileNotRunning, 3);

    // With the CPU free again the thread runs, and a suspension after that stops it for real.
    stopBusy = true;
    busy.join();
    const uint64_t freed = CpuTime100ns(thread);
    EXPECT_TRUE(Eventually([&] { return CpuTime100ns(thread) > freed + 100000; }));
    ASSERT_EQ(SuspendThread(thread), 0u);
    const uint64_t stopped = CpuTime100ns(thread);
    const uint64_t ownStopped = ownClock();
    Spend(50);
    EXPECT_EQ(CpuTime100ns(thread), stopped);
    // At most the last instructions of the signal handler may still run, never the routine.
    EXPECT_LT(ownClock() - ownStopped, 1000000u) << "the thread itself went on running";
    starved.control.stop = true;
    ResumeThread(thread);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
}

TEST(KernelThread, ThreadTimesHaveSubMillisecondResolution)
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
TEST(KernelThread, TimesAreKeptAfterTheThreadEnds)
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
    EXPECT_LT(total - report.ownCpu100ns, 10000u) << "more than a millisecond after its last reading";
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
TEST(KernelThread, KernelAndUserTimesSplitTheTotal)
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
        ASSERT_TRUE(Eventually([&] { return CpuTime100ns(thread.handle) > 3000000; }));  // 300 ms of CPU
        FILETIME creation, exit, kernel, user;
        ASSERT_TRUE(GetThreadTimes(thread.handle, &creation, &exit, &kernel, &user));
        const double total = static_cast<double>(FromFileTime(kernel) + FromFileTime(user));
        const double kernelShare = FromFileTime(kernel) / total;
        EXPECT_GE(kernelShare, c.minKernelShare);
        EXPECT_LE(kernelShare, c.maxKernelShare);
        EXPECT_EQ(FromFileTime(exit), 0u) << "a running thread has no exit time";
    }
}
