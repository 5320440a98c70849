// Input routing: clicks go to the window under the point in client coordinates, a hidden or
// disabled child passes them to its parent, a disabled top-level window takes none; capture,
// double clicks on the scripted clock, keys to the focus window, focus and activation messages.
#include <gtest/gtest.h>

#include "user_test_support.h"
#include "../../platform/linux/user/input.h"

namespace {

using usertest::MakeWindow;
using usertest::MessageNumbers;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        topLevel = run.OnUi([] {
            usertest::RegisterTestClasses();
            return MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, 0, usertest::kDoubleClickClass);
        });
        ASSERT_NE(topLevel, nullptr);
    }

    std::vector<w32test::LoggedMessage> Mouse(HWND hwnd)
    {
        return run.Messages([&](const w32test::LoggedMessage& m) {
            return m.hwnd == hwnd && m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK && m.message != WM_MOUSEMOVE;
        });
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND topLevel = nullptr;
};

struct RouteCase {
    const char* name;
    DWORD childStyle;
    bool childReceives;
};

class RouteTest : public InputTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, ClicksGoToTheEnabledVisibleWindowUnderThePoint)
{
    const RouteCase& c = GetParam();
    HWND child = run.OnUi([&] { return MakeWindow(WS_CHILD | c.childStyle, 20, 30, 50, 40, topLevel); });
    run.ClearMessages();
    run.Click(topLevel, 25, 37);  // 5, 7 inside the child
    HWND receiver = c.childReceives ? child : topLevel;
    HWND other = c.childReceives ? topLevel : child;
    auto received = Mouse(receiver);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_LBUTTONUP));
    POINT expected = c.childReceives ? POINT{5, 7} : POINT{25, 37};
    EXPECT_EQ(GET_X_LPARAM(received[0].lParam), expected.x);
    EXPECT_EQ(GET_Y_LPARAM(received[0].lParam), expected.y);
    EXPECT_EQ(received[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_TRUE(Mouse(other).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RouteTest,
                         ::testing::Values(RouteCase{"enabledChild", WS_VISIBLE, true},
                                           RouteCase{"disabledChild", WS_VISIBLE | WS_DISABLED, false},
                                           RouteCase{"hiddenChild", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, ADisabledTopLevelWindowTakesNoInput)
{
    HWND child = run.OnUi([&] {
        HWND c = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, topLevel);
        SetFocus(c);
        EnableWindow(topLevel, FALSE);
        return c;
    });
    EXPECT_EQ(run.OnUi([] { return GetFocus(); }), nullptr);  // disabling took the focus away
    run.ClearMessages();
    run.Click(topLevel, 100, 100);
    run.Click(topLevel, 20, 20);
    run.Key('A');
    for (HWND hwnd : {topLevel, child})
        EXPECT_TRUE(MessageNumbers(run.MessagesTo(hwnd), hwnd,
                                   {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_NCHITTEST})
                        .empty());
    // Enabled again, it takes input at once.
    run.OnUi([&] { EnableWindow(topLevel, TRUE); });
    run.Click(topLevel, 100, 100);
    EXPECT_EQ(Mouse(topLevel).size(), 2u);
}

struct DoubleClickCase {
    const char* name;
    const char16_t* className;
    uint64_t pauseMs;  // between the two clicks
    int secondX;       // where the second click lands
    std::vector<UINT> expected;
};

class DoubleClickTest : public InputTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, SecondPressBecomesADoubleClickOnlyForCsDblclksInTimeAndPlace)
{
    const DoubleClickCase& c = GetParam();
    HWND window = run.OnUi([&] { return MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, c.className); });
    run.ClearMessages();
    run.Click(window, 40, 40);
    run.Advance(c.pauseMs);
    run.Click(window, c.secondX, 40);
    std::vector<UINT> seen;
    for (const auto& entry : Mouse(window))
        seen.push_back(entry.message);
    EXPECT_EQ(seen, c.expected);
}

const std::vector<UINT> kTwoClicks = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
const std::vector<UINT> kDoubleClick = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClickTest,
    ::testing::Values(DoubleClickCase{"quick", usertest::kDoubleClickClass, 0, 40, kDoubleClick},
                      DoubleClickCase{"withinTime", usertest::kDoubleClickClass, 500, 41, kDoubleClick},
                      DoubleClickCase{"tooSlow", usertest::kDoubleClickClass, 501, 40, kTwoClicks},
                      DoubleClickCase{"tooFar", usertest::kDoubleClickClass, 0, 50, kTwoClicks},
                      DoubleClickCase{"classWithoutDblclks", usertest::kPlainClass, 0, 40, kTwoClicks}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, CaptureTakesTheMouseWhereverItIs)
{
    HWND other = run.OnUi([] { return MakeWindow(WS_POPUP | WS_VISIBLE, 0, 200, 100, 100); });
    run.OnUi([&] { SetCapture(topLevel); });
    run.ClearMessages();
    run.Click(other, 10, 10);  // screen 10, 210
    auto captured = Mouse(topLevel);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(captured[0].lParam), 10);
    EXPECT_EQ(GET_Y_LPARAM(captured[0].lParam), 210);
    EXPECT_TRUE(Mouse(other).empty());
    run.OnUi([] { ReleaseCapture(); });
    EXPECT_EQ(MessageNumbers(run.MessagesTo(topLevel), topLevel, {WM_CAPTURECHANGED}).size(), 1u);
    run.Click(other, 10, 10);
    EXPECT_EQ(Mouse(other).size(), 2u);
}

