// SendMessageTimeoutW: the process's own windows answer as with SendMessageW, within the
// timeout (a message whose time ran out never runs later); SMTO_ABORTIFHUNG gives up at once on
// a thread that stopped looking at its messages, never on an idle one or one waiting for a reply;
// other programs' windows answer without waiting unless their program stopped answering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "user/foreign_windows.h"
#include "user/message_queue.h"
#include "user_test_support.h"

namespace {

constexpr UINT kDouble = WM_USER + 1;     // answered with wParam * 2
constexpr UINT kQuit = WM_USER + 2;       // ends the thread's message loop
constexpr UINT kSendTo = WM_USER + 3;     // the thread sends kDouble to the window in lParam
constexpr int kGenerousMs = 30000;

std::atomic<int> g_doubled{0};

LRESULT CALLBACK DoublingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kDouble:
        ++g_doubled;
        return static_cast<LRESULT>(wParam * 2);
    case kQuit:
        PostQuitMessage(0);
        return 0;
    case kSendTo:
        return SendMessageW(reinterpret_cast<HWND>(lParam), kDouble, wParam, 0);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeDoublingWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DoublingProcedure;
    windowClass.lpszClassName = u"SendTimeoutTest";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, u"SendTimeoutTest", u"doubling", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
}

// A thread with a window of its own and a message loop. A stalled one looks at its messages
// once, then stops (as a program that hangs) until released.
class WindowThread {
public:
    explicit WindowThread(bool stalled) : stalled_(stalled)
    {
        thread_ = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return window_ != nullptr; });
    }
    ~WindowThread()
    {
        Release();
        PostMessageW(window_, kQuit, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }
    std::thread::id Id() const { return thread_.get_id(); }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stalled_ = false;
        changed_.notify_all();
    }

private:
    void Run()
    {
        HWND window = MakeDoublingWindow();
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            window_ = window;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !stalled_; });
        }
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(window);
    }

    bool stalled_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

struct Sent {
    LRESULT returned = 0;
    DWORD error = 0;
    DWORD_PTR result = 0;
};

Sent SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, UINT flags, UINT timeoutMs)
{
    Sent sent;
    sent.result = 12345;
    SetLastError(0);
    sent.returned = SendMessageTimeoutW(hwnd, message, wParam, 0, flags, timeoutMs, &sent.result);
    sent.error = GetLastError();
    return sent;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kGenerousMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class SendTimeoutTest : public ::testing::Test {
protected:
    void SetUp() override { g_doubled = 0; }
};

TEST_F(SendTimeoutTest, OnTheWindowsOwnThreadTheProcedureRunsDirectlyWhateverTheTimeout)
{
    HWND window = MakeDoublingWindow();
    ASSERT_NE(window, nullptr);
    Sent sent = SendWithTimeout(window, kDouble, 21, SMTO_ABORTIFHUNG, 0);
    EXPECT_NE(sent.returned, 0);
    EXPECT_EQ(sent.result, 42u);
    DestroyWindow(window);
}

TEST_F(SendTimeoutTest, AThreadThatTakesItsMessagesAnswersWithinTheTimeout)
{
    WindowThread other(false);
    for (UINT flags : {SMTO_NORMAL, SMTO_ABORTIFHUNG}) {
        Sent sent = SendWithTimeout(other.Window(), kDouble, 5, flags, kGenerousMs);
        EXPECT_NE(sent.returned, 0) << flags;
        EXPECT_EQ(sent.result, 10u) << flags;
    }
}

TEST_F(SendTimeoutTest, WhenTheTimeRunsOutTheCallFailsAndTheMessageNeverRunsLater)
{
    WindowThread other(true);
    Sent sent = SendWithTimeout(other.Window(), kDouble, 21, SMTO_NORMAL, 50);
    EXPECT_EQ(sent.returned, 0);
    EXPECT_EQ(sent.error, static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(sent.result, 0u);
    other.Release();
    // The thread answers again; only this second message ever ran.
    EXPECT_EQ(SendMessageW(other.Window(), kDouble, 4, 0), 8);
    EXPECT_EQ(g_doubled, 1);
}

TEST_F(SendTimeoutTest, AbortIfHungGivesUpAtOnceOnAThreadThatStoppedLookingAtItsMessages)
{
    WindowThread other(true);
    ASSERT_TRUE(WaitFor([&] { return user::ThreadLooksHung(other.Id()); }));
    // Were the hung thread waited for, this release would let the message run, and the call
    // would return its answer.
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            other.Release();
    });
    Sent sent = SendWithTimeout(other.Window(), kDouble, 21, SMTO_ABORTIFHUNG, 600000);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        returned.notify_all();
    }
    releaser.join();
    other.Release();
    EXPECT_EQ(sent.returned, 0);
    EXPECT_EQ(sent.error, static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(SendMessageW(other.Window(), kDouble, 4, 0), 8);
    EXPECT_EQ(g_doubled, 1);
}

