// The load graph's geometry: from (client rectangle, phase, histories) to the drawing
// operations the graph makes, each with its kind and its points.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pages/cpu/graph_geometry.h"

namespace {

struct Op {
    int kind;
    std::vector<POINT> points;
};

void Record(const GRAPHOP* pOp, void* pContext)
{
    auto* ops = static_cast<std::vector<Op>*>(pContext);
    ops->push_back({pOp->nKind, std::vector<POINT>(pOp->pPoints, pOp->pPoints + pOp->nPoints)});
}

struct Histories {
    signed char cpu[HISTORY_LENGTH];
    signed char mem[HISTORY_LENGTH];
    Histories()
    {
        ResetHistory(cpu);
        ResetHistory(mem);
    }
};

std::vector<Op> Plan(RECT rc, int phase, const Histories& h)
{
    POINT buffer[GRAPH_MAX_POINTS];
    std::memset(buffer, 0, sizeof(buffer));
    std::vector<Op> ops;
    PlanLoadGraph(&rc, phase, h.cpu, h.mem, buffer, Record, &ops);
    return ops;
}

std::vector<Op> OpsOfKind(const std::vector<Op>& ops, int kind)
{
    std::vector<Op> result;
    for (const Op& op : ops)
        if (op.kind == kind)
            result.push_back(op);
    return result;
}

// The grid lines split into horizontal (y of each) and vertical (x of each), checking that
// each line spans the whole rectangle. A horizontal line starts on the left column, where no
// vertical line stands, so the two stay apart even in a rectangle of height 0.
void SplitGrid(const std::vector<Op>& ops, RECT rc, std::vector<int>* rows, std::vector<int>* columns)
{
    for (const Op& op : OpsOfKind(ops, GRAPHOP_GRIDLINE)) {
        ASSERT_EQ(op.points.size(), 2u);
        const POINT& a = op.points[0];
        const POINT& b = op.points[1];
        if (a.x == rc.left) {
            EXPECT_EQ(b.x, rc.right);
            EXPECT_EQ(a.y, b.y);
            rows->push_back(a.y);
        } else {
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, rc.top);
            EXPECT_EQ(b.y, rc.bottom);
            columns->push_back(a.x);
        }
    }
}

TEST(LoadGraphGeometry, WorkedExample)
{
    Histories h;
    h.cpu[0] = 75;
    h.cpu[1] = 0;
    h.mem[0] = 50;
    h.mem[1] = 100;
    const RECT rc = {0, 0, 100, 60};
    int phase = AdvanceGridPhase(0);
    ASSERT_EQ(phase, 2);
    std::vector<Op> ops = Plan(rc, phase, h);

    // Background, 5 horizontal and 8 vertical lines, CPU curve, memory curve, in this order.
    ASSERT_EQ(ops.size(), 1u + 5u + 8u + 2u);
    EXPECT_EQ(ops[0].kind, GRAPHOP_BACKGROUND);
    ASSERT_EQ(ops[0].points.size(), 2u);
    EXPECT_EQ(ops[0].points[0].x, 0);
    EXPECT_EQ(ops[0].points[0].y, 0);
    EXPECT_EQ(ops[0].points[1].x, 100);
    EXPECT_EQ(ops[0].points[1].y, 60);
    for (size_t i = 1; i <= 13; ++i)
        EXPECT_EQ(ops[i].kind, GRAPHOP_GRIDLINE) << "operation " << i;
    EXPECT_EQ(ops[14].kind, GRAPHOP_CPUCURVE);
    EXPECT_EQ(ops[15].kind, GRAPHOP_MEMCURVE);

    std::vector<int> rows, columns;
    SplitGrid(ops, rc, &rows, &columns);
    EXPECT_EQ(rows, (std::vector<int>{0, 12, 24, 36, 48}));
    EXPECT_EQ(columns, (std::vector<int>{10, 22, 34, 46, 58, 70, 82, 94}));

    const Op& cpu = ops[14];
    const Op& mem = ops[15];
    ASSERT_EQ(cpu.points.size(), 50u);
    ASSERT_EQ(mem.points.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(cpu.points[i].x, 100 - 2 * i);
        EXPECT_EQ(mem.points[i].x, 100 - 2 * i);
    }
    EXPECT_EQ(cpu.points[0].y, 15); // 75
    EXPECT_EQ(cpu.points[1].y, 60); // 0
    EXPECT_EQ(cpu.points[2].y, 60); // 0xFF: 6060 / 100, truncated
    EXPECT_EQ(cpu.points[49].y, 60);
    EXPECT_EQ(mem.points[0].y, 30); // 50
    EXPECT_EQ(mem.points[1].y, 0);  // 100
    EXPECT_EQ(mem.points[2].y, 60);

    // The next drawing, phase 4.
    std::vector<int> rows4, columns4;
    SplitGrid(Plan(rc, AdvanceGridPhase(phase), h), rc, &rows4, &columns4);
    EXPECT_EQ(rows4, rows);
    EXPECT_EQ(columns4, (std::vector<int>{8, 20, 32, 44, 56, 68, 80, 92}));
}

