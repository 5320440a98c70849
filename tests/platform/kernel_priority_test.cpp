// Thread priorities on the live system: the levels on Linux scheduling, the idle level's
// share of a CPU that a normal thread keeps busy, and suspension of a thread that gets no CPU.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdio>

#include "kernel_test_support.h"

using namespace kernel_test;

TEST(KernelPriority, PriorityLevelsMapOntoLinuxScheduling)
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
TEST(KernelPriority, IdleLevelGetsOnlyTheTimeNobodyElseWants)
{
    const int cpu = FirstAllowedCpu();
    ASSERT_GE(cpu, 0);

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
        BusyThread busy(cpu);
        TestThread spinner(SpinUntilStopped, CREATE_SUSPENDED);
        ASSERT_TRUE(SetThreadPriority(spinner.handle, c.level));
        ASSERT_TRUE(PinToCpu(static_cast<pid_t>(spinner.id), cpu));
        ResumeThread(spinner.handle);

        Spend(100);  // let both settle on the CPU
        const auto start = std::chrono::steady_clock::now();
        const uint64_t spinnerBefore = CpuTime100ns(spinner.handle);
        const uint64_t busyBefore = busy.Cpu100ns();
        Spend(1000);
        const uint64_t spinnerCpu = CpuTime100ns(spinner.handle) - spinnerBefore;
        const uint64_t busyCpu = busy.Cpu100ns() - busyBefore;
        const double elapsed100ns =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() * 1e4;
        busy.Stop();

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
TEST(KernelPriority, SuspendingAStarvedIdleThreadDoesNotWaitForItToRun)
{
    const int cpu = FirstAllowedCpu();
    ASSERT_GE(cpu, 0);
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
    BusyThread busy(cpu);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, routine, &starved, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    ASSERT_TRUE(PinToCpu(static_cast<pid_t>(id), cpu));
    ResumeThread(thread);
    ASSERT_TRUE(Eventually([&] { return starved.control.started.load(); }));
    auto ownClock = [&] { return ClockNs(starved.clock.load()); };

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
    busy.Stop();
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

