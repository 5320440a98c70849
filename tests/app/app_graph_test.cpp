// The load graph as it appears on the CPU page: black background, the dark-green grid at the
// phase of the drawings made so far, the CPU curve in bright green and the memory curve in
// yellow, newest samples at the right edge.
#include <fstream>

#include "app_test_support.h"
#include "graph_picture.h"

namespace apptest {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrid = RGB(0, 127, 0);
constexpr COLORREF kCpu = RGB(0, 255, 0);
constexpr COLORREF kMemory = RGB(255, 255, 0);

class LoadGraph : public AppTest {
protected:
    // Drawings that got past the tab check so far: the one on attach, and each WM_DRAWITEM of
    // the graph while the CPU tab was selected (the caller clears the log around others).
    int drawings = 0;

    void CountDrawings()
    {
        HWND page = Page(PAGE_CPU);
        for (const w32test::LoggedMessage& message : run->MessagesTo(page))
            drawings += message.message == WM_ATTACHSTATE || message.message == WM_DRAWITEM;
        run->ClearMessages();
    }
    int Phase() const { return 2 * drawings % 12; }

    // The row of a percentage in a graph of height h, as the mapping is defined.
    static int Row(int value, int height) { return (100 - value) * height / 100; }

    // Every pixel of one row of the graph.
    std::vector<COLORREF> PixelRow(HWND graph, int y, int width)
    {
        std::vector<COLORREF> row;
        for (int x = 0; x < width; ++x)
            row.push_back(run->Pixel(graph, x, y));
        return row;
    }

    void ExpectGridAt(HWND graph, const RECT& client)
    {
        SCOPED_TRACE(testing::Message() << "phase " << Phase());
        std::vector<COLORREF> top = PixelRow(graph, 0, client.right);
        EXPECT_EQ(top, std::vector<COLORREF>(client.right, kGrid)) << "the top row is a grid line";
        for (int y : {1, 6, 11}) {
            std::vector<COLORREF> expected;
            for (int x = 0; x < client.right; ++x)
                expected.push_back(x > 0 && (x + Phase()) % 12 == 0 ? kGrid : kBlack);
            EXPECT_EQ(PixelRow(graph, y, client.right), expected) << "row " << y;
        }
    }
};

TEST_F(LoadGraph, StartHistoriesShowOnlyTheGridOnBlack)
{
    Start();
    CountDrawings();
    HWND graph = Graph();
    RECT client = ClientRect(graph);
    ASSERT_GT(client.right, 24);
    ASSERT_GT(client.bottom, 24);
    ExpectGridAt(graph, client);
    std::vector<COLORREF> pixels = ClientPixels(graph);
    ASSERT_EQ(pixels.size(), size_t(client.right) * client.bottom);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            COLORREF pixel = pixels[y * client.right + x];
            ASSERT_TRUE(pixel == kBlack || pixel == kGrid) << "at " << x << "," << y;
        }
    }
    // Exactly the grid of the phase: the start values put both curves below the client.
    signed char start[HISTORY_LENGTH];
    for (int i = 0; i < HISTORY_LENGTH; ++i)
        start[i] = i == 0 ? 0 : -1;
    EXPECT_EQ(GraphPicture(client.right, client.bottom, Phase(), start, start).Compare(pixels), 0);
}

