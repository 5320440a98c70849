// The load graph drawn by the CPU page into its button, with the button sized to a chosen client
// area and histories chosen by the test: the worked example, the phase over six drawings, very
// narrow and very wide graphs, start values, full load and the memory curve over the CPU curve,
// each checked on every pixel the platform drew.
#include <cstring>
#include <functional>

#include "app_test_support.h"
#include "graph_picture.h"
#include "pages/cpu/cpu_page.h"

namespace apptest {
namespace {

// A pixel named by the case, with what must be there.
struct Probe {
    int x;
    int y;
    COLORREF colour;
    const char* why;
};

struct GraphCase {
    const char* name;
    int width;
    int height;
    std::function<int(int)> cpu;    // the value of each entry
    std::function<int(int)> memory;
    std::vector<Probe> probes;      // checked after the first drawing
    int drawings = 1;               // the one on attach, then repaints of the button
};
void PrintTo(const GraphCase& c, std::ostream* os)
{
    *os << c.name;
}

// The CPU page in a host window, its graph button moved to give the case's client area before
// the page is handed a state block; the block's histories are the case's.
class GraphButton : public AppTest {
protected:
    void SetUpPage(int width, int height)
    {
        static bool drawnInThisProcess = false;
        ASSERT_FALSE(drawnInThisProcess) << "the grid phase starts at 0 once per process: run one test per process";
        drawnInThisProcess = true;
        std::memset(&state, 0, sizeof(state));
        state.nCurPage = PAGE_CPU;
        run = std::make_unique<w32test::ProgramRun>(u"", nullptr, w32test::MessageLoopEntry);
        run->OnUi([&] {
            HINSTANCE instance = GetModuleHandleW(nullptr);
            host = CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, width + 40, height + 40, nullptr,
                                   nullptr, instance, nullptr);
            HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_CPU), RT_DIALOG));
            page = CreateDialogIndirectParamW(instance, (LPCDLGTEMPLATEW)LockResource(data), host, CpuPageDlgProc, 0);
            MoveWindow(page, 0, 0, width + 20, height + 20, TRUE);
            ShowWindow(page, SW_SHOWNORMAL);
            ShowWindow(GetDlgItem(page, IDC_CPUTEXT), SW_HIDE);
            graph = GetDlgItem(page, IDC_GRAPH);
            // The button's edge lies outside its client area.
            RECT client{};
            GetClientRect(graph, &client);
            RECT window{};
            GetWindowRect(graph, &window);
            MoveWindow(graph, 5, 5, width + (window.right - window.left - client.right),
                       height + (window.bottom - window.top - client.bottom), TRUE);
        });
        ASSERT_NE(page, nullptr);
        ASSERT_NE(graph, nullptr);
        RECT client = ClientRect(graph);
        ASSERT_EQ(client.right, width);
        ASSERT_EQ(client.bottom, height);
    }

    void Attach()
    {
        run->ClearMessages();
        run->OnUi([&] { SendMessageW(page, WM_ATTACHSTATE, (WPARAM)&state, 0); });
    }
    // A repaint of the button, as the window system asks for it.
    void Repaint()
    {
        run->OnUi([&] { RedrawWindow(graph, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); });
    }
    // Drawing requests that reached the page since the state block was attached.
    int DrawRequests()
    {
        int requests = 0;
        for (const w32test::LoggedMessage& message : run->MessagesTo(page))
            requests += message.message == WM_ATTACHSTATE || message.message == WM_DRAWITEM;
        return requests;
    }
    bool AnyCurvePixel(const std::vector<COLORREF>& pixels)
    {
        for (COLORREF pixel : pixels)
            if (pixel == kGraphCpu || pixel == kGraphMemory)
                return true;
        return false;
    }

    APPSTATE state;
    HWND host = nullptr;
    HWND page = nullptr;
    HWND graph = nullptr;
};

class GraphDrawing : public GraphButton, public testing::WithParamInterface<GraphCase> {};

TEST_P(GraphDrawing, EveryPixelFollowsTheMapping)
{
    const GraphCase& c = GetParam();
    SetUpPage(c.width, c.height);
    for (int i = 0; i < HISTORY_LENGTH; ++i) {
        state.cpuHistory[i] = (signed char)c.cpu(i);
        state.memHistory[i] = (signed char)c.memory(i);
    }
    Attach();
    for (int drawing = 1; drawing <= c.drawings; ++drawing) {
        SCOPED_TRACE(testing::Message() << "drawing " << drawing);
        if (drawing > 1)
            Repaint();
        ASSERT_EQ(DrawRequests(), drawing) << "a drawing came from elsewhere";
        const int phase = 2 * drawing % 12;
        std::vector<COLORREF> pixels = ClientPixels(graph);
        GraphPicture picture(c.width, c.height, phase, state.cpuHistory, state.memHistory);
        EXPECT_EQ(picture.Compare(pixels), 0) << "phase " << phase;
        if (drawing == 1) {
            for (const Probe& probe : c.probes)
                EXPECT_EQ(pixels[probe.y * c.width + probe.x], probe.colour)
                    << probe.why << " (" << probe.x << "," << probe.y << ")";
        }
    }
    run->SaveWindowPng(graph, std::string("app_graph_") + c.name + ".png");
}

