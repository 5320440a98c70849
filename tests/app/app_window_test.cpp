// The main window's commands, the tray tap, the About box, closing and the second start.
#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/main_window.h"
#include "app_test_support.h"
#include "system/ui_thread.h"

namespace apptest {
namespace {

// Threads of this process in the Linux idle scheduling class (policy, field 41 of each
// thread's stat file, counted after the name, which ends at the last ')').
int IdleClassThreadsOfThisProcess()
{
    int count = 0;
    DIR* directory = opendir("/proc/self/task");
    if (!directory)
        return -1;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream file(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::stringstream text;
        text << file.rdbuf();
        std::string stat = text.str();
        size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string field;
        for (int number = 3; number <= 41 && fields >> field; ++number)
            if (number == 41 && std::stoi(field) == SCHED_IDLE)
                ++count;
    }
    closedir(directory);
    return count;
}

class Window : public AppTest {
protected:
    HWND About() { return run->FindTopLevel(u"Dialog", u"About Pelltrix..."); }
    void Command(HWND hwnd, WORD id)
    {
        run->OnUi([&] { SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
    }
    // A visible top-level window of another kind, brought to the front.
    HWND OtherWindowInFront()
    {
        return run->OnUi([] {
            HWND window = CreateWindowExW(0, u"Static", u"Other", WS_POPUP | WS_VISIBLE, 0, 0, 240, 240, nullptr,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
            SetForegroundWindow(window);
            return window;
        });
    }
};

// The main dialog procedure's answer to each command, and what the command did.
TEST_F(Window, CommandsAnswerTrueForOkAndCancelOnly)
{
    Start();
    struct Case {
        const char* name;
        WORD id;
        bool visibleBefore;
        INT_PTR answer;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"OK while visible does nothing", IDOK, true, TRUE, true},
        {"another id is not handled", IDC_TAB, true, FALSE, true},
        {"Cancel hides the visible window", IDCANCEL, true, TRUE, false},
        {"Cancel while hidden changes nothing", IDCANCEL, false, TRUE, false},
        {"OK while hidden does nothing", IDOK, false, TRUE, false},
        {"another id while hidden", 0, false, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run->OnUi([&] { ShowWindow(main, c.visibleBefore ? SW_SHOWNORMAL : SW_HIDE); });
        ASSERT_EQ(Visible(main), c.visibleBefore);
        INT_PTR answer = run->OnUi([&] { return MainDlgProc(main, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0); });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Visible(main), c.visibleAfter);
        EXPECT_FALSE(run->Finished());
        EXPECT_EQ(Tray().size(), 1u);
    }
}

TEST_F(Window, OkDoesNothingCancelHidesAVisibleWindowOnly)
{
    Start();
    Command(main, IDOK);
    run->Key(VK_RETURN);
    EXPECT_TRUE(Visible(main));
    EXPECT_FALSE(run->Finished());

    run->Key(VK_ESCAPE);
    EXPECT_FALSE(Visible(main));
    Command(main, IDCANCEL); // while hidden: nothing
    EXPECT_FALSE(Visible(main));
    EXPECT_FALSE(run->Finished());
    EXPECT_EQ(Tray().size(), 1u);
    const RECT normal = {0, 0, 240, 240};
    ASSERT_TRUE(TapTray(WM_LBUTTONDOWN));
    RECT rc = WindowRect(main);
    EXPECT_TRUE(Visible(main));
    EXPECT_TRUE(EqualRect(&rc, &normal));
}

TEST_F(Window, OnlyAButtonDownOnTheTrayIconToggles)
{
    Start();
    const UINT ignored[] = {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE};
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        for (UINT mouseMessage : ignored) {
            ASSERT_TRUE(TapTray(mouseMessage));
            EXPECT_EQ(Visible(main), visible) << "mouse message " << mouseMessage;
        }
        ASSERT_TRUE(TapTray(WM_LBUTTONDOWN));
        EXPECT_EQ(Visible(main), !visible);
    }
    // Shown again by the tap, and brought to the front.
    EXPECT_EQ(run->OnUi([] { return GetForegroundWindow(); }), main);
}

TEST_F(Window, TapHidesAVisibleWindowEvenWhenAnotherIsInFront)
{
    Start();
    HWND other = OtherWindowInFront();
    ASSERT_EQ(run->OnUi([] { return GetForegroundWindow(); }), other);
    ASSERT_TRUE(TapTray(WM_LBUTTONDOWN));
    EXPECT_FALSE(Visible(main));
    run->OnUi([&] { DestroyWindow(other); });
}

TEST_F(Window, HelpButtonOpensTheAboutBoxWhichOnlyItsCloseButtonEnds)
{
    Start();
    Tick(0);
    run->ClickCaptionButton(main, HTHELP);
    HWND about = About();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(Visible(about));
    EXPECT_FALSE(Enabled(main));
    std::vector<std::u16string> texts = ChildTexts(about);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::u16string& text) {
        return text.rfind(u"Pelltrix Version 1.01", 0) == 0;
    }));

