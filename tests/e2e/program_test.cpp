// Pelltrix itself on a real X server, driven from outside as a person would: started, clicked
// through its tabs, its About box, its tray icon, hidden with Escape, started a second time,
// started hidden, closed, and cut off from its server. Screenshots of each state are kept.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "program_test_support.h"

namespace e2e {
namespace {

struct WorkRect {
    long left, top, right, bottom;
};

class ProgramTest : public ::testing::Test {
protected:
    explicit ProgramTest(SessionOptions options = {}) : session(options) {}
    void SetUp() override { ASSERT_TRUE(session.Ready()) << session.Failure(); }

    Display* X() const { return session.Connection(); }

    // Starts Pelltrix and waits for its shown main window and docked tray icon.
    void StartShown(const std::string& logName)
    {
        program = StartPelltrix(session, {}, logName);
        ASSERT_TRUE(program.Started());
        main = WaitForMainWindow(X(), program.Pid(), true);
        ASSERT_NE(main, 0u) << "no main window";
        ASSERT_TRUE(WaitUntil([&] { return DockedIconOf(X(), program.Pid()) != 0; })) << "no tray icon";
    }

    Geometry MainGeometry() const { return AbsoluteGeometry(X(), main).value_or(Geometry{}); }

    // The main window as the screen shows it once its tab labels are drawn.
    MainWindowView View()
    {
        std::optional<MainWindowView> view;
        WaitUntil([&] {
            view = ReadMainWindow(Capture(X()), MainGeometry());
            return view && view->tabLabels.size() == 3;
        });
        if (!view || view->tabLabels.size() != 3)
            session.SaveScreenshot(std::string("unreadable_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        EXPECT_TRUE(view.has_value());
        return view.value_or(MainWindowView{});
    }

    bool WaitForPage(const MainWindowView& view, Page page)
    {
        return WaitUntil([&] { return PageOnView(Capture(X()), view) == page; });
    }

    // A click on the tray icon, at a point `offset` pixels right of its centre: clicks at
    // points apart from each other never make a double click.
    bool TapTrayIcon(int offset)
    {
        std::optional<Geometry> icon = AbsoluteGeometry(X(), DockedIconOf(X(), program.Pid()));
        return icon && session.Click(icon->CenterX() + offset, icon->CenterY());
    }

    // The work area that the window manager publishes for the current desktop.
    WorkRect WorkArea() const
    {
        std::vector<unsigned long> area = Cardinals(X(), DefaultRootWindow(X()), "_NET_WORKAREA");
        unsigned long desktop = Cardinal(X(), DefaultRootWindow(X()), "_NET_CURRENT_DESKTOP").value_or(0);
        if (area.size() < 4 * (desktop + 1))
            return WorkRect{0, 0, 0, 0};
        const unsigned long* own = &area[4 * desktop];
        return WorkRect{static_cast<long>(own[0]), static_cast<long>(own[1]), static_cast<long>(own[0] + own[2]),
                        static_cast<long>(own[1] + own[3])};
    }

    XSession session;
    Child program;
    Window main = 0;
};

TEST_F(ProgramTest, StartShowsOneWindowAtTheTopWithThreeTabsTheCpuPageAndATrayIcon)
{
    StartShown("start");
    WorkRect work = WorkArea();
    Geometry geometry = MainGeometry();
    EXPECT_EQ(geometry.width, 240);
    EXPECT_EQ(geometry.x, work.right / 2 - 120);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.height, std::min<long>(work.bottom, 240));
    EXPECT_EQ(WindowsOfClassAndTitle(X(), "Dialog", "Pelltrix").size(), 1u);
    EXPECT_EQ(Cardinal(X(), main, "_NET_WM_PID"), static_cast<unsigned long>(program.Pid()));

    // The executable's icon for the window manager and the task bar: a real picture at 16 and
    // 32 pixels (transparent around the clipboard, opaque on it).
    std::vector<unsigned long> images = Cardinals(X(), main, "_NET_WM_ICON");
    std::vector<int> sides;
    for (size_t at = 0; at + 2 <= images.size() && images[at] > 0;) {
        size_t side = images[at];
        ASSERT_EQ(images[at + 1], side);
        ASSERT_LE(at + 2 + side * side, images.size());
        int clear = 0;
        int opaque = 0;
        for (size_t i = 0; i < side * side; ++i) {
            unsigned long alpha = (images[at + 2 + i] >> 24) & 0xFF;
            clear += alpha == 0;
            opaque += alpha == 0xFF;
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(opaque, static_cast<int>(side * side / 3));
        sides.push_back(static_cast<int>(side));
        at += 2 + side * side;
    }
    EXPECT_EQ(sides, (std::vector<int>{16, 32}));

    MainWindowView view = View();
    EXPECT_EQ(view.tabLabels.size(), 3u);
    EXPECT_TRUE(WaitForPage(view, Page::Cpu));
    // The tray icon sits in the panel along the bottom.
    std::optional<Geometry> icon = AbsoluteGeometry(X(), DockedIconOf(X(), program.Pid()));
    ASSERT_TRUE(icon.has_value());
    EXPECT_GE(icon->y, work.bottom);
    session.SaveScreenshot("program_start");
}

TEST_F(ProgramTest, EachTabShowsItsPage)
{
    StartShown("tabs");
    MainWindowView view = View();
    ASSERT_EQ(view.tabLabels.size(), 3u);
    struct Case {
        int tab;
        Page page;
        const char* screenshot;
    } cases[] = {{1, Page::Process, "program_page_process"}, {2, Page::Task, "program_page_task"},
                 {0, Page::Cpu, "program_page_cpu"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(PageName(test.page));
        const Geometry& label = view.tabLabels[static_cast<size_t>(test.tab)];
        ASSERT_TRUE(session.Click(label.CenterX(), label.CenterY()));
        EXPECT_TRUE(WaitForPage(view, test.page)) << "on view: " << PageName(PageOnView(Capture(X()), view));
        session.SaveScreenshot(test.screenshot);
    }
}

TEST_F(ProgramTest, TheHelpButtonOpensTheAboutBoxAndTheMainWindowRefusesClicksMeanwhile)
{
    StartShown("about");
    MainWindowView view = View();
    ASSERT_EQ(view.tabLabels.size(), 3u);
    ASSERT_GT(view.helpButton.width, 0);
    ASSERT_TRUE(session.Click(view.helpButton.CenterX(), view.helpButton.CenterY()));
    Window about = 0;
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<Window> found = WindowsTitled(X(), program.Pid(), "About Pelltrix...");
        about = found.empty() ? 0 : found.front();
        return about && Viewable(X(), about);
    }));
    EXPECT_EQ(TransientFor(X(), about), main);
    // Centred in the work area.
    std::optional<Geometry> box = AbsoluteGeometry(X(), about);
    ASSERT_TRUE(box.has_value());
    WorkRect work = WorkArea();
    EXPECT_NEAR(box->CenterX(), (work.left + work.right) / 2, 2);
    EXPECT_NEAR(box->CenterY(), (work.top + work.bottom) / 2, 2);
    session.SaveScreenshot("program_about");

