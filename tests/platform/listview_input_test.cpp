// List view input through the test driver: clicks select and notify, double clicks send
// NM_DBLCLK once the row is selected, keys move the selection and keep it in view, and the
// list scrolls by wheel and by its own scroll bar, which comes and goes with the rows.
#include <gtest/gtest.h>

#include <set>

#include "listview_test_support.h"

namespace {

using listviewtest::ListFixture;
using listviewtest::Notice;

class ListInputTest : public ListFixture {
protected:
    void Fill(int rows)
    {
        InsertColumn(0, u"image name", 80);
        InsertColumn(1, u"id", 60, LVCFMT_RIGHT);
        for (int i = 0; i < rows; ++i)
            InsertRow(i, u"process", 500 + i);
        TakeNotices();
    }

    // A point inside a row's cell of the given column (0 or 1 here).
    POINT PointIn(int row, int column)
    {
        RECT rc = ItemRect(row);
        int x = column == 0 ? 20 : 80 + 30;
        return POINT{x, (rc.top + rc.bottom) / 2};
    }

    // Where rows start: under the header, read while the list shows its first row on top.
    int HeaderBottom()
    {
        if (headerBottom_ < 0) {
            EXPECT_EQ(Send(LVM_GETTOPINDEX), 0);
            headerBottom_ = ItemRect(0).top;
            EXPECT_GT(headerBottom_, 0) << "the header takes room";
        }
        return headerBottom_;
    }

    bool RowFullyShown(int row)
    {
        RECT rc = ItemRect(row);
        return rc.top >= HeaderBottom() && rc.bottom <= Client().bottom;
    }

    int headerBottom_ = -1;

