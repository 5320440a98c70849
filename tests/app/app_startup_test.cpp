// Start-up: the main window's place, its tabs and pages, the first text and tray picture,
// the "-m" switch, and every start-up step that can fail.
#include <algorithm>

#include "app_test_support.h"

namespace apptest {
namespace {

class Startup : public AppTest {
protected:
    // The tab control covers the main window's client area from its top-left corner, and every
    // page, shown or not, covers the tab control's display area.
    void ExpectTabAndPagesFillTheClientArea()
    {
        HWND tab = Tab();
        RECT client = ClientRect(main);
        RECT tabPlace = run->OnUi([&] {
            RECT area{};
            GetWindowRect(tab, &area);
            MapWindowPoints(nullptr, main, (LPPOINT)&area, 2);
            return area;
        });
        EXPECT_TRUE(EqualRect(&tabPlace, &client)) << "tab control at " << tabPlace.left << "," << tabPlace.top << ","
                                                   << tabPlace.right << "," << tabPlace.bottom;
        RECT display = run->OnUi([&] {
            RECT area = client;
            SendMessageW(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&area);
            return area;
        });
        for (int index = 0; index < PAGE_COUNT; ++index) {
            SCOPED_TRACE(testing::Message() << "page " << index);
            HWND hwndPage = Page(index);
            RECT page = run->OnUi([&] {
                RECT area{};
                GetWindowRect(hwndPage, &area);
                MapWindowPoints(nullptr, tab, (LPPOINT)&area, 2);
                return area;
            });
            EXPECT_EQ(page.left, display.left);
            EXPECT_EQ(page.top, display.top);
            EXPECT_EQ(page.right, display.right);
            EXPECT_EQ(page.bottom, display.bottom);
        }
    }
};

TEST_F(Startup, OpensAtTheTopWithThreeTabsAndTheCpuPageShown)
{
    Start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Visible(main));
    RECT rc = WindowRect(main);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 240);
    EXPECT_EQ(rc.bottom, 240);

    HWND tab = Tab();
    ASSERT_NE(tab, nullptr);
    const char16_t* tabTexts[] = {u"CPU", u"Process", u"Task"};
    EXPECT_EQ(run->OnUi([&] { return (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0); }), 3);
    for (int index = 0; index < PAGE_COUNT; ++index) {
        SCOPED_TRACE(testing::Message() << "tab " << index);
        std::u16string text = run->OnUi([&] {
            WCHAR buffer[32] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = buffer;
            item.cchTextMax = 32;
            SendMessageW(tab, TCM_GETITEMW, index, (LPARAM)&item);
            return std::u16string(buffer);
        });
        EXPECT_EQ(text, tabTexts[index]);
        HWND page = Page(index);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(run->OnUi([&] { return GetParent(page); }), tab);
        EXPECT_EQ(Visible(page), index == PAGE_CPU);
    }
    EXPECT_EQ(CurrentTab(), 0);

    ExpectTabAndPagesFillTheClientArea();
}

// Every later change of the main window's size lays the tab control and all three pages out
// again, whichever page is on view.
TEST_F(Startup, LayoutFollowsEveryResizeOfTheMainWindow)
{
    Start();
    ASSERT_NE(main, nullptr);
    struct Size {
        int width;
        int height;
        int page; // the page on view while resizing
    };
    const Size sizes[] = {{200, 150, PAGE_CPU}, {320, 280, PAGE_PROCESS}, {240, 200, PAGE_TASK}, {240, 240, PAGE_CPU}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", page " << size.page);
        ClickTab(size.page);
        run->OnUi([&] { MoveWindow(main, 0, 0, size.width, size.height, TRUE); });
        RECT window = WindowRect(main);
        ASSERT_EQ(window.right - window.left, size.width);
        ASSERT_EQ(window.bottom - window.top, size.height);
        ExpectTabAndPagesFillTheClientArea();
        ExpectOnlyPageShown(size.page);
    }
}

TEST_F(Startup, EachPageIsHandedTheStateBlockOnceInTabOrder)
{
    Start();
    std::vector<w32test::LoggedMessage> attaches =
        run->Messages([](const w32test::LoggedMessage& message) { return message.message == WM_ATTACHSTATE; });
    ASSERT_EQ(attaches.size(), 3u);
    for (int index = 0; index < PAGE_COUNT; ++index) {
        SCOPED_TRACE(testing::Message() << "page " << index);
        EXPECT_EQ(attaches[index].hwnd, Page(index));
        EXPECT_NE(attaches[index].wParam, 0u);
        EXPECT_EQ(attaches[index].wParam, attaches[0].wParam);
        EXPECT_EQ(attaches[index].lParam, 0);
    }
}

