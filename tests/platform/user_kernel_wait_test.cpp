// A window procedure that sleeps in a kernel wait holds no lock of the window manager: other
// threads go on reading and changing windows while it waits, as on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "../../platform/linux/system/simulated.h"
#include "../../platform/linux/system/ui_thread.h"
#include "user_test_support.h"

namespace {

constexpr UINT kWaitForThread = WM_USER + 70;
constexpr UINT kPosted = WM_USER + 71;

DWORD WINAPI ReturnAtOnce(LPVOID)
{
    return 0;
}

// On kWaitForThread: waits 3000 ms (scripted) for a thread whose end is held.
LRESULT CALLBACK WaitingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWaitForThread) {
        HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
        DWORD result = WaitForSingleObject(thread, 3000);
        SetWindowTextW(hwnd, result == WAIT_TIMEOUT ? u"timed out" : u"ended");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(KernelWaitInAWindowProcedure, OtherThreadsUseWindowsWhileItSleeps)
{
    sys::UseSimulatedSystem();
    sys::Simulated().holdThreadExit = true;
    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND window = run.OnUi([] {
        WNDCLASSW waiting{};
        waiting.lpfnWndProc = WaitingProcedure;
        waiting.lpszClassName = u"UserTestWaiting";
        RegisterClassW(&waiting);
        return CreateWindowExW(0, u"UserTestWaiting", u"before", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    });
    ASSERT_NE(window, nullptr);

    PostMessageW(window, kWaitForThread, 0, 0);
    run.Settle();  // the UI thread now sleeps in the wait

    // From another thread, while the UI thread sleeps: calls that send nothing to the window's
    // thread must not wait for the wait. (Calls that send, like GetWindowTextW, wait on
    // Windows as well.) Detached, so a failure cannot hang the test on a join.
    auto answered = std::make_shared<std::promise<RECT>>();
    std::future<RECT> reading = answered->get_future();
    std::thread([window, answered] {
        RECT rc{};
        GetWindowRect(window, &rc);
        if (IsWindowVisible(window))
            rc.left = -1;
        PostMessageW(window, kPosted, 0, 0);
        answered->set_value(rc);
    }).detach();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "a window call from another thread waited for the UI thread's kernel wait";
    RECT rc = reading.get();
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 10);

    // The wait itself still ends only on the scripted clock, with the lock taken back.
    uint64_t blocks = sys::UiBlockCount();
    sys::AdvanceClock(3000);
    ASSERT_TRUE(sys::WaitUntilUiBlocked(blocks, 5000));
    run.Settle();
    std::u16string after = run.OnUi([window] {
        WCHAR text[32] = {};
        GetWindowTextW(window, text, 32);
        return std::u16string(text);
    });
    EXPECT_EQ(after, u"timed out");
    // What the other thread posted meanwhile arrives once the loop runs again.
    EXPECT_EQ(run.Messages([](const w32test::LoggedMessage& m) { return m.message == kPosted; }).size(), 1u);
}

}  // namespace

namespace {

// On WM_DESTROY: waits 3000 ms (scripted) for a thread whose end is held, as a program's
// shutdown waits for a worker that never ends.
LRESULT CALLBACK SlowShutdownProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
        WaitForSingleObject(thread, 3000);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(KernelWaitInAWindowProcedure, EndingARunWhoseShutdownWaitsOnTheScriptedClockFinishes)
{
    sys::UseSimulatedSystem();
    sys::Simulated().holdThreadExit = true;
    auto run = std::make_shared<w32test::ProgramRun>(u"", nullptr, usertest::MessageLoopEntry);
    HWND window = run->OnUi([] {
        WNDCLASSW slow{};
        slow.lpfnWndProc = SlowShutdownProcedure;
        slow.lpszClassName = u"UserTestSlowShutdown";
        RegisterClassW(&slow);
        return CreateWindowExW(0, u"UserTestSlowShutdown", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    });
    ASSERT_NE(window, nullptr);
    uint64_t before = sys::NowMs();

    // The run ends with the test: its teardown lets scripted time pass for the wait.
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([run = std::move(run), ended]() mutable {
        run.reset();
        ended->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "ending the run waited forever for a shutdown on the scripted clock";
    EXPECT_GE(sys::NowMs() - before, 3000u);
}

}  // namespace
