// The sampling tick: the CPU load and memory in the text, the tray picture by load level, and
// forwarding to the page on view only while the window is visible.
#include "app_test_support.h"

namespace apptest {
namespace {

class Ticks : public AppTest {};

// The interval examples, one after the other in one run: the text's load and memory and the
// tray's picture after each.
TEST_F(Ticks, SamplesShowInTheTextAndTheTray)
{
    struct Step {
        const char* name;
        uint64_t idleMs;
        SIZE_T availPhys;
        int load;
        int usedKB;
        int level;
    };
    const Step steps[] = {
        {"first sample stores 0 whatever the idle time", 700, kAvailPhys, 0, 23003, 0},
        {"500 ms idle of 2000", 500, kAvailPhys, 75, 23003, 8},
        {"1999 ms idle", 1999, 1048575, 1, 31745, 0},
        {"no idle time", 0, 1048575, 100, 31745, 11},
        {"2010 ms idle", 2010, kAvailPhys, 0, 23003, 0},
        {"2040 ms idle shows the minus sign", 2040, kAvailPhys, -2, 23003, 0},
        {"1100 ms idle", 1100, kAvailPhys, 45, 23003, 4},
    };
    Start();
    ASSERT_NE(main, nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Script([&](sys::SimulatedSystem& system) { system.availPhys = step.availPhys; });
        Tick(step.idleMs);
        EXPECT_EQ(Text(CpuText()), CpuTextOf(step.load, step.usedKB, 32768));
        EXPECT_EQ(TrayLevel(), step.level);
    }
}

// Idle milliseconds in a 2000-ms interval that give exactly `load` percent.
uint64_t IdleMsForLoad(int load)
{
    return uint64_t(SAMPLE_INTERVAL_MS) * (100 - load) / 100;
}

// Each tick sends the tray exactly one new picture, the icon of the load's level, also when
// the level stays the same; the loads run through the lowest load of every level.
TEST_F(Ticks, EachTickSendsTheIconOfTheLoadsLevel)
{
    struct Step {
        int load;
        int level;
    };
    const Step steps[] = {{0, 0},  {10, 1}, {19, 2}, {28, 3},  {37, 4},  {46, 5}, {55, 6}, {64, 7},
                          {73, 8}, {82, 9}, {91, 10}, {100, 11}, {100, 11}, {99, 10}, {9, 0}};
    Start();
    ASSERT_EQ(TrayChanges(shell::TrayChange::Added).size(), 1u);
    EXPECT_EQ(LevelOfPicture(TrayChanges(shell::TrayChange::Added)[0].icon), 0);
    Tick(0); // the first sample measures nothing
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "load " << step.load);
        ClearTrayChanges();
        Tick(IdleMsForLoad(step.load));
        ASSERT_EQ(Text(CpuText()), CpuTextOf(step.load, 23003, 32768));
        std::vector<TrayChangeRecord> modified = TrayChanges(shell::TrayChange::Modified);
        ASSERT_EQ(modified.size(), 1u);
        EXPECT_EQ(modified[0].icon.hwnd, main);
        EXPECT_EQ(modified[0].icon.id, 1u);
        EXPECT_EQ(LevelOfPicture(modified[0].icon), step.level);
        EXPECT_EQ(TrayLevel(), step.level);
        EXPECT_TRUE(TrayChanges(shell::TrayChange::Added).empty());
        EXPECT_TRUE(TrayChanges(shell::TrayChange::Removed).empty());
    }
}

