// The layout arithmetic: the main window's start place and the CPU page's two controls.
#include <gtest/gtest.h>

#include "app/main_placement.h"
#include "pages/cpu/cpu_layout.h"

namespace {

void ExpectPlace(const PLACE& place, int x, int y, int cx, int cy)
{
    EXPECT_EQ(place.x, x);
    EXPECT_EQ(place.y, y);
    EXPECT_EQ(place.cx, cx);
    EXPECT_EQ(place.cy, cy);
}

TEST(MainWindowPlace, FromTheWorkArea)
{
    struct Case {
        const char* name;
        LONG workRight;
        LONG workBottom;
        int x;
        int cy;
    };
    const Case cases[] = {
        {"handheld screen above a task bar", 240, 294, 0, 240},
        {"wider screen centres the window", 320, 294, 40, 240},
        {"odd right edge truncates toward zero", 239, 294, -1, 240},
        {"short work area caps the height", 240, 200, 0, 200},
        {"height exactly 240", 640, 240, 200, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLACE place = {-7, -7, -7, -7};
        ComputeMainWindowPlace(c.workRight, c.workBottom, &place);
        ExpectPlace(place, c.x, 0, 240, c.cy);
    }
}

TEST(CpuPageLayout, GraphAboveTextWithMargins)
{
    struct Case {
        const char* name;
        int cxPage;
        int cyPage;
        int cyText;
        PLACE graph;
        PLACE text;
    };
    const Case cases[] = {
        {"240 x 200 with a 30-pixel text", 240, 200, 30, {5, 5, 230, 160}, {5, 170, 230, 30}},
        {"the text keeps its own height", 226, 185, 21, {5, 5, 216, 154}, {5, 164, 216, 21}},
        {"too small a page gives negative sizes as computed", 8, 20, 30, {5, 5, -2, -20}, {5, -10, -2, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLACE graph = {-7, -7, -7, -7};
        PLACE text = {-7, -7, -7, -7};
        ComputeCpuPageLayout(c.cxPage, c.cyPage, c.cyText, &graph, &text);
        ExpectPlace(graph, c.graph.x, c.graph.y, c.graph.cx, c.graph.cy);
        ExpectPlace(text, c.text.x, c.text.y, c.text.cx, c.text.cy);
    }
}

} // namespace
