// System colours, FillRect, DrawFocusRect and the 3D edges of DrawEdge, compared pixel by
// pixel with pictures drawn as character maps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gdi/edge.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

const COLORREF kBackground = RGB(1, 2, 3);

// One letter per colour of the classic look, as the pictures below use them.
const std::map<char, COLORREF> kLegend = {
    {'.', kBackground},         {'L', RGB(223, 223, 223)},  // 3D light
    {'D', RGB(0, 0, 0)},        {'H', RGB(255, 255, 255)},  // dark shadow, highlight (and window)
    {'S', RGB(128, 128, 128)},  {'F', RGB(192, 192, 192)},  // shadow, button face
};

// Compares the canvas with a picture, one string per row; reports the first differences.
void ExpectPicture(const Canvas& canvas, const std::vector<std::string>& picture)
{
    int wrong = 0;
    for (size_t y = 0; y < picture.size(); ++y)
        for (size_t x = 0; x < picture[y].size(); ++x) {
            COLORREF expected = kLegend.at(picture[y][x]);
            COLORREF actual = canvas.At(static_cast<int>(x), static_cast<int>(y));
            if (actual != expected && ++wrong <= 6)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual << ", expected '"
                              << picture[y][x] << "'";
        }
    EXPECT_EQ(wrong, 0);
}

TEST(GdiSystemColours, AreTheClassicGreyLook)
{
    struct Case {
        int index;
        COLORREF colour;
    } cases[] = {
        {COLOR_BTNFACE, RGB(192, 192, 192)},   {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
        {COLOR_3DLIGHT, RGB(223, 223, 223)},   {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},      {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
        {COLOR_CAPTIONTEXT, RGB(255, 255, 255)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSysColor(c.index), c.colour);
        // The brush paints that colour, is the same every time and is never deleted.
        HBRUSH brush = GetSysColorBrush(c.index);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(GetSysColorBrush(c.index), brush);
        EXPECT_TRUE(DeleteObject(brush));
        Canvas canvas(2, 2, kBackground);
        RECT all{0, 0, 2, 2};
        EXPECT_EQ(FillRect(canvas.hdc, &all, brush), 1);
        EXPECT_EQ(canvas.At(1, 1), c.colour);
    }
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetSysColorBrush(1000), nullptr);
    EXPECT_EQ(GetSysColor(1000), 0u);
}

TEST(GdiFillRect, FillsUpToButNotIncludingRightAndBottom)
{
    struct Case {
        const char* name;
        HBRUSH brush;
        RECT rc;
        std::vector<std::string> picture;
    } cases[] = {
        {"solid brush", GetSysColorBrush(COLOR_BTNSHADOW), {1, 1, 4, 3}, {".....", ".SSS.", ".SSS.", "....."}},
        {"colour index plus one", reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), {0, 2, 5, 4},
         {".....", ".....", "FFFFF", "FFFFF"}},
        {"empty rectangle", GetSysColorBrush(COLOR_BTNSHADOW), {3, 1, 3, 4}, {".....", ".....", ".....", "....."}},
        {"backwards rectangle", GetSysColorBrush(COLOR_BTNSHADOW), {4, 3, 1, 1}, {".....", ".....", ".....", "....."}},
        {"hollow brush", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), {0, 0, 5, 4},
         {".....", ".....", ".....", "....."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(5, 4, kBackground);
        EXPECT_EQ(FillRect(canvas.hdc, &c.rc, c.brush), 1);
        ExpectPicture(canvas, c.picture);
    }
    Canvas canvas(5, 4, kBackground);
    RECT rc{0, 0, 5, 4};
    EXPECT_EQ(FillRect(canvas.hdc, &rc, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(0x999999))), 0);
    EXPECT_EQ(FillRect(canvas.hdc, nullptr, GetSysColorBrush(COLOR_BTNFACE)), 0);
    EXPECT_EQ(FillRect(nullptr, &rc, GetSysColorBrush(COLOR_BTNFACE)), 0);
}

