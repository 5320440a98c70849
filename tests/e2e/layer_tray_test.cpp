// The layer's tray icons in a real notification area (tint2's and trayer's system trays):
// docking whatever the order and timing (the tray before the icon, three seconds after it,
// killed and started again, dropping the icon, all of it under a competing load), the current
// picture scaled to the tray's size, mouse messages back to the program, and removal.
// Each scenario keeps a screenshot and notes how long the icon took to show (tray_docking.txt).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "gdi/icon.h"
#include "include/w32/shell.h"
#include "layer_test_support.h"
#include "tray_scenarios.h"

namespace e2e {
namespace {

constexpr UINT kCallback = WM_APP + 7;
constexpr UINT kIconId = 3;
// Generous: a loaded machine may take long; how long it really takes is noted, not asserted.
constexpr auto kShowLimit = 60s;

// A 16 x 16 picture: the top half one colour, the bottom half another (0xAARRGGBB).
HICON TwoColourIcon(uint32_t top, uint32_t bottom)
{
    gdi::Icon icon;
    icon.width = 16;
    icon.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            icon.pixels.push_back(y < 8 ? top : bottom);
    return gdi::CreateIcon(std::move(icon));
}

struct Picture {
    uint32_t top;     // 0xAARRGGBB
    uint32_t bottom;
};
constexpr Picture kRedOverBlue{0xFFFF0000, 0xFF0000FF};
constexpr Picture kYellowOverMagenta{0xFFFFFF00, 0xFFFF00FF};

NOTIFYICONDATAW Record(HWND hwnd, HICON icon)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hwnd;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = kCallback;
    data.hIcon = icon;
    return data;
}

// Whether the screen shows `picture` on the icon's place: each half of the largest square
// that fits (the picture is scaled to it) nearly all in its colour, and none of the other.
bool ShowsPicture(const Screenshot& shot, const Geometry& place, Picture picture)
{
    int side = std::min(place.width, place.height);
    if (side < 8)
        return false;
    Geometry square{place.x + (place.width - side) / 2, place.y + (place.height - side) / 2, side, side};
    Geometry upper{square.x, square.y, side, side / 2};
    Geometry lower{square.x, square.y + side / 2, side, side - side / 2};
    auto is = [](uint32_t argb) { return [argb](uint32_t pixel) { return pixel == (argb & 0xFFFFFF); }; };
    int half = side * (side / 2);
    return shot.Count(upper, is(picture.top)) >= half * 9 / 10 && shot.Count(lower, is(picture.bottom)) >= half * 9 / 10 &&
           shot.Count(upper, is(picture.bottom)) == 0 && shot.Count(lower, is(picture.top)) == 0;
}

// Pumps the layer's messages until this process's icon is docked in the tray and the screen
// shows `picture` there; its window and place then.
struct ShownIcon {
    Window window = 0;
    Geometry place;
};
std::optional<ShownIcon> WaitForPicture(Picture picture)
{
    ShownIcon shown;
    bool met = PumpUntil([&] {
        shown.window = DockedIconOf(TestConnection(), getpid());
        std::optional<Geometry> place = shown.window ? AbsoluteGeometry(TestConnection(), shown.window) : std::nullopt;
        if (!place)
            return false;
        shown.place = *place;
        return ShowsPicture(Capture(TestConnection()), shown.place, picture);
    }, kShowLimit);
    if (!met)
        return std::nullopt;
    return shown;
}

std::vector<LPARAM> Callbacks(HWND hwnd)
{
    std::vector<LPARAM> mouse;
    for (const RecordedMessage& recorded : Recorded())
        if (recorded.hwnd == hwnd && recorded.message == kCallback) {
            EXPECT_EQ(recorded.wParam, kIconId);
            mouse.push_back(recorded.lParam);
        }
    return mouse;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = CreateRecordingWindow(u"e2e tray owner", 10, 10, 100, 60, WS_POPUP | WS_CAPTION, RGB(0, 0, 0));
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(LayerSession().TrayRunning());
    }
    void TearDown() override
    {
        NOTIFYICONDATAW data = Record(owner, nullptr);
        Shell_NotifyIconW(NIM_DELETE, &data);
        DestroyWindow(owner);
    }
    HWND owner = nullptr;
};