// Probes of the worked example: client 100 x 60, phase 0 before the drawing, so phase 2.
std::vector<Probe> WorkedExampleProbes()
{
    std::vector<Probe> probes;
    for (int y : {0, 12, 24, 36, 48})
        probes.push_back({0, y, kGraphGrid, "horizontal grid line"});
    for (int x : {10, 22, 34, 46, 58, 70, 82, 94})
        probes.push_back({x, 59, kGraphGrid, "vertical grid line"});
    for (int x : {8, 11, 20, 92})
        probes.push_back({x, 59, kGraphBlack, "no vertical grid line at phase 2"});
    probes.push_back({98, 15, kGraphCpu, "an entry of 75 lies on row 15"});
    probes.push_back({4, 30, kGraphMemory, "the memory curve's second-last point"});
    probes.push_back({3, 30, kGraphMemory, "the memory curve's last line"});
    probes.push_back({2, 30, kGraphBlack, "the memory curve's last point, x = 2, is left out"});
    probes.push_back({99, 30, kGraphMemory, "the memory line enters from x = 100"});
    return probes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphDrawing,
    testing::Values(
        // CPU: twenty entries of 75 (row 15), two of 0 (row 60), then no samples (0xFF, row 60).
        // Memory: 50 (row 30) everywhere, so it crosses the CPU curve's drop.
        GraphCase{"workedExample", 100, 60, [](int i) { return i < 20 ? 75 : i < 22 ? 0 : -1; },
                  [](int) { return 50; }, WorkedExampleProbes()},
        // The phase over six drawings runs 2, 4, 6, 8, 10, 0, the curves staying where they are.
        GraphCase{"sixDrawings", 100, 60, [](int i) { return 60 + i % 7; }, [](int i) { return 20 + (i / 5) % 3; },
                  {{8, 59, kGraphBlack, "no line at x = 8 before the second drawing"}}, 6},
        // 51 points, x = 101 down to 1: the last line lights x = 3 and 2, and x = 1 stays dark.
        GraphCase{"width101", 101, 40, [](int) { return 25; }, [](int) { return 75; },
                  {{2, 30, kGraphCpu, "the CPU line reaches x = 2"},
                   {1, 30, kGraphBlack, "the last point, x = 1, is left out"},
                   {2, 10, kGraphMemory, "the memory line reaches x = 2"},
                   {1, 10, kGraphBlack, "the last point, x = 1, is left out"}}},
        // 512 points, x = 2000 down to 978: the grid alone on black left of x = 979.
        GraphCase{"width2000", 2000, 40, [](int) { return 25; }, [](int) { return 75; },
                  {{979, 30, kGraphCpu, "the CPU line reaches x = 979"},
                   {978, 30, kGraphBlack, "x = 978, the 512th point, is left out"},
                   {979, 10, kGraphMemory, "the memory line reaches x = 979"},
                   {977, 10, kGraphBlack, "nothing of a curve left of x = 978"},
                   {502, 39, kGraphGrid, "the grid goes on to the left"}}},
        // Start values: entry 0 is 0, the others no sample: both curves below the client.
        GraphCase{"startValues", 100, 60, [](int i) { return i == 0 ? 0 : -1; }, [](int i) { return i == 0 ? 0 : -1; },
                  {{99, 59, kGraphBlack, "0 lies on row 60, out of sight"}}},
        // Full load on the top row, over the grid line there.
        GraphCase{"fullLoad", 100, 60, [](int i) { return i < 10 ? 100 : 40; }, [](int) { return 10; },
                  {{99, 0, kGraphCpu, "100 lies on row 0"}, {82, 0, kGraphCpu, "100 lies on row 0"}}},
        // Where the curves meet or run together the memory curve is on top.
        GraphCase{"memoryOverCpu", 100, 60, [](int i) { return i < 10 ? 40 : 20 + 2 * i; },
                  [](int i) { return i < 25 ? 40 : 60; },
                  {{99, 36, kGraphMemory, "both at 40 %: memory on top"},
                   {81, 36, kGraphMemory, "both at 40 %: memory on top"},
                   {80, 36, kGraphMemory, "the CPU ramp leaves the memory line here"}}}),
    [](const testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.name); });

// Before the state block, and while another tab is selected, nothing is drawn and the grid's
// phase stays: the first drawing with the CPU tab selected uses phase 2.
TEST_F(GraphButton, NothingDrawnWithoutTheBlockOrWithAnotherTabAndThePhaseStays)
{
    SetUpPage(100, 60);
    for (int i = 0; i < HISTORY_LENGTH; ++i) {
        state.cpuHistory[i] = 75;
        state.memHistory[i] = 50;
    }
    const std::vector<COLORREF> face = ClientPixels(graph);
    ASSERT_FALSE(AnyCurvePixel(face));
    Repaint(); // before the block is attached
    EXPECT_EQ(ClientPixels(graph), face);
    for (int tab : {PAGE_PROCESS, PAGE_TASK}) {
        SCOPED_TRACE(testing::Message() << "tab " << tab);
        state.nCurPage = tab;
        if (tab == PAGE_PROCESS)
            Attach();
        Repaint();
        Repaint();
        EXPECT_EQ(ClientPixels(graph), face) << "drawn while another tab is selected";
    }
    state.nCurPage = PAGE_CPU;
    Repaint();
    GraphPicture picture(100, 60, 2, state.cpuHistory, state.memHistory);
    EXPECT_EQ(picture.Compare(ClientPixels(graph)), 0) << "the first drawing with the CPU tab must use phase 2";
}

} // namespace
} // namespace apptest
