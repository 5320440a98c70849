// List view rows: insertion, deletion, walking, searching and state, checked against a plain
// model of rows (item data, text, image, selected) after every step, plus the item record's
// fields, sub-item texts and the state notifications.
#include <gtest/gtest.h>

#include <algorithm>

#include "listview_test_support.h"

namespace {

using listviewtest::ListFixture;
using listviewtest::Notice;

// What the rows should be.
struct ModelRow {
    std::u16string text;
    LPARAM param;
    int image;
    bool selected;
};

class ListItemsTest : public ListFixture {
protected:
    void SetUp() override
    {
        MakeList();
        ASSERT_EQ(InsertColumn(0, u"image name", 80), 0);
        ASSERT_EQ(InsertColumn(1, u"id", 60, LVCFMT_RIGHT), 1);
    }

    void ExpectRows(const std::vector<ModelRow>& model)
    {
        ASSERT_EQ(Send(LVM_GETITEMCOUNT), static_cast<LRESULT>(model.size()));
        for (size_t i = 0; i < model.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            char16_t buffer[64] = {};
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
            item.iItem = static_cast<int>(i);
            item.pszText = buffer;
            item.cchTextMax = 64;
            item.stateMask = LVIS_SELECTED;
            ASSERT_TRUE(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            EXPECT_EQ(std::u16string(buffer), model[i].text);
            EXPECT_EQ(item.lParam, model[i].param);
            EXPECT_EQ(item.iImage, model[i].image);
            EXPECT_EQ((item.state & LVIS_SELECTED) != 0, model[i].selected);
        }
        EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT),
                  std::count_if(model.begin(), model.end(), [](const ModelRow& row) { return row.selected; }));
    }
};

// Pointer-sized item data: a value above 32 bits must come back whole.
constexpr LPARAM kWide = static_cast<LPARAM>(0x7ABCDEF012345678LL);

TEST_F(ListItemsTest, InsertDeleteAndSelectFollowTheModelOfRows)
{
    enum class Op { Insert, Delete, Select };
    struct Step {
        Op op;
        int index;
        const char16_t* text;
        LPARAM param;
        int image;
        LRESULT expected;  // the message's answer
    };
    const Step steps[] = {
        {Op::Insert, 0, u"A", 10, 1, 0},
        {Op::Insert, 0, u"B", 11, 2, 0},           // at the top: A moves down
        {Op::Insert, 255, u"C", kWide, 3, 2},      // past the end appends
        {Op::Insert, 1, u"D", 13, 0, 1},
        {Op::Insert, -1, u"bad", 99, 0, -1},       // a negative index inserts nothing
        {Op::Select, 2, nullptr, 0, 0, TRUE},      // A
        {Op::Select, 3, nullptr, 0, 0, TRUE},      // C: single selection clears A
        {Op::Delete, 1, nullptr, 0, 0, TRUE},      // D goes; A and C move up
        {Op::Delete, 3, nullptr, 0, 0, FALSE},     // no row 3 any more
        {Op::Delete, -1, nullptr, 0, 0, FALSE},
        {Op::Insert, 0, u"E", 14, 4, 0},           // the selection moves down with C
        {Op::Delete, 3, nullptr, 0, 0, TRUE},      // the selected row goes, and its selection
        {Op::Select, 7, nullptr, 0, 0, FALSE},     // no such row
    };
    std::vector<ModelRow> model;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step.op) << " at " << step.index);
        LRESULT answer = 0;
        switch (step.op) {
        case Op::Insert:
            answer = InsertRow(step.index, step.text, step.param, step.image);
            if (step.index >= 0) {
                size_t at = std::min<size_t>(static_cast<size_t>(step.index), model.size());
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                             ModelRow{step.text, step.param, step.image, false});
            }
            break;
        case Op::Delete:
            answer = Send(LVM_DELETEITEM, static_cast<WPARAM>(step.index));
            if (step.index >= 0 && step.index < static_cast<int>(model.size()))
                model.erase(model.begin() + step.index);
            break;
        case Op::Select:
            answer = SetState(static_cast<WPARAM>(step.index), LVIS_SELECTED, LVIS_SELECTED);
            if (step.index >= 0 && step.index < static_cast<int>(model.size()))
                for (size_t i = 0; i < model.size(); ++i)
                    model[i].selected = static_cast<int>(i) == step.index;
            break;
        }
        EXPECT_EQ(answer, step.expected);
        ExpectRows(model);
    }
    EXPECT_TRUE(Send(LVM_DELETEALLITEMS));
    ExpectRows({});
}

TEST_F(ListItemsTest, InsertingAtIndex255AppendsUntilTheListHolds255Rows)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(InsertRow(255, u"row", 1000 + i), i);
    // With 256 rows the index is a real position: the new row lands at 255.
    EXPECT_EQ(InsertRow(255, u"late", 7), 255);
    EXPECT_EQ(ParamOf(255), 7);
    EXPECT_EQ(ParamOf(256), 1255);
}

