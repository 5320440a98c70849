// The message queue on the live system: timers on the real boot-time clock, and real threads
// that post and send to a thread blocked in GetMessageW. No simulated system here.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../platform/linux/include/w32/user.h"
#include "system/simulated.h"
#include "system/ui_thread.h"

namespace {

int g_procedureTimers = 0;
int g_callbackTimers = 0;

void CALLBACK CountCallback(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_callbackTimers;
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER)
        ++g_procedureTimers;
    if (message == WM_USER + 1)
        return static_cast<LRESULT>(wParam * 2);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"UserLiveTest";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, u"UserLiveTest", u"live", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(LiveQueue, TimersFireOnTheRealClock)
{
    ASSERT_FALSE(sys::IsSimulated());
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    g_procedureTimers = 0;
    g_callbackTimers = 0;
    auto start = std::chrono::steady_clock::now();
    SetTimer(hwnd, 1, 30, nullptr);
    SetTimer(hwnd, 2, 45, CountCallback);
    MSG msg;
    while ((g_procedureTimers < 3 || g_callbackTimers < 2) && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Three periods of 30 ms take 90 ms; deadlines count whole milliseconds of the boot clock,
    // so each may come up to 1 ms early, never more.
    EXPECT_GE(elapsed.count(), 87);
    EXPECT_GE(g_procedureTimers, 3);
    EXPECT_GE(g_callbackTimers, 2);
    KillTimer(hwnd, 1);
    KillTimer(hwnd, 2);
    DestroyWindow(hwnd);
}

TEST(LiveQueue, OtherThreadsWakeABlockedGetMessageWithPostsAndSends)
{
    sys::SetUiThread();
    HWND hwnd = MakeWindow();
    ASSERT_NE(hwnd, nullptr);
    LRESULT sent = 0;
    std::thread other([&] {
        // Only once the window's thread really waits in GetMessageW.
        uint64_t blocks = sys::UiBlockCount();
        ASSERT_TRUE(sys::WaitUntilUiBlocked(blocks > 0 ? blocks - 1 : 0, 10000));
        sent = SendMessageW(hwnd, WM_USER + 1, 21, 0);
        PostMessageW(hwnd, WM_USER + 2, 7, 0);
    });
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    other.join();
    EXPECT_EQ(got, TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(sent, 42);
    DestroyWindow(hwnd);
}

}  // namespace
