// The Task page's list: the first fill, the window filter, rows reconciled on the ticks the
// main window forwards, their titles and icons as of the moment they were added, the prune
// with its images, and the limit of 256 windows.
#include "task_test_support.h"

namespace apptest {
namespace {

class TaskRows : public TaskPageTest {};

TEST_F(TaskRows, FirstFillListsTheWindowsInEnumerationOrderWithRowZeroSelected)
{
    OpenWindows({{11, u"Alpha", kRed}, {12, u"Bravo"}, {13, u"Charlie", kBlue}});
    Start();
    ASSERT_NE(main, nullptr);

    // The main window was not yet visible during the first fill: it has no row.
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    const uint64_t keys[] = {11, 12, 13};
    const char16_t* titles[] = {u"Alpha", u"Bravo", u"Charlie"};
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rows[index].text, titles[index]);
        EXPECT_EQ(rows[index].window, HandleOf(keys[index]));
        EXPECT_EQ(rows[index].selected, index == 0);
    }
    // The default image first, then one image per window that gave an icon.
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[1].image, 0);
    EXPECT_EQ(rows[2].image, 2);
    EXPECT_EQ(ImageCount(), 3);

    // One column "Task".
    HWND list = TaskList();
    std::u16string header = run->OnUi([&] {
        WCHAR text[64] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 64;
        SendMessageW(list, LVM_GETCOLUMNW, 0, (LPARAM)&column);
        return std::u16string(text);
    });
    EXPECT_EQ(header, u"Task");

    // On view, each row shows its window's icon, and the iconless one the default picture.
    ClickTab(PAGE_TASK);
    EXPECT_EQ(RowIconColour(0), ColourOf(kRed));
    EXPECT_EQ(RowIconColour(2), ColourOf(kBlue));
    COLORREF defaultPicture = RowIconColour(1);
    EXPECT_NE(defaultPicture, ColourOf(kRed));
    EXPECT_NE(defaultPicture, ColourOf(kBlue));
    EXPECT_NE(defaultPicture, CLR_INVALID);
    run->SaveWindowPng(TaskPage(), "task_first_fill.png");
}

TEST_F(TaskRows, OnlyVisibleTitledWindowsOutsideTheDesktopClassAreListed)
{
    struct Case {
        OtherWindow window;
        bool listed;
    };
    const Case cases[] = {
        {{21, u"Invisible with a title", kNoIcon, u"OtherProgram", false}, false},
        {{22, u"", kNoIcon, u"OtherProgram", true}, false},
        {{23, u"x", kNoIcon, u"OtherProgram", true}, true},
        {{24, u"Desktop", kNoIcon, u"DesktopExplorerWindow", true}, false},
        {{25, u"Desktop in other case", kNoIcon, u"desktopexplorerwindow", true}, true},
        {{26, u"Longer class", kNoIcon, u"DesktopExplorerWindows", true}, true},
        {{27, u"Empty class", kNoIcon, u"", true}, true},
    };
    std::vector<OtherWindow> windows;
    for (const Case& c : cases)
        windows.push_back(c.window);
    OpenWindows(windows);
    StartOnTaskPage();
    Tick();

    std::vector<TaskRow> rows = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window.key);
        HWND handle = HandleOf(c.window.key);
        ASSERT_NE(handle, nullptr);
        int found = 0;
        for (const TaskRow& row : rows)
            found += row.window == handle;
        EXPECT_EQ(found, c.listed ? 1 : 0);
    }
}

TEST_F(TaskRows, TheMainWindowHasARowFromTheFirstForwardedTickOn)
{
    OpenWindows({{31, u"Alpha"}});
    StartOnTaskPage();
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha"}));
    Tick();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, u"Pelltrix");
    EXPECT_EQ(rows[1].window, main);
    Tick();
    EXPECT_EQ(Rows().size(), 2u) << "once only";
}

