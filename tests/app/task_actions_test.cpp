// The Task page's actions: Switch hides the main window and brings the selected window to the
// front, Close asks it to close, and a double-click jumps to its process on the Process page;
// each does nothing without a selected row, and the double-click only for the page's own list.
#include "task_test_support.h"

namespace apptest {
namespace {

sys::SimulatedProcess MakeProcess(uint32_t pid, const std::u16string& name)
{
    sys::SimulatedProcess process;
    process.pid = pid;
    process.exeName = name;
    return process;
}

class TaskActions : public TaskPageTest {
public:
    void SetUp() override
    {
        TaskPageTest::SetUp();
        // Windows 201 to 203 belong to processes 201 to 203; 204's process has no row.
        Script([](sys::SimulatedSystem& system) {
            system.processes = {MakeProcess(200, u"pelltrix.exe"), MakeProcess(201, u"alpha.exe"),
                                MakeProcess(202, u"bravo.exe"), MakeProcess(203, u"charlie.exe")};
        });
        OpenWindows({{201, u"Alpha"}, {202, u"Bravo"}, {203, u"Charlie"}, {204, u"Delta"}});
    }

    uint64_t Foreground()
    {
        uint64_t key = 0;
        Script([&](sys::SimulatedSystem& system) { key = system.foregroundKey; });
        return key;
    }
    int CloseRequests(uint64_t key)
    {
        int requests = -1;
        Script([&](sys::SimulatedSystem& system) {
            if (sys::SimulatedWindow* window = system.FindWindowByKey(key))
                requests = window->closeRequests;
        });
        return requests;
    }
    std::vector<int> AllCloseRequests()
    {
        std::vector<int> requests;
        Script([&](sys::SimulatedSystem& system) {
            for (const sys::SimulatedWindow& window : system.windows)
                requests.push_back(window.closeRequests);
        });
        return requests;
    }

    HWND ProcessList() { return Control(PAGE_PROCESS, IDC_PROCESSLIST); }
    // The item data (process ids) of the process list's selected rows.
    std::vector<LPARAM> SelectedProcesses()
    {
        std::vector<LPARAM> selected;
        for (const TaskRow& row : RowsOf(ProcessList()))
            if (row.selected)
                selected.push_back((LPARAM)row.window);
        return selected;
    }
    HWND Focus() { return run->OnUi([] { return GetFocus(); }); }