// The page's WM_TIMER is posted: it arrives after the main window's tick has returned, and by
// then the sample is taken (the tray shows the new load's level).
TEST_F(Ticks, PageTickIsPostedAfterTheSample)
{
    // What the CPU page saw at each WM_TIMER: whether the main window's tick was still running
    // (a sent message), and the tray icons of that moment.
    struct Observation {
        bool insideMainTick;
        std::vector<shell::TrayIcon> tray;
    };
    static WNDPROC mainProcedure = nullptr;
    static WNDPROC pageProcedure = nullptr;
    static bool insideMainTick = false;
    static std::vector<Observation> observations;

    Start();
    HWND page = Page(PAGE_CPU);
    Tick(0);
    run->OnUi([&] {
        mainProcedure = (WNDPROC)SetWindowLongPtrW(
            main, GWLP_WNDPROC, (LONG_PTR) + [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                insideMainTick = message == WM_TIMER;
                LRESULT result = CallWindowProcW(mainProcedure, hwnd, message, wParam, lParam);
                insideMainTick = false;
                return result;
            });
        pageProcedure = (WNDPROC)SetWindowLongPtrW(
            page, GWLP_WNDPROC, (LONG_PTR) + [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_TIMER)
                    observations.push_back(Observation{insideMainTick, shell::TrayIcons()});
                return CallWindowProcW(pageProcedure, hwnd, message, wParam, lParam);
            });
    });
    ASSERT_NE(mainProcedure, nullptr);
    ASSERT_NE(pageProcedure, nullptr);

    for (int load : {75, 100, 30}) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        observations.clear();
        Tick(IdleMsForLoad(load));
        ASSERT_EQ(observations.size(), 1u);
        EXPECT_FALSE(observations[0].insideMainTick) << "sent from inside the main window's tick";
        ASSERT_EQ(observations[0].tray.size(), 1u);
        EXPECT_EQ(LevelOfPicture(observations[0].tray[0]), LoadIconLevel(load));
        EXPECT_EQ(Text(CpuText()), CpuTextOf(load, 23003, 32768));
    }
}

struct OutsideCase {
    const char* name;
    bool fourthTab; // a fourth tab item clicked; otherwise the selected item is deleted
    int selection;
};
void PrintTo(const OutsideCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectionOutsideThePages : public AppTest, public testing::WithParamInterface<OutsideCase> {};

// A selection outside 0 to 2 is kept in nCurPage but shows and hides no page, and no page is
// refreshed while it lasts; the sampler goes on. The Process page is on view before, so a
// page shown or hidden by mistake is seen.
TEST_P(SelectionOutsideThePages, ShowsHidesAndRefreshesNothing)
{
    Start();
    ClickTab(PAGE_PROCESS);
    ExpectOnlyPageShown(PAGE_PROCESS);
    HWND tab = Tab();
    if (GetParam().fourthTab) {
        run->OnUi([&] {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = (LPWSTR)u"More";
            SendMessageW(tab, TCM_INSERTITEMW, 3, (LPARAM)&item);
        });
        ClickTab(3);
    } else {
        run->OnUi([&] { SendMessageW(tab, TCM_DELETEITEM, PAGE_PROCESS, 0); });
        NotifyMain(tab, IDC_TAB, TCN_SELCHANGE);
    }
    ASSERT_EQ(CurrentTab(), GetParam().selection);
    ExpectOnlyPageShown(PAGE_PROCESS);
    run->ClearMessages();
    Tick(0);
    Tick(IdleMsForLoad(75));
    EXPECT_EQ(PageTimers(), std::vector<size_t>(PAGE_COUNT, 0));
    EXPECT_EQ(TimersTo(main), 2u);
    EXPECT_EQ(TrayLevel(), 8);
    ExpectOnlyPageShown(PAGE_PROCESS);
}

INSTANTIATE_TEST_SUITE_P(Selections, SelectionOutsideThePages,
                         testing::Values(OutsideCase{"noSelection", false, -1}, OutsideCase{"fourthTab", true, 3}),
                         [](const testing::TestParamInfo<OutsideCase>& info) { return info.param.name; });

TEST_F(Ticks, TickCountWrapMeasuresTheIntervalAcrossIt)
{
    // The clock stands 1000 ms before the 32-bit wrap at the second sample.
    sys::SetClock((1ull << 32) - 1000 - 2 * SAMPLE_INTERVAL_MS);
    Start();
    Tick(0);
    Tick(0);
    Tick(500); // from 2^32 - 1000 to 1000
    EXPECT_EQ(Text(CpuText()), CpuTextOf(75, 23003, 32768));
    EXPECT_EQ(TrayLevel(), 8);
}

TEST_F(Ticks, OnlyThePageOnViewIsRefreshed)
{
    Start();
    for (int index : {PAGE_PROCESS, PAGE_TASK, PAGE_CPU, PAGE_TASK}) {
        SCOPED_TRACE(testing::Message() << "tab " << index);
        ClickTab(index);
        EXPECT_EQ(CurrentTab(), index);
        ExpectOnlyPageShown(index);
        run->ClearMessages();
        Tick(500);
        std::vector<size_t> expected(PAGE_COUNT, 0);
        expected[index] = 1;
        EXPECT_EQ(PageTimers(), expected);
        EXPECT_EQ(TimersTo(main), 1u);
    }
}

TEST_F(Ticks, PageComingIntoViewShowsItsLastStateUntilTheNextTick)
{
    Start();
    Tick(0);
    ClickTab(PAGE_PROCESS);
    Tick(500); // 75 %, not shown: the CPU page is hidden
    ClickTab(PAGE_CPU);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));
    Tick(1000);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(50, 23003, 32768));
}

