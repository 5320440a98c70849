// The Task page of the real program on a real X server, with other programs' windows beside
// it: xclock (given a small icon through _NET_WM_ICON), xterm (with the picture of its WM_HINTS)
// and two plain windows titled like them, after a first plain window that takes the first
// row's selection. Rows are found on the screen by their icons; titles are compared as the
// list draws them. Switch, Close and the double-click are driven with xdotool. Then the list
// as the desktop's task bar has it: a minimised xterm, xclock, the tint2 panel and a window
// kept off the task bar, with xterm's and xclock's own pictures.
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
constexpr uint32_t kYellow = 0xC0C000;
constexpr uint32_t kOrange = 0xFF8000;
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

// A picture as 0xAARRGGBB pixels, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The picture a window offers in WM_HINTS: its icon pixmap (a bitmap is black on white, a deep
// pixmap holds the 24-bit screen's pixels) with the mask applied.
std::optional<Picture> WmHintsPicture(Display* display, Window window)
{
    XWMHints* hints = XGetWMHints(display, window);
    if (!hints)
        return std::nullopt;
    Pixmap pixmap = (hints->flags & IconPixmapHint) ? hints->icon_pixmap : 0;
    Pixmap mask = (hints->flags & IconMaskHint) ? hints->icon_mask : 0;
    XFree(hints);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!pixmap || !XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    XImage* maskImage = mask ? XGetImage(display, mask, 0, 0, width, height, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return std::nullopt;
    Picture picture{static_cast<int>(width), static_cast<int>(height), {}};
    for (int row = 0; row < picture.height; ++row)
        for (int column = 0; column < picture.width; ++column) {
            unsigned long value = XGetPixel(image, column, row);
            uint32_t rgb = depth == 1 ? (value ? 0x000000 : 0xFFFFFF) : static_cast<uint32_t>(value & 0xFFFFFF);
            bool opaque = !maskImage || XGetPixel(maskImage, column, row);
            picture.pixels.push_back(opaque ? 0xFF000000 | rgb : 0);
        }
    XDestroyImage(image);
    if (maskImage)
        XDestroyImage(maskImage);
    return picture;
}

// The picture shrunk to side x side by averaging whole boxes, over a white row.
std::vector<uint32_t> ShrunkOverWhite(const Picture& picture, int side)
{
    std::vector<uint32_t> shrunk;
    int boxWidth = picture.width / side;
    int boxHeight = picture.height / side;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            int sum[3] = {0, 0, 0};
            for (int y = row * boxHeight; y < (row + 1) * boxHeight; ++y)
                for (int x = column * boxWidth; x < (column + 1) * boxWidth; ++x) {
                    uint32_t pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
                    int alpha = static_cast<int>(pixel >> 24);
                    for (int channel = 0; channel < 3; ++channel) {
                        int value = static_cast<int>((pixel >> (16 - 8 * channel)) & 0xFF);
                        sum[channel] += (value * alpha + 255 * (255 - alpha)) / 255;
                    }
                }
            uint32_t averaged = 0;
            for (int channel = 0; channel < 3; ++channel)
                averaged |= static_cast<uint32_t>(sum[channel] / (boxWidth * boxHeight)) << (16 - 8 * channel);
            shrunk.push_back(averaged);
        }
    return shrunk;
}