TEST_F(InputTest, FocusMovesWithKillAndSetFocusAndKeysFollowIt)
{
    struct Pair {
        HWND first, second;
    };
    Pair pair = run.OnUi([&] {
        Pair p{MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, topLevel), MakeWindow(WS_CHILD | WS_VISIBLE, 30, 0, 20, 20, topLevel)};
        SetFocus(p.first);
        return p;
    });
    run.ClearMessages();
    HWND previous = run.OnUi([&] { return SetFocus(pair.second); });
    EXPECT_EQ(previous, pair.first);
    auto log = run.Messages([](const w32test::LoggedMessage& m) { return m.message == WM_KILLFOCUS || m.message == WM_SETFOCUS; });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, pair.first);
    EXPECT_EQ(log[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(log[0].wParam), pair.second);
    EXPECT_EQ(log[1].hwnd, pair.second);
    EXPECT_EQ(log[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(log[1].wParam), pair.first);
    run.Key('Q');
    EXPECT_EQ(MessageNumbers(run.MessagesTo(pair.second), pair.second, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_TRUE(MessageNumbers(run.MessagesTo(pair.first), pair.first, {WM_KEYDOWN}).empty());
}

// As on Windows, GetKeyState answers as of the message being handled: a Shift that went up
// after a Tab still counts as down while the Tab is handled, even when every event came in
// before the queue took the first.
TEST_F(InputTest, GetKeyStateAnswersAsOfTheKeyMessageBeingHandled)
{
    static WNDPROC previous = nullptr;
    static std::vector<bool> shiftAtTab;
    run.OnUi([&] {
        SetFocus(topLevel);
        previous = (WNDPROC)SetWindowLongPtrW(
            topLevel, GWLP_WNDPROC, (LONG_PTR) + [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_KEYDOWN && wParam == VK_TAB)
                    shiftAtTab.push_back((GetKeyState(VK_SHIFT) & 0x8000) != 0);
                return CallWindowProcW(previous, hwnd, message, wParam, lParam);
            });
        struct Stroke {
            user::InputKind kind;
            UINT key;
        } strokes[] = {{user::InputKind::KeyDown, VK_SHIFT},
                       {user::InputKind::KeyDown, VK_TAB},
                       {user::InputKind::KeyUp, VK_TAB},
                       {user::InputKind::KeyUp, VK_SHIFT},
                       {user::InputKind::KeyDown, VK_TAB},
                       {user::InputKind::KeyUp, VK_TAB}};
        for (const Stroke& stroke : strokes) {
            user::InputEvent event;
            event.kind = stroke.kind;
            event.virtualKey = stroke.key;
            user::PostInput(event);  // the UI thread takes none of them until this returns
        }
    });
    run.Settle();
    EXPECT_EQ(shiftAtTab, (std::vector<bool>{true, false}));
    EXPECT_EQ(run.OnUi([] { return GetKeyState(VK_SHIFT) & 0x8000; }), 0);
}

TEST_F(InputTest, AClickActivatesTheWindowAndBringsItToTheTop)
{
    HWND upper = run.OnUi([] { return MakeWindow(WS_POPUP | WS_VISIBLE, 100, 0, 100, 100); });
    ASSERT_EQ(run.TopLevels().front(), upper);
    run.ClearMessages();
    run.Click(topLevel, 10, 10);
    EXPECT_EQ(run.TopLevels().front(), topLevel);
    EXPECT_EQ(run.OnUi([] { return GetActiveWindow(); }), topLevel);
    auto activations = run.Messages([](const w32test::LoggedMessage& m) { return m.message == WM_ACTIVATE; });
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].hwnd, upper);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activations[1].hwnd, topLevel);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_CLICKACTIVE);
}

struct HideCase {
    const char* name;
    bool owned;         // the hidden window is owned by the first one
    bool firstVisible;  // the first window is shown
    int expectedActive;  // 0: none, 1: the first window
};

class HideTest : public InputTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideTest, HidingTheActiveWindowActivatesItsOwnerOrAnotherOrNone)
{
    const HideCase& c = GetParam();
    HWND second = run.OnUi([&] {
        if (!c.firstVisible)
            ShowWindow(topLevel, SW_HIDE);
        return MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, c.owned ? topLevel : nullptr);
    });
    ASSERT_EQ(run.OnUi([] { return GetActiveWindow(); }), second);
    run.OnUi([&] { ShowWindow(second, SW_HIDE); });
    HWND expected = c.expectedActive ? topLevel : nullptr;
    EXPECT_EQ(run.OnUi([] { return GetActiveWindow(); }), expected);
    EXPECT_EQ(run.OnUi([] { return GetForegroundWindow(); }), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HideTest,
                         ::testing::Values(HideCase{"ownerTakesOver", true, true, 1},
                                           HideCase{"anotherVisibleWindow", false, true, 1},
                                           HideCase{"noneLeft", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