TEST_F(Startup, TextAndTrayBeforeTheFirstSample)
{
    Start();
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));
    std::vector<shell::TrayIcon> icons = Tray();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, main);
    EXPECT_EQ(icons[0].id, 1u);
    EXPECT_EQ(icons[0].callbackMessage, (UINT)WM_TRAYNOTIFY);
    EXPECT_EQ(icons[0].tip, "");
    EXPECT_EQ(TrayLevel(), 0);
}

struct PlacementCase {
    const char* name;
    RECT workArea;
    RECT window;
};
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class Placement : public AppTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, FollowsTheWorkAreasRightAndBottomEdges)
{
    Script([](sys::SimulatedSystem& system) { system.workArea = GetParam().workArea; });
    Start();
    ASSERT_NE(main, nullptr);
    RECT rc = WindowRect(main);
    EXPECT_EQ(rc.left, GetParam().window.left);
    EXPECT_EQ(rc.top, GetParam().window.top);
    EXPECT_EQ(rc.right, GetParam().window.right);
    EXPECT_EQ(rc.bottom, GetParam().window.bottom);
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, Placement,
                         testing::Values(PlacementCase{"right240", {0, 0, 240, 294}, {0, 0, 240, 240}},
                                         PlacementCase{"right320", {0, 0, 320, 294}, {40, 0, 280, 240}},
                                         PlacementCase{"right239", {0, 0, 239, 294}, {-1, 0, 239, 240}},
                                         PlacementCase{"bottom200", {0, 0, 240, 200}, {0, 0, 240, 200}},
                                         PlacementCase{"leftAndTopUnused", {30, 40, 320, 294}, {40, 0, 280, 240}}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(Startup, WithoutAWorkAreaTheWindowKeepsItsTemplatePlace)
{
    Script([](sys::SimulatedSystem& system) { system.workAreaAvailable = false; });
    Start();
    ASSERT_NE(main, nullptr);
    // The same template run with a procedure that moves nothing gives the template's place.
    RECT expected = run->OnUi([] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_MAIN), RT_DIALOG));
        HWND plain = CreateDialogIndirectParamW(
            instance, (LPCDLGTEMPLATEW)LockResource(data), nullptr,
            [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
        RECT rc{};
        GetWindowRect(plain, &rc);
        DestroyWindow(plain);
        return rc;
    });
    RECT rc = WindowRect(main);
    EXPECT_EQ(rc.left, expected.left);
    EXPECT_EQ(rc.top, expected.top);
    EXPECT_EQ(rc.right, expected.right);
    EXPECT_EQ(rc.bottom, expected.bottom);
    EXPECT_NE(rc.right - rc.left, 240);
}

struct CommandLineCase {
    const char* name;
    const char16_t* commandLine;
    bool hidden;
};
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLine : public AppTest, public testing::WithParamInterface<CommandLineCase> {};