// How many pixels of the icon at (left, top) on the screen are within `tolerance` of the
// expected ones in every channel.
int MatchingPixels(const Screenshot& shot, int left, int top, const std::vector<uint32_t>& expected, int tolerance)
{
    int matching = 0;
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            uint32_t seen = shot.At(left + x, top + y);
            uint32_t wanted = expected[static_cast<size_t>(y) * kIconSide + x];
            matching += std::abs(Red(seen) - Red(wanted)) <= tolerance &&
                        std::abs(Green(seen) - Green(wanted)) <= tolerance &&
                        std::abs(Blue(seen) - Blue(wanted)) <= tolerance;
        }
    return matching;
}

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
    // A plain window made through the test's own connection, away from Pelltrix's window;
    // `states` are the _NET_WM_STATE atoms it asks for.
    Window CreatePlainWindow(const std::string& title, uint32_t iconColour, int x,
                             const std::vector<const char*>& states = {})
    {
        Window window = XCreateSimpleWindow(X(), DefaultRootWindow(X()), x, 330, 90, 60, 0, 0, 0x808080);
        XStoreName(X(), window, title.c_str());
        SetIcon(X(), window, SolidIcon(iconColour));
        std::vector<Atom> atoms;
        for (const char* state : states)
            atoms.push_back(AtomOf(X(), state));
        if (!atoms.empty())
            XChangeProperty(X(), window, AtomOf(X(), "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        XMapWindow(X(), window);
        XSync(X(), False);
        WaitUntil([&] { return Managed(X(), window); });
        return window;
    }

    // Starts Pelltrix, reads its window off the screen and clicks the Task tab.
    void StartOnTaskPage(const std::string& name)
    {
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
    }

    // Opens, in this order, a first plain window, xclock, xterm and the plain windows titled
    // like them, then Pelltrix on its Task page; finds the rows on the screen. The first fill
    // lists them in the window manager's order, one after the other, and selects the first.
    void SetUpScene(const std::string& name)
    {
        first = CreatePlainWindow("e2e first", kYellow, 280);
        clock = StartClient({"xclock", "-title", "e2e clock", "-geometry", "90x90+10+300"}, "e2e clock");
        ASSERT_NE(clock.window, 0u) << "no xclock";
        SetIcon(X(), clock.window, SolidIcon(kMagenta));
        terminal = StartClient({"xterm", "-title", "e2e terminal", "-geometry", "30x5+460+40"}, "e2e terminal");
        ASSERT_NE(terminal.window, 0u) << "no xterm";
        plainClock = CreatePlainWindow("e2e clock", kGreen, 460);
        plainTerminal = CreatePlainWindow("e2e terminal", kCyan, 550);

        ASSERT_NO_FATAL_FAILURE(StartOnTaskPage(name));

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
    // The page's two buttons, left to right: Close, Switch. They sit in the page's bottom strip
    // (a grey selected row over a white one looks like a button's top edge too).
    std::vector<Geometry> PageButtons()
    {
        std::vector<Geometry> buttons;
        Geometry strip{view.page.x, view.page.y + view.page.height - 30, view.page.width, 30};
        for (const ButtonEdge& edge : ButtonsIn(Capture(X()), strip))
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

    // Whether the button shows the focus's dotted frame: its line just inside the raised edge,
    // plain grey on a button without the focus, is broken by dots.
    bool ShowsFocus(const Screenshot& shot, const Geometry& button) const
    {
        Geometry line{button.x + 4, button.y + 3, button.width - 8, 1};
        return shot.Count(line, [](uint32_t pixel) { return !IsGrey(pixel); }) >= line.width / 4;
    }
    // Whether the list's selected row shows in the highlight colour, as a list with the focus
    // shows it (grey without the focus).
    bool ListShowsFocus(const Screenshot& shot) const
    {
        Geometry row{list.iconX + kIconSide + 2, list.TopOfRow(-1) + 2, 40, kIconSide - 4};
        return shot.Count(row, [](uint32_t pixel) { return Blue(pixel) > 96 && Red(pixel) < 64; }) > row.width;
    }

    XSession session;
    Window first = 0;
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
    // xterm's row shows a picture of its own (from WM_HINTS), drawn where the icons are.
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

// The keyboard as in a Windows dialog: Tab goes round the page's controls (in z-order, which
// the page's layout leaves as Close, Switch, list), Shift+Tab back; Enter presses the focused
// Switch.
TEST_F(TaskPageTest, TabGoesRoundThePagesControlsAndEnterPressesTheFocusedSwitch)
{
    SetUpScene("keyboard");
    std::vector<Geometry> buttons = PageButtons();
    ASSERT_EQ(buttons.size(), 2u);
    const Geometry& closeButton = buttons[0];
    const Geometry& switchButton = buttons[1];
    Geometry closeBox{closeButton.x, closeButton.y, closeButton.width, 18};
    Geometry switchBox{switchButton.x, switchButton.y, switchButton.width, 18};
    enum Focus { OnClose, OnSwitch, OnList };
    auto focusOnScreen = [&](Focus focus) {
        Screenshot shot = Capture(X());
        return ShowsFocus(shot, closeBox) == (focus == OnClose) && ShowsFocus(shot, switchBox) == (focus == OnSwitch) &&
               ListShowsFocus(shot) == (focus == OnList);
    };
    ASSERT_FALSE(ShowsFocus(Capture(X()), closeBox));
    struct Step {
        const char* keys;
        Focus focus;
    } steps[] = {{"Tab", OnClose},       {"Tab", OnSwitch},       {"Tab", OnList},
                 {"Tab", OnClose},       {"shift+Tab", OnList},   {"shift+Tab", OnSwitch}};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << ": " << step.keys);
        ASSERT_TRUE(session.Key(step.keys));
        EXPECT_TRUE(WaitUntil([&] { return focusOnScreen(step.focus); }))
            << session.SaveScreenshot("program_task_keyboard_step" + std::to_string(index));
    }
    session.SaveScreenshot("program_task_keyboard_switch_focused");

    // Enter on the focused Switch: Pelltrix hides and the selected window (the first row's) is
    // brought forward.
    ASSERT_TRUE(session.Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(X(), main); })) << "Pelltrix is still shown";
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == first; })) << "the first row's window is not active";
    EXPECT_TRUE(program.Running());
}

