// The Task page of the real program on a real X server, with other programs' windows beside
// it: xclock (given a small icon through _NET_WM_ICON), xterm (none) and two plain windows
// titled like them. Rows are found on the screen by their icons; titles are compared as the
// list draws them. Switch, Close and the double-click are driven with xdotool.
#include <dirent.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "program_test_support.h"

namespace e2e {
namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kGreen = 0x00C000;
constexpr uint32_t kCyan = 0x00C0C0;
constexpr int kIconSide = 16;

// A _NET_WM_ICON of one solid colour.
std::vector<unsigned long> SolidIcon(uint32_t rgb)
{
    std::vector<unsigned long> icon = {kIconSide, kIconSide};
    icon.insert(icon.end(), kIconSide * kIconSide, 0xFF000000ul | rgb);
    return icon;
}

void SetIcon(Display* display, Window window, const std::vector<unsigned long>& icon)
{
    XChangeProperty(display, window, AtomOf(display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    XSync(display, False);
}

bool Managed(Display* display, Window window)
{
    std::vector<Window> clients = ClientList(display);
    return std::find(clients.begin(), clients.end(), window) != clients.end() && Viewable(display, window);
}

// Where a solid-coloured icon shows, as the top left of its box.
std::optional<std::pair<int, int>> FindIcon(const Screenshot& shot, const Geometry& area, uint32_t rgb)
{
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (shot.At(x, y) == rgb && shot.At(x + kIconSide - 1, y + kIconSide - 1) == rgb)
                return std::make_pair(x, y);
    return std::nullopt;
}

// The rows of the task list as the screen shows them: each found by the top of its icon, all
// icons in one column, one row pitch apart.
struct ListOnScreen {
    int iconX = 0;
    int clockTop = 0;  // icon tops of the rows of the windows
    int pitch = 0;
    int TopOfRow(int offsetFromClock) const { return clockTop + offsetFromClock * pitch; }
};

class TaskPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.Ready()) << session.Failure(); }
    Display* X() const { return session.Connection(); }

    // Another program's window, started and waited for until the window manager lists it.
    struct Client {
        Child process;
        Window window = 0;
    };
    Client StartClient(const std::vector<std::string>& argv, const std::string& title)
    {
        Client client{session.Start(argv), 0};
        WaitUntil([&] {
            for (Window window : ClientList(X()))
                if (Text(X(), window, "WM_NAME") == title && Viewable(X(), window)) {
                    client.window = window;
                    return true;
                }
            return false;
        });
        return client;
    }
    // A plain window made through the test's own connection, away from Pelltrix's window.
    Window CreatePlainWindow(const std::string& title, uint32_t iconColour, int x)
    {
        Window window = XCreateSimpleWindow(X(), DefaultRootWindow(X()), x, 330, 90, 60, 0, 0, 0x808080);
        XStoreName(X(), window, title.c_str());
        SetIcon(X(), window, SolidIcon(iconColour));
        XMapWindow(X(), window);
        XSync(X(), False);
        WaitUntil([&] { return Managed(X(), window); });
        return window;
    }