    // A click on the Process tab while the box is open changes nothing.
    const Geometry& processLabel = view.tabLabels[1];
    ASSERT_TRUE(session.Click(processLabel.CenterX(), processLabel.CenterY()));
    std::optional<MainWindowView> boxView = ReadMainWindow(Capture(X()), *box);
    ASSERT_TRUE(boxView.has_value());
    ASSERT_GT(boxView->closeButton.width, 0);
    ASSERT_TRUE(session.Click(boxView->closeButton.CenterX(), boxView->closeButton.CenterY()));
    // Input is taken in order: once the box has gone, the tab click was seen and refused.
    ASSERT_TRUE(WaitUntil([&] { return !Exists(X(), about) || !Viewable(X(), about); }));
    EXPECT_EQ(PageOnView(Capture(X()), view), Page::Cpu);
    // And now the main window takes the same click.
    ASSERT_TRUE(session.Click(processLabel.CenterX(), processLabel.CenterY()));
    EXPECT_TRUE(WaitForPage(view, Page::Process));
}

TEST_F(ProgramTest, EscapeHidesTheWindowAndTheTrayIconBringsItBackInPlace)
{
    StartShown("escape");
    Geometry before = MainGeometry();
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == main; }));
    ASSERT_TRUE(session.Key("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), main); }));
    EXPECT_NE(DockedIconOf(X(), program.Pid()), 0u);

    ASSERT_TRUE(TapTrayIcon(-6));
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), main); }));
    Geometry after = MainGeometry();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == main; }));

    ASSERT_TRUE(TapTrayIcon(6));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(X(), main); }));
    EXPECT_TRUE(program.Running());
}