// The Task page lists what the desktop's task bar lists: a minimised window stays, panels and
// windows kept off the task bar do not; programs that offer a picture only in WM_HINTS show it.
TEST_F(TaskPageTest, ListsWhatTheTaskBarListsWithEachProgramsOwnPicture)
{
    // tint2's panel runs in the session. xclock and xterm keep their own icons; xterm is
    // minimised. Two plain markers (cyan, yellow) come last, to find the rows by.
    clock = StartClient({"xclock", "-title", "e2e clock", "-geometry", "90x90+10+300"}, "e2e clock");
    ASSERT_NE(clock.window, 0u) << "no xclock";
    terminal = StartClient({"xterm", "-title", "e2e terminal", "-geometry", "30x5+460+40"}, "e2e terminal");
    ASSERT_NE(terminal.window, 0u) << "no xterm";
    XIconifyWindow(X(), terminal.window, DefaultScreen(X()));
    XSync(X(), False);
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<unsigned long> state = Cardinals(X(), terminal.window, "WM_STATE");
        return !state.empty() && state[0] == IconicState && !Viewable(X(), terminal.window);
    })) << "xterm was not minimised";
    Window skipped = CreatePlainWindow("e2e skipped", kOrange, 280, {"_NET_WM_STATE_SKIP_TASKBAR"});
    Window cyanMarker = CreatePlainWindow("e2e marker", kCyan, 460);
    Window yellowMarker = CreatePlainWindow("e2e marker", kYellow, 550);
    std::vector<Window> clients = ClientList(X());
    ASSERT_NE(std::find(clients.begin(), clients.end(), skipped), clients.end());
    std::optional<Picture> clockPicture = WmHintsPicture(X(), clock.window);
    std::optional<Picture> terminalPicture = WmHintsPicture(X(), terminal.window);
    ASSERT_TRUE(clockPicture && terminalPicture) << "xclock or xterm offers no picture in WM_HINTS";

    ASSERT_NO_FATAL_FAILURE(StartOnTaskPage("task_bar"));

    // The markers' rows give the column of the icons and the rows' pitch; the first fill has
    // xclock, xterm and the markers, each in the order the window manager mapped them.
    std::optional<std::pair<int, int>> cyanIcon, yellowIcon;
    ASSERT_TRUE(WaitUntil([&] {
        Screenshot shot = Capture(X());
        cyanIcon = FindIcon(shot, view.page, kCyan);
        yellowIcon = FindIcon(shot, view.page, kYellow);
        return cyanIcon && yellowIcon;
    })) << "the markers are not listed: " << session.SaveScreenshot("program_task_bar_markers");
    list.iconX = cyanIcon->first;
    list.pitch = yellowIcon->second - cyanIcon->second;
    list.clockTop = cyanIcon->second - 2 * list.pitch;
    ASSERT_GT(list.pitch, 0);

    // The markers go; at a later tick their rows go with them, and Pelltrix's own window,
    // shown since, has its row below xclock's and xterm's.
    XDestroyWindow(X(), cyanMarker);
    XDestroyWindow(X(), yellowMarker);
    XSync(X(), False);
    auto rowShown = [&](const Screenshot& shot, int row) {
        int top = list.TopOfRow(row);
        return top + kIconSide <= view.page.y + view.page.height &&
               shot.Count(Geometry{list.iconX, top, kIconSide, kIconSide}, [](uint32_t pixel) { return pixel != 0xFFFFFF; }) > 0;
    };
    Screenshot shot;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Capture(X());
        return !FindIcon(shot, view.page, kCyan) && rowShown(shot, 2) && !rowShown(shot, 3);
    })) << "not three rows: " << session.SaveScreenshot("program_task_bar_rows");
    session.SaveScreenshot("program_task_bar");
    EXPECT_FALSE(FindIcon(shot, view.page, kOrange)) << "the window kept off the task bar is listed";

    // xclock's and xterm's rows show their own pictures.
    int clockMatch = MatchingPixels(shot, list.iconX, list.TopOfRow(0), ShrunkOverWhite(*clockPicture, kIconSide), 40);
    int terminalMatch = MatchingPixels(shot, list.iconX, list.TopOfRow(1), ShrunkOverWhite(*terminalPicture, kIconSide), 40);
    EXPECT_GE(clockMatch, kIconSide * kIconSide * 9 / 10) << "xclock's row shows another picture";
    EXPECT_GE(terminalMatch, kIconSide * kIconSide * 9 / 10) << "xterm's row shows another picture";
    // (The two pictures differ, so a match says which is which.)
    EXPECT_LT(MatchingPixels(shot, list.iconX, list.TopOfRow(0), ShrunkOverWhite(*terminalPicture, kIconSide), 40),
              kIconSide * kIconSide * 3 / 4);

    // The third row is Pelltrix's: its title is drawn as a window titled "Pelltrix" has it,
    // one that opens now and gets the fourth row. The title of the panel, "tint2", differs.
    CreatePlainWindow("Pelltrix", kGreen, 460);
    std::optional<std::pair<int, int>> greenIcon;
    ASSERT_TRUE(WaitUntil([&] {
        shot = Capture(X());
        greenIcon = FindIcon(shot, view.page, kGreen);
        return greenIcon.has_value();
    }));
    ASSERT_EQ(greenIcon->second, list.TopOfRow(3));
    EXPECT_GT(DarkCount(TitlePixels(shot, list.TopOfRow(2))), 20);
    EXPECT_EQ(TitlePixels(shot, list.TopOfRow(2)), TitlePixels(shot, list.TopOfRow(3)));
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
    Window box = WaitForMessageBox(X(), program.Pid(), main);
    ASSERT_NE(box, 0u) << "no warning";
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
