// Enumeration and lookup over the program's own windows and other programs' windows from the
// simulated system: EnumWindows, FindWindowW, the facts of a foreign window, WM_GETICON, the
// actions on it (show, foreground, close), and clean failures once it has vanished.
#include <gtest/gtest.h>

#include <unistd.h>

#include "gdi/icon.h"
#include "user_test_support.h"

namespace {

using usertest::MakeWindow;

sys::SimulatedWindow Foreign(uint64_t key, std::u16string title, std::u16string className, bool visible, uint32_t pid,
                             int iconSize = 0)
{
    sys::SimulatedWindow window;
    window.key = key;
    window.title = std::move(title);
    window.className = std::move(className);
    window.visible = visible;
    window.processId = pid;
    window.iconSize = iconSize;
    for (int i = 0; i < iconSize * iconSize; ++i)
        window.iconPixels.push_back(0xFF000000u | static_cast<uint32_t>(key * 1000 + i));
    return window;
}

class EnumerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::UseSimulatedSystem();
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            auto& windows = sys::Simulated().windows;
            windows.clear();
            windows.push_back(Foreign(11, u"Notes", u"NotesFrame", true, 501, 16));
            windows.push_back(Foreign(12, u"Hidden helper", u"Helper", false, 502));
            windows.push_back(Foreign(13, u"Calculator", u"CalcFrame", true, 503));
            sys::Simulated().foregroundKey = 0;
        }
        own = run.OnUi([] {
            usertest::RegisterTestClasses();
            HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
            SetWindowTextW(window, u"Own window");
            return window;
        });
        ASSERT_NE(own, nullptr);
    }

    void TearDown() override
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().windows.clear();
    }

    static BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam)
    {
        auto* collected = reinterpret_cast<std::vector<HWND>*>(lParam);
        collected->push_back(hwnd);
        return collected->size() < 100;
    }

    std::vector<HWND> Enumerate()
    {
        std::vector<HWND> all;
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
        return all;
    }

    std::u16string Title(HWND hwnd)
    {
        WCHAR buffer[64] = u"unchanged";
        GetWindowTextW(hwnd, buffer, 64);
        return buffer;
    }

    std::u16string ClassName(HWND hwnd)
    {
        WCHAR buffer[64] = u"unchanged";
        GetClassNameW(hwnd, buffer, 64);
        return buffer;
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND own = nullptr;
};

TEST_F(EnumerationTest, EnumWindowsListsOwnWindowsThenOtherProgramsInOrder)
{
    std::vector<HWND> all = Enumerate();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], own);
    struct Expected {
        std::u16string title, className;
        bool visible;
        DWORD pid;
    };
    const Expected expected[] = {{u"Notes", u"NotesFrame", true, 501},
                                 {u"Hidden helper", u"Helper", false, 502},
                                 {u"Calculator", u"CalcFrame", true, 503}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        HWND hwnd = all[i + 1];
        EXPECT_TRUE(IsWindow(hwnd));
        EXPECT_EQ(Title(hwnd), expected[i].title);
        EXPECT_EQ(ClassName(hwnd), expected[i].className);
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, expected[i].visible);
        DWORD pid = 0;
        EXPECT_NE(GetWindowThreadProcessId(hwnd, &pid), 0u);
        EXPECT_EQ(pid, expected[i].pid);
    }
    // Handles stay the same from one enumeration to the next.
    EXPECT_EQ(Enumerate(), all);
    DWORD ownPid = 0;
    GetWindowThreadProcessId(own, &ownPid);
    EXPECT_EQ(ownPid, GetCurrentProcessId());
}

BOOL CALLBACK StopAtSecond(HWND hwnd, LPARAM lParam)
{
    auto* count = reinterpret_cast<int*>(lParam);
    return ++*count < 2;
}