// A drag of the caption moves the window, and the program knows where it is (GetWindowRect
// agrees with the server): the Terminate warning, which centres itself on the window's
// rectangle, opens over it, and hidden and shown again the window comes back where it was
// dropped.
TEST_F(ProgramTest, ACaptionDragMovesTheWindowAndTheProgramKnowsWhereItIs)
{
    StartShown("drag");
    MainWindowView view = View();
    ASSERT_EQ(view.tabLabels.size(), 3u);
    Geometry before = MainGeometry();
    int grabX = view.caption.x + 30;
    int grabY = view.caption.CenterY();
    const int dx = 10;  // the warning is nearly as wide as the screen: it stays whole near the middle
    const int dy = 140;
    Child drag = session.Start({"xdotool", "mousemove", "--sync", std::to_string(grabX), std::to_string(grabY),
                                "mousedown", "1", "sleep", "0.3", "mousemove", "--sync", std::to_string(grabX + dx / 2),
                                std::to_string(grabY + dy / 2), "sleep", "0.3", "mousemove", "--sync",
                                std::to_string(grabX + dx), std::to_string(grabY + dy), "sleep", "0.3", "mouseup", "1"});
    ASSERT_EQ(drag.WaitForExit(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        Geometry now = MainGeometry();
        return now.x == before.x + dx && now.y == before.y + dy;
    })) << "the window did not follow the drag: " << session.SaveScreenshot("program_drag");
    session.SaveScreenshot("program_dragged");

    // The warning of the Process page's Terminate centres itself on the main window.
    view = View();
    ASSERT_TRUE(session.Click(view.tabLabels[1].CenterX(), view.tabLabels[1].CenterY()));
    ASSERT_TRUE(WaitForPage(view, Page::Process));
    std::vector<ButtonEdge> buttons;
    ASSERT_TRUE(WaitUntil([&] {
        buttons = ButtonsIn(Capture(X()), Geometry{view.page.x, view.page.y + view.page.height - 30, view.page.width, 30});
        return buttons.size() == 1;
    })) << "no Terminate button";
    ASSERT_TRUE(session.Click(buttons[0].top.CenterX(), buttons[0].top.y + 6));
    Window box = WaitForMessageBox(X(), program.Pid(), main);
    ASSERT_NE(box, 0u) << "no warning";
    std::optional<Geometry> boxGeometry = AbsoluteGeometry(X(), box);
    ASSERT_TRUE(boxGeometry.has_value());
    Geometry moved = MainGeometry();
    WorkRect work = WorkArea();
    ASSERT_GE(boxGeometry->x, work.left);
    ASSERT_LE(boxGeometry->x + boxGeometry->width, work.right) << "kept inside the work area: no centre to compare";
    EXPECT_NEAR(boxGeometry->CenterX(), moved.CenterX(), 1);
    EXPECT_NEAR(boxGeometry->CenterY(), moved.CenterY(), 1);
    session.SaveScreenshot("program_dragged_warning");
    ASSERT_TRUE(session.Key("Escape"));  // Cancel: nothing is terminated
    ASSERT_TRUE(WaitUntil([&] { return !Exists(X(), box) || !Viewable(X(), box); }));

    // Hidden and shown again: where it was dropped.
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == main; }));
    ASSERT_TRUE(session.Key("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), main); }));
    ASSERT_TRUE(TapTrayIcon(0));
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), main); }));
    Geometry shownAgain = MainGeometry();
    EXPECT_EQ(shownAgain.x, moved.x);
    EXPECT_EQ(shownAgain.y, moved.y);
    EXPECT_TRUE(program.Running());
}