TEST(GdiFocusRect, InvertsEveryOtherPixelOfTheFrameAndUndoesItself)
{
    Canvas canvas(7, 6, RGB(0, 0, 0));
    RECT rc{1, 1, 6, 5};
    EXPECT_TRUE(DrawFocusRect(canvas.hdc, &rc));
    // Frame pixels with an even x + y are inverted (black to white), the rest untouched.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            bool onFrame = (x == 1 || x == 5 || y == 1 || y == 4) && x >= 1 && x <= 5 && y >= 1 && y <= 4;
            bool inverted = onFrame && (x + y) % 2 == 0;
            EXPECT_EQ(canvas.At(x, y), inverted ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
        }
    EXPECT_TRUE(DrawFocusRect(canvas.hdc, &rc));
    EXPECT_EQ(canvas.PixelsOf(RGB(0, 0, 0)).size(), 42u);
}

struct EdgeCase {
    const char* name;
    UINT edge;
    UINT flags;
    std::vector<std::string> picture;  // 8 x 8, the edge drawn around (1, 1, 7, 7)
    RECT adjusted;                     // the rectangle afterwards
};

TEST(GdiEdges, PaintTheClassicColoursOnTheSidesAsked)
{
    const EdgeCase cases[] = {
        {"raised with middle", EDGE_RAISED, BF_RECT | BF_MIDDLE,
         {"........", ".LLLLLD.", ".LHHHSD.", ".LHFFSD.", ".LHFFSD.", ".LSSSSD.", ".DDDDDD.", "........"},
         {1, 1, 7, 7}},
        {"sunken, adjusted", EDGE_SUNKEN, BF_RECT | BF_ADJUST,
         {"........", ".SSSSSH.", ".SDDDLH.", ".SD..LH.", ".SD..LH.", ".SLLLLH.", ".HHHHHH.", "........"},
         {3, 3, 5, 5}},
        {"etched", EDGE_ETCHED, BF_RECT,
         {"........", ".SSSSSH.", ".SHHHSH.", ".SH..SH.", ".SH..SH.", ".SSSSSH.", ".HHHHHH.", "........"},
         {1, 1, 7, 7}},
        {"one sunken layer, adjusted", BDR_SUNKENOUTER, BF_RECT | BF_ADJUST,
         {"........", ".SSSSSH.", ".S....H.", ".S....H.", ".S....H.", ".S....H.", ".HHHHHH.", "........"},
         {2, 2, 6, 6}},
        {"raised, top and left only", EDGE_RAISED, BF_TOP | BF_LEFT | BF_ADJUST,
         {"........", ".LLLLLL.", ".LHHHHH.", ".LH.....", ".LH.....", ".LH.....", ".LH.....", "........"},
         {3, 3, 7, 7}},
        {"raised, bottom only", BDR_RAISEDOUTER, BF_BOTTOM,
         {"........", "........", "........", "........", "........", "........", ".DDDDDD.", "........"},
         {1, 1, 7, 7}},
        {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT,
         {"........", ".SSSSSS.", ".SFFFFS.", ".SF..FS.", ".SF..FS.", ".SFFFFS.", ".SSSSSS.", "........"},
         {1, 1, 7, 7}},
        {"mono with middle", EDGE_RAISED, BF_RECT | BF_MONO | BF_MIDDLE,
         {"........", ".DDDDDD.", ".DHHHHD.", ".DHHHHD.", ".DHHHHD.", ".DHHHHD.", ".DDDDDD.", "........"},
         {1, 1, 7, 7}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 8, kBackground);
        RECT rc{1, 1, 7, 7};
        EXPECT_TRUE(DrawEdge(canvas.hdc, &rc, c.edge, c.flags));
        ExpectPicture(canvas, c.picture);
        EXPECT_EQ(rc.left, c.adjusted.left);
        EXPECT_EQ(rc.top, c.adjusted.top);
        EXPECT_EQ(rc.right, c.adjusted.right);
        EXPECT_EQ(rc.bottom, c.adjusted.bottom);
    }
}

TEST(GdiEdges, FollowTheOriginAndClipOfTheDeviceContext)
{
    // The window manager paints frames through contexts placed anywhere on a surface.
    Canvas canvas(8, 8, kBackground, POINT{2, 2}, RECT{0, 0, 6, 8});
    RECT rc{-1, -1, 5, 5};
    EXPECT_TRUE(gdi::PaintEdge(canvas.hdc, &rc, BDR_SUNKENOUTER, BF_RECT));
    ExpectPicture(canvas, {"........", ".SSSSS..", ".S......", ".S......", ".S......", ".S......", ".HHHHH..",
                           "........"});
    EXPECT_FALSE(gdi::PaintEdge(nullptr, &rc, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(DrawEdge(canvas.hdc, nullptr, EDGE_RAISED, BF_RECT));
}

}  // namespace
