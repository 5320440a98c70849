// Icons: handles, scaling (box filter when shrinking, nearest pixel when growing) and drawing
// with alpha blending at the icon's own size or the size asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gdi/icon.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

gdi::Icon Filled(int width, int height, uint32_t argb)
{
    gdi::Icon icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), argb);
    return icon;
}

// Every pixel its own opaque colour, so where each one went can be read back.
gdi::Icon Numbered(int width, int height)
{
    gdi::Icon icon = Filled(width, height, 0);
    for (int i = 0; i < width * height; ++i)
        icon.pixels[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 7 + 1);
    return icon;
}

TEST(GdiIcons, HandlesCreateFindAndDestroy)
{
    gdi::Icon bad = Filled(4, 4, 0xFF112233);
    bad.pixels.pop_back();
    EXPECT_EQ(gdi::CreateIcon(bad), nullptr);
    EXPECT_EQ(gdi::CreateIcon(Filled(0, 4, 0)), nullptr);
    HICON icon = gdi::CreateIcon(Filled(3, 2, 0xFF112233));
    ASSERT_NE(icon, nullptr);
    const gdi::Icon* found = gdi::FindIcon(icon);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->width, 3);
    EXPECT_EQ(found->height, 2);
    EXPECT_EQ(found->pixels[5], 0xFF112233u);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(gdi::FindIcon(icon), nullptr);
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(nullptr));
}

