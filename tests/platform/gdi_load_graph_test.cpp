// The CPU page's load graph drawn through the layer on a 100 x 60 client at phase 2: every
// grid line and curve point must land on exactly the pixels its coordinates name, and what
// lies on the bottom row or right of the client must stay out of sight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gdi/png.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGrid = RGB(0, 127, 0);
const COLORREF kCpu = RGB(0, 255, 0);
const COLORREF kMemory = RGB(255, 255, 0);

// The graph's drawing steps, made with the same calls and coordinates as the program.
void DrawGraph(HDC hdc, RECT client, int phase, const int8_t* cpu, const int8_t* memory)
{
    const LONG L = client.left, T = client.top, R = client.right, B = client.bottom;
    HPEN grid = CreatePen(PS_SOLID, 1, kGrid);
    HPEN cpuPen = CreatePen(PS_SOLID, 1, kCpu);
    HPEN memoryPen = CreatePen(PS_SOLID, 1, kMemory);
    SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(hdc, L, T, R, B);
    HGDIOBJ previous = SelectObject(hdc, grid);
    for (int j = 0; 12 * j < B - T; ++j) {
        POINT line[] = {{L, T + 12 * j}, {R, T + 12 * j}};
        Polyline(hdc, line, 2);
    }
    for (int k = 1; 12 * k < phase + (R - L); ++k) {
        POINT line[] = {{L + 12 * k - phase, T}, {L + 12 * k - phase, B}};
        Polyline(hdc, line, 2);
    }
    SelectObject(hdc, previous);
    POINT points[512];
    for (auto [history, pen] : {std::pair{cpu, cpuPen}, std::pair{memory, memoryPen}}) {
        int n = 0;
        for (int i = 0; R - 2 * i > L && i < 512; ++i, ++n)
            points[i] = POINT{R - 2 * i, T + ((100 - history[i]) * (B - T)) / 100};
        previous = SelectObject(hdc, pen);
        Polyline(hdc, points, n);
        SelectObject(hdc, previous);
    }
    DeleteObject(grid);
    DeleteObject(cpuPen);
    DeleteObject(memoryPen);
}

TEST(GdiLoadGraph, WorkedExampleLandsOnExactlyTheListedPixels)
{
    // CPU: ten samples of 75 (row 15), then two of 0 (row 60), then no samples (-1, row 60).
    // Memory: 50 everywhere (row 30), so the two curves cross and the memory one is on top.
    int8_t cpu[512];
    int8_t memory[512];
    for (int i = 0; i < 512; ++i) {
        cpu[i] = i < 10 ? 75 : i < 12 ? 0 : -1;
        memory[i] = 50;
    }
    Canvas canvas(100, 60, RGB(200, 100, 50));
    DrawGraph(canvas.hdc, RECT{0, 0, 100, 60}, 2, cpu, memory);

    // What each pixel must be, from the coordinates alone:
    //  - grid rows y = 0, 12, 24, 36, 48 across the whole width (x = 100 is past the edge);
    //  - grid columns x = 10, 22, ..., 94 over the whole height, none at x = 0;
    //  - CPU: row 15 from x = 99 down to 82 (the point at x = 100 lies right of the client),
    //    then the drop from (82, 15) to (80, 60), one pixel per row nearest to the line, down
    //    to row 59; everything at row 60 is below the client;
    //  - memory: row 30 from x = 99 down to 3; its last point (2, 30) is not lit.
    auto expected = [](int x, int y) {
        COLORREF colour = kBlack;
        if (y % 12 == 0 || (x > 0 && (x + 2) % 12 == 0))
            colour = kGrid;
        if (y == 15 && x >= 82 && x <= 99)
            colour = kCpu;
        if (y >= 15 && y < 60 && x == std::lround(82.0 - 2.0 * (y - 15) / 45.0))
            colour = kCpu;
        if (y == 30 && x >= 3 && x <= 99)
            colour = kMemory;
        return colour;
    };
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (canvas.At(x, y) != expected(x, y) && ++wrong <= 10)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << canvas.At(x, y) << " not "
                              << expected(x, y);
    EXPECT_EQ(wrong, 0);

    // The edges named by the coordinates, spelled out.
    EXPECT_EQ(canvas.At(0, 0), kGrid);      // top row is a grid line
    EXPECT_EQ(canvas.At(0, 1), kBlack);     // no vertical line on the left column
    EXPECT_EQ(canvas.At(10, 59), kGrid);    // vertical lines reach the last row
    EXPECT_EQ(canvas.At(11, 59), kBlack);   // row 59 is no grid row
    EXPECT_EQ(canvas.At(99, 15), kCpu);     // the newest point lies at x = 100, its line enters at 99
    EXPECT_EQ(canvas.At(80, 59), kCpu);     // the drop reaches the last row
    EXPECT_EQ(canvas.At(2, 30), kBlack);    // the last memory point stays unlit
    EXPECT_EQ(canvas.At(81, 30), kMemory);  // the memory curve is drawn over the CPU drop
    EXPECT_EQ(canvas.At(98, 12), kGrid);    // the right-most column of a grid row is drawn

    // Kept for people to look at.
    const char* directory = std::getenv("W32_TEST_ARTIFACTS");
    std::filesystem::path base = directory && *directory ? directory : ".";
    std::filesystem::create_directories(base);
    EXPECT_TRUE(gdi::SavePng(canvas.surface, RECT{0, 0, 0, 0}, (base / "gdi_load_graph.png").string()));
}

}  // namespace