    // Opens, in this order, xclock, xterm and the plain windows titled like them, then
    // Pelltrix on its Task page; finds the rows on the screen. The first fill lists them in
    // the window manager's order, one after the other.
    void SetUpScene(const std::string& name)
    {
        clock = StartClient({"xclock", "-title", "e2e clock", "-geometry", "90x90+10+300"}, "e2e clock");
        ASSERT_NE(clock.window, 0u) << "no xclock";
        SetIcon(X(), clock.window, SolidIcon(kMagenta));
        terminal = StartClient({"xterm", "-title", "e2e terminal", "-geometry", "30x5+460+40"}, "e2e terminal");
        ASSERT_NE(terminal.window, 0u) << "no xterm";
        plainClock = CreatePlainWindow("e2e clock", kGreen, 460);
        plainTerminal = CreatePlainWindow("e2e terminal", kCyan, 550);

        program = StartPelltrix(session, {}, name);
        ASSERT_TRUE(program.Started());
        main = WaitForMainWindow(X(), program.Pid(), true);
        ASSERT_NE(main, 0u) << "no main window";
        std::optional<MainWindowView> read;
        ASSERT_TRUE(WaitUntil([&] {
            read = ReadMainWindow(Capture(X()), AbsoluteGeometry(X(), main).value_or(Geometry{}));
            return read && read->tabLabels.size() == 3;
        })) << "the main window's tabs cannot be read";
        view = *read;
        const Geometry& label = view.tabLabels[2];
        ASSERT_TRUE(session.Click(label.CenterX(), label.CenterY()));
        ASSERT_TRUE(WaitUntil([&] { return PageOnView(Capture(X()), view) == Page::Task; }));

        // The clock's, the plain windows' icons: three rows, the terminal's between the clock's
        // and the first plain window's.
        std::optional<std::pair<int, int>> clockIcon, greenIcon, cyanIcon;
        ASSERT_TRUE(WaitUntil([&] {
            Screenshot shot = Capture(X());
            clockIcon = FindIcon(shot, view.page, kMagenta);
            greenIcon = FindIcon(shot, view.page, kGreen);
            cyanIcon = FindIcon(shot, view.page, kCyan);
            return clockIcon && greenIcon && cyanIcon;
        })) << "the windows' icons are not all on the page";
        session.SaveScreenshot("program_task_" + name);
        list.iconX = clockIcon->first;
        list.clockTop = clockIcon->second;
        list.pitch = cyanIcon->second - greenIcon->second;
        ASSERT_GT(list.pitch, 0);
        EXPECT_EQ(greenIcon->first, list.iconX);
        EXPECT_EQ(cyanIcon->first, list.iconX);
        EXPECT_EQ(greenIcon->second, list.TopOfRow(2)) << "the terminal's row is not between";
    }

    // The row's title as drawn: the text area right of the icon, over the icon's height.
    std::vector<uint32_t> TitlePixels(const Screenshot& shot, int iconTop) const
    {
        std::vector<uint32_t> pixels;
        for (int y = iconTop; y < iconTop + kIconSide; ++y)
            for (int x = list.iconX + kIconSide + 1; x < list.iconX + kIconSide + 110; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    }
    static int DarkCount(const std::vector<uint32_t>& pixels)
    {
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), IsDark));
    }

    void ClickRow(int offsetFromClock)
    {
        int y = list.TopOfRow(offsetFromClock) + kIconSide / 2;
        ASSERT_TRUE(session.Click(list.iconX + kIconSide + 30, y));
    }
    // The page's two buttons, left to right: Close, Switch.
    std::vector<Geometry> PageButtons()
    {
        std::vector<Geometry> buttons;
        for (const ButtonEdge& edge : ButtonsIn(Capture(X()), view.page))
            buttons.push_back(Geometry{edge.top.x, edge.top.y, edge.top.width, 12});
        std::sort(buttons.begin(), buttons.end(), [](const Geometry& a, const Geometry& b) { return a.x < b.x; });
        return buttons;
    }
    bool ClickButton(size_t index)
    {
        // Waited for: on a loaded machine the page may not be drawn whole yet.
        std::vector<Geometry> buttons;
        if (!WaitUntil([&] { return (buttons = PageButtons()).size() == 2; }))
            return false;
        return session.Click(buttons[index].CenterX(), buttons[index].y + 6);
    }

    XSession session;
    Client clock;
    Client terminal;
    Window plainClock = 0;
    Window plainTerminal = 0;
    Child program;
    Window main = 0;
    MainWindowView view;
    ListOnScreen list;
};

TEST_F(TaskPageTest, ListsTheOtherProgramsWithTheirTitlesAndIcons)
{
    SetUpScene("list");
    Screenshot shot = Capture(X());
    std::vector<uint32_t> clockTitle = TitlePixels(shot, list.TopOfRow(0));
    std::vector<uint32_t> terminalTitle = TitlePixels(shot, list.TopOfRow(1));
    // Each title is drawn as a window of the same title draws it, and the two differ.
    EXPECT_GT(DarkCount(clockTitle), 20) << "no text in the clock's row";
    EXPECT_EQ(clockTitle, TitlePixels(shot, list.TopOfRow(2)));
    EXPECT_EQ(terminalTitle, TitlePixels(shot, list.TopOfRow(3)));
    EXPECT_NE(clockTitle, terminalTitle);
    // xterm gives no icon: its row shows the default picture, drawn where the icons are.
    int drawn = 0;
    for (int y = list.TopOfRow(1); y < list.TopOfRow(1) + kIconSide; ++y)
        for (int x = list.iconX; x < list.iconX + kIconSide; ++x) {
            uint32_t pixel = shot.At(x, y);
            EXPECT_NE(pixel, kMagenta);
            EXPECT_NE(pixel, kGreen);
            drawn += pixel != 0xFFFFFF;
        }
    EXPECT_GT(drawn, kIconSide * 2) << "no picture in the terminal's row";
}

