// List view pixels: the selection's colours by focus, LVS_SHOWSELALWAYS and full-row
// selection, row icons from the small image list, the raised header, alignment and clipping
// of texts, the focus rectangle, row heights from the font and icons, and the scroll bar.
#include <gtest/gtest.h>

#include "gdi/icon.h"
#include "listview_test_support.h"

namespace {

using listviewtest::ClientPixels;
using listviewtest::ListFixture;
using listviewtest::ReadClient;

const COLORREF kWindow = RGB(255, 255, 255);

HICON SolidIcon(int size, uint32_t argb)
{
    gdi::Icon icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.assign(static_cast<size_t>(size * size), argb);
    return gdi::CreateIcon(icon);
}

class ListPaintTest : public ListFixture {
protected:
    // Two columns (80 left, 60 right-aligned) and three short rows.
    void MakeFilledList(DWORD style = kPageStyle)
    {
        MakeList(style);
        InsertColumn(0, u"image name", 80);
        InsertColumn(1, u"id", 60, LVCFMT_RIGHT);
        for (int i = 0; i < 3; ++i) {
            InsertRow(i, u"a", 10 + i);
            SetSubItemText(i, 1, u"1");
        }
    }

    COLORREF Sys(int index) { return run.OnUi([&] { return GetSysColor(index); }); }
};

TEST_F(ListPaintTest, TheSelectionShowsByFocusShowSelAlwaysAndFullRowSelection)
{
    const COLORREF highlight = Sys(COLOR_HIGHLIGHT);
    const COLORREF face = Sys(COLOR_3DFACE);
    struct Case {
        const char* name;
        bool fullRow;
        bool focused;
        bool showAlways;
        COLORREF label;        // left of the first column's text
        COLORREF otherColumn;  // in the second column, away from its text
    };
    const Case cases[] = {
        {"full row, focused", true, true, true, highlight, highlight},
        {"full row, unfocused, shown always", true, false, true, face, face},
        {"full row, unfocused", true, false, false, kWindow, kWindow},
        {"label, focused", false, true, false, highlight, kWindow},
        {"label, unfocused, shown always", false, false, true, face, kWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFilledList(LVS_REPORT | LVS_SINGLESEL | (c.showAlways ? LVS_SHOWSELALWAYS : 0));
        Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, c.fullRow ? LVS_EX_FULLROWSELECT : 0);
        SetState(1, LVIS_SELECTED, LVIS_SELECTED);
        run.OnUi([&] { SetFocus(c.focused ? list : host); });
        ClientPixels pixels = ReadClient(run, list);
        RECT row = ItemRect(1);
        int middle = (row.top + row.bottom) / 2;
        EXPECT_EQ(pixels.At(2, middle), c.label);
        EXPECT_EQ(pixels.At(83, middle), c.otherColumn);
        EXPECT_EQ(pixels.At(row.right + 5, middle), kWindow) << "past the columns nothing is highlighted";
        RECT unselected = ItemRect(0);
        EXPECT_EQ(pixels.Count(highlight, unselected) + pixels.Count(face, unselected), 0);
        if (c.focused) {
            EXPECT_GT(pixels.Count(Sys(COLOR_HIGHLIGHTTEXT), RECT{0, row.top, 80, row.bottom}), 0)
                << "the text of a highlighted row is drawn in the highlight text colour";
        }
        run.OnUi([&] { DestroyWindow(host); });
    }
}

TEST_F(ListPaintTest, RowsShowTheirImageFromTheSmallImageList)
{
    MakeFilledList();
    HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    for (uint32_t colour : {0xFFFF0000u, 0xFF00C000u}) {
        HICON icon = SolidIcon(16, colour);
        ImageList_ReplaceIcon(images, -1, icon);
        DestroyIcon(icon);
    }
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    struct Case {
        int row;
        int image;
        COLORREF colour;  // at the icon's centre
    };
    const Case cases[] = {{0, 1, RGB(0, 192, 0)}, {1, 0, RGB(255, 0, 0)}, {2, 9, kWindow}};
    for (const Case& c : cases) {
        item.iItem = c.row;
        item.iImage = c.image;
        Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ClientPixels pixels = ReadClient(run, list);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        RECT icon = ItemRect(c.row, LVIR_ICON);
        EXPECT_EQ(icon.right - icon.left, 16);
        EXPECT_GE(icon.bottom - icon.top, 16) << "rows are as tall as the icons at least";
        EXPECT_EQ(pixels.At((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2), c.colour);
        RECT label = ItemRect(c.row, LVIR_LABEL);
        EXPECT_GE(label.left, icon.right) << "the text comes after the icon";
    }
    // A 32-pixel small image list makes rows at least that tall.
    HIMAGELIST big = ImageList_Create(32, 32, ILC_MASK, 1, 1);
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(big));
    RECT row = ItemRect(0);
    EXPECT_GE(row.bottom - row.top, 32);
    ImageList_Destroy(images);  // given back by LVM_SETIMAGELIST, so the caller's again
}

TEST_F(ListPaintTest, TheHeaderIsARowOfRaisedCellsUnlessHidden)
{
    struct Case {
        DWORD style;
        bool header;
    };
    const Case cases[] = {{kPageStyle, true}, {kPageStyle | LVS_NOCOLUMNHEADER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        MakeFilledList(c.style);
        ClientPixels pixels = ReadClient(run, list);
        int rowsTop = ItemRect(0).top;
        if (!c.header) {
            EXPECT_EQ(rowsTop, 0);
            EXPECT_EQ(pixels.Count(Sys(COLOR_3DFACE), RECT{0, 0, pixels.width, 4}), 0);
        } else {
            ASSERT_GT(rowsTop, 6);
            EXPECT_EQ(pixels.At(0, 0), Sys(COLOR_3DHIGHLIGHT)) << "light top-left edge";
            EXPECT_EQ(pixels.At(79, rowsTop - 1), Sys(COLOR_3DDKSHADOW)) << "dark bottom-right edge";
            EXPECT_EQ(pixels.At(80, 1), Sys(COLOR_3DHIGHLIGHT)) << "the next cell starts at the column's edge";
            EXPECT_EQ(pixels.At(2, rowsTop / 2), Sys(COLOR_3DFACE));
            RECT title = pixels.Ink(Sys(COLOR_3DFACE), RECT{3, 3, 76, rowsTop - 3});
            EXPECT_GT(title.right - title.left, 10) << "the title is written in the cell";
            RECT rest = RECT{145, 3, pixels.width - 3, rowsTop - 3};
            EXPECT_EQ(pixels.Count(Sys(COLOR_3DFACE), rest), (rest.right - rest.left) * (rest.bottom - rest.top))
                << "an empty raised cell fills the rest";
        }
        run.OnUi([&] { DestroyWindow(host); });
    }
}

TEST_F(ListPaintTest, TextsAlignByColumnFormatAndStayInsideTheirColumn)
{
    MakeList();
    InsertColumn(0, u"name", 40);
    InsertColumn(1, u"right", 60, LVCFMT_RIGHT);
    InsertColumn(2, u"left", 60, LVCFMT_LEFT);
    InsertRow(0, u"a very long name that does not fit", 1);
    SetSubItemText(0, 1, u"42");
    SetSubItemText(0, 2, u"42");
    InsertRow(1, u"short", 2);  // nothing in its other columns
    ClientPixels pixels = ReadClient(run, list);
    RECT row = ItemRect(0);
    RECT rightInk = pixels.Ink(kWindow, RECT{40, row.top, 100, row.bottom});
    RECT leftInk = pixels.Ink(kWindow, RECT{100, row.top, 160, row.bottom});
    ASSERT_GT(rightInk.right, rightInk.left);
    ASSERT_GT(leftInk.right, leftInk.left);
    EXPECT_EQ(rightInk.right - rightInk.left, leftInk.right - leftInk.left) << "the same text";
    EXPECT_GT(rightInk.left - 40, 30) << "right-aligned text sits at the right of its column";
    EXPECT_LT(leftInk.left - 100, 10) << "left-aligned text sits at the left";
    RECT longInk = pixels.Ink(kWindow, RECT{0, row.top, 40, row.bottom});
    EXPECT_GT(longInk.right - longInk.left, 20);
    RECT next = ItemRect(1);
    EXPECT_EQ(pixels.Ink(kWindow, RECT{40, next.top, 160, next.bottom}).right, 0)
        << "empty cells stay blank and no text spills over";
    // Clipping: the long first-column text does not reach the second column, whose own text
    // starts far to the right.
    EXPECT_EQ(pixels.Ink(kWindow, RECT{40, row.top, rightInk.left, row.bottom}).right, 0);
}

TEST_F(ListPaintTest, TheFocusedRowHasADottedFrameWhileTheListHasTheFocus)
{
    MakeFilledList();
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    SetState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    COLORREF highlight = Sys(COLOR_HIGHLIGHT);
    COLORREF inverted = highlight ^ 0x00FFFFFF;
    for (bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        run.OnUi([&] { SetFocus(focused ? list : host); });
        ClientPixels pixels = ReadClient(run, list);
        RECT row = ItemRect(2);
        RECT topEdge{row.left, row.top, row.right, row.top + 1};
        int dots = pixels.Count(inverted, topEdge);
        if (focused) {
            EXPECT_NEAR(dots, (row.right - row.left) / 2, 1) << "every other pixel of the edge";
            EXPECT_EQ(pixels.Count(highlight, topEdge), (row.right - row.left) - dots);
        } else {
            EXPECT_EQ(dots, 0);
        }
    }
}

TEST_F(ListPaintTest, RowHeightsFollowTheFont)
{
    MakeFilledList();
    RECT before = ItemRect(1);
    HFONT big = run.OnUi([] {
        LOGFONTW font{};
        font.lfHeight = -28;
        return CreateFontIndirectW(&font);
    });
    ASSERT_NE(big, nullptr);
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_EQ(Send(WM_GETFONT), reinterpret_cast<LRESULT>(big));
    RECT after = ItemRect(1);
    EXPECT_GE(after.bottom - after.top, 28);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    EXPECT_GT(after.top, before.top) << "the header grows with the font too";
    EXPECT_EQ(after.top - ItemRect(0).top, after.bottom - after.top) << "rows follow each other";
    run.OnUi([&] { DestroyWindow(host); });
    run.OnUi([&] { DeleteObject(big); });
}

TEST_F(ListPaintTest, TheScrollBarsThumbFollowsTheTopIndex)
{
    MakeList();
    InsertColumn(0, u"name", 100);
    for (int i = 0; i < 40; ++i)
        InsertRow(i, u"row", i);
    RECT client = Client();
    int arrow = run.OnUi([] { return GetSystemMetrics(SM_CXVSCROLL); });
    int x = client.right + arrow / 2;
    // White pixels of the track's checkerboard in a small block; the thumb's face has none.
    auto lightIn = [&](int top) {
        int found = 0;
        for (int y = top; y < top + 4; ++y)
            for (int dx = -2; dx < 2; ++dx)
                found += run.Pixel(list, x + dx, y) == RGB(255, 255, 255) ? 1 : 0;
        return found;
    };
    int nearTop = arrow + 4;
    int nearBottom = client.bottom - arrow - 8;
    EXPECT_EQ(lightIn(nearTop), 0) << "the thumb at the top";
    EXPECT_GT(lightIn(nearBottom), 4) << "the track below it";
    EXPECT_EQ(run.Pixel(list, x, arrow / 2 + 1), RGB(0, 0, 0)) << "the up arrow's glyph";
    Send(LVM_ENSUREVISIBLE, 39, FALSE);
    run.Settle();
    EXPECT_GT(lightIn(nearTop), 4);
    EXPECT_EQ(lightIn(nearBottom), 0) << "the thumb at the bottom";
}

}  // namespace