// A thread idle in its message loop, or waiting for the reply to a send of its own, is not hung
// however long it waits: SMTO_ABORTIFHUNG still reaches it.
enum class Waiting { InItsMessageLoop, ForAReply };

class NotHungTest : public SendTimeoutTest, public ::testing::WithParamInterface<Waiting> {};

TEST_P(NotHungTest, AThreadWaitingForMessagesOrAReplyIsNotHung)
{
    WindowThread waiter(false);
    WindowThread stalled(true);
    if (GetParam() == Waiting::ForAReply)
        PostMessageW(waiter.Window(), kSendTo, 3, reinterpret_cast<LPARAM>(stalled.Window()));
    // Longer than the 5 seconds after which a thread that stopped looking counts as hung.
    std::this_thread::sleep_for(std::chrono::milliseconds(user::kHungAfterMs + 1000));
    EXPECT_FALSE(user::ThreadLooksHung(waiter.Id()));
    EXPECT_TRUE(user::ThreadLooksHung(stalled.Id()));
    Sent sent = SendWithTimeout(waiter.Window(), kDouble, 21, SMTO_ABORTIFHUNG, kGenerousMs);
    EXPECT_NE(sent.returned, 0);
    EXPECT_EQ(sent.result, 42u);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotHungTest, ::testing::Values(Waiting::InItsMessageLoop, Waiting::ForAReply),
                         [](const auto& info) {
                             return info.param == Waiting::InItsMessageLoop ? "InItsMessageLoop" : "ForAReply";
                         });

TEST_F(SendTimeoutTest, AHandleOfNoWindowFails)
{
    HWND window = MakeDoublingWindow();
    DestroyWindow(window);
    for (HWND hwnd : {window, static_cast<HWND>(nullptr)}) {
        Sent sent = SendWithTimeout(hwnd, kDouble, 1, SMTO_ABORTIFHUNG, 100);
        EXPECT_EQ(sent.returned, 0);
        EXPECT_EQ(sent.error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_EQ(sent.result, 0u);
    }
}

// Another program's window in the simulated system, answering or not.
class ForeignSendTest : public ::testing::Test {
protected:
    static constexpr uint64_t kKey = 71;

    void SetUp() override
    {
        sys::UseSimulatedSystem();
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow window;
        window.key = kKey;
        window.title = u"Other program";
        window.processId = 700;
        window.iconSize = 16;
        window.iconPixels.assign(16 * 16, 0xFF00FF00u);
        sys::Simulated().windows = {window};
        hwnd = user::ForeignHandleForKey(kKey);
    }
    void TearDown() override
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().windows.clear();
    }
    void SetAnswers(bool answers)
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().FindWindowByKey(kKey)->answers = answers;
    }
    Sent AskIcon(UINT flags, UINT timeoutMs) { return SendWithTimeout(hwnd, WM_GETICON, ICON_SMALL, flags, timeoutMs); }

    HWND hwnd = nullptr;
};

TEST_F(ForeignSendTest, AnAnsweringWindowGivesItsIconAndOneThatStoppedAnsweringTimesOut)
{
    struct Case {
        const char* name;
        bool answers;
        UINT flags;
        UINT timeoutMs;
        bool succeeds;
    };
    // With SMTO_ABORTIFHUNG the wait would be ten minutes if the call waited at all.
    const Case cases[] = {
        {"answering", true, SMTO_ABORTIFHUNG, 0, true},
        {"answeringNoFlags", true, SMTO_NORMAL, 100, true},
        {"hungAbort", false, SMTO_ABORTIFHUNG, 600000, false},
        {"hungTimeout", false, SMTO_NORMAL, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAnswers(c.answers);
        Sent sent = AskIcon(c.flags, c.timeoutMs);
        EXPECT_EQ(sent.returned != 0, c.succeeds);
        EXPECT_EQ(sent.result != 0, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(sent.error, static_cast<DWORD>(ERROR_TIMEOUT));
        }
    }
}

TEST_F(ForeignSendTest, SendMessageWaitsForAsLongAsTheProgramDoesNotAnswer)
{
    SetAnswers(false);
    std::atomic<bool> returned{false};
    LRESULT icon = 0;
    std::thread sender([&] {
        icon = SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned);
    SetAnswers(true);
    sender.join();
    EXPECT_NE(icon, 0);
}

TEST_F(ForeignSendTest, AWindowThatIsGoneFails)
{
    TearDown();
    Sent sent = AskIcon(SMTO_ABORTIFHUNG, 100);
    EXPECT_EQ(sent.returned, 0);
    EXPECT_EQ(sent.error, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