    std::vector<UINT> Codes(const std::vector<Notice>& notices)
    {
        std::vector<UINT> codes;
        for (const Notice& notice : notices)
            codes.push_back(notice.code);
        return codes;
    }
};

TEST_F(ListInputTest, AClickSelectsTheRowUnderTheMouseFocusesTheListAndNotifies)
{
    MakeList();
    Fill(5);
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    struct Case {
        int row;
        int column;
        int previous;  // the row that loses the selection, or -1
    };
    const Case cases[] = {{1, 0, -1}, {3, 1, 1}, {0, 0, 3}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click row " << c.row);
        POINT at = PointIn(c.row, c.column);
        run.Click(list, at.x, at.y);
        Pause();
        std::vector<Notice> notices = TakeNotices();
        std::vector<UINT> expected;
        if (first)
            expected.push_back(NM_SETFOCUS);
        if (c.previous >= 0)
            expected.push_back(LVN_ITEMCHANGED);
        expected.push_back(LVN_ITEMCHANGED);
        expected.push_back(NM_CLICK);
        ASSERT_EQ(Codes(notices), expected);
        first = false;
        std::vector<Notice> changed = OfCode(notices, LVN_ITEMCHANGED);
        if (c.previous >= 0) {
            EXPECT_EQ(changed.front().item, c.previous);
            EXPECT_EQ(changed.front().newState & LVIS_SELECTED, 0u);
        }
        EXPECT_EQ(changed.back().item, c.row);
        EXPECT_EQ(changed.back().newState & (LVIS_SELECTED | LVIS_FOCUSED),
                  static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
        EXPECT_EQ(changed.back().param, 500 + c.row);
        const Notice& click = notices.back();
        EXPECT_EQ(click.item, c.row);
        EXPECT_EQ(click.param, 500 + c.row);
        EXPECT_EQ(click.point.x, at.x);
        EXPECT_EQ(click.point.y, at.y);
        EXPECT_EQ(click.selectedThen, c.row);
        EXPECT_EQ(RowsWithState(LVIS_SELECTED), std::vector<int>{c.row});
        EXPECT_EQ(run.OnUi([] { return GetFocus(); }), list);
    }
}

TEST_F(ListInputTest, ClicksOutsideTheRowsClearTheSelectionAndTheHeaderDoesNotClick)
{
    struct Case {
        const char* name;
        bool fullRow;
        int row;      // -1: below the last row; -2: on the header
        int column;
        std::vector<int> selectedAfter;
        std::vector<UINT> codes;
    };
    const Case cases[] = {
        {"second column, label-only selection", false, 2, 1, {}, {LVN_ITEMCHANGED, NM_CLICK}},
        {"second column, full-row selection", true, 2, 1, {2}, {LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}},
        {"below the rows", true, -1, 0, {}, {LVN_ITEMCHANGED, NM_CLICK}},
        {"header", true, -2, 0, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeList();
        Fill(3);
        Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, c.fullRow ? LVS_EX_FULLROWSELECT : 0);
        run.OnUi([&] { SetFocus(list); });
        SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        TakeNotices();
        POINT at = c.row >= 0 ? PointIn(c.row, c.column) : POINT{20, c.row == -1 ? Client().bottom - 3 : 2};
        run.Click(list, at.x, at.y);
        Pause();
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(Codes(notices), c.codes);
        if (!notices.empty()) {
            EXPECT_EQ(notices.back().item, c.selectedAfter.empty() ? -1 : c.selectedAfter[0]);
        }
        EXPECT_EQ(RowsWithState(LVIS_SELECTED), c.selectedAfter);
        run.OnUi([&] { DestroyWindow(host); });
    }
}

TEST_F(ListInputTest, ADoubleClickSendsNmDblClkAfterTheClickSelectedTheRow)
{
    MakeList();
    Fill(4);
    for (int row : {2, 0, 3}) {
        SCOPED_TRACE(testing::Message() << "double click row " << row);
        POINT at = PointIn(row, 0);
        run.DoubleClick(list, at.x, at.y);
        Pause();
        std::vector<Notice> notices = TakeNotices();
        ASSERT_FALSE(notices.empty());
        const Notice& last = notices.back();
        EXPECT_EQ(last.code, NM_DBLCLK);
        EXPECT_EQ(last.from, list);
        EXPECT_EQ(last.id, static_cast<UINT_PTR>(listviewtest::kListId));
        EXPECT_EQ(last.item, row);
        EXPECT_EQ(last.selectedThen, row) << "the row is selected when NM_DBLCLK arrives";
        EXPECT_EQ(OfCode(notices, NM_DBLCLK).size(), 1u);
        EXPECT_EQ(OfCode(notices, NM_CLICK).size(), 1u) << "the first press is a click";
    }
}

TEST_F(ListInputTest, AParentThatDestroysTheListInANotificationStopsItCleanly)
{
    // The list loses the focus as it goes, and says so last.
    struct Case {
        UINT code;
        std::vector<UINT> seen;
    };
    const Case cases[] = {
        {NM_SETFOCUS, {NM_SETFOCUS, NM_KILLFOCUS}},
        {LVN_ITEMCHANGED, {NM_SETFOCUS, LVN_ITEMCHANGED, NM_KILLFOCUS}},  // the old row's notice
        {NM_CLICK, {NM_SETFOCUS, LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK, NM_KILLFOCUS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destroyed on " << static_cast<int>(c.code));
        MakeList();
        Fill(4);
        SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        TakeNotices();
        run.OnUi([&] { listviewtest::DestroyListOnCode() = c.code; });
        POINT at = PointIn(2, 0);
        run.Click(list, at.x, at.y);
        Pause();
        EXPECT_EQ(Codes(TakeNotices()), c.seen);
        EXPECT_FALSE(run.OnUi([&] { return IsWindow(list); }));
        EXPECT_TRUE(run.OnUi([&] { return IsWindow(host); })) << "the host goes on";
        run.OnUi([&] { DestroyWindow(host); });
    }
}

TEST_F(ListInputTest, FocusNotificationsFollowTheKeyboardFocus)
{
    MakeList();
    Fill(2);
    run.OnUi([&] { SetFocus(list); });
    run.OnUi([&] { SetFocus(host); });
    std::vector<Notice> notices = TakeNotices();
    EXPECT_EQ(Codes(notices), (std::vector<UINT>{NM_SETFOCUS, NM_KILLFOCUS}));
}

TEST_F(ListInputTest, KeysMoveTheSelectionAndScrollItIntoView)
{
    MakeList();
    const int count = 40;
    Fill(count);
    int perPage = static_cast<int>(Send(LVM_GETCOUNTPERPAGE));
    ASSERT_GT(perPage, 2);
    ASSERT_LT(perPage, count);
    HeaderBottom();
    run.OnUi([&] { SetFocus(list); });
    struct Case {
        UINT key;
        int row;
    };
    const int step = perPage - 1;
    const Case cases[] = {
        {VK_DOWN, 0},  // no focused row yet: the first row
        {VK_DOWN, 1},
        {VK_UP, 0},
        {VK_UP, 0},
        {VK_NEXT, perPage - 1},             // the bottom of the page first
        {VK_NEXT, perPage - 1 + step},      // then a page further
        {VK_PRIOR, perPage - 1},            // the top of the page
        {VK_END, count - 1},
        {VK_DOWN, count - 1},
        {VK_PRIOR, count - perPage},
        {VK_HOME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " to row " << c.row);
        run.Key(c.key);
        EXPECT_EQ(RowsWithState(LVIS_SELECTED), std::vector<int>{c.row});
        EXPECT_EQ(RowsWithState(LVIS_FOCUSED), std::vector<int>{c.row});
        EXPECT_TRUE(RowFullyShown(c.row));
    }
    EXPECT_EQ(Send(LVM_GETTOPINDEX), 0);
    // The selection moved by key is the one the parent hears of.
    TakeNotices();
    run.Key(VK_END);
    std::vector<Notice> changed = OfCode(TakeNotices(), LVN_ITEMCHANGED);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back().item, count - 1);
    EXPECT_EQ(Send(LVM_GETTOPINDEX), count - perPage);
}

TEST_F(ListInputTest, TheScrollBarComesWithOverflowingRowsAndNarrowsTheClientArea)
{
    MakeList();
    Fill(0);
    int perPage = static_cast<int>(Send(LVM_GETCOUNTPERPAGE));
    int fullWidth = Client().right;
    int barWidth = run.OnUi([] { return GetSystemMetrics(SM_CXVSCROLL); });
    struct Case {
        int rows;
        bool bar;
    };
    const Case cases[] = {{perPage, false}, {perPage + 1, true}, {3 * perPage, true}, {perPage, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        while (Send(LVM_GETITEMCOUNT) < c.rows)
            InsertRow(0, u"p", 1);
        while (Send(LVM_GETITEMCOUNT) > c.rows)
            Send(LVM_DELETEITEM, 0);
        DWORD style = run.OnUi([&] { return static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)); });
        EXPECT_EQ((style & WS_VSCROLL) != 0, c.bar);
        EXPECT_EQ(Client().right, c.bar ? fullWidth - barWidth : fullWidth);
        EXPECT_LE(Send(LVM_GETTOPINDEX), std::max(0, c.rows - perPage)) << "the top stays in range";
        if (c.rows == 3 * perPage)
            Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(c.rows - 1), FALSE);  // scrolled to the end
    }
}

TEST_F(ListInputTest, EnsureVisibleWheelAndScrollBarMoveTheTopIndex)
{
    MakeList();
    const int count = 50;
    Fill(count);
    int perPage = static_cast<int>(Send(LVM_GETCOUNTPERPAGE));
    int maxTop = count - perPage;
    RECT client = Client();
    int barX = client.right + 6;
    int arrow = run.OnUi([] { return GetSystemMetrics(SM_CXVSCROLL); });
    HeaderBottom();
    enum class Action { EnsureVisible, Wheel, ClickBar, DragThumbTo };
    struct Case {
        const char* name;
        Action action;
        int value;
        int top;
    };
    const Case cases[] = {
        {"ensure the last row visible", Action::EnsureVisible, count - 1, maxTop},
        {"ensure a row above visible", Action::EnsureVisible, 5, 5},
        {"a visible row changes nothing", Action::EnsureVisible, 6, 5},
        {"wheel down a notch", Action::Wheel, -120, 8},
        {"wheel up two notches", Action::Wheel, 240, 2},
        {"half a notch waits", Action::Wheel, -60, 2},
        {"the other half scrolls", Action::Wheel, -60, 5},
        {"wheel past the top", Action::Wheel, 1200, 0},
        {"down arrow", Action::ClickBar, client.bottom - arrow / 2, 1},
        {"up arrow", Action::ClickBar, arrow / 2, 0},
        {"up arrow at the top", Action::ClickBar, arrow / 2, 0},
        {"track below the thumb", Action::ClickBar, client.bottom - arrow - 2, perPage},
        {"track above the thumb", Action::ClickBar, arrow + 1, 0},
        {"drag the thumb to the bottom", Action::DragThumbTo, client.bottom + 40, maxTop},
        {"drag the thumb to the top", Action::DragThumbTo, -40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.action) {
        case Action::EnsureVisible:
            EXPECT_TRUE(Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(c.value), FALSE));
            break;
        case Action::Wheel:
            Send(WM_MOUSEWHEEL, MAKEWPARAM(0, c.value), 0);
            break;
        case Action::ClickBar:
            run.Click(list, barX, c.value);
            Pause();
            break;
        case Action::DragThumbTo: {
            // The thumb sits at the top of the track or at its bottom; grab it where it is.
            int top = static_cast<int>(Send(LVM_GETTOPINDEX));
            int grabY = top == 0 ? arrow + 3 : client.bottom - arrow - 3;
            run.PressMouse(list, barX, grabY);
            run.ReleaseMouse(list, barX, c.value);
            Pause();
            break;
        }
        }
        EXPECT_EQ(Send(LVM_GETTOPINDEX), c.top);
        EXPECT_EQ(ItemRect(c.top).top, HeaderBottom()) << "the top row sits under the header";
    }
    EXPECT_FALSE(Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(count), FALSE));
    EXPECT_TRUE(RowsWithState(LVIS_SELECTED).empty()) << "scrolling selects nothing";
}

}  // namespace