    // No key and no command ends it.
    run->Key(VK_ESCAPE);
    run->Key(VK_RETURN);
    Command(about, IDOK);
    Command(about, IDCANCEL);
    EXPECT_EQ(About(), about);
    EXPECT_TRUE(Visible(about));

    // The main window keeps sampling and refreshing its page while the box is open.
    Tick(500);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(75, 23003, 32768));
    EXPECT_EQ(TrayLevel(), 8);

    run->ClickCaptionButton(about, HTCLOSE);
    EXPECT_EQ(About(), nullptr);
    EXPECT_TRUE(Enabled(main));
    EXPECT_TRUE(Visible(main));
    EXPECT_FALSE(run->Finished());
}

TEST_F(Window, AfterTheAboutBoxTheNextSampleComesOnTheRegularTick)
{
    Start();
    run->Advance(500);
    run->ClickCaptionButton(main, HTHELP);
    ASSERT_NE(About(), nullptr);
    run->Advance(700);
    run->ClickCaptionButton(About(), HTCLOSE);
    ASSERT_EQ(About(), nullptr);
    run->ClearMessages();
    run->Advance(799); // 1999 ms after the timer was set
    EXPECT_EQ(TimersTo(main), 0u);
    run->Advance(1);
    EXPECT_EQ(TimersTo(main), 1u);
}