TEST_F(LoadGraph, CurvesScrollLeftTwoPixelsPerSampleWithMemoryOnTop)
{
    // CPU loads low in the graph, memory loads higher, so the curves never meet at a vertex.
    const uint64_t idle[] = {0, 1500, 1600, 1400, 1800, 1500, 1700, 1560, 1440, 1620};
    const int loads[] = {0, 25, 20, 30, 10, 25, 15, 22, 28, 19};
    const DWORD memory[] = {57, 58, 60, 55, 59, 61, 57, 56, 54, 60};
    const int samples = 10;
    Start();
    for (int t = 0; t < samples; ++t) {
        Script([&](sys::SimulatedSystem& system) { system.memoryLoad = memory[t]; });
        Tick(idle[t]);
    }
    ASSERT_EQ(Text(CpuText()), CpuTextOf(loads[samples - 1], 23003, 32768));
    CountDrawings();
    HWND graph = Graph();
    RECT client = ClientRect(graph);
    const int right = client.right;
    const int height = client.bottom;
    ExpectGridAt(graph, client);

    // Entry i, the sample taken i ticks before the newest, is drawn at x = R - 2i. Vertex 0 is
    // just right of the visible area; Polyline leaves out the last point, which is far left.
    for (int i = 1; i < samples; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        int sample = samples - 1 - i;
        EXPECT_EQ(run->Pixel(graph, right - 2 * i, Row(memory[sample], height)), kMemory);
        if (i < samples - 1) {
            EXPECT_EQ(run->Pixel(graph, right - 2 * i, Row(loads[sample], height)), kCpu);
        }
    }
    // Beyond the samples both curves lie on or below the bottom edge: the columns further
    // left hold only background and grid.
    for (int x = 1; x < right - 2 * (samples + 1); ++x) {
        for (int y = 12 * ((height - 1) / 12) + 1; y < height; ++y) {
            COLORREF pixel = run->Pixel(graph, x, y);
            ASSERT_TRUE(pixel == kBlack || pixel == kGrid) << "at " << x << "," << y;
        }
    }
    run->SaveWindowPng(main, "app_graph_curves.png");
}