// The same with each kind of tray: tint2 asks for icons with an alpha channel (a 32-bit
// visual in _NET_SYSTEM_TRAY_VISUAL), trayer does not and sizes its icons by their size hints.
class EveryTrayTest : public TrayTest, public ::testing::WithParamInterface<XSession::Tray> {
protected:
    void SetUp() override
    {
        TrayTest::SetUp();
        if (GetParam() != XSession::Tray::Tint2) {
            LayerSession().StopTray();
            ASSERT_TRUE(LayerSession().StartTray(GetParam()));
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Trays, EveryTrayTest, ::testing::Values(XSession::Tray::Tint2, XSession::Tray::Trayer),
                         [](const ::testing::TestParamInfo<XSession::Tray>& info) { return TrayName(info.param); });

// The depth of the visual the tray asks its icons to use, or 0 when it names none.
int TrayVisualDepth()
{
    Window tray = TrayManager(TestConnection());
    std::optional<unsigned long> visualId = Cardinal(TestConnection(), tray, "_NET_SYSTEM_TRAY_VISUAL");
    if (!visualId)
        return 0;
    XVisualInfo wanted{};
    wanted.visualid = *visualId;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(TestConnection(), VisualIDMask, &wanted, &count);
    int depth = found && count > 0 ? found[0].depth : 0;
    if (found)
        XFree(found);
    return depth;
}

TEST_P(EveryTrayTest, AddedIconIsDockedAndShowsItsPictureAtTheTraysSize)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    std::optional<ShownIcon> icon = WaitForPicture(kRedOverBlue);
    ASSERT_TRUE(icon.has_value());
    // In the panel along the bottom, at the tray's icon size rather than the picture's.
    EXPECT_GE(icon->place.y, 450);
    EXPECT_GE(icon->place.width, 20);
    EXPECT_GE(icon->place.height, 20);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(TestConnection(), icon->window, &attributes));
    // An icon with an alpha channel exactly when the tray asks for one.
    EXPECT_EQ(attributes.depth == 32, TrayVisualDepth() == 32);

    // A new picture replaces the old one.
    data.hIcon = TwoColourIcon(kYellowOverMagenta.top, kYellowOverMagenta.bottom);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_TRUE(WaitForPicture(kYellowOverMagenta).has_value());
}

// Docking in every order and timing, with each tray. Each case ends with the current picture
// on the screen, in the tray.
const Scenario kScenarios[] = {
    {"tray_before", Order::TrayBefore, false},
    {"tray_three_seconds_after", Order::TrayThreeSecondsAfter, false},
    {"tray_killed_and_restarted", Order::TrayKilledAndRestarted, false},
    {"tray_drops_the_icon", Order::TrayDropsTheIcon, false},
    {"loaded_tray_three_seconds_after", Order::TrayThreeSecondsAfter, true},
    {"loaded_tray_killed_and_restarted", Order::TrayKilledAndRestarted, true},
};

class DockingTest : public TrayTest, public ::testing::WithParamInterface<TrayScenario> {
protected:
    XSession::Tray Tray() const { return std::get<0>(GetParam()); }
    const Scenario& Case() const { return std::get<1>(GetParam()); }
    bool StartTray() { return LayerSession().StartTray(Tray()); }
};

INSTANTIATE_TEST_SUITE_P(Scenarios, DockingTest, EveryTrayWith(kScenarios), TrayScenarioName);

TEST_P(DockingTest, EndsWithTheCurrentPictureInTheTray)
{
    std::vector<Child> load;
    if (Case().underLoad)
        load = StartCompetingLoad();
    LayerSession().StopTray();
    if (Case().order != Order::TrayThreeSecondsAfter) {
        ASSERT_TRUE(StartTray());
    }

    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    auto since = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point trayAsked;
    std::chrono::steady_clock::duration trayStart{};
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));  // with or without a tray
    Picture current = kRedOverBlue;
    switch (Case().order) {
    case Order::TrayBefore:
        break;
    case Order::TrayThreeSecondsAfter:
        PumpUntil([] { return false; }, 3s);
        EXPECT_EQ(DockedIconOf(TestConnection(), getpid()), 0u);
        trayAsked = std::chrono::steady_clock::now();
        ASSERT_TRUE(StartTray());
        since = std::chrono::steady_clock::now();
        trayStart = since - trayAsked;
        break;
    case Order::TrayKilledAndRestarted:
        ASSERT_TRUE(WaitForPicture(kRedOverBlue).has_value());
        LayerSession().StopTray(true);
        // The picture changes while no tray shows it: the next tray shows the new one.
        data.hIcon = TwoColourIcon(kYellowOverMagenta.top, kYellowOverMagenta.bottom);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
        current = kYellowOverMagenta;
        PumpUntil([] { return DockedIconOf(TestConnection(), getpid()) == 0; });
        trayAsked = std::chrono::steady_clock::now();
        ASSERT_TRUE(StartTray());
        since = std::chrono::steady_clock::now();
        trayStart = since - trayAsked;
        break;
    case Order::TrayDropsTheIcon: {
        std::optional<ShownIcon> first = WaitForPicture(kRedOverBlue);
        ASSERT_TRUE(first.has_value());
        // What a tray does when it lets an icon go: unmap it and hand it back to the root.
        XUnmapWindow(TestConnection(), first->window);
        XReparentWindow(TestConnection(), first->window, DefaultRootWindow(TestConnection()), 0, 0);
        XSync(TestConnection(), False);
        since = std::chrono::steady_clock::now();
        break;
    }
    }
    std::optional<ShownIcon> shown = WaitForPicture(current);
    auto took = std::chrono::steady_clock::now() - since;
    Screenshot shot = Capture(TestConnection());
    shot.SavePng(ArtifactDirectory() + "/layer_tray_" + Case().name + "_" + TrayName(Tray()) + ".png");
    ASSERT_TRUE(shown.has_value()) << "the current picture never showed in the tray";
    EXPECT_GE(shown->place.y, 450);  // in the panel along the bottom
    const char* from = Case().order == Order::TrayBefore         ? "the add"
                       : Case().order == Order::TrayDropsTheIcon ? "the drop"
                                                                 : "the tray took its selection";
    NoteDockingTime("layer", Case(), Tray(), took, from, trayStart);
}