TEST_F(ListItemsTest, GetNextItemWalksRowsAndFiltersByState)
{
    for (int i = 0; i < 5; ++i)
        InsertRow(i, u"row", 100 + i);
    Send(LVM_SETITEMSTATE, 0, 0);  // no record: refused, nothing changes
    SetState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Case {
        int start;
        UINT flags;
        LRESULT expected;
    };
    const Case cases[] = {
        {-1, LVNI_ALL, 0}, {0, LVNI_ALL, 1},  {3, LVNI_ALL, 4},       {4, LVNI_ALL, -1},
        {9, LVNI_ALL, -1}, {-1, LVNI_SELECTED, 3}, {3, LVNI_SELECTED, -1}, {2, LVNI_FOCUSED, 3},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " flags " << c.flags);
        EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(c.start), c.flags), c.expected);
    }
    Send(LVM_DELETEALLITEMS);
    EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL), -1);
}

TEST_F(ListItemsTest, FindItemByItemDataOrTextFromTheRowAfterTheStart)
{
    const std::u16string names[] = {u"init", u"Shell", u"shell", u"gwes", u"init"};
    for (int i = 0; i < 5; ++i)
        InsertRow(i, names[i], i == 4 ? kWide : 20 + i);
    struct Case {
        UINT flags;
        LPARAM param;
        const char16_t* text;
        int start;
        LRESULT expected;
    };
    const Case cases[] = {
        {LVFI_PARAM, 22, nullptr, -1, 2},
        {LVFI_PARAM, kWide, nullptr, -1, 4},
        {LVFI_PARAM, 22, nullptr, 2, -1},                 // the start row itself is not searched
        {LVFI_PARAM, 22, nullptr, 1, 2},
        {LVFI_PARAM, 77, nullptr, -1, -1},
        {LVFI_PARAM | LVFI_STRING, 23, u"init", -1, 3},   // LVFI_PARAM wins over the text
        {LVFI_STRING, 0, u"SHELL", -1, 1},                // letter case does not matter
        {LVFI_STRING, 0, u"shell", 1, 2},
        {LVFI_STRING, 0, u"she", -1, -1},                 // whole texts only
        {LVFI_PARTIAL, 0, u"gw", -1, 3},
        {LVFI_STRING, 0, u"init", 4, -1},
        {LVFI_STRING | LVFI_WRAP, 0, u"init", 0, 4},
        {LVFI_STRING | LVFI_WRAP, 0, u"gwes", 3, 3},      // wraps round to the start row
        {LVFI_STRING, 0, nullptr, -1, -1},
        {0, 0, u"init", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " from " << c.start);
        LVFINDINFOW find{};
        find.flags = c.flags;
        find.lParam = c.param;
        find.psz = c.text;
        EXPECT_EQ(Send(LVM_FINDITEMW, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.expected);
    }
    EXPECT_EQ(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), 0), -1);
}

TEST_F(ListItemsTest, ItemRecordsReadAndWriteOnlyWhatTheirMaskNames)
{
    InsertRow(0, u"explorer.exe", 5, 2);
    ASSERT_TRUE(SetSubItemText(0, 1, u"00000ABC"));
    EXPECT_EQ(TextOf(0, 1), u"00000ABC");
    EXPECT_EQ(TextOf(0, 0), u"explorer.exe");
    EXPECT_FALSE(SetSubItemText(0, 5, u"no column shows it"));
    EXPECT_FALSE(SetSubItemText(3, 1, u"no row"));

    // A short buffer gets what fits and a terminator; LVM_GETITEMTEXTW answers the count.
    char16_t small[5] = {u'x', u'x', u'x', u'x', u'x'};
    LVITEMW item{};
    item.pszText = small;
    item.cchTextMax = 5;
    EXPECT_EQ(Send(LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)), 4);
    EXPECT_EQ(std::u16string(small), u"expl");

    // LVM_SETITEMW with only LVIF_IMAGE leaves text and data alone.
    LVITEMW change{};
    change.mask = LVIF_IMAGE;
    change.iItem = 0;
    change.iImage = 7;
    EXPECT_TRUE(Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)));
    LVITEMW read{};
    read.mask = LVIF_IMAGE | LVIF_PARAM;
    read.iItem = 0;
    read.lParam = -1;
    ASSERT_TRUE(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.iImage, 7);
    EXPECT_EQ(read.lParam, 5);
    EXPECT_EQ(TextOf(0), u"explorer.exe");

    // The state comes back through the caller's mask only.
    SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    read.mask = LVIF_STATE;
    read.stateMask = LVIS_FOCUSED;
    ASSERT_TRUE(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.state, static_cast<UINT>(LVIS_FOCUSED));
    EXPECT_EQ(Send(LVM_GETITEMSTATE, 0, LVIS_SELECTED), LVIS_SELECTED);

    // Bad records and rows fail cleanly.
    read.iItem = 1;
    EXPECT_FALSE(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_FALSE(Send(LVM_GETITEMW, 0, 0));
    EXPECT_FALSE(Send(LVM_SETITEMW, 0, 0));
    EXPECT_EQ(Send(LVM_INSERTITEMW, 0, 0), -1);
    EXPECT_EQ(Send(LVM_GETITEMSTATE, 4, LVIS_SELECTED), 0);
    LVITEMW subItemInsert{};
    subItemInsert.iSubItem = 1;
    EXPECT_EQ(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&subItemInsert)), -1);
}

