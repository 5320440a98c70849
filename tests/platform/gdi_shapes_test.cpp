// Rectangle, Polyline, MoveToEx/LineTo and SetPixel/GetPixel touch exactly the pixels that
// Windows lights: right and bottom edges exclusive, last point of a line excluded, diagonal
// pixels by the diamond rule, all within the clip and shifted by the origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gdi_test_support.h"

using gdi_test::Canvas;
using gdi_test::PixelSet;
using gdi_test::PixelsIn;

namespace {

const COLORREF kBackground = RGB(1, 2, 3);
const COLORREF kPen = RGB(255, 0, 0);
const COLORREF kBrush = RGB(0, 0, 255);

// The one-pixel frame of a rectangle: its outermost columns and rows.
PixelSet FrameOf(RECT rc)
{
    PixelSet frame;
    for (const auto& pixel : PixelsIn(rc))
        if (pixel.first == rc.left || pixel.first == rc.right - 1 || pixel.second == rc.top ||
            pixel.second == rc.bottom - 1)
            frame.insert(pixel);
    return frame;
}

struct RectangleCase {
    const char* name;
    bool pen;    // a red one-pixel pen, else the null pen
    bool brush;  // a blue brush, else the hollow brush
    RECT args;   // as passed to Rectangle
    RECT frame;  // pixels of the outline (empty: none)
    RECT fill;   // pixels of the interior (empty: none)
};

TEST(GdiRectangle, OutlinesWithThePenAndFillsWithTheBrush)
{
    const RectangleCase cases[] = {
        {"pen and brush", true, true, {2, 3, 8, 7}, {2, 3, 8, 7}, {3, 4, 7, 6}},
        {"corners given backwards", true, true, {8, 7, 2, 3}, {2, 3, 8, 7}, {3, 4, 7, 6}},
        {"null pen: one pixel narrower and shorter", false, true, {2, 3, 8, 7}, {0, 0, 0, 0}, {2, 3, 7, 6}},
        {"hollow brush: outline only", true, false, {2, 3, 8, 7}, {2, 3, 8, 7}, {0, 0, 0, 0}},
        {"two by two: all outline", true, true, {4, 4, 6, 6}, {4, 4, 6, 6}, {0, 0, 0, 0}},
        {"one pixel wide", true, true, {4, 1, 5, 6}, {4, 1, 5, 6}, {0, 0, 0, 0}},
        {"empty", true, true, {4, 4, 4, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"partly outside the surface", true, true, {-3, -2, 5, 4}, {-3, -2, 5, 4}, {-2, -1, 4, 3}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(12, 10, kBackground);
        HPEN pen = CreatePen(PS_SOLID, 1, kPen);
        HBRUSH brush = CreateSolidBrush(kBrush);
        SelectObject(canvas.hdc, c.pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
        SelectObject(canvas.hdc, c.brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
        EXPECT_TRUE(Rectangle(canvas.hdc, c.args.left, c.args.top, c.args.right, c.args.bottom));

        PixelSet frame = FrameOf(c.frame);
        PixelSet fill = PixelsIn(c.fill);
        PixelSet onSurface = PixelsIn(RECT{0, 0, 12, 10});
        auto visible = [&](const PixelSet& set) {
            PixelSet inside;
            for (const auto& pixel : set)
                if (onSurface.count(pixel))
                    inside.insert(pixel);
            return inside;
        };
        EXPECT_EQ(canvas.PixelsOf(kPen), visible(frame));
        EXPECT_EQ(canvas.PixelsOf(kBrush), visible(fill));
        EXPECT_EQ(canvas.PixelsOf(kBackground).size(), 120 - visible(frame).size() - visible(fill).size());
        SelectObject(canvas.hdc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.hdc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

using Pixels = std::vector<std::pair<int, int>>;

struct LineCase {
    const char* name;
    POINT from;
    POINT to;
    Pixels lit;  // worked out by hand from the diamond rule
};

// Draws one segment and returns the lit pixels in row-major order.
Pixels DrawSegment(POINT from, POINT to, bool withLineTo)
{
    Canvas canvas(16, 16, kBackground);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HGDIOBJ previous = SelectObject(canvas.hdc, pen);
    if (withLineTo) {
        MoveToEx(canvas.hdc, from.x, from.y, nullptr);
        LineTo(canvas.hdc, to.x, to.y);
    } else {
        POINT points[] = {from, to};
        Polyline(canvas.hdc, points, 2);
    }
    SelectObject(canvas.hdc, previous);
    DeleteObject(pen);
    Pixels lit;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (canvas.At(x, y) == kPen)
                lit.push_back({x, y});
    return lit;
}

Pixels Sorted(Pixels pixels)
{
    std::sort(pixels.begin(), pixels.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return pixels;
}

TEST(GdiLines, LightThePixelsOfTheDiamondRuleInEveryOctant)
{
    // A half-way crossing lights the upper pixel of a flat line and the left pixel of a steep
    // one, whichever way the line runs; the end point is never lit.
    const LineCase cases[] = {
        {"right", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"left", {5, 1}, {1, 1}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {"down", {2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {"up", {2, 3}, {2, 0}, {{2, 1}, {2, 2}, {2, 3}}},
        {"flat right and down", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"flat left and up", {4, 2}, {0, 0}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"flat right and up", {0, 2}, {4, 0}, {{3, 0}, {1, 1}, {2, 1}, {0, 2}}},
        {"flat left and down", {4, 0}, {0, 2}, {{3, 0}, {4, 0}, {1, 1}, {2, 1}}},
        {"steep down and right", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"steep up and left", {2, 4}, {0, 0}, {{0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {"steep down and left", {2, 0}, {0, 4}, {{2, 0}, {1, 1}, {1, 2}, {0, 3}}},
        {"steep up and right", {0, 4}, {2, 0}, {{1, 1}, {1, 2}, {0, 3}, {0, 4}}},
        {"no tie", {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}}},
        {"45 degrees down", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"45 degrees up and left", {3, 3}, {0, 0}, {{1, 1}, {2, 2}, {3, 3}}},
        {"45 degrees up and right", {0, 3}, {3, 0}, {{2, 1}, {1, 2}, {0, 3}}},
        {"a single point", {4, 4}, {4, 4}, {}},
        {"one step", {4, 4}, {5, 5}, {{4, 4}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawSegment(c.from, c.to, false), Sorted(c.lit));
        EXPECT_EQ(DrawSegment(c.from, c.to, true), Sorted(c.lit));
    }
}

TEST(GdiLines, BothDirectionsLightTheSamePixelsApartFromTheEnds)
{
    // The tie rule does not depend on the direction, so A->B plus B equals B->A plus A.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(0, 15);
    for (int round = 0; round < 400; ++round) {
        POINT a{coordinate(random), coordinate(random)};
        POINT b{coordinate(random), coordinate(random)};
        if (a.x == b.x && a.y == b.y)
            continue;
        SCOPED_TRACE(std::to_string(a.x) + "," + std::to_string(a.y) + " -> " + std::to_string(b.x) + "," +
                     std::to_string(b.y));
        Pixels forward = DrawSegment(a, b, false);
        Pixels backward = DrawSegment(b, a, false);
        forward.push_back({b.x, b.y});
        backward.push_back({a.x, a.y});
        EXPECT_EQ(Sorted(forward), Sorted(backward));
        // One pixel per step along the longer axis, each touching the one before.
        EXPECT_EQ(static_cast<long>(forward.size()) - 1, std::max(std::labs(b.x - a.x), std::labs(b.y - a.y)));
    }
}

TEST(GdiLines, PolylineJoinsPointsAndLeavesTheLastOneUnlit)
{
    Canvas canvas(8, 8, kBackground);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    SelectObject(canvas.hdc, pen);
    POINT points[] = {{0, 0}, {3, 0}, {3, 3}, {1, 3}};
    EXPECT_TRUE(Polyline(canvas.hdc, points, 4));
    PixelSet expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}};
    EXPECT_EQ(canvas.PixelsOf(kPen), expected);
    EXPECT_EQ(canvas.At(1, 3), kBackground);
    SelectObject(canvas.hdc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiLines, FewerThanTwoPointsOrANullPenDrawNothing)
{
    Canvas canvas(8, 8, kBackground);
    POINT points[] = {{0, 0}, {5, 5}};
    EXPECT_FALSE(Polyline(canvas.hdc, points, 1));
    EXPECT_FALSE(Polyline(canvas.hdc, points, 0));
    EXPECT_FALSE(Polyline(canvas.hdc, nullptr, 2));
    SelectObject(canvas.hdc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Polyline(canvas.hdc, points, 2));
    EXPECT_EQ(canvas.PixelsOf(kBackground).size(), 64u);
    EXPECT_TRUE(gdi_test::IsEmpty(canvas.surface.TakeDamage()));
}

TEST(GdiLines, MoveToExAndLineToKeepTheCurrentPosition)
{
    Canvas canvas(8, 8, kBackground);
    POINT previous{-1, -1};
    EXPECT_TRUE(MoveToEx(canvas.hdc, 2, 2, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    LineTo(canvas.hdc, 5, 2);
    LineTo(canvas.hdc, 5, 4);
    MoveToEx(canvas.hdc, 0, 7, &previous);
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 4);
    PixelSet expected{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3}};
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 0)), expected);
}

struct ClipCase {
    const char* name;
    POINT origin;  // surface coordinates of logical (0, 0)
    RECT clip;     // surface coordinates
};

TEST(GdiClipping, DrawingStaysInsideTheClipAndFollowsTheOrigin)
{
    const ClipCase cases[] = {
        {"whole surface", {0, 0}, {0, 0, 20, 16}},
        {"offset origin", {5, 4}, {0, 0, 20, 16}},
        {"clip inside", {5, 4}, {6, 5, 12, 10}},
        {"clip beyond the surface", {-3, -2}, {-10, -10, 40, 40}},
        {"empty clip", {5, 4}, {8, 8, 8, 12}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(20, 16, kBackground, c.origin, c.clip);
        HPEN pen = CreatePen(PS_SOLID, 1, kPen);
        HBRUSH brush = CreateSolidBrush(kBrush);
        SelectObject(canvas.hdc, pen);
        SelectObject(canvas.hdc, brush);
        Rectangle(canvas.hdc, 1, 1, 9, 7);
        POINT points[] = {{-4, 10}, {30, 10}, {30, 11}};
        Polyline(canvas.hdc, points, 3);
        SetPixel(canvas.hdc, 12, 2, kPen);

        // What the same drawing lights without clip or origin, moved by the origin and clipped.
        PixelSet pen_pixels = FrameOf(RECT{1, 1, 9, 7});
        for (int x = -4; x < 30; ++x)
            pen_pixels.insert({x, 10});
        pen_pixels.insert({12, 2});
        PixelSet brush_pixels = PixelsIn(RECT{2, 2, 8, 6});
        RECT visible{std::max<LONG>(c.clip.left, 0), std::max<LONG>(c.clip.top, 0),
                     std::min<LONG>(c.clip.right, 20), std::min<LONG>(c.clip.bottom, 16)};
        auto place = [&](const PixelSet& logical) {
            PixelSet placed;
            for (const auto& [x, y] : logical) {
                int sx = x + c.origin.x;
                int sy = y + c.origin.y;
                if (sx >= visible.left && sx < visible.right && sy >= visible.top && sy < visible.bottom)
                    placed.insert({sx, sy});
            }
            return placed;
        };
        EXPECT_EQ(canvas.PixelsOf(kPen), place(pen_pixels));
        EXPECT_EQ(canvas.PixelsOf(kBrush), place(brush_pixels));
        SelectObject(canvas.hdc, GetStockObject(BLACK_PEN));
        SelectObject(canvas.hdc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

TEST(GdiClipping, ANullSurfaceDrawsNowhere)
{
    HDC hdc = gdi::CreateDeviceContext(nullptr, POINT{0, 0}, RECT{0, 0, 10, 10}, nullptr);
    ASSERT_NE(hdc, nullptr);
    EXPECT_TRUE(Rectangle(hdc, 0, 0, 5, 5));
    POINT points[] = {{0, 0}, {4, 4}};
    EXPECT_TRUE(Polyline(hdc, points, 2));
    EXPECT_EQ(SetPixel(hdc, 1, 1, kPen), CLR_INVALID);
    EXPECT_EQ(GetPixel(hdc, 1, 1), CLR_INVALID);
    EXPECT_TRUE(gdi::DeleteDeviceContext(hdc));
}

TEST(GdiClipping, AMovedDeviceContextDrawsAtItsNewPlace)
{
    Canvas canvas(12, 12, kBackground, POINT{0, 0}, RECT{0, 0, 4, 4});
    ASSERT_TRUE(gdi::SetDeviceContextArea(canvas.hdc, POINT{6, 5}, RECT{6, 5, 9, 12}));
    SelectObject(canvas.hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(canvas.hdc, -1, -1, 20, 20);
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 0)), PixelsIn(RECT{6, 5, 9, 12}));
    EXPECT_FALSE(gdi::SetDeviceContextArea(nullptr, POINT{0, 0}, RECT{0, 0, 1, 1}));
}

TEST(GdiPixels, SetPixelAndGetPixelWorkInsideTheClipOnly)
{
    Canvas canvas(10, 10, kBackground, POINT{2, 1}, RECT{2, 1, 6, 5});
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {3, 3, true}, {4, 0, false}, {0, 4, false}, {-1, 0, false}, {-2, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        COLORREF colour = RGB(10 + c.x, 20 + c.y, 30);
        EXPECT_EQ(SetPixel(canvas.hdc, c.x, c.y, colour), c.inside ? colour : CLR_INVALID);
        EXPECT_EQ(GetPixel(canvas.hdc, c.x, c.y), c.inside ? colour : CLR_INVALID);
        EXPECT_EQ(canvas.At(c.x + 2, c.y + 1), c.inside ? colour : kBackground);
    }
}

TEST(GdiDamage, DrawingDamagesExactlyTheBoundsOfWhatChanged)
{
    struct Case {
        const char* name;
        POINT origin;
        RECT clip;
        RECT rectangle;  // logical; drawn with the default black pen and white brush
        RECT damage;     // surface coordinates
    } cases[] = {
        {"plain", {0, 0}, {0, 0, 20, 20}, {2, 3, 8, 7}, {2, 3, 8, 7}},
        {"moved by the origin", {4, 5}, {0, 0, 20, 20}, {2, 3, 8, 7}, {6, 8, 12, 12}},
        {"cut by the clip", {0, 0}, {5, 0, 20, 5}, {2, 3, 8, 7}, {5, 3, 8, 5}},
        {"outside the clip", {0, 0}, {10, 10, 20, 20}, {2, 3, 8, 7}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(20, 20, kBackground, c.origin, c.clip);
        Rectangle(canvas.hdc, c.rectangle.left, c.rectangle.top, c.rectangle.right, c.rectangle.bottom);
        RECT damage = canvas.surface.TakeDamage();
        if (c.damage.right <= c.damage.left) {
            EXPECT_TRUE(gdi_test::IsEmpty(damage));
        } else {
            EXPECT_EQ(damage.left, c.damage.left);
            EXPECT_EQ(damage.top, c.damage.top);
            EXPECT_EQ(damage.right, c.damage.right);
            EXPECT_EQ(damage.bottom, c.damage.bottom);
        }
        RECT after = canvas.surface.TakeDamage();
        EXPECT_TRUE(gdi_test::IsEmpty(after));
    }
}

}  // namespace
