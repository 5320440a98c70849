// The list-view row helpers on lists of the test's own: the item data of the first selected
// row, selection by key on single- and multi-selection lists, pointer-sized item data, and
// windows that are no list.
#include <cstring>
#include <functional>

#include "pages/process/list_rows.h"
#include "pages/process/process_list.h"
#include "process_test_support.h"

namespace apptest {
namespace {

// Item data above 32 bits where the host has them: a window handle may use them.
constexpr LPARAM kWide = sizeof(LPARAM) > 4 ? (LPARAM)((unsigned long long)0x5 << 32 | 0x00000ABCu) : 0x7ABC;
// The low 32 bits of kWide on a 64-bit host. A lookup that compared only those bits would take the
// two for one value. On a 32-bit host kWide is 0x7ABC, which still differs from 0xABC.
constexpr LPARAM kLowHalfOfWide = 0xABC;

// Each test gets a program run with its own UI thread. Every window call goes through run->OnUi,
// because a window belongs to the thread that created it and its messages are handled there.
class RowHelpers : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Starts the run whose UI thread pumps messages. OnUi hands each lambda to that thread and
        // returns the lambda's result.
        run = std::make_unique<w32test::ProgramRun>(u"", nullptr, w32test::MessageLoopEntry);
        run->OnUi([] {
            // The list-view classes must be registered before any WC_LISTVIEWW window is made.
            // Without this, CreateWindowExW in MakeList returns null and the ASSERT_NE checks stop
            // the test.
            INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
            InitCommonControlsEx(&classes);
        });
        // A popup Static window is the parent of every list and button. Destroying it in TearDown
        // also destroys any child left alive, such as the list in RowsBelowTheVisiblePartCount,
        // which is never destroyed by hand.
        host = run->OnUi([&] {
            return CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        });
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        run->OnUi([&] { DestroyWindow(host); });
    }

    // A report list with one row per item data, in order, and the given rows selected.
    HWND MakeList(bool singleSelection, const std::vector<LPARAM>& params, const std::vector<int>& selected)
    {
        return run->OnUi([&] {
            // LVS_SINGLESEL makes the control itself drop the old selection when another row is
            // selected. The single-selection cases expect exactly that.
            DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
            if (singleSelection)
                style |= LVS_SINGLESEL;
            HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", style, 0, 0, 200, 300, host, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 100;
            // Gives the report view one column, 100 pixels wide, to show the rows in.
            SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
            for (size_t index = 0; index < params.size(); ++index) {
                LVITEMW item{};
                item.mask = LVIF_TEXT | LVIF_PARAM;
                // Inserting at the current count appends, so row i carries params[i].
                item.iItem = (int)index;
                item.pszText = (LPWSTR)u"row";
                item.lParam = params[index];
                SendMessageW(list, LVM_INSERTITEMW, 0, (LPARAM)&item);
            }
            // The selection is set only after every row exists. Because stateMask is
            // LVIS_SELECTED, only the selected bit changes and focus is left alone.
            for (int row : selected) {
                LVITEMW item{};
                item.state = LVIS_SELECTED;
                item.stateMask = LVIS_SELECTED;
                SendMessageW(list, LVM_SETITEMSTATE, row, (LPARAM)&item);
            }
            return list;
        });
    }

    // Returns the row indexes, ascending, whose state has any bit of the given mask.
    // LVM_GETITEMSTATE takes the mask in lParam and returns only those bits.
    std::vector<int> RowsInState(HWND list, UINT state)
    {
        return run->OnUi([&] {
            std::vector<int> rows;
            int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
            for (int row = 0; row < count; ++row)
                if (SendMessageW(list, LVM_GETITEMSTATE, row, state) != 0)
                    rows.push_back(row);
            return rows;
        });
    }

    HWND host = nullptr;
};

TEST_F(RowHelpers, GetSelectedItemParamReadsTheFirstSelectedRow)
{
    struct Case {
        const char* name;
        bool singleSelection;
        std::vector<LPARAM> params;
        std::vector<int> selected;
        LPARAM expected;
    };
    // The {5, 2} case selects row 5 before row 2, so the result cannot depend on the order of
    // selection. The first selected row in row order is row 2, whose data is 30. The pointer-sized
    // case needs kWide back whole, not its low half.
    const Case cases[] = {
        {"an empty list", true, {}, {}, 0},
        {"no row selected", true, {10, 20, 30}, {}, 0},
        {"row 0 selected", true, {10, 20, 30}, {0}, 10},
        {"the last row selected", true, {10, 20, 30}, {2}, 30},
        {"rows 2 and 5 selected give row 2's", false, {10, 20, 30, 40, 50, 60, 70}, {5, 2}, 30},
        {"pointer-sized item data comes back whole", true, {kLowHalfOfWide, kWide}, {1}, kWide},
    };
    // Each case builds a fresh list and destroys it, so no selection carries over to the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(c.singleSelection, c.params, c.selected);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(run->OnUi([&] { return GetSelectedItemParam(list); }), c.expected);
        run->OnUi([&] { DestroyWindow(list); });
    }
}