TEST_F(TaskRows, TicksForwardedToAnotherPageLeaveTheListAsItWas)
{
    OpenWindows({{41, u"Alpha"}});
    Start();
    ASSERT_NE(main, nullptr);
    OpenWindows({{42, u"Bravo"}});
    Tick();
    ClickTab(PAGE_PROCESS);
    Tick();
    // Coming into view shows the last state until the next tick.
    ClickTab(PAGE_TASK);
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha"}));
    Tick();
    // Both new at this tick: the main window is enumerated before other programs' windows.
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Pelltrix", u"Bravo"}));
}

TEST_F(TaskRows, ANewWindowGoesToTheBottomAndTheSelectionStays)
{
    OpenWindows({{51, u"Alpha"}, {52, u"Bravo"}, {53, u"Charlie"}});
    StartOnTaskPage();
    ClickRow(1);
    ASSERT_EQ(SelectedRows(), (std::vector<int>{1}));
    OpenWindows({{54, u"Delta", kGreen}});
    Tick();
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie", u"Pelltrix", u"Delta"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    EXPECT_EQ(RowIconColour(4), ColourOf(kGreen));
}

TEST_F(TaskRows, ARowKeepsTheTitleAndIconOfTheMomentItWasAdded)
{
    OpenWindows({{61, u"Alpha", kRed}, {62, u"Bravo", kBlue}});
    StartOnTaskPage();
    ChangeWindow(61, [](sys::SimulatedWindow& window) {
        window.title = u"Alpha renamed";
        window.iconPixels.assign(16 * 16, kYellow);
    });
    // The window goes, and a new one gets the same handle before the next refresh.
    CloseWindows({62});
    OpenWindows({{62, u"Bravo's successor", kGreen}});
    Tick();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, u"Alpha");
    EXPECT_EQ(rows[1].text, u"Bravo");
    EXPECT_EQ(RowIconColour(0), ColourOf(kRed));
    EXPECT_EQ(RowIconColour(1), ColourOf(kBlue));
}

TEST_F(TaskRows, TitlesLongerThan255CharactersAreCut)
{
    struct Case {
        uint64_t key;
        size_t length;
        size_t shown;
    };
    const Case cases[] = {{121, 1, 1}, {122, 254, 254}, {123, 255, 255}, {124, 256, 255}, {125, 400, 255}};
    std::vector<OtherWindow> windows;
    for (const Case& c : cases) {
        std::u16string title(c.length, u'a');
        for (size_t at = 0; at < c.length; ++at)
            title[at] = static_cast<char16_t>(u'a' + at % 26);
        windows.push_back({c.key, title});
    }
    OpenWindows(windows);
    StartOnTaskPage();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(cases[index].length);
        EXPECT_EQ(rows[index].text, windows[index].title.substr(0, cases[index].shown));
    }
}

TEST_F(TaskRows, ClosedWindowsTakeTheirRowsAndOwnImagesAndTheOthersKeepTheirPictures)
{
    // Images 1, 0, 2, 3 over [default, Alpha, Charlie, Delta].
    OpenWindows({{71, u"Alpha", kRed}, {72, u"Bravo"}, {73, u"Charlie", kGreen}, {74, u"Delta", kBlue}});
    StartOnTaskPage();
    std::vector<int> before;
    for (const TaskRow& row : Rows())
        before.push_back(row.image);
    ASSERT_EQ(before, (std::vector<int>{1, 0, 2, 3}));
    ASSERT_EQ(ImageCount(), 4);

    CloseWindows({72, 73});
    Tick();
    // The main window answers WM_GETICON with no icon: its row shows the default image.
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, u"Alpha");
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[1].text, u"Delta");
    EXPECT_EQ(rows[1].image, 2);
    EXPECT_EQ(rows[2].text, u"Pelltrix");
    EXPECT_EQ(rows[2].image, 0);
    EXPECT_EQ(ImageCount(), 3);
    EXPECT_EQ(RowIconColour(0), ColourOf(kRed));
    EXPECT_EQ(RowIconColour(1), ColourOf(kBlue));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(TaskRows, AClosingWindowMovesTheSelectionToRowZeroOnlyWhenItsRowWasSelected)
{
    // One after the other; a clicked row of -1 keeps the selection as it is.
    struct Step {
        const char* name;
        int clickedRow;
        uint64_t closing;
        std::vector<std::u16string> after;
        int selectedAfter;
    };
    const Step steps[] = {
        {"another window closes: the selection stays on its row", 2, 111, {u"Bravo", u"Charlie", u"Delta", u"Pelltrix"}, 1},
        {"the selected window closes: row 0", -1, 113, {u"Bravo", u"Delta", u"Pelltrix"}, 0},
        {"a window below the selection closes", 0, 114, {u"Bravo", u"Pelltrix"}, 0},
    };
    OpenWindows({{111, u"Alpha"}, {112, u"Bravo"}, {113, u"Charlie"}, {114, u"Delta"}});
    StartOnTaskPage();
    Tick();
    ASSERT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Pelltrix"}));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.clickedRow >= 0) {
            ClickRow(step.clickedRow);
            ASSERT_EQ(SelectedRows(), (std::vector<int>{step.clickedRow}));
        }
        CloseWindows({step.closing});
        Tick();
        EXPECT_EQ(RowTexts(), step.after);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{step.selectedAfter}));
    }
}

