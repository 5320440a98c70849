// The layer's tray icons in a real notification area (tint2's system tray): docking, the
// picture scaled to the tray's size, mouse messages back to the program, removal, no tray at
// all, and a tray that appears later.
#include <unistd.h>

#include <gtest/gtest.h>

#include "gdi/icon.h"
#include "include/w32/shell.h"
#include "layer_test_support.h"

namespace e2e {
namespace {

constexpr UINT kCallback = WM_APP + 7;
constexpr UINT kIconId = 3;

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

Window DockedIcon()
{
    Window icon = 0;
    PumpUntil([&] { return (icon = DockedIconOf(TestConnection(), getpid())) != 0; });
    return icon;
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

const char* TrayName(XSession::Tray tray)
{
    return tray == XSession::Tray::Tint2 ? "tint2" : "trayer";
}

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
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(0xFFFF0000, 0xFF0000FF));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u);
    std::optional<Geometry> place = AbsoluteGeometry(TestConnection(), icon);
    ASSERT_TRUE(place.has_value());
    // In the panel along the bottom, at the tray's icon size rather than the picture's.
    EXPECT_GE(place->y, 450);
    EXPECT_GE(place->width, 20);
    EXPECT_GE(place->height, 20);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(TestConnection(), icon, &attributes));
    // An icon with an alpha channel exactly when the tray asks for one.
    EXPECT_EQ(attributes.depth == 32, TrayVisualDepth() == 32);
    int side = std::min(place->width, place->height);
    Geometry upper{place->x, place->y, place->width, place->height / 2};
    Geometry lower{place->x, place->y + place->height / 2, place->width, place->height - place->height / 2};
    auto red = [](uint32_t pixel) { return pixel == 0xFF0000; };
    auto blue = [](uint32_t pixel) { return pixel == 0x0000FF; };
    ASSERT_TRUE(PumpUntil([&] { return Capture(TestConnection()).Count(upper, red) >= side * side / 2 * 9 / 10; }));
    Screenshot shot = Capture(TestConnection());
    EXPECT_GE(shot.Count(lower, blue), side * side / 2 * 9 / 10);
    EXPECT_EQ(shot.Count(lower, red), 0);
    shot.SavePng(ArtifactDirectory() + "/layer_tray_icon_" + TrayName(GetParam()) + ".png");

    // A new picture replaces the old one.
    data.hIcon = TwoColourIcon(0xFF00FF00, 0xFF00FF00);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    auto green = [](uint32_t pixel) { return pixel == 0x00FF00; };
    EXPECT_TRUE(PumpUntil([&] { return Capture(TestConnection()).Count(*place, green) >= side * side * 9 / 10; }));
}

TEST_P(EveryTrayTest, PressesAndReleasesComeBackAsTheCallbackMessage)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(0xFFFF0000, 0xFF0000FF));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u);
    std::optional<Geometry> place = AbsoluteGeometry(TestConnection(), icon);
    ASSERT_TRUE(place.has_value());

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
        std::vector<std::string> argv = {"xdotool", "mousemove", "--sync", std::to_string(place->CenterX() + test.offset),
                                         std::to_string(place->CenterY())};
        argv.insert(argv.end(), test.xdotool.begin(), test.xdotool.end());
        Child xdotool = LayerSession().Start(argv);
        ASSERT_EQ(xdotool.WaitForExit(), 0);
        EXPECT_TRUE(PumpUntil([&] { return Callbacks(owner).size() >= test.expected.size(); }));
        EXPECT_EQ(Callbacks(owner), test.expected);
    }
}

TEST_F(TrayTest, DeleteRemovesTheIconWindow)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(0xFFFF0000, 0xFF0000FF));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Window icon = DockedIcon();
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_TRUE(PumpUntil([&] { return !Exists(TestConnection(), icon); }));
    EXPECT_EQ(DockedIconOf(TestConnection(), getpid()), 0u);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
}

TEST_F(TrayTest, WithoutATrayAddFailsQuietly)
{
    LayerSession().StopTray();
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(0xFFFF0000, 0xFF0000FF));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    // Nothing was kept: a tray that comes later has no icon of ours to show.
    ASSERT_TRUE(LayerSession().StartTray());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_NE(DockedIcon(), 0u);
}

TEST_F(TrayTest, ATrayThatAppearsLaterGetsTheIconAgain)
{
    NOTIFYICONDATAW data = Record(owner, TwoColourIcon(0xFFFF0000, 0xFF0000FF));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    Window first = DockedIcon();
    ASSERT_NE(first, 0u);

    LayerSession().StopTray();
    EXPECT_TRUE(PumpUntil([&] { return DockedIconOf(TestConnection(), getpid()) == 0; }));
    ASSERT_TRUE(LayerSession().StartTray());
    Window again = DockedIcon();
    EXPECT_NE(again, 0u);
    // Still the program's icon: its clicks reach the program.
    std::optional<Geometry> place = AbsoluteGeometry(TestConnection(), again);
    ASSERT_TRUE(place.has_value());
    Recorded().clear();
    ASSERT_TRUE(LayerSession().Click(place->CenterX(), place->CenterY()));
    EXPECT_TRUE(PumpUntil([&] { return Callbacks(owner).size() >= 2; }));
    EXPECT_EQ(Callbacks(owner), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

}  // namespace
}  // namespace e2e
