// List view columns: insertion and reading back, widths from the low 16 bits of lParam, and the
// two automatic widths (the cells alone, or the cells and the title, filling the rest of the
// list on the last column).
#include <gtest/gtest.h>

#include "listview_test_support.h"

namespace {

using listviewtest::ListFixture;

class ListColumnsTest : public ListFixture {
protected:
    void SetUp() override { MakeList(); }

    std::u16string TitleOf(int column)
    {
        char16_t buffer[32] = {};
        LVCOLUMNW read{};
        read.mask = LVCF_TEXT;
        read.pszText = buffer;
        read.cchTextMax = 32;
        if (!Send(LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&read)))
            return u"<none>";
        return buffer;
    }
};

TEST_F(ListColumnsTest, InsertPlacesColumnsAndGetColumnReadsThemBack)
{
    struct Case {
        int index;
        const char16_t* title;
        int format;
        int width;
        LRESULT expected;
        std::vector<std::u16string> order;
    };
    const Case cases[] = {
        {0, u"id", LVCFMT_RIGHT, 60, 0, {u"id"}},
        {0, u"image name", LVCFMT_LEFT, 80, 0, {u"image name", u"id"}},
        {9, u"Threads", LVCFMT_RIGHT, 30, 2, {u"image name", u"id", u"Threads"}},  // past the end appends
        {-1, u"bad", LVCFMT_LEFT, 10, -1, {u"image name", u"id", u"Threads"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert at " << c.index);
        EXPECT_EQ(InsertColumn(c.index, c.title, c.width, c.format), c.expected);
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(TitleOf(static_cast<int>(i)), c.order[i]);
        EXPECT_EQ(TitleOf(static_cast<int>(c.order.size())), u"<none>");
    }
    LVCOLUMNW read{};
    read.mask = LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    ASSERT_TRUE(Send(LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(read.cx, 30);
    EXPECT_EQ(read.iSubItem, 9);
    EXPECT_FALSE(Send(LVM_GETCOLUMNW, 0, 0));
    EXPECT_EQ(Send(LVM_INSERTCOLUMNW, 0, 0), -1);
}

TEST_F(ListColumnsTest, SetColumnWidthTakesTheLow16BitsAsASignedWidth)
{
    InsertColumn(0, u"image name", 50);
    InsertColumn(1, u"id", 50, LVCFMT_RIGHT);
    struct Case {
        int column;
        LPARAM lParam;
        LRESULT answer;
        int widthAfter;
    };
    const Case cases[] = {
        {1, MAKELPARAM(70, 0), TRUE, 70},
        {1, MAKELPARAM(70, 5), TRUE, 70},                       // the high half does not count
        {1, static_cast<LPARAM>(0x7FFF00000000LL) | 35, TRUE, 35},  // nor anything above 32 bits
        {1, MAKELPARAM(65536 + 40, 0), TRUE, 40},
        {1, MAKELPARAM(70000, 0), TRUE, 70000 - 65536},
        {1, MAKELPARAM(0, 0), TRUE, 0},
        {1, MAKELPARAM(0x8005, 0), FALSE, 0},                   // negative and no automatic width
        {5, MAKELPARAM(40, 0), FALSE, 0},
        {0, MAKELPARAM(90, 0), TRUE, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " lParam " << c.lParam);
        EXPECT_EQ(Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c.column), c.lParam), c.answer);
        EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column)), c.widthAfter);
    }
}

TEST_F(ListColumnsTest, AutomaticWidthsFitTheCellsAndWithUseHeaderTheTitle)
{
    InsertColumn(0, u"image name", 10);
    InsertColumn(1, u"id", 10, LVCFMT_RIGHT);
    InsertColumn(2, u"Threads", 10, LVCFMT_RIGHT);
    int clientWidth = Client().right;
    int title = TextWidth(u"image name");
    int wide = TextWidth(u"a rather long process name.exe");
    int digits = TextWidth(u"00000ABC");

    // An empty list: column 0 fits its title, within a few pixels of padding.
    EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    int headerFit = static_cast<int>(Send(LVM_GETCOLUMNWIDTH, 0));
    EXPECT_GE(headerFit, title);
    EXPECT_LE(headerFit, title + 16);

    InsertRow(0, u"a rather long process name.exe", 1);
    SetSubItemText(0, 1, u"00000ABC");
    struct Case {
        int column;
        int code;
        int atLeast;
        int atMost;
    };
    const Case cases[] = {
        {0, LVSCW_AUTOSIZE_USEHEADER, wide, wide + 16},  // the cell is wider than the title now
        {0, LVSCW_AUTOSIZE, wide, wide + 16},
        {1, LVSCW_AUTOSIZE, digits, digits + 16},
        {1, LVSCW_AUTOSIZE_USEHEADER, digits, digits + 16},  // "id" is narrower than the cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " code " << c.code);
        EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c.column), MAKELPARAM(c.code, 0)));
        int width = static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column)));
        EXPECT_GE(width, c.atLeast);
        EXPECT_LE(width, c.atMost);
    }
    // The last column with the title fills what the others leave of the list.
    Send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(40, 0));
    Send(LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(30, 0));
    EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 2), clientWidth - 70);
    EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    EXPECT_LT(Send(LVM_GETCOLUMNWIDTH, 2), clientWidth - 70) << "LVSCW_AUTOSIZE does not fill";
}

}  // namespace