TEST_F(TaskRows, WithoutAnyWindowThereAreNoRowsAndOnlyTheDefaultImage)
{
    StartOnTaskPage();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ImageCount(), 1);
}

TEST_F(TaskRows, ARefreshThatFindsNoWindowDeletesEveryRowDownToTheDefaultImage)
{
    OpenWindows({{91, u"Alpha", kRed}, {92, u"Bravo"}, {93, u"Charlie", kBlue}});
    StartOnTaskPage();
    ASSERT_EQ(ImageCount(), 3);
    // With the main window hidden nothing is listable once the others are gone; the page's
    // refresh is asked for directly, as no tick reaches a hidden window's pages.
    run->OnUi([&] { SendMessageW(main, WM_COMMAND, IDCANCEL, 0); });
    ASSERT_FALSE(Visible(main));
    CloseWindows({91, 92, 93});
    HWND page = TaskPage();
    run->OnUi([&] { PostMessageW(page, WM_TIMER, IDT_SAMPLE, 0); });
    run->Settle();
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(ImageCount(), 1);
}

TEST_F(TaskRows, OfMoreThan256WindowsTheFirst256InEnumerationOrderAreListed)
{
    std::vector<OtherWindow> windows;
    for (int index = 0; index < 257; ++index) {
        std::string name = "Window " + std::to_string(index);
        windows.push_back({uint64_t(1000 + index), std::u16string(name.begin(), name.end()), index % 2 ? kRed : kNoIcon});
    }
    OpenWindows(windows);
    StartOnTaskPage();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 256u);
    for (int index = 0; index < 256; ++index)
        ASSERT_EQ(rows[index].window, HandleOf(1000 + index)) << "row " << index;
    EXPECT_EQ(ImageCount(), 1 + 128);

    // Once visible, the main window is enumerated first and takes a slot: it is inserted at
    // index 255 of the full list, and the last window's row leaves with its image.
    Tick();
    rows = Rows();
    ASSERT_EQ(rows.size(), 256u);
    for (int index = 0; index < 255; ++index)
        ASSERT_EQ(rows[index].window, HandleOf(1000 + index)) << "row " << index;
    EXPECT_EQ(rows[255].window, main);
    EXPECT_EQ(ImageCount(), 1 + 127);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(TaskRows, AWindowThatRefusesToCloseKeepsItsRow)
{
    OpenWindows({{101, u"Stubborn"}});
    ChangeWindow(101, [](sys::SimulatedWindow& window) { window.closesOnRequest = false; });
    StartOnTaskPage();
    ClickButton(IDC_CLOSETASK);
    Tick();
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Stubborn", u"Pelltrix"}));
    Script([](sys::SimulatedSystem& system) { EXPECT_EQ(system.FindWindowByKey(101)->closeRequests, 1); });
}

} // namespace
} // namespace apptest