TEST_F(ProgramTest, ASecondStartWhileHiddenShowsTheFirstWindowAndEndsWithZero)
{
    StartShown("first");
    Geometry before = MainGeometry();
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == main; }));
    ASSERT_TRUE(session.Key("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(X(), main); }));

    Child second = StartPelltrix(session, {}, "second");
    EXPECT_EQ(second.WaitForExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return Viewable(X(), main); }));
    Geometry after = MainGeometry();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(X()) == main; }));
    // Still one Pelltrix window on the whole server, the first one's.
    std::vector<Window> windows = WindowsOfClassAndTitle(X(), "Dialog", "Pelltrix");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], main);
    EXPECT_TRUE(program.Running());
}

TEST_F(ProgramTest, AHiddenStartShowsOnlyTheTrayIconUntilItIsTapped)
{
    program = StartPelltrix(session, {"-m"}, "hidden");
    ASSERT_TRUE(WaitUntil([&] { return DockedIconOf(X(), program.Pid()) != 0; }));
    main = WaitForMainWindow(X(), program.Pid(), false);
    ASSERT_NE(main, 0u);
    // Hidden, and back at its normal place once the start-up has moved it there.
    WorkRect work = WorkArea();
    ASSERT_TRUE(WaitUntil([&] {
        std::optional<Geometry> geometry = AbsoluteGeometry(X(), main);
        return !Viewable(X(), main) && geometry && geometry->x == work.right / 2 - 120 && geometry->y == 0;
    }));
    session.SaveScreenshot("program_hidden_start");

    ASSERT_TRUE(TapTrayIcon(0));
    ASSERT_TRUE(WaitUntil([&] { return Viewable(X(), main); }));
    Geometry geometry = MainGeometry();
    EXPECT_EQ(geometry.x, work.right / 2 - 120);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.width, 240);
    EXPECT_TRUE(WaitForPage(View(), Page::Cpu));
}

TEST_F(ProgramTest, TheCloseButtonEndsTheProcessWithZeroAndTakesTheTrayIcon)
{
    StartShown("close");
    MainWindowView view = View();
    ASSERT_GT(view.closeButton.width, 0);
    ASSERT_TRUE(session.Click(view.closeButton.CenterX(), view.closeButton.CenterY()));
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return DockedIconOf(X(), program.Pid()) == 0; }));
    EXPECT_FALSE(Exists(X(), main));
    EXPECT_TRUE(WindowsOfClassAndTitle(X(), "Dialog", "Pelltrix").empty());
}

TEST_F(ProgramTest, LosingTheServerEndsTheProgramWithOneClearLine)
{
    StartShown("server_gone");
    session.StopServer();
    std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    std::ifstream log(ArtifactDirectory() + "/server_gone.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("lost the connection to the X server"), std::string::npos) << text.str();
}

// A 16-bit screen: no visual takes the layer's 32-bit pixels as they are.
class SixteenBitScreenTest : public ProgramTest {
protected:
    static SessionOptions Options()
    {
        SessionOptions options;
        options.depth = 16;
        return options;
    }
    SixteenBitScreenTest() : ProgramTest(Options()) {}
};

TEST_F(SixteenBitScreenTest, TheWindowAndTheTrayIconAreDrawnInTheScreensOwnPixels)
{
    StartShown("sixteen_bit");
    MainWindowView view = View();
    EXPECT_EQ(view.tabLabels.size(), 3u);
    EXPECT_TRUE(WaitForPage(view, Page::Cpu));
    // The dark blue caption and the grey face survive the conversion.
    Screenshot shot = Capture(X());
    uint32_t caption = shot.At(view.caption.x + 2, view.caption.y + 1);
    EXPECT_LT(Red(caption), 64);
    EXPECT_GE(Blue(caption), 96);
    EXPECT_GT(shot.Count(view.window, IsGrey), view.window.width * view.window.height / 4);
    // The tray icon shows the dark green of the empty load picture.
    std::optional<Geometry> icon = AbsoluteGeometry(X(), DockedIconOf(X(), program.Pid()));
    ASSERT_TRUE(icon.has_value());
    auto darkGreen = [](uint32_t pixel) { return Green(pixel) >= 64 && Red(pixel) < 48 && Blue(pixel) < 48; };
    EXPECT_TRUE(WaitUntil([&] { return Capture(X()).Count(*icon, darkGreen) > icon->width * icon->height / 3; }));
    shot.SavePng(ArtifactDirectory() + "/program_sixteen_bit.png");
}

TEST(ProgramWithoutServer, ADisplayThatCannotBeOpenedEndsTheStartWithOneClearLine)
{
    // No server listens on this display (Xvfb numbers stay far below it).
    std::string log = ArtifactDirectory() + "/no_server.log";
    std::remove(log.c_str());
    Child program({PELLTRIX_EXECUTABLE}, {"DISPLAY=:4711", "W32_DISPLAY="}, log);
    EXPECT_EQ(program.WaitForExit(), 1);
    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot open the X display \":4711\""), std::string::npos) << lines[0];
}