TEST_F(EnumerationTest, EnumWindowsStopsWhenTheProcedureSaysSo)
{
    int count = 0;
    EnumWindows(StopAtSecond, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
}

struct FindCase {
    const char* name;
    const char16_t* className;
    const char16_t* title;
    int expectedIndex;  // into the enumeration; -1: none
};

class FindTest : public EnumerationTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, FindWindowComparesClassesWithoutCaseAndTitlesExactly)
{
    const FindCase& c = GetParam();
    std::vector<HWND> all = Enumerate();
    HWND found = FindWindowW(c.className, c.title);
    EXPECT_EQ(found, c.expectedIndex < 0 ? nullptr : all[static_cast<size_t>(c.expectedIndex)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTest,
                         ::testing::Values(FindCase{"ownByClassAndTitle", u"usertestplain", u"Own window", 0},
                                           FindCase{"foreignClassAnyCase", u"CALCFRAME", u"Calculator", 3},
                                           FindCase{"foreignTitleOnly", nullptr, u"Notes", 1},
                                           FindCase{"hiddenStillFound", u"Helper", nullptr, 2},
                                           FindCase{"titleCaseMatters", u"CalcFrame", u"calculator", -1},
                                           FindCase{"wrongClass", u"NotesFrame", u"Calculator", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnumerationTest, SmallIconIsMadeOnceAndAbsentIconsAnswerZero)
{
    std::vector<HWND> all = Enumerate();
    auto first = reinterpret_cast<HICON>(SendMessageW(all[1], WM_GETICON, ICON_SMALL, 0));
    auto second = reinterpret_cast<HICON>(SendMessageW(all[1], WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    const gdi::Icon* icon = gdi::FindIcon(first);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->pixels[5], 0xFF000000u | (11 * 1000 + 5));
    EXPECT_EQ(SendMessageW(all[3], WM_GETICON, ICON_SMALL, 0), 0);
    std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
    EXPECT_EQ(sys::Simulated().FindWindowByKey(11)->getIconRequests, 2);
    EXPECT_EQ(sys::Simulated().FindWindowByKey(13)->getIconRequests, 1);
}

TEST_F(EnumerationTest, ShowForegroundAndCloseActOnTheOtherProgramsWindow)
{
    std::vector<HWND> all = Enumerate();
    HWND notes = all[1];
    HWND helper = all[2];
    EXPECT_FALSE(ShowWindow(helper, SW_SHOWNORMAL));  // was hidden
    EXPECT_TRUE(IsWindowVisible(helper));
    // Minimised, a window stays visible (it keeps its task bar button); hidden, it does not.
    EXPECT_TRUE(ShowWindow(helper, SW_MINIMIZE));
    EXPECT_TRUE(IsWindowVisible(helper));
    EXPECT_TRUE(ShowWindow(helper, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(helper));
    EXPECT_FALSE(ShowWindow(helper, SW_SHOWNORMAL));
    run.ClearMessages();
    EXPECT_TRUE(run.OnUi([&] { return SetForegroundWindow(notes); }));
    EXPECT_EQ(GetForegroundWindow(), notes);
    // Our window stopped being the active one.
    EXPECT_EQ(run.OnUi([] { return GetActiveWindow(); }), nullptr);
    auto deactivations = run.Messages([&](const w32test::LoggedMessage& m) {
        return m.hwnd == own && m.message == WM_ACTIVATE && LOWORD(m.wParam) == WA_INACTIVE;
    });
    EXPECT_EQ(deactivations.size(), 1u);

    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        EXPECT_EQ(sys::Simulated().foregroundKey, 11u);
        sys::SimulatedWindow* record = sys::Simulated().FindWindowByKey(12);
        EXPECT_EQ(record->lastShowCommand, SW_SHOWNORMAL);
        EXPECT_EQ(record->showCalls, 4);
        sys::Simulated().FindWindowByKey(13)->closesOnRequest = false;
    }
    EXPECT_TRUE(PostMessageW(notes, WM_CLOSE, 0, 0));
    EXPECT_TRUE(PostMessageW(all[3], WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(notes));
    EXPECT_TRUE(IsWindow(all[3]));
    std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
    EXPECT_EQ(sys::Simulated().FindWindowByKey(13)->closeRequests, 1);
    EXPECT_EQ(sys::Simulated().FindWindowByKey(11), nullptr);
}

TEST_F(EnumerationTest, AVanishedWindowFailsEveryCallCleanly)
{
    std::vector<HWND> all = Enumerate();
    HWND notes = all[1];
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        auto& windows = sys::Simulated().windows;
        windows.erase(windows.begin());
    }
    EXPECT_FALSE(IsWindow(notes));
    WCHAR buffer[8] = u"xxxxxxx";
    EXPECT_EQ(GetWindowTextW(notes, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    buffer[0] = 'x';
    EXPECT_EQ(GetClassNameW(notes, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(IsWindowVisible(notes));
    DWORD pid = 1234;
    EXPECT_EQ(GetWindowThreadProcessId(notes, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(SendMessageW(notes, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_FALSE(PostMessageW(notes, WM_CLOSE, 0, 0));
    EXPECT_FALSE(ShowWindow(notes, SW_SHOWNORMAL));
    EXPECT_FALSE(run.OnUi([&] { return SetForegroundWindow(notes); }));
    EXPECT_EQ(FindWindowW(nullptr, u"Notes"), nullptr);
    EXPECT_EQ(Enumerate().size(), 3u);
    // A window that comes back under the same key is the same window again.
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().windows.push_back(Foreign(11, u"Notes again", u"NotesFrame", true, 501));
    }
    EXPECT_EQ(FindWindowW(nullptr, u"Notes again"), notes);
}

}  // namespace