// A request to close every window (what the layer makes of SIGTERM) while the About box is
// open ends the box and the program: exit code 0, the tray icon gone.
TEST_F(Window, ClosingEveryWindowWhileTheAboutBoxIsOpenEndsTheProgram)
{
    Start();
    run->ClickCaptionButton(main, HTHELP);
    HWND about = About();
    ASSERT_NE(about, nullptr);
    run->OnUi([&] {
        for (HWND hwnd : {about, main})
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_TRUE(Tray().empty());
    EXPECT_EQ(TrayChanges(shell::TrayChange::Removed).size(), 1u);
    EXPECT_TRUE(run->TopLevels().empty());
}

TEST_F(Window, CloseButtonEndsTheProgramAndRemovesTheTrayIcon)
{
    Start();
    Tick(0);
    ASSERT_EQ(Tray().size(), 1u);
    run->ClickCaptionButton(main, HTCLOSE);
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_TRUE(Tray().empty());
    EXPECT_TRUE(run->TopLevels().empty());
}

// The idle thread is told to stop and ends at its next pass: the shutdown's wait returns without
// the scripted clock moving at all, and the idle-class thread is gone.
TEST_F(Window, ShutdownEndsAsSoonAsTheIdleThreadEnds)
{
    Start();
    Tick(500);
    ASSERT_EQ(IdleClassThreadsOfThisProcess(), 1);
    const DWORD before = run->OnUi([] { return GetTickCount(); });
    run->OnUi([&] { PostMessageW(main, WM_CLOSE, 0, 0); });
    ASSERT_TRUE(run->WaitFinished()) << "the shutdown still waits: the idle thread did not end";
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_EQ(GetTickCount(), before) << "the wait ran on the clock";
    // The thread has returned; its last instructions may still be on their way out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IdleClassThreadsOfThisProcess() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(IdleClassThreadsOfThisProcess(), 0);
    EXPECT_EQ(TrayChanges(shell::TrayChange::Removed).size(), 1u);
    EXPECT_TRUE(run->TopLevels().empty());
}

TEST_F(Window, ShutdownWaitsAtMost3000MsForTheIdleThread)
{
    Script([](sys::SimulatedSystem& system) { system.holdThreadExit = true; });
    Start();
    run->ClickCaptionButton(main, HTCLOSE);
    // The UI thread now waits for the thread inside WM_DESTROY, on the scripted clock; it
    // stays in that one wait, so the clock is moved by hand and each wake-up awaited.
    EXPECT_FALSE(run->Finished());
    uint64_t blocks = sys::UiBlockCount();
    sys::AdvanceClock(2999);
    ASSERT_TRUE(sys::WaitUntilUiBlocked(blocks, 10000));
    EXPECT_FALSE(run->Finished());
    sys::AdvanceClock(1);
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
}

TEST_F(Window, SecondStartShowsTheHiddenFirstWindowWhereItWas)
{
    Start();
    run->Key(VK_ESCAPE);
    ASSERT_FALSE(Visible(main));
    size_t windows = run->TopLevels().size();
    int result = run->OnUi([] { return WinMain(GetModuleHandleW(nullptr), nullptr, (LPWSTR)u"", SW_SHOWNORMAL); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Visible(main));
    RECT rc = WindowRect(main);
    const RECT normal = {0, 0, 240, 240};
    EXPECT_TRUE(EqualRect(&rc, &normal));
    EXPECT_EQ(run->OnUi([] { return GetForegroundWindow(); }), main);
    EXPECT_EQ(run->TopLevels().size(), windows);
    EXPECT_FALSE(run->Finished());
}

// A second start while the first window is visible but covered brings it to the front; the
// second start opens nothing and returns 0.
TEST_F(Window, SecondStartBringsTheVisibleFirstWindowToTheFront)
{
    Start();
    HWND other = OtherWindowInFront();
    ASSERT_EQ(run->OnUi([] { return GetForegroundWindow(); }), other);
    size_t windows = run->TopLevels().size();
    int result = run->OnUi([] { return WinMain(GetModuleHandleW(nullptr), nullptr, (LPWSTR)u"", SW_SHOWNORMAL); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Visible(main));
    EXPECT_EQ(run->OnUi([] { return GetForegroundWindow(); }), main);
    EXPECT_EQ(run->TopLevels().size(), windows);
    RECT rc = WindowRect(main);
    const RECT normal = {0, 0, 240, 240};
    EXPECT_TRUE(EqualRect(&rc, &normal));
    run->OnUi([&] { DestroyWindow(other); });
}

// The program started while a first instance holds the name but has no window yet: it ends at
// once with exit code 0, creating no window and no tray icon.
TEST_F(Window, StartWhileAnotherInstanceHasNoWindowYetEndsWithZero)
{
    HANDLE firstInstance = CreateMutexW(nullptr, FALSE, u"Pelltrix");
    ASSERT_NE(firstInstance, nullptr);
    Start();
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_EQ(main, nullptr);
    EXPECT_TRUE(run->TopLevels().empty());
    EXPECT_TRUE(TrayChanges(shell::TrayChange::Added).empty());
    CloseHandle(firstInstance);
}

TEST_F(Window, SecondStartWithoutAPelltrixWindowShowsNothing)
{
    Start();
    run->Key(VK_ESCAPE);
    // As while the first instance is still starting: no window has the caption yet.
    run->OnUi([&] { SetWindowTextW(main, u"Starting"); });
    int result = run->OnUi([] { return WinMain(GetModuleHandleW(nullptr), nullptr, (LPWSTR)u"-m", SW_SHOWNORMAL); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(Visible(main));
    EXPECT_EQ(run->TopLevels().size(), 1u);
}

} // namespace
} // namespace apptest