TEST_F(TaskPageTest, SwitchActivatesTheSelectedWindowAndHidesPelltrix)
{
    SetUpScene("switch");
    ClickRow(1);
    ASSERT_TRUE(ClickButton(1));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(X(), main); })) << "Pelltrix is still shown";
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == terminal.window; })) << "the terminal is not active";
    EXPECT_TRUE(program.Running());
    EXPECT_TRUE(terminal.process.Running());
}

TEST_F(TaskPageTest, CloseEndsTheSelectedProgramAndItsRowGoesAtTheNextTick)
{
    SetUpScene("close");
    ClickRow(1);
    ASSERT_TRUE(ClickButton(0));
    std::optional<int> status = terminal.process.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "xterm did not close";
    EXPECT_EQ(*status, 0);
    // The rows below move up by one, the first plain window's into the terminal's place.
    EXPECT_TRUE(WaitUntil([&] {
        std::optional<std::pair<int, int>> green = FindIcon(Capture(X()), view.page, kGreen);
        return green && green->second == list.TopOfRow(1);
    })) << "the terminal's row stayed";
    EXPECT_TRUE(Viewable(X(), main));
    EXPECT_TRUE(clock.process.Running());
    session.SaveScreenshot("program_task_closed");
}

// Whether the process list, which holds the first 255 processes of a snapshot in /proc's
// order, can hold this one now.
bool AmongTheFirst255Processes(pid_t pid)
{
    std::vector<long> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            long value = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == 0)
                pids.push_back(value);
        }
        closedir(proc);
    }
    auto at = std::find(pids.begin(), pids.end(), static_cast<long>(pid));
    return at != pids.end() && at - pids.begin() < 255;
}

TEST_F(TaskPageTest, ADoubleClickShowsTheProcessPageWithTheProgramsProcessSelected)
{
    SetUpScene("double_click");
    if (!AmongTheFirst255Processes(clock.process.Pid()))
        GTEST_SKIP() << "this machine runs so many processes that xclock's is past the list's 255";
    int y = list.TopOfRow(0) + kIconSide / 2;
    Child xdotool = session.Start({"xdotool", "mousemove", "--sync", std::to_string(list.iconX + kIconSide + 30),
                                   std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_EQ(xdotool.WaitForExit(), 0);
    ASSERT_TRUE(WaitUntil([&] { return PageOnView(Capture(X()), view) == Page::Process; }))
        << "on view: " << PageName(PageOnView(Capture(X()), view));
    session.SaveScreenshot("program_task_double_click");

    // The selected process is the clock's: Terminate with OK ends exactly that program.
    std::vector<Geometry> buttons;
    for (const ButtonEdge& edge : ButtonsIn(Capture(X()), view.page))
        buttons.push_back(edge.top);
    ASSERT_EQ(buttons.size(), 1u) << "no Terminate button";
    ASSERT_TRUE(session.Click(buttons[0].CenterX(), buttons[0].y + 6));
    Window box = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (Window window : WindowsTitled(X(), program.Pid(), "Pelltrix"))
            if (window != main && Viewable(X(), window))
                box = window;
        return box != 0;
    })) << "no warning";
    std::optional<Geometry> boxGeometry = AbsoluteGeometry(X(), box);
    ASSERT_TRUE(boxGeometry.has_value());
    // OK is the raised button left of the middle (Cancel, the default, has a dark frame).
    std::optional<Geometry> ok;
    ASSERT_TRUE(WaitUntil([&] {
        for (const ButtonEdge& edge : ButtonsIn(Capture(X()), *boxGeometry))
            if (edge.top.CenterX() < boxGeometry->CenterX())
                ok = edge.top;
        return ok.has_value();
    })) << "the warning has no OK button: " << session.SaveScreenshot("program_task_warning");
    ASSERT_TRUE(session.Click(ok->CenterX(), ok->y + 6));
    std::optional<int> status = clock.process.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "xclock still runs";
    EXPECT_EQ(*status, 128 + 9);
    EXPECT_TRUE(terminal.process.Running());
    EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace e2e
