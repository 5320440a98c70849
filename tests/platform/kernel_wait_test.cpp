// Waits, sleeps and the tick count on the live system's real clock.
#include <gtest/gtest.h>
#include <time.h>

#include "kernel_test_support.h"

using namespace kernel_test;

namespace {

int64_t MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(KernelWait, EndsWhenTheThreadEnds)
{
    ThreadControl control;
    control.exitCode = 7;
    HANDLE thread = CreateThread(nullptr, 0, WaitUntilStopped, &control, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Another thread ends it while this one waits without a limit.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        control.stop = true;
    });
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    stopper.join();
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
}

TEST(KernelWait, SeveralWaitersAllSeeTheEnd)
{
    ThreadControl control;
    HANDLE thread = CreateThread(nullptr, 0, WaitUntilStopped, &control, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0)
                ++woken;
        });
    control.stop = true;
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(thread);
}

// A wait for a thread that does not end returns WAIT_TIMEOUT, never before its time.
TEST(KernelWait, HonoursItsTimeout)
{
    ThreadControl control;
    HANDLE thread = CreateThread(nullptr, 0, WaitUntilStopped, &control, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const DWORD timeouts[] = {0, 1, 50, 300};
    for (DWORD timeout : timeouts) {
        SCOPED_TRACE(timeout);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForSingleObject(thread, timeout), static_cast<DWORD>(WAIT_TIMEOUT));
        const int64_t elapsed = MillisecondsSince(start);
        EXPECT_GE(elapsed, static_cast<int64_t>(timeout));
        EXPECT_LT(elapsed, static_cast<int64_t>(timeout) + 5000) << "the wait overran by seconds";
    }
    control.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
}

TEST(KernelWait, SleepLastsAtLeastItsTime)
{
    const DWORD durations[] = {0, 1, 30, 120};
    for (DWORD duration : durations) {
        SCOPED_TRACE(duration);
        const auto start = std::chrono::steady_clock::now();
        Sleep(duration);
        EXPECT_GE(MillisecondsSince(start), static_cast<int64_t>(duration));
    }
}

// The tick count is the boot-time clock's milliseconds, cut to 32 bits.
TEST(KernelWait, TickCountFollowsTheBootClock)
{
    auto bootMs = [] {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
    };
    const uint64_t before = bootMs();
    const DWORD tick = GetTickCount();
    const uint64_t after = bootMs();
    // Measured from the reading before: a tick below it would wrap to a huge difference.
    EXPECT_LE(static_cast<DWORD>(tick - static_cast<DWORD>(before)), static_cast<DWORD>(after - before));

    const DWORD first = GetTickCount();
    Sleep(50);
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - first), 50u);
}