TEST_F(Ticks, HiddenWindowSamplesButRefreshesNoPage)
{
    Start();
    Tick(0);
    run->Key(VK_ESCAPE); // IDCANCEL hides the window
    ASSERT_FALSE(Visible(main));
    run->ClearMessages();
    Tick(500);
    EXPECT_EQ(PageTimers(), std::vector<size_t>(PAGE_COUNT, 0));
    EXPECT_EQ(TimersTo(main), 1u);
    EXPECT_EQ(TrayLevel(), 8); // the tray follows the load while hidden
    Tick(0);
    EXPECT_EQ(TrayLevel(), 11);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));

    ASSERT_TRUE(TapTray(WM_LBUTTONDOWN));
    ASSERT_TRUE(Visible(main));
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));
    Tick(1000);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(50, 23003, 32768));
}

TEST_F(Ticks, NoSelectedTabMeansNoPageIsRefreshed)
{
    Start();
    HWND tab = Tab();
    // Removing the selected item leaves the tab control without a selection (-1).
    ASSERT_EQ(run->OnUi([&] {
        SendMessageW(tab, TCM_DELETEITEM, PAGE_CPU, 0);
        return (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0);
    }), -1);
    NotifyMain(tab, IDC_TAB, TCN_SELCHANGE);
    ExpectOnlyPageShown(PAGE_CPU); // nothing is shown or hidden for index -1
    run->ClearMessages();
    Tick(0);
    Tick(500);
    EXPECT_EQ(PageTimers(), std::vector<size_t>(PAGE_COUNT, 0));
    EXPECT_EQ(TrayLevel(), 8);
}

TEST_F(Ticks, OnlyTheTabControlsSelectionChangeSwitchesPages)
{
    Start();
    HWND tab = Tab();
    run->OnUi([&] { SendMessageW(tab, TCM_SETCURSEL, PAGE_PROCESS, 0); }); // sends no notification
    ExpectOnlyPageShown(PAGE_CPU);

    struct Notice {
        const char* name;
        HWND from;
        UINT_PTR id;
        UINT code;
    };
    const Notice ignored[] = {
        {"another window", Page(PAGE_CPU), IDC_TAB, TCN_SELCHANGE},
        {"another control id", tab, IDC_TAB + 1, TCN_SELCHANGE},
        {"selection about to change", tab, IDC_TAB, TCN_SELCHANGING},
        {"a click", tab, IDC_TAB, (UINT)NM_CLICK},
    };
    for (const Notice& notice : ignored) {
        SCOPED_TRACE(notice.name);
        NotifyMain(notice.from, notice.id, notice.code);
        ExpectOnlyPageShown(PAGE_CPU);
        run->ClearMessages();
        Tick(0);
        EXPECT_EQ(PageTimers(), (std::vector<size_t>{1, 0, 0}));
    }

    NotifyMain(tab, IDC_TAB, TCN_SELCHANGE);
    ExpectOnlyPageShown(PAGE_PROCESS);
    run->ClearMessages();
    Tick(0);
    EXPECT_EQ(PageTimers(), (std::vector<size_t>{0, 1, 0}));
}

TEST_F(Ticks, FailedThreadTimesStoreZeroAndTheNextSampleStartsAfresh)
{
    Start();
    Tick(0);
    Tick(500);
    ASSERT_EQ(Text(CpuText()), CpuTextOf(75, 23003, 32768));
    Script([](sys::SimulatedSystem& system) { system.Fail("GetThreadTimes", 1); });
    Tick(500);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));
    EXPECT_EQ(TrayLevel(), 0);
    Tick(500); // no previous reading: a first sample again
    EXPECT_EQ(Text(CpuText()), CpuTextOf(0, 23003, 32768));
    Tick(500);
    EXPECT_EQ(Text(CpuText()), CpuTextOf(75, 23003, 32768));
}

} // namespace
} // namespace apptest