    // Clears the task list's selection, as no click can on a single-selection list.
    void ClearTaskSelection()
    {
        HWND list = TaskList();
        run->OnUi([&] {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            SendMessageW(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
        });
        ASSERT_TRUE(SelectedRows().empty());
    }
    // A notification to the Task page as a control would send it.
    void NotifyTaskPage(HWND from, UINT_PTR id, UINT code)
    {
        HWND page = TaskPage();
        run->OnUi([&] {
            NMHDR header{from, id, code};
            SendMessageW(page, WM_NOTIFY, id, (LPARAM)&header);
        });
    }
    // A tap on the tray icon shows the main window again.
    void ShowMainAgain()
    {
        TapTray(WM_LBUTTONDOWN);
        ASSERT_TRUE(Visible(main));
    }
};

TEST_F(TaskActions, SwitchHidesTheMainWindowAndBringsTheSelectedWindowForward)
{
    StartOnTaskPage();
    const struct {
        int row;
        uint64_t key;
    } cases[] = {{0, 201}, {2, 203}, {1, 202}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ClickRow(c.row);
        ClickButton(IDC_SWITCH);
        EXPECT_FALSE(Visible(main));
        EXPECT_EQ(Foreground(), c.key);
        ShowMainAgain();
    }
    // Nothing else was asked of the windows.
    EXPECT_EQ(AllCloseRequests(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TaskActions, SwitchToAWindowThatHasGoneStillHidesTheMainWindow)
{
    StartOnTaskPage();
    ClickRow(1);
    CloseWindows({202});
    ClickButton(IDC_SWITCH);
    EXPECT_FALSE(Visible(main));
    EXPECT_EQ(Foreground(), 0u);
    EXPECT_FALSE(run->Finished());
}

TEST_F(TaskActions, CloseAsksTheSelectedWindowAloneAndItsRowGoesAtTheNextRefresh)
{
    StartOnTaskPage();
    ClickRow(2);
    ClickButton(IDC_CLOSETASK);
    EXPECT_EQ(HandleOf(203), nullptr) << "the window closed on the request";
    // No refresh yet: the row stays; the main window and the page stay as they are.
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie", u"Delta"}));
    EXPECT_TRUE(Visible(main));
    EXPECT_TRUE(Visible(TaskPage()));
    EXPECT_EQ(AllCloseRequests(), (std::vector<int>{0, 0, 0}));
    Tick();
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Delta", u"Pelltrix"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(TaskActions, CloseOfAWindowThatRefusesLeavesItsRow)
{
    ChangeWindow(202, [](sys::SimulatedWindow& window) { window.closesOnRequest = false; });
    StartOnTaskPage();
    ClickRow(1);
    ClickButton(IDC_CLOSETASK);
    Tick();
    EXPECT_EQ(CloseRequests(202), 1);
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Pelltrix"}));
}

TEST_F(TaskActions, SwitchAndCloseWithoutASelectedRowDoNothing)
{
    StartOnTaskPage();
    ClearTaskSelection();
    for (int button : {IDC_SWITCH, IDC_CLOSETASK}) {
        SCOPED_TRACE(button);
        ClickButton(button);
        EXPECT_TRUE(Visible(main));
        EXPECT_EQ(Foreground(), 0u);
        EXPECT_EQ(AllCloseRequests(), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(TaskActions, ADoubleClickSelectsTheWindowsProcessAndShowsTheProcessPage)
{
    StartOnTaskPage();
    // The process list's first fill is in reverse snapshot order with its row 0 selected.
    ASSERT_EQ(SelectedProcesses(), (std::vector<LPARAM>{203}));
    DoubleClickRow(1);

    EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{202}));
    EXPECT_EQ(CurrentTab(), PAGE_PROCESS);
    ExpectOnlyPageShown(PAGE_PROCESS);
    EXPECT_EQ(Focus(), ProcessList());
    // nCurPage is 1: the next tick goes to the Process page.
    run->ClearMessages();
    Tick();
    EXPECT_EQ(PageTimers(), (std::vector<size_t>{0, 1, 0}));
}

TEST_F(TaskActions, ADoubleClickWithoutAProcessRowSwitchesAndKeepsTheProcessSelection)
{
    struct Case {
        const char* name;
        std::function<void(TaskActions&)> prepare;
        int row; // -1: no row selected; the list's notification is sent as the list sends it
    };
    const Case cases[] = {
        {"a process that has no row yet", [](TaskActions&) {}, 3},
        {"a window that has gone", [](TaskActions&) { CloseWindows({201}); }, 0},
        {"no row selected", [](TaskActions& test) { test.ClearTaskSelection(); }, -1},
    };
    StartOnTaskPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTab(PAGE_TASK);
        ASSERT_TRUE(Visible(TaskPage()));
        c.prepare(*this);
        if (c.row >= 0)
            DoubleClickRow(c.row);
        else
            NotifyTaskPage(TaskList(), IDC_TASKLIST, NM_DBLCLK);
        EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{203}));
        EXPECT_EQ(CurrentTab(), PAGE_PROCESS);
        ExpectOnlyPageShown(PAGE_PROCESS);
        EXPECT_EQ(Focus(), ProcessList());
    }
}

TEST_F(TaskActions, OnlyADoubleClickFromThePagesOwnListIsServed)
{
    StartOnTaskPage();
    ClickRow(1);
    struct Case {
        const char* name;
        int fromControl;
        UINT_PTR id;
        UINT code;
    };
    const Case cases[] = {
        {"another control", IDC_SWITCH, IDC_TASKLIST, (UINT)NM_DBLCLK},
        {"the list with another id", IDC_TASKLIST, IDC_SWITCH, (UINT)NM_DBLCLK},
        {"a single click", IDC_TASKLIST, IDC_TASKLIST, (UINT)NM_CLICK},
        {"a right click", IDC_TASKLIST, IDC_TASKLIST, (UINT)NM_RCLICK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotifyTaskPage(Control(PAGE_TASK, c.fromControl), c.id, c.code);
        EXPECT_EQ(CurrentTab(), PAGE_TASK);
        ExpectOnlyPageShown(PAGE_TASK);
        EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{203}));
    }
    // The same notification from the list itself is served.
    NotifyTaskPage(TaskList(), IDC_TASKLIST, NM_DBLCLK);
    EXPECT_EQ(CurrentTab(), PAGE_PROCESS);
    EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{202}));
}

} // namespace
} // namespace apptest

namespace apptest {
namespace {

class TaskKeyboard : public TaskActions {
protected:
    int FocusId()
    {
        return run->OnUi([] { return GetFocus() ? GetDlgCtrlID(GetFocus()) : -1; });
    }
};

// As Windows' dialog manager: Tab and Shift+Tab go round the page's tab stops in z-order,
// starting from the tab control that a click on a tab leaves the focus on. The page's layout
// moves each control with insert-after NULL (HWND_TOP) and without SWP_NOZORDER, so the last
// one it moves, Close, is on top: Close, Switch, list. Enter presses the focused push button,
// and elsewhere is the main window's IDOK, which it ignores.
TEST_F(TaskKeyboard, TabGoesRoundThePagesControlsAndEnterPressesTheFocusedButton)
{
    StartOnTaskPage();
    struct Step {
        bool shift;
        int focus;
    } steps[] = {{false, IDC_CLOSETASK}, {false, IDC_SWITCH}, {false, IDC_TASKLIST}, {false, IDC_CLOSETASK},
                 {true, IDC_TASKLIST},   {true, IDC_SWITCH},  {true, IDC_CLOSETASK}, {true, IDC_TASKLIST}};
    for (const Step& step : steps) {
        run->Key(VK_TAB, step.shift);
        EXPECT_EQ(FocusId(), step.focus) << (step.shift ? "Shift+Tab" : "Tab");
    }
    EXPECT_EQ(AllCloseRequests(), (std::vector<int>{0, 0, 0, 0}));

    // Enter on the list: the main window's IDOK, which does nothing.
    ASSERT_EQ(FocusId(), IDC_TASKLIST);
    run->Key(VK_RETURN);
    EXPECT_TRUE(Visible(main));
    EXPECT_EQ(Foreground(), 0u);

    // Enter on Switch presses it: the main window hides and the selected window comes forward.
    ASSERT_EQ(SelectedRows(), (std::vector<int>{0}));
    run->Key(VK_TAB, true);
    ASSERT_EQ(FocusId(), IDC_SWITCH);
    run->Key(VK_RETURN);
    EXPECT_FALSE(Visible(main));
    EXPECT_EQ(Foreground(), 201u);
    EXPECT_EQ(AllCloseRequests(), (std::vector<int>{0, 0, 0, 0}));
}

} // namespace
} // namespace apptest
