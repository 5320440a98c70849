// The message queue: SendMessageW runs the procedure before it returns (from any thread),
// PostMessageW queues, the order sent - posted - input - paint - timers, and timers with and
// without callbacks on the scripted clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "user/input.h"
#include "user/message_queue.h"
#include "user_test_support.h"

namespace {

using usertest::MessageNumbers;

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = run.OnUi([] {
            usertest::RegisterTestClasses();
            return usertest::MakeWindow(WS_POPUP | WS_VISIBLE, 10, 20, 100, 80);
        });
        ASSERT_NE(window, nullptr);
        run.ClearMessages();
    }

    bool Logged(UINT message)
    {
        for (const auto& entry : run.MessagesTo(window))
            if (entry.message == message)
                return true;
        return false;
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND window = nullptr;
};

TEST_F(QueueTest, SendRunsTheProcedureBeforeReturningAndPostRunsAfterTheCall)
{
    struct Seen {
        bool sentDuringCall = false;
        bool postedDuringCall = false;
    };
    Seen seen = run.OnUi([&] {
        PostMessageW(window, WM_USER + 1, 0, 0);
        SendMessageW(window, WM_USER + 2, 0, 0);
        return Seen{Logged(WM_USER + 2), Logged(WM_USER + 1)};
    });
    EXPECT_TRUE(seen.sentDuringCall);
    EXPECT_FALSE(seen.postedDuringCall);
    EXPECT_EQ(MessageNumbers(run.Messages(), window, {WM_USER + 1, WM_USER + 2}),
              (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

TEST_F(QueueTest, SendFromAnotherThreadRunsOnTheWindowsThreadAndReturnsItsAnswer)
{
    // DefWindowProcW answers WM_GETTEXTLENGTH with the length of "Test".
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 4);
    DWORD uiThread = GetWindowThreadProcessId(window, nullptr);
    EXPECT_NE(uiThread, GetCurrentThreadId());
    EXPECT_TRUE(Logged(WM_GETTEXTLENGTH));
    // A window that is gone answers nothing and fails cleanly.
    run.OnUi([&] { DestroyWindow(window); });
    SetLastError(0);
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
}

TEST_F(QueueTest, PendingMessagesArriveSentPostedInputPaintTimers)
{
    std::thread sender;
    run.OnUi([&] {
        SetTimer(window, 7, 50, nullptr);
        sys::AdvanceClock(60);
        InvalidateRect(window, nullptr, FALSE);
        user::InputEvent press;
        press.kind = user::InputKind::ButtonDown;
        press.screen = POINT{60, 60};
        user::PostInput(press);
        PostMessageW(window, WM_USER + 1, 0, 0);
        sender = std::thread([this] { SendMessageW(window, WM_USER + 2, 0, 0); });
        // Wait (bounded) until the other thread's message is really waiting in this queue.
        for (int spins = 0; spins < 1000000 && user::SentMessagesWaiting(std::this_thread::get_id()) == 0; ++spins)
            std::this_thread::yield();
    });
    sender.join();
    EXPECT_EQ(MessageNumbers(run.Messages(), window, {WM_USER + 2, WM_USER + 1, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}),
              (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
}

std::vector<MSG> g_callbacks;

void CALLBACK RecordTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time)
{
    g_callbacks.push_back(MSG{hwnd, message, id, static_cast<LPARAM>(time), 0, {0, 0}});
}

struct TimerCase {
    const char* name;
    bool withCallback;
    bool killAtOnce;
    bool stepDeadlines;  // Advance (every deadline in turn) or one jump of the clock
    uint64_t ms;
    size_t expectedAtProcedure;
    size_t expectedAtCallback;
};

class TimerTest : public QueueTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, DeliversToTheCallbackOrAsWmTimer)
{
    const TimerCase& c = GetParam();
    g_callbacks.clear();
    uint64_t start = sys::NowMs();
    run.OnUi([&] {
        SetTimer(window, 9, 100, c.withCallback ? RecordTimer : nullptr);
        if (c.killAtOnce)
            KillTimer(window, 9);
    });
    if (c.stepDeadlines) {
        run.Advance(c.ms);
    } else {
        sys::AdvanceClock(c.ms);
        run.Settle();
    }
    auto timers = run.Messages([&](const w32test::LoggedMessage& m) { return m.hwnd == window && m.message == WM_TIMER; });
    EXPECT_EQ(timers.size(), c.expectedAtProcedure);
    for (const auto& timer : timers) {
        EXPECT_EQ(timer.wParam, 9u);
        EXPECT_EQ(timer.lParam, 0);
    }
    ASSERT_EQ(g_callbacks.size(), c.expectedAtCallback);
    for (size_t i = 0; i < g_callbacks.size(); ++i) {
        EXPECT_EQ(g_callbacks[i].hwnd, window);
        EXPECT_EQ(g_callbacks[i].message, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(g_callbacks[i].wParam, 9u);
        // The tick count when it ran: each deadline in turn, or the moment after the jump.
        uint64_t expected = c.stepDeadlines ? start + 100 * (i + 1) : start + c.ms;
        EXPECT_EQ(static_cast<DWORD>(g_callbacks[i].lParam), static_cast<DWORD>(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTest,
                         ::testing::Values(TimerCase{"plain", false, false, true, 350, 3, 0},
                                           TimerCase{"callback", true, false, true, 350, 0, 3},
                                           TimerCase{"missedPeriodsGiveOne", false, false, false, 1000, 1, 0},
                                           TimerCase{"callbackMissedPeriods", true, false, false, 1000, 0, 1},
                                           TimerCase{"killed", false, true, true, 500, 0, 0},
                                           TimerCase{"callbackKilled", true, true, true, 500, 0, 0},
                                           TimerCase{"notYetDue", false, false, true, 99, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueTest, PeekMessageLeavesOrTakesAndQuitEndsTheLoop)
{
    struct Peeked {
        BOOL first, second, third;
        UINT message;
    };
    Peeked peeked = run.OnUi([&] {
        PostMessageW(window, WM_USER + 5, 1, 2);
        MSG msg{};
        BOOL first = PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE);
        BOOL second = PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE);
        BOOL third = PeekMessageW(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE);
        return Peeked{first, second, third, msg.message};
    });
    EXPECT_TRUE(peeked.first);
    EXPECT_TRUE(peeked.second);
    EXPECT_FALSE(peeked.third);
    EXPECT_FALSE(Logged(WM_USER + 5));  // taken off the queue, never dispatched
    run.OnUi([] { PostQuitMessage(42); });
    ASSERT_TRUE(run.WaitFinished());
    EXPECT_EQ(run.ExitCode(), 42);
}

}  // namespace
