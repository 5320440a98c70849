// The test driver itself: Settle waits until chains of work are done, Advance stops at every
// deadline of several timers, OnUi nests, and a finished program still answers.
#include <gtest/gtest.h>

#include "user_test_support.h"

namespace {

constexpr UINT kChain = WM_USER + 50;

// Each link of the chain posts the next one until the count runs out.
LRESULT CALLBACK ChainProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kChain && wParam > 0) {
        PostMessageW(hwnd, kChain, wParam - 1, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = run.OnUi([] {
            WNDCLASSW chain{};
            chain.lpfnWndProc = ChainProcedure;
            chain.lpszClassName = u"UserTestChain";
            RegisterClassW(&chain);
            return CreateWindowExW(0, u"UserTestChain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        });
        ASSERT_NE(window, nullptr);
        run.ClearMessages();
    }

    size_t Count(UINT message, WPARAM id = 0)
    {
        return run.Messages([&](const w32test::LoggedMessage& m) { return m.message == message && (!id || m.wParam == id); })
            .size();
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND window = nullptr;
};

TEST_F(DriverTest, SettleWaitsForAChainOfPostedMessagesToEnd)
{
    PostMessageW(window, kChain, 200, 0);
    run.Settle();
    EXPECT_EQ(Count(kChain), 201u);
}

struct AdvanceCase {
    const char* name;
    UINT firstPeriod;
    UINT secondPeriod;
    uint64_t ms;
    size_t expectedFirst;
    size_t expectedSecond;
};

class DriverAdvanceTest : public DriverTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(DriverAdvanceTest, AdvanceStopsAtEveryDeadline)
{
    const AdvanceCase& c = GetParam();
    run.OnUi([&] {
        SetTimer(window, 1, c.firstPeriod, nullptr);
        SetTimer(window, 2, c.secondPeriod, nullptr);
    });
    run.Advance(c.ms);
    EXPECT_EQ(Count(WM_TIMER, 1), c.expectedFirst);
    EXPECT_EQ(Count(WM_TIMER, 2), c.expectedSecond);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverAdvanceTest,
                         ::testing::Values(AdvanceCase{"thirtyAndFortyFive", 30, 45, 180, 6, 4},
                                           AdvanceCase{"sameDeadlines", 100, 100, 1000, 10, 10},
                                           AdvanceCase{"shortOfTheFirst", 2000, 5000, 1999, 0, 0},
                                           AdvanceCase{"longRun", 2000, 100, 10000, 5, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, OnUiNestsAndRunsOnTheUiThread)
{
    DWORD testThread = GetCurrentThreadId();
    DWORD inner = run.OnUi([&] { return run.OnUi([] { return GetCurrentThreadId(); }); });
    EXPECT_NE(inner, testThread);
    EXPECT_EQ(inner, GetWindowThreadProcessId(window, nullptr));
}

TEST_F(DriverTest, AFinishedProgramStillAnswers)
{
    run.OnUi([] { PostQuitMessage(3); });
    ASSERT_TRUE(run.WaitFinished());
    EXPECT_EQ(run.ExitCode(), 3);
    // Its windows went with its thread; reading them fails cleanly here on the test's thread.
    EXPECT_FALSE(run.OnUi([&] { return IsWindow(window) != FALSE; }));
    EXPECT_TRUE(run.TopLevels().empty());
    run.Settle();
    run.Advance(1000);
}

}  // namespace