// Only exactly "-m" starts hidden: shown off the screen, then hidden and back in its place
// about 100 ms later, where a tap on the tray icon shows it.
TEST_P(CommandLine, OnlyExactlyDashMStartsHidden)
{
    Start(GetParam().commandLine);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Visible(main));
    const RECT normal = {0, 0, 240, 240};
    RECT rc = WindowRect(main);
    if (GetParam().hidden) {
        EXPECT_EQ(rc.left, -2000);
        EXPECT_EQ(rc.top, 0);
        EXPECT_EQ(rc.right - rc.left, 240);
        EXPECT_EQ(rc.bottom - rc.top, 240);
    } else {
        EXPECT_TRUE(EqualRect(&rc, &normal));
    }

    run->Advance(99);
    EXPECT_TRUE(Visible(main));
    RECT stillThere = WindowRect(main);
    EXPECT_TRUE(EqualRect(&stillThere, &rc)) << "moved before its 100 ms";
    run->Advance(1);
    EXPECT_EQ(Visible(main), !GetParam().hidden);
    rc = WindowRect(main);
    EXPECT_TRUE(EqualRect(&rc, &normal)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;

    // The one-shot timer does not come again.
    run->Advance(1000);
    EXPECT_EQ(Visible(main), !GetParam().hidden);

    if (GetParam().hidden) {
        ASSERT_TRUE(TapTray(WM_LBUTTONDOWN));
        EXPECT_TRUE(Visible(main));
        rc = WindowRect(main);
        EXPECT_TRUE(EqualRect(&rc, &normal));
        EXPECT_EQ(run->OnUi([] { return GetForegroundWindow(); }), main);
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, CommandLine,
                         testing::Values(CommandLineCase{"dashM", u"-m", true}, CommandLineCase{"empty", u"", false},
                                         CommandLineCase{"upperCase", u"-M", false},
                                         CommandLineCase{"spaceBefore", u" -m", false},
                                         CommandLineCase{"spaceAfter", u"-m ", false},
                                         CommandLineCase{"furtherText", u"-m x", false},
                                         CommandLineCase{"longer", u"-mm", false},
                                         CommandLineCase{"slash", u"/m", false},
                                         CommandLineCase{"dashMx", u"-mx", false},
                                         CommandLineCase{"foo", u"foo", false}),
                         [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

TEST_F(Startup, TapDuringTheFirst100MsOfAHiddenStartLeavesTheWindowHidden)
{
    Start(u"-m");
    ASSERT_TRUE(Visible(main));
    ASSERT_TRUE(TapTray(WM_LBUTTONDOWN)); // visible off the screen, so the tap hides it
    EXPECT_FALSE(Visible(main));
    run->Advance(100);
    EXPECT_FALSE(Visible(main));
    RECT rc = WindowRect(main);
    const RECT normal = {0, 0, 240, 240};
    EXPECT_TRUE(EqualRect(&rc, &normal));
}

struct FailureCase {
    const char* name;
    const char* call;
    long long argument; // -1: any
    bool message;       // the failure message box is shown
};
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupFailure : public AppTest, public testing::WithParamInterface<FailureCase> {};

// A failed step ends the program with exit code 0, after the one message box (none when the
// state block cannot be allocated); the tray icon is never added.
TEST_P(StartupFailure, EndsWithExitCodeZero)
{
    const FailureCase& failure = GetParam();
    Script([&](sys::SimulatedSystem& system) {
        if (failure.argument < 0)
            system.Fail(failure.call);
        else
            system.FailWith(failure.call, failure.argument);
    });
    Start();
    EXPECT_TRUE(Tray().empty());
    if (failure.message) {
        ASSERT_FALSE(run->Finished());
        std::vector<HWND> boxes = run->TopLevels();
        ASSERT_EQ(boxes.size(), 2u); // the box and the main dialog that owns it
        HWND box = run->FindTopLevel(u"Dialog", u"Pelltrix");
        ASSERT_NE(box, nullptr);
        std::vector<std::u16string> texts = ChildTexts(box);
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"Application initialize failed."), texts.end());
        run->Key(VK_RETURN);
        EXPECT_TRUE(Tray().empty());
    }
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_TRUE(Tray().empty());
    EXPECT_TRUE(TrayChanges(shell::TrayChange::Added).empty()) << "a tray icon was added at some point";
    EXPECT_TRUE(run->TopLevels().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartupFailure,
    testing::Values(FailureCase{"stateBlock", "LocalAlloc", (long long)sizeof(APPSTATE), false},
                    FailureCase{"processPageTemplate", "FindResourceW", IDD_PROCESS, true},
                    FailureCase{"taskPageTemplate", "FindResourceW", IDD_TASK, true},
                    FailureCase{"firstTrayIcon", "LoadImageW", IDI_LOAD0, true},
                    FailureCase{"sixthTrayIcon", "LoadImageW", IDI_LOAD0 + 5, true},
                    FailureCase{"lastTrayIcon", "LoadImageW", IDI_LOAD0 + 11, true},
                    FailureCase{"idleThread", "CreateThread", -1, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(Startup, MainTemplateMissingEndsQuietly)
{
    Script([](sys::SimulatedSystem& system) { system.FailWith("FindResourceW", IDD_MAIN); });
    Start();
    ASSERT_TRUE(run->WaitFinished());
    EXPECT_EQ(run->ExitCode(), 0);
    EXPECT_TRUE(run->TopLevels().empty());
}

TEST_F(Startup, ARefusedTrayAddLeavesTheProgramRunningWithoutTrayIcon)
{
    Script([](sys::SimulatedSystem& system) { system.FailWith("Shell_NotifyIconW", NIM_ADD); });
    Start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Visible(main));
    EXPECT_TRUE(Tray().empty());
    Tick(500);
    Tick(500);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(75, 23003, 32768));
}

} // namespace
} // namespace apptest