TEST_P(EveryTrayTest, PressesAndReleasesComeBackAsTheCallbackMessage)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    std::optional<ShownIcon> icon = WaitForPicture(kRedOverBlue);
    ASSERT_TRUE(icon.has_value());
    const Geometry place = icon->place;

    struct Case {
        int offset;  // cases click apart from each other, so no two make a double click
        std::vector<std::string> xdotool;
        std::vector<LPARAM> expected;
    } cases[] = {
        {-8, {"click", "1"}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {0, {"click", "3"}, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {8, {"click", "--repeat", "2", "--delay", "60", "1"}, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.offset);
        Recorded().clear();
        std::vector<std::string> argv = {"xdotool", "mousemove", "--sync", std::to_string(place.CenterX() + test.offset),
                                         std::to_string(place.CenterY())};
        argv.insert(argv.end(), test.xdotool.begin(), test.xdotool.end());
        Child xdotool = LayerSession().Start(argv);
        ASSERT_EQ(xdotool.WaitForExit(), 0);
        EXPECT_TRUE(PumpUntil([&] { return Callbacks(owner).size() >= test.expected.size(); }));
        EXPECT_EQ(Callbacks(owner), test.expected);
    }
}

TEST_F(TrayTest, DeleteRemovesTheIconWindow)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    std::optional<ShownIcon> icon = WaitForPicture(kRedOverBlue);
    ASSERT_TRUE(icon.has_value());
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_TRUE(PumpUntil([&] { return !Exists(TestConnection(), icon->window); }));
    EXPECT_EQ(DockedIconOf(TestConnection(), getpid()), 0u);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

// An icon deleted while no tray runs is not shown by the tray that comes later.
TEST_F(TrayTest, AnIconDeletedWhileNoTrayRunsNeverShows)
{
    LayerSession().StopTray();
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_TRUE(LayerSession().StartTray());
    // A second icon, added after the tray came, shows: the first one would have come by then.
    NOTIFYICONDATAW other = Record(owner, TwoColourIcon(kYellowOverMagenta.top, kYellowOverMagenta.bottom));
    other.uID = kIconId + 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &other));
    std::optional<ShownIcon> shown = WaitForPicture(kYellowOverMagenta);
    EXPECT_TRUE(shown.has_value());
    int ours = 0;
    for (Window window : AllWindows(TestConnection()))
        if (Cardinal(TestConnection(), window, "_NET_WM_PID") == static_cast<unsigned long>(getpid()) &&
            !Cardinals(TestConnection(), window, "_XEMBED_INFO").empty())
            ++ours;
    EXPECT_EQ(ours, 1);
    Shell_NotifyIconW(NIM_DELETE, &other);
}

// A restarted tray gets the icon back, and it is still the program's: its clicks reach it.
TEST_F(TrayTest, ARestartedTrayGetsTheIconBackAndItsClicksReachTheProgram)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(kRedOverBlue.top, kRedOverBlue.bottom));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_TRUE(WaitForPicture(kRedOverBlue).has_value());

    LayerSession().StopTray();
    EXPECT_TRUE(PumpUntil([&] { return DockedIconOf(TestConnection(), getpid()) == 0; }));
    ASSERT_TRUE(LayerSession().StartTray());
    std::optional<ShownIcon> again = WaitForPicture(kRedOverBlue);
    ASSERT_TRUE(again.has_value());
    Recorded().clear();
    ASSERT_TRUE(LayerSession().Click(again->place.CenterX(), again->place.CenterY()));
    EXPECT_TRUE(PumpUntil([&] { return Callbacks(owner).size() >= 2; }));
    EXPECT_EQ(Callbacks(owner), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

}  // namespace
}  // namespace e2e
