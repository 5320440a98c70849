// Threads on the live system: creation held until resumed, suspension that really stops the
// thread, suspend counts, exit codes, and calls on handles that are not live threads.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include "kernel_test_support.h"

using namespace kernel_test;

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
    // Held at the gate, its processor time stands still (however long it took to get there).
    EXPECT_TRUE(Eventually([&] {
        const uint64_t before = CpuTime100ns(thread.handle);
        Spend(20);
        return CpuTime100ns(thread.handle) == before;
    }, 60000)) << "a held thread kept running";
    EXPECT_FALSE(thread.control.started.load());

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