TEST(LoadGraphGeometry, SixDrawingsCycleThePhase)
{
    const RECT rc = {0, 0, 100, 60};
    Histories h;
    const int phases[] = {2, 4, 6, 8, 10, 0};
    const int firstColumns[] = {10, 8, 6, 4, 2, 12};
    int phase = 0;
    for (int drawing = 0; drawing < 6; ++drawing) {
        SCOPED_TRACE(testing::Message() << "drawing " << drawing + 1);
        phase = AdvanceGridPhase(phase);
        EXPECT_EQ(phase, phases[drawing]);
        std::vector<int> rows, columns;
        SplitGrid(Plan(rc, phase, h), rc, &rows, &columns);
        ASSERT_FALSE(columns.empty());
        EXPECT_EQ(columns.front(), firstColumns[drawing]);
        for (size_t i = 1; i < columns.size(); ++i)
            EXPECT_EQ(columns[i] - columns[i - 1], 12);
    }
}

// Every grid line against the closed form: rows T <= y < B with (y - T) a multiple of 12,
// columns L < x < R with (x - L + p) a multiple of 12; none on the left column.
TEST(LoadGraphGeometry, GridMatchesTheClosedForm)
{
    const RECT rects[] = {{0, 0, 230, 160}, {0, 0, 13, 12}, {0, 0, 1, 1}, {5, 7, 61, 50}, {0, 0, 12, 24}};
    Histories h;
    for (const RECT& rc : rects) {
        for (int phase = 0; phase < 12; phase += 2) {
            SCOPED_TRACE(testing::Message() << "rect " << rc.left << "," << rc.top << "," << rc.right << ","
                                            << rc.bottom << " phase " << phase);
            std::vector<int> rows, columns, expectedRows, expectedColumns;
            SplitGrid(Plan(rc, phase, h), rc, &rows, &columns);
            for (int y = rc.top; y < rc.bottom; ++y)
                if ((y - rc.top) % 12 == 0)
                    expectedRows.push_back(y);
            for (int x = rc.left + 1; x < rc.right; ++x)
                if ((x - rc.left + phase) % 12 == 0)
                    expectedColumns.push_back(x);
            EXPECT_EQ(rows, expectedRows);
            EXPECT_EQ(columns, expectedColumns);
        }
    }
}

TEST(LoadGraphGeometry, PointsPerCurveByWidth)
{
    struct Case {
        int width;
        size_t points;
        int lastX;
    };
    const Case cases[] = {{101, 51, 1}, {100, 50, 2}, {2, 1, 2}, {1, 1, 1}, {1024, 512, 2}, {2000, 512, 978}};
    Histories h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        std::vector<Op> ops = Plan(RECT{0, 0, c.width, 60}, 2, h);
        for (int kind : {GRAPHOP_CPUCURVE, GRAPHOP_MEMCURVE}) {
            std::vector<Op> curve = OpsOfKind(ops, kind);
            ASSERT_EQ(curve.size(), 1u);
            ASSERT_EQ(curve[0].points.size(), c.points);
            EXPECT_EQ(curve[0].points.front().x, c.width);
            EXPECT_EQ(curve[0].points.back().x, c.lastX);
        }
    }
}

TEST(LoadGraphGeometry, RowOfAValue)
{
    struct Case {
        RECT rc;
        int value;
        int row;
    };
    const Case cases[] = {
        {{0, 0, 100, 60}, 100, 0},    {{0, 20, 100, 80}, 100, 20},  {{0, 0, 100, 60}, 75, 15},
        {{0, 0, 100, 61}, 50, 30},    {{0, 0, 100, 60}, 0, 60},     {{0, 0, 100, 60}, -1, 60},
        {{0, 0, 100, 160}, 0, 160},   {{0, 0, 100, 160}, -1, 161},  {{0, 0, 100, 160}, -128, 364},
        {{0, 20, 100, 80}, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " height " << c.rc.bottom - c.rc.top);
        EXPECT_EQ(GraphRowOfValue(&c.rc, c.value), c.row);
    }
}

TEST(LoadGraphGeometry, StartHistoriesLieOnOrBelowTheBottomRow)
{
    Histories h;
    const RECT rc = {0, 0, 230, 160};
    std::vector<Op> ops = Plan(rc, 2, h);
    for (int kind : {GRAPHOP_CPUCURVE, GRAPHOP_MEMCURVE}) {
        std::vector<Op> curve = OpsOfKind(ops, kind);
        ASSERT_EQ(curve.size(), 1u);
        for (const POINT& pt : curve[0].points)
            EXPECT_GE(pt.y, rc.bottom) << "x " << pt.x;
    }
}

TEST(LoadGraphGeometry, EmptyClientArea)
{
    struct Case {
        RECT rc;
        int phase;
        size_t columns;
    };
    // No rows when B <= T, no columns when R - L + p <= 12, no curve points when R <= L.
    const Case cases[] = {{{0, 0, 0, 0}, 2, 0}, {{0, 0, 0, 0}, 10, 0}, {{0, 0, -5, -5}, 0, 0}, {{0, 0, 10, 0}, 2, 0},
                          {{0, 0, 10, 0}, 4, 1}};
    Histories h;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.rc.right << " phase " << c.phase);
        std::vector<Op> ops = Plan(c.rc, c.phase, h);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].kind, GRAPHOP_BACKGROUND);
        std::vector<int> rows, columns;
        SplitGrid(ops, c.rc, &rows, &columns);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(columns.size(), c.columns);
        for (int kind : {GRAPHOP_CPUCURVE, GRAPHOP_MEMCURVE}) {
            std::vector<Op> curve = OpsOfKind(ops, kind);
            ASSERT_EQ(curve.size(), 1u);
            EXPECT_EQ(curve[0].points.size(), c.rc.right > c.rc.left ? size_t(c.rc.right / 2 + c.rc.right % 2) : 0u);
        }
    }
}

} // namespace