// Forty ticks with a known CPU curve (a ramp up to full load, down again, then steady) and a
// known memory curve (a step from 30 to 70 %), kept as a PNG of the page: every pixel of the
// graph is checked against the mapping, with named probes on both curves and the grid.
TEST_F(LoadGraph, FortyTicksOfKnownCurvesAsAPicture)
{
    const int ticks = 40;
    auto cpuOfTick = [](int t) {
        if (t <= 20)
            return 5 * t; // 0 (the first sample measures nothing), 5, ..., 100
        if (t < 30)
            return 100 - 10 * (t - 20); // 90, ..., 10
        return 70; // level with the memory curve
    };
    auto memoryOfTick = [](int t) { return t < 20 ? 30 : 70; };

    Start();
    for (int t = 0; t < ticks; ++t) {
        Script([&](sys::SimulatedSystem& system) { system.memoryLoad = memoryOfTick(t); });
        Tick(uint64_t(SAMPLE_INTERVAL_MS) * (100 - cpuOfTick(t)) / 100);
    }
    ASSERT_EQ(Text(CpuText()), CpuTextOf(cpuOfTick(ticks - 1), 23003, 32768));
    CountDrawings();

    // The histories as they must stand: entry i holds tick 39 - i, entry 40 the start value 0,
    // and the rest no sample.
    signed char cpu[HISTORY_LENGTH];
    signed char memory[HISTORY_LENGTH];
    for (int i = 0; i < HISTORY_LENGTH; ++i) {
        cpu[i] = i < ticks ? cpuOfTick(ticks - 1 - i) : i == ticks ? 0 : -1;
        memory[i] = i < ticks ? memoryOfTick(ticks - 1 - i) : i == ticks ? 0 : -1;
    }

    HWND graph = Graph();
    RECT client = ClientRect(graph);
    const int R = client.right;
    const int B = client.bottom;
    ASSERT_GT(R, 2 * ticks + 12) << "the graph must show all forty samples";
    std::vector<COLORREF> pixels = ClientPixels(graph);
    ASSERT_EQ(pixels.size(), size_t(R) * B);
    EXPECT_EQ(pixels[5 * R + R - 3], run->Pixel(graph, R - 3, 5)) << "two readers of the same pixel disagree";

    GraphPicture picture(R, B, Phase(), cpu, memory);
    EXPECT_EQ(picture.Compare(pixels), 0) << "phase " << Phase();

    // Named probes. Entry i lies at x = R - 2i.
    auto at = [&](int x, int y) { return pixels[y * R + x]; };
    auto x = [&](int entry) { return R - 2 * entry; };
    EXPECT_EQ(at(x(19), 0), kGraphCpu) << "the full load of tick 20 lies on the top row, over the grid";
    EXPECT_EQ(at(x(25), GraphRow(70, B)), kGraphCpu) << "tick 14 at 70 %, the memory at 30 %";
    EXPECT_EQ(at(x(25), GraphRow(30, B)), kGraphMemory);
    EXPECT_EQ(at(x(33), GraphRow(30, B)), kGraphMemory) << "tick 6: both at 30 %, memory on top";
    for (int entry = 1; entry <= 9; ++entry)
        EXPECT_EQ(at(x(entry), GraphRow(70, B)), kGraphMemory) << "ticks 30 to 39: both at 70 %, memory on top";
    EXPECT_EQ(at(x(39), GraphRow(30, B)), kGraphMemory) << "the oldest memory sample";
    EXPECT_EQ(at(R - 1, GraphRow(70, B)), kGraphMemory) << "the newest line enters from just right of the client";
    // Left of the oldest sample only the grid on black remains.
    const int left = x(ticks + 2) - 1;
    int verticalLine = 1;
    while ((verticalLine + Phase()) % 12 != 0)
        ++verticalLine;
    ASSERT_LT(verticalLine, left);
    EXPECT_EQ(at(verticalLine, B - 1), kGraphGrid) << "a vertical grid line at the phase of the drawing";
    EXPECT_EQ(at(verticalLine + 1, B - 1), kGraphBlack);
    EXPECT_EQ(at(0, 12), kGraphGrid) << "a horizontal grid line";
    EXPECT_EQ(at(0, 13), kGraphBlack) << "no vertical line on the left column";

    std::string path = run->SaveWindowPng(Page(PAGE_CPU), "app_cpu_page_40_ticks.png");
    ASSERT_FALSE(path.empty());
    std::ifstream png(path, std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(LoadGraph, FullLoadLiesOnTheTopRow)
{
    Start();
    Tick(0);
    Tick(0); // 100 %
    Tick(2000);
    Tick(2000); // 0 %: the 100 is now entry 2
    CountDrawings();
    HWND graph = Graph();
    RECT client = ClientRect(graph);
    EXPECT_EQ(run->Pixel(graph, client.right - 4, 0), kCpu);
    EXPECT_EQ(run->Pixel(graph, client.right - 2, 0), kGrid); // 0 % lies on row B, not visible
}

TEST_F(LoadGraph, DrawingsWhileAnotherTabIsSelectedLeaveThePhase)
{
    Start();
    Tick(0);
    CountDrawings();
    HWND page = Page(PAGE_CPU);
    HWND graph = Graph();
    RECT client = ClientRect(graph);

    ClickTab(PAGE_PROCESS);
    // Repaints of the graph now, as the window system might ask for: nothing is drawn, and
    // the phase stays where it was.
    for (int repaint = 0; repaint < 3; ++repaint) {
        run->OnUi([&] {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = IDC_GRAPH;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = graph;
            SendMessageW(page, WM_DRAWITEM, IDC_GRAPH, (LPARAM)&item);
        });
    }
    Tick(2000);
    run->ClearMessages(); // these drawings do not count

    ClickTab(PAGE_CPU);
    CountDrawings();
    ExpectGridAt(graph, client);
    Tick(1000);
    CountDrawings();
    ExpectGridAt(graph, client);
}

TEST_F(LoadGraph, SixDrawingsMoveTheGridByOneCell)
{
    Start();
    CountDrawings();
    HWND graph = Graph();
    RECT client = ClientRect(graph);
    int start = drawings;
    while (drawings < start + 6) {
        Tick(1000);
        CountDrawings();
        ExpectGridAt(graph, client);
    }
    EXPECT_EQ(Phase(), 2 * start % 12);
}

} // namespace
} // namespace apptest
