// Pens, brushes, fonts and device contexts: the defaults of a fresh device context, what
// SelectObject hands back, and when DeleteObject lets an object go.
#include <gtest/gtest.h>

#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

const COLORREF kRed = RGB(255, 0, 0);

TEST(GdiObjects, FreshDeviceContextHasTheDefaultObjectsAndColours)
{
    Canvas canvas(4, 4);
    EXPECT_EQ(GetTextColor(canvas.hdc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(canvas.hdc), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(canvas.hdc, TRANSPARENT), OPAQUE);
    // What SelectObject hands back is what was selected before: the defaults.
    EXPECT_EQ(SelectObject(canvas.hdc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(canvas.hdc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(canvas.hdc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
}

TEST(GdiObjects, SelectObjectReturnsThePreviousObjectOfTheSameKind)
{
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(brush, nullptr);
    struct Case {
        HGDIOBJ first;
        HGDIOBJ second;
    } cases[] = {
        {pen, GetStockObject(NULL_PEN)},
        {brush, GetStockObject(NULL_BRUSH)},
        {GetStockObject(DEFAULT_GUI_FONT), GetStockObject(SYSTEM_FONT)},
    };
    for (const Case& c : cases) {
        SelectObject(canvas.hdc, c.first);
        EXPECT_EQ(SelectObject(canvas.hdc, c.second), c.first);
        EXPECT_EQ(SelectObject(canvas.hdc, c.first), c.second);
    }
    // Selecting a brush leaves the pen alone, and the other way round.
    EXPECT_EQ(SelectObject(canvas.hdc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(SelectObject(canvas.hdc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST(GdiObjects, BadHandlesAndArgumentsFailCleanly)
{
    Canvas canvas(4, 4);
    HGDIOBJ unknown = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x12345678));
    EXPECT_EQ(SelectObject(canvas.hdc, unknown), nullptr);
    EXPECT_EQ(SelectObject(canvas.hdc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(DeleteObject(unknown));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(1000), nullptr);
    EXPECT_EQ(CreatePen(99, 1, kRed), nullptr);
    EXPECT_FALSE(Rectangle(nullptr, 0, 0, 2, 2));
    EXPECT_EQ(GetTextColor(nullptr), CLR_INVALID);
    EXPECT_FALSE(gdi::DeleteDeviceContext(nullptr));
}

TEST(GdiObjects, StockObjectsSurviveDeleteObject)
{
    Canvas canvas(2, 1);
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        EXPECT_TRUE(DeleteObject(stock)) << index;
        EXPECT_EQ(GetStockObject(index), stock) << index;
    }
    // The black brush still paints after being "deleted".
    SelectObject(canvas.hdc, GetStockObject(NULL_PEN));
    SelectObject(canvas.hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(canvas.hdc, 0, 0, 2, 2);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
}

TEST(GdiObjects, DeletingASelectedPenWaitsUntilItIsDeselected)
{
    Canvas canvas(6, 2, RGB(9, 9, 9));
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ previous = SelectObject(canvas.hdc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    // Still selected: it still draws.
    MoveToEx(canvas.hdc, 0, 0, nullptr);
    LineTo(canvas.hdc, 3, 0);
    EXPECT_EQ(canvas.At(2, 0), kRed);
    // Deselecting completes the deletion: the handle is gone.
    EXPECT_EQ(SelectObject(canvas.hdc, previous), pen);
    EXPECT_EQ(SelectObject(canvas.hdc, pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
}

TEST(GdiObjects, DeletingTheDeviceContextReleasesAPendingObject)
{
    HBRUSH brush = CreateSolidBrush(kRed);
    {
        Canvas canvas(2, 2);
        SelectObject(canvas.hdc, brush);
        EXPECT_TRUE(DeleteObject(brush));
    }
    EXPECT_FALSE(DeleteObject(brush));
}

TEST(GdiObjects, UnselectedObjectIsDeletedAtOnceAndOnlyOnce)
{
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    Canvas canvas(2, 2);
    EXPECT_EQ(SelectObject(canvas.hdc, pen), nullptr);
}

TEST(GdiObjects, TextColoursAndModesReturnTheirPreviousValues)
{
    Canvas canvas(2, 2);
    EXPECT_EQ(SetTextColor(canvas.hdc, kRed), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(canvas.hdc), kRed);
    EXPECT_EQ(SetBkColor(canvas.hdc, RGB(0, 0, 128)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(canvas.hdc), RGB(0, 0, 128));
    EXPECT_EQ(SetBkMode(canvas.hdc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(canvas.hdc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetBkMode(canvas.hdc, 7), 0);
}

TEST(GdiObjects, DeviceContextKnowsItsWindow)
{
    gdi::Surface surface;
    surface.Resize(2, 2);
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x777));
    HDC hdc = gdi::CreateDeviceContext(&surface, POINT{0, 0}, RECT{0, 0, 2, 2}, window);
    EXPECT_EQ(gdi::WindowOfDeviceContext(hdc), window);
    EXPECT_TRUE(gdi::DeleteDeviceContext(hdc));
    EXPECT_EQ(gdi::WindowOfDeviceContext(hdc), nullptr);
    EXPECT_FALSE(gdi::DeleteDeviceContext(hdc));
}

}  // namespace