TEST_F(ProgramTest, LooksLikeAClassicHandheldWindow)
{
    StartShown("look");
    MainWindowView view = View();
    ASSERT_EQ(view.tabLabels.size(), 3u);
    ASSERT_TRUE(WaitForPage(view, Page::Cpu));
    Screenshot shot = Capture(X());
    shot.SavePng(ArtifactDirectory() + "/program_look.png");

    // A dark blue caption (active) with light text on it, the buttons at its right.
    uint32_t captionColour = shot.At(view.caption.x + 2, view.caption.y + 1);
    EXPECT_LT(Red(captionColour), 64);
    EXPECT_GE(Blue(captionColour), 96);
    Geometry title{view.caption.x, view.caption.y, view.helpButton.x - view.caption.x, view.caption.height};
    EXPECT_GT(shot.Count(title, IsLight), 60) << "no caption text";
    EXPECT_GT(view.helpButton.x, view.window.x + view.window.width / 2);
    EXPECT_GT(view.closeButton.x, view.helpButton.x);

    // Grey faces for most of what the graph and the caption leave.
    int area = view.window.width * view.window.height;
    int grey = shot.Count(view.window, IsGrey);
    int black = shot.Count(view.window, [](uint32_t pixel) { return pixel == 0; });
    int caption = view.caption.width * view.caption.height;
    EXPECT_GT(grey + black + caption, area * 3 / 4);
    EXPECT_GT(grey, area / 4);

    // The three labels, in order, each whole inside the window.
    for (size_t i = 0; i < view.tabLabels.size(); ++i) {
        const Geometry& label = view.tabLabels[i];
        EXPECT_GT(label.width, 10);
        EXPECT_LE(label.x + label.width, view.window.x + view.window.width - 4);
        if (i > 0) {
            EXPECT_GT(label.x, view.tabLabels[i - 1].x + view.tabLabels[i - 1].width);
        }
    }
    // The graph: black with a green grid, inside the page.
    EXPECT_GT(shot.Count(view.page, [](uint32_t pixel) { return pixel == 0; }), view.page.width * view.page.height / 4);
}

// The Process and Task pages lay out their controls for the page's width.
TEST_F(ProgramTest, NothingIsCutOffAt240Pixels)
{
    StartShown("cut_off");
    MainWindowView view = View();
    ASSERT_EQ(view.tabLabels.size(), 3u);
    // Every page's buttons end inside the window (a clipped button has no dark corner).
    for (int tab : {1, 2}) {
        const Geometry& label = view.tabLabels[static_cast<size_t>(tab)];
        ASSERT_TRUE(session.Click(label.CenterX(), label.CenterY()));
        ASSERT_TRUE(WaitForPage(view, tab == 1 ? Page::Process : Page::Task));
        Screenshot page = Capture(X());
        page.SavePng(ArtifactDirectory() + "/program_cut_off_" + std::to_string(tab) + ".png");
        // The row of buttons under the list (the list's grey selected row is no button).
        Geometry bottom{view.page.x, view.page.y + view.page.height - 34, view.page.width, 34};
        std::vector<ButtonEdge> buttons = ButtonsIn(page, bottom);
        EXPECT_EQ(buttons.size(), tab == 1 ? 1u : 2u) << "tab " << tab;
        for (const ButtonEdge& button : buttons)
            EXPECT_TRUE(button.whole) << "tab " << tab << ": the button at x " << button.top.x << " is cut off";
    }
}

}  // namespace
}  // namespace e2e