TEST_F(ListItemsTest, SetItemStateNotifiesEveryRowThatChangesOldSelectionFirst)
{
    for (int i = 0; i < 3; ++i)
        InsertRow(i, u"row", 40 + i);
    TakeNotices();
    struct Case {
        int row;
        UINT state;
        UINT mask;
        std::vector<std::vector<int>> changes;  // item, old state, new state
        std::vector<int> selectedAfter;
    };
    const Case cases[] = {
        {1, LVIS_SELECTED, LVIS_SELECTED, {{1, 0, LVIS_SELECTED}}, {1}},
        {1, LVIS_SELECTED, LVIS_SELECTED, {}, {1}},  // already so: no notice
        {2, LVIS_SELECTED, LVIS_SELECTED, {{1, LVIS_SELECTED, 0}, {2, 0, LVIS_SELECTED}}, {2}},
        {0, LVIS_FOCUSED, LVIS_FOCUSED, {{0, 0, LVIS_FOCUSED}}, {2}},
        {1, LVIS_FOCUSED, LVIS_FOCUSED, {{0, LVIS_FOCUSED, 0}, {1, 0, LVIS_FOCUSED}}, {2}},  // one focus only
        {-1, 0, LVIS_SELECTED, {{2, LVIS_SELECTED, 0}}, {}},
        {-1, LVIS_SELECTED, LVIS_SELECTED, {}, {}},  // a single-selection list does not select all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " state " << c.state << " mask " << c.mask);
        EXPECT_TRUE(SetState(static_cast<WPARAM>(c.row), c.state, c.mask));
        std::vector<Notice> changed = OfCode(TakeNotices(), LVN_ITEMCHANGED);
        ASSERT_EQ(changed.size(), c.changes.size());
        for (size_t i = 0; i < changed.size(); ++i) {
            EXPECT_EQ(changed[i].from, list);
            EXPECT_EQ(changed[i].id, static_cast<UINT_PTR>(listviewtest::kListId));
            EXPECT_EQ(changed[i].item, c.changes[i][0]);
            EXPECT_EQ(changed[i].oldState & (LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(c.changes[i][1]));
            EXPECT_EQ(changed[i].newState & (LVIS_SELECTED | LVIS_FOCUSED), static_cast<UINT>(c.changes[i][2]));
            EXPECT_EQ(changed[i].param, 40 + c.changes[i][0]);
        }
        EXPECT_EQ(RowsWithState(LVIS_SELECTED), c.selectedAfter);
    }
}

TEST_F(ListItemsTest, SelectingRow0OfAnEmptyListDoesNothing)
{
    EXPECT_FALSE(SetState(0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT), 0);
    EXPECT_EQ(Send(LVM_GETITEMCOUNT), 0);
}

// A list made by the test itself, in the style the case needs.
class ListStyleTest : public ListFixture {};

TEST_F(ListStyleTest, WithoutSingleSelectionRowsKeepTheirSelectionAndAllCanBeSelected)
{
    MakeList(LVS_REPORT);
    InsertColumn(0, u"Task", 100);
    for (int i = 0; i < 6; ++i)
        InsertRow(i, u"row", 60 + i);
    SetState(2, LVIS_SELECTED, LVIS_SELECTED);
    SetState(5, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(RowsWithState(LVIS_SELECTED), (std::vector<int>{2, 5}));
    EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(Send(LVM_GETNEXTITEM, 2, LVNI_SELECTED), 5);
    SetState(static_cast<WPARAM>(-1), LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT), 6);
    // An item inserted selected keeps the others selected here.
    InsertRow(0, u"new", 59, 0, LVIS_SELECTED);
    EXPECT_EQ(Send(LVM_GETSELECTEDCOUNT), 7);
}

TEST_F(ListItemsTest, AnItemInsertedSelectedTakesTheSingleSelection)
{
    InsertRow(0, u"a", 1, 0, LVIS_SELECTED);
    InsertRow(1, u"b", 2);
    TakeNotices();
    EXPECT_EQ(InsertRow(0, u"c", 3, 0, LVIS_SELECTED), 0);
    EXPECT_EQ(RowsWithState(LVIS_SELECTED), std::vector<int>{0});
    std::vector<Notice> changed = OfCode(TakeNotices(), LVN_ITEMCHANGED);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].param, 1);  // "a" lost it first
    EXPECT_EQ(changed[1].param, 3);
}

}  // namespace