TEST(GdiIcons, ShrinkingHalvesAverageEachTwoByTwoBlock)
{
    struct Case {
        const char* name;
        uint32_t block[4];  // top-left, top-right, bottom-left, bottom-right
        uint32_t result;
    } cases[] = {
        {"uniform", {0xFF3366CC, 0xFF3366CC, 0xFF3366CC, 0xFF3366CC}, 0xFF3366CC},
        {"black and white make mid grey", {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}, 0xFF808080},
        {"half transparent keeps its colour", {0xFFFF0000, 0x00000000, 0x00000000, 0xFFFF0000}, 0x80FF0000},
        {"all transparent", {0x00FFFFFF, 0x00000000, 0x00123456, 0x00000000}, 0x00000000},
        {"a quarter of blue", {0xFF0000FF, 0x00000000, 0x00000000, 0x00000000}, 0x400000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 32 x 32 picture made of the same block everywhere.
        gdi::Icon icon = Filled(32, 32, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                icon.pixels[static_cast<size_t>(y * 32 + x)] = c.block[(y % 2) * 2 + x % 2];
        gdi::Icon small = gdi::ScaleIcon(icon, 16, 16);
        ASSERT_EQ(small.width, 16);
        ASSERT_EQ(small.height, 16);
        for (uint32_t pixel : small.pixels)
            ASSERT_EQ(pixel, c.result) << std::hex << pixel;
    }
    // Blocks keep their place: a 32 x 32 picture of 2 x 2 blocks gives one pixel per block.
    gdi::Icon blocks = Filled(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            blocks.pixels[static_cast<size_t>(y * 32 + x)] = 0xFF000000u | static_cast<uint32_t>((y / 2) * 16 + x / 2);
    gdi::Icon small = gdi::ScaleIcon(blocks, 16, 16);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(small.pixels[static_cast<size_t>(i)], 0xFF000000u | static_cast<uint32_t>(i));
}

// Splits one row or column of a scaled picture into runs of equal pixels.
std::vector<std::pair<uint32_t, int>> Runs(const std::vector<uint32_t>& line)
{
    std::vector<std::pair<uint32_t, int>> runs;
    for (uint32_t pixel : line) {
        if (runs.empty() || runs.back().first != pixel)
            runs.push_back({pixel, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST(GdiIcons, GrowingRepeatsEachSourcePixelInOrder)
{
    struct Case {
        int width, height, toWidth, toHeight;
    } cases[] = {{16, 16, 50, 50}, {16, 16, 32, 32}, {16, 16, 16, 40}, {3, 5, 7, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " to " + std::to_string(c.toWidth));
        gdi::Icon source = Numbered(c.width, c.height);
        gdi::Icon big = gdi::ScaleIcon(source, c.toWidth, c.toHeight);
        ASSERT_EQ(big.pixels.size(), static_cast<size_t>(c.toWidth * c.toHeight));
        // Along a row: every source pixel of that row once, in order, repeated floor or ceil
        // of the ratio times; no blending (each value is a source value).
        for (int y = 0; y < c.toHeight; ++y) {
            std::vector<uint32_t> row(big.pixels.begin() + y * c.toWidth, big.pixels.begin() + (y + 1) * c.toWidth);
            auto runs = Runs(row);
            ASSERT_EQ(runs.size(), static_cast<size_t>(c.width));
            int sourceRow = -1;
            for (int x = 0; x < c.width; ++x) {
                int index = static_cast<int>((runs[static_cast<size_t>(x)].first & 0xFFFFFF) - 1) / 7;
                if (x == 0)
                    sourceRow = index / c.width;
                EXPECT_EQ(index, sourceRow * c.width + x);
                EXPECT_GE(runs[static_cast<size_t>(x)].second, c.toWidth / c.width);
                EXPECT_LE(runs[static_cast<size_t>(x)].second, (c.toWidth + c.width - 1) / c.width);
            }
        }
        // Down a column: every source row once, in order.
        std::vector<uint32_t> column;
        for (int y = 0; y < c.toHeight; ++y)
            column.push_back(big.pixels[static_cast<size_t>(y * c.toWidth)]);
        auto runs = Runs(column);
        ASSERT_EQ(runs.size(), static_cast<size_t>(c.height));
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(runs[static_cast<size_t>(y)].first, source.pixels[static_cast<size_t>(y * c.width)]);
    }
    EXPECT_TRUE(gdi::ScaleIcon(Numbered(4, 4), 0, 4).pixels.empty());
}

TEST(GdiIcons, DrawIconExBlendsByAlpha)
{
    // Over white: opaque replaces, transparent leaves, half mixes channel by channel.
    struct Case {
        uint32_t argb;
        COLORREF result;
    } cases[] = {
        {0xFFFF0000, RGB(255, 0, 0)},
        {0x00FF0000, RGB(255, 255, 255)},
        {0x80FF0000, RGB(255, 127, 127)},
        {0x800000FF, RGB(127, 127, 255)},
        {0x40000000, RGB(191, 191, 191)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argb);
        HICON icon = gdi::CreateIcon(Filled(4, 4, c.argb));
        Canvas canvas(8, 8, RGB(255, 255, 255));
        EXPECT_TRUE(DrawIconEx(canvas.hdc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
        EXPECT_EQ(canvas.At(2, 2), c.result);
        EXPECT_EQ(canvas.At(5, 5), c.result);
        EXPECT_EQ(canvas.At(6, 6), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(1, 2), RGB(255, 255, 255));
        DestroyIcon(icon);
    }
}

TEST(GdiIcons, DrawIconExScalesToTheSizeAskedAndFollowsTheDeviceContext)
{
    HICON icon = gdi::CreateIcon(Numbered(16, 16));
    struct Case {
        const char* name;
        int cx, cy;
        POINT origin;
        RECT clip;
        int drawnWidth, drawnHeight;
    } cases[] = {
        {"own size", 0, 0, {0, 0}, {0, 0, 60, 60}, 16, 16},
        {"shrunk", 8, 8, {0, 0}, {0, 0, 60, 60}, 8, 8},
        {"grown", 50, 50, {0, 0}, {0, 0, 60, 60}, 50, 50},
        {"moved and clipped", 32, 32, {5, 6}, {10, 10, 30, 60}, 32, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(60, 60, RGB(255, 255, 255), c.origin, c.clip);
        EXPECT_TRUE(DrawIconEx(canvas.hdc, 1, 2, icon, c.cx, c.cy, 0, nullptr, DI_NORMAL));
        gdi::Icon expected = gdi::ScaleIcon(*gdi::FindIcon(icon), c.drawnWidth, c.drawnHeight);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                int ix = x - c.origin.x - 1, iy = y - c.origin.y - 2;
                bool covered = ix >= 0 && iy >= 0 && ix < c.drawnWidth && iy < c.drawnHeight && x >= c.clip.left &&
                               x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
                COLORREF want = covered ? gdi::ColorFromPixel(expected.pixels[static_cast<size_t>(iy * c.drawnWidth + ix)] &
                                                              0xFFFFFF)
                                        : RGB(255, 255, 255);
                ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
            }
    }
    Canvas canvas(20, 20, RGB(255, 255, 255));
    EXPECT_TRUE(DrawIcon(canvas.hdc, 0, 0, icon));
    EXPECT_EQ(canvas.At(15, 15), gdi::ColorFromPixel(gdi::FindIcon(icon)->pixels[255] & 0xFFFFFF));
    EXPECT_EQ(canvas.At(16, 16), RGB(255, 255, 255));
    DestroyIcon(icon);
    EXPECT_FALSE(DrawIconEx(canvas.hdc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, icon));
}

TEST(GdiIcons, FlagsAndTheFlickerFreeBrush)
{
    // Left half opaque green, right half transparent red.
    gdi::Icon picture = Filled(4, 2, 0xFF00FF00);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            picture.pixels[static_cast<size_t>(y * 4 + x)] = 0x00FF0000;
    HICON icon = gdi::CreateIcon(picture);
    struct Case {
        const char* name;
        UINT flags;
        HBRUSH brush;
        COLORREF left, right;
    } cases[] = {
        {"normal", DI_NORMAL, nullptr, RGB(0, 255, 0), RGB(0, 0, 255)},
        {"image ignores transparency", DI_IMAGE, nullptr, RGB(0, 255, 0), RGB(255, 0, 0)},
        {"mask blackens the covered part", DI_MASK, nullptr, RGB(0, 0, 0), RGB(0, 0, 255)},
        {"brush behind the icon", DI_NORMAL, GetSysColorBrush(COLOR_BTNFACE), RGB(0, 255, 0), RGB(192, 192, 192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(4, 2, RGB(0, 0, 255));
        EXPECT_TRUE(DrawIconEx(canvas.hdc, 0, 0, icon, 0, 0, 0, c.brush, c.flags));
        EXPECT_EQ(canvas.At(0, 0), c.left);
        EXPECT_EQ(canvas.At(3, 1), c.right);
    }
    DestroyIcon(icon);
}

}  // namespace