TEST_F(RowHelpers, SelectItemByParamSelectsEveryRowOfTheKey)
{
    struct Case {
        const char* name;
        bool singleSelection;
        std::vector<LPARAM> params;
        std::vector<int> selectedBefore;
        LPARAM key;
        std::vector<int> selectedAfter;
    };
    // With multi-selection, rows 0 and 2 carry key 10 and are added to row 3, which was already
    // selected, giving {0, 2, 3}. With single selection, selecting row 2 for key 30 drops row 0. A
    // key matching kWide only in its low half must select nothing.
    const Case cases[] = {
        {"a key no row carries leaves the selection", true, {10, 20, 30}, {1}, 99, {1}},
        {"a key no row carries leaves no selection", true, {10, 20, 30}, {}, 99, {}},
        {"on a single-selection list the key's row replaces the selection", true, {10, 20, 30}, {0}, 30, {2}},
        {"on a multi-selection list every row of the key is added", false, {10, 20, 10, 30}, {3}, 10, {0, 2, 3}},
        {"a key equal in its low 32 bits only selects nothing", true, {kWide}, {}, kLowHalfOfWide, {}},
        {"a pointer-sized key selects its row", true, {kLowHalfOfWide, kWide, 30}, {0}, kWide, {1}},
        {"an empty list", true, {}, {}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(c.singleSelection, c.params, c.selectedBefore);
        ASSERT_NE(list, nullptr);
        // Focus and top row are recorded first, so the test can check that the helper changes the
        // selection only: it moves no focus and scrolls nothing.
        std::vector<int> focusedBefore = RowsInState(list, LVIS_FOCUSED);
        int topBefore = run->OnUi([&] { return (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0); });
        run->OnUi([&] { SelectItemByParam(list, c.key); });
        EXPECT_EQ(RowsInState(list, LVIS_SELECTED), c.selectedAfter);
        EXPECT_EQ(RowsInState(list, LVIS_FOCUSED), focusedBefore) << "no focus is set";
        EXPECT_EQ(run->OnUi([&] { return (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0); }), topBefore);
        run->OnUi([&] { DestroyWindow(list); });
    }
}

// The selected row far down a long list is neither scrolled into view nor missed.
TEST_F(RowHelpers, RowsBelowTheVisiblePartCount)
{
    // 300 rows do not fit in a list 300 pixels high, so row 298, carrying data 299, lies below the
    // part shown.
    std::vector<LPARAM> params;
    for (LPARAM param = 1; param <= 300; ++param)
        params.push_back(param);
    HWND list = MakeList(true, params, {});
    run->OnUi([&] { SelectItemByParam(list, 299); });
    EXPECT_EQ(RowsInState(list, LVIS_SELECTED), std::vector<int>{298});
    // A top index still 0 means the helper did not scroll the found row into view.
    EXPECT_EQ(run->OnUi([&] { return (int)SendMessageW(list, LVM_GETTOPINDEX, 0, 0); }), 0) << "not scrolled";
    EXPECT_EQ(run->OnUi([&] { return GetSelectedItemParam(list); }), 299);
}

// The prune deletes exactly the rows whose id is not seen, wherever they lie and however many
// lie together; the rows that stay keep their order and their selection.
TEST_F(RowHelpers, PruneDeletesTheUnseenRowsAndKeepsTheRest)
{
    struct Case {
        const char* name;
        bool singleSelection;
        std::vector<LPARAM> params;
        std::vector<int> selected;
        // Every case lists its ids ascending, as this field's comment asks.
        std::vector<DWORD> seen; // ascending
        std::vector<LPARAM> paramsAfter;
        std::vector<LPARAM> selectedAfter;
    };
    // For the run case, ids 50, 40 and 30 are not seen, so three rows together go and {70, 60, 20,
    // 10} remain. The selected row 5 (data 20) becomes row 2 and stays selected. The kWide row
    // goes even though its low half 0xABC is seen.
    const Case cases[] = {
        {"every row seen", true, {50, 40, 30, 20, 10}, {2}, {10, 20, 30, 40, 50}, {50, 40, 30, 20, 10}, {30}},
        {"the first row gone", true, {50, 40, 30}, {1}, {30, 40}, {40, 30}, {40}},
        {"the last row gone", true, {50, 40, 30}, {0}, {40, 50}, {50, 40}, {50}},
        {"a run of rows together gone", true, {70, 60, 50, 40, 30, 20, 10}, {5}, {10, 20, 60, 70}, {70, 60, 20, 10},
         {20}},
        {"every other row gone", true, {60, 50, 40, 30, 20, 10}, {4}, {20, 40, 60}, {60, 40, 20}, {20}},
        {"the selected row gone: no row is selected", true, {50, 40, 30}, {1}, {30, 50}, {50, 30}, {}},
        {"every row gone", true, {50, 40, 30}, {0}, {}, {}, {}},
        {"seen ids without rows change nothing", true, {30}, {0}, {5, 30, 99}, {30}, {30}},
        {"id 0 seen like any other", true, {0, 40, 30}, {0}, {0, 30}, {0, 30}, {0}},
        {"item data past 32 bits is no id", true, {kWide, 30}, {}, {(DWORD)kLowHalfOfWide, 30}, {30}, {}},
        {"several selected rows keep their selection", false, {50, 40, 30, 20, 10}, {0, 2, 4}, {10, 30, 40},
         {40, 30, 10}, {30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = MakeList(c.singleSelection, c.params, c.selected);
        ASSERT_NE(list, nullptr);
        // PruneProcessRows returns 1 in every case, including one that empties the list.
        EXPECT_EQ(run->OnUi([&] { return PruneProcessRows(list, c.seen.data(), (int)c.seen.size()); }), 1);
        std::vector<LPARAM> params = run->OnUi([&] {
            std::vector<LPARAM> read;
            // Walks the rows as GetNextListRow yields them, starting from -1 and stopping when it
            // returns -1.
            for (int row = GetNextListRow(list, -1); row != -1; row = GetNextListRow(list, row))
                read.push_back(GetListRowParam(list, row));
            return read;
        });
        EXPECT_EQ(params, c.paramsAfter);
        std::vector<LPARAM> selectedParams;
        // Selected row indexes are turned into item data through the list just read, so selection
        // is checked by id rather than by position.
        for (int row : RowsInState(list, LVIS_SELECTED))
            selectedParams.push_back(params[(size_t)row]);
        EXPECT_EQ(selectedParams, c.selectedAfter);
        run->OnUi([&] { DestroyWindow(list); });
    }
}

// Windows that are no list view: the helpers return at once, reading 0 and selecting nothing.
TEST_F(RowHelpers, WindowsThatAreNoListGiveZero)
{
    // Three handles that are no list: null, a window of another class, and a destroyed list whose
    // handle no longer names a window.
    HWND button = run->OnUi([&] {
        return CreateWindowExW(0, u"Button", u"B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 50, 20, host, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    });
    HWND gone = MakeList(true, {10, 20}, {0});
    run->OnUi([&] { DestroyWindow(gone); });
    struct Case {
        const char* name;
        HWND hwnd;
    };
    const Case cases[] = {{"no window", nullptr}, {"a button", button}, {"a destroyed list", gone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run->OnUi([&] { return GetSelectedItemParam(c.hwnd); }), 0);
        // SelectItemByParam is only required to return here. Afterwards the test checks that the
        // button still exists.
        run->OnUi([&] { SelectItemByParam(c.hwnd, 10); });
    }
    EXPECT_TRUE(run->OnUi([&] { return IsWindow(button) != FALSE; }));
}

// The process list's own functions given no list: each returns at once with its result for
// that case.
TEST_F(RowHelpers, ProcessListFunctionsWithoutAListRefuse)
{
    // The simulated system holds one process, id 1, matching the record. Given a null list, three
    // of the functions return 0, while PruneProcessRows returns 1, the same result it gives on a
    // real list.
    SetProcesses({{1, u"one.exe"}});
    PROCESSENTRY32 record{};
    record.dwSize = sizeof(record);
    record.th32ProcessID = 1;
    DWORD seenPids[] = {1};
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
    };
    const Case cases[] = {
        {"SetupProcessList", [] { return SetupProcessList(nullptr); }, 0},
        {"RefreshProcessList", [] { return RefreshProcessList(nullptr); }, 0},
        {"AddProcessRow", [&] { return AddProcessRow(nullptr, &record); }, 0},
        {"PruneProcessRows", [&] { return PruneProcessRows(nullptr, seenPids, 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OnUi runs the stored std::function on the UI thread and returns its int, which is
        // compared with the case's result.
        EXPECT_EQ(run->OnUi(c.call), c.result);
    }
}

}  // namespace
}  // namespace apptest
