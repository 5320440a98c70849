// The CPU page on its own, in a host window: what it does before and after it is handed the
// state block, its layout, and when the text cannot be written.
#include <cstring>

#include "app_test_support.h"
#include "pages/cpu/cpu_page.h"
#include "pages/cpu/load_graph.h"

namespace apptest {
namespace {

class CpuPage : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        std::memset(&state, 0, sizeof(state));
        ResetHistory(state.cpuHistory);
        ResetHistory(state.memHistory);
        state.cpuHistory[0] = 42;
        run = std::make_unique<w32test::ProgramRun>(u"", nullptr, w32test::MessageLoopEntry);
        run->OnUi([&] {
            HINSTANCE instance = GetModuleHandleW(nullptr);
            host = CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 240, 240, nullptr, nullptr,
                                   instance, nullptr);
            HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_CPU), RT_DIALOG));
            page = CreateDialogIndirectParamW(instance, (LPCDLGTEMPLATEW)LockResource(data), host, CpuPageDlgProc, 0);
            ShowWindow(page, SW_SHOWNORMAL);
            graph = GetDlgItem(page, IDC_GRAPH);
            text = GetDlgItem(page, IDC_CPUTEXT);
        });
        ASSERT_NE(page, nullptr);
        ASSERT_NE(graph, nullptr);
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override
    {
        run->OnUi([&] { DestroyWindow(host); });
    }

    // A control's place in the page's client coordinates.
    RECT PlaceOf(HWND control)
    {
        return run->OnUi([&] {
            RECT rc{};
            GetWindowRect(control, &rc);
            MapWindowPoints(nullptr, page, (LPPOINT)&rc, 2);
            return rc;
        });
    }
    void SizePage(int width, int height)
    {
        run->OnUi([&] { SendMessageW(page, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)); });
    }
    void Attach()
    {
        run->OnUi([&] { SendMessageW(page, WM_ATTACHSTATE, (WPARAM)&state, 0); });
    }
    void SendDrawItem()
    {
        run->OnUi([&] {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = IDC_GRAPH;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = graph;
            SendMessageW(page, WM_DRAWITEM, IDC_GRAPH, (LPARAM)&item);
        });
    }
    bool GraphIsBlackAt(int x, int y) { return run->Pixel(graph, x, y) == RGB(0, 0, 0); }

    APPSTATE state;
    HWND host = nullptr;
    HWND page = nullptr;
    HWND graph = nullptr;
    HWND text = nullptr;
};

TEST_F(CpuPage, BeforeTheStateBlockSizeAndDrawingDoNothing)
{
    RECT graphBefore = PlaceOf(graph);
    RECT textBefore = PlaceOf(text);
    std::u16string templateText = Text(text);
    EXPECT_EQ(templateText, u"CPU time\t%d%%\r\nMemory\t%dKB/%dKB");

    SizePage(240, 200);
    RECT graphAfter = PlaceOf(graph);
    RECT textAfter = PlaceOf(text);
    EXPECT_TRUE(EqualRect(&graphBefore, &graphAfter));
    EXPECT_TRUE(EqualRect(&textBefore, &textAfter));

    SendDrawItem();
    EXPECT_FALSE(GraphIsBlackAt(2, 2)); // the button's own face, not the graph
    EXPECT_EQ(Text(text), templateText);
}

TEST_F(CpuPage, AttachDrawsTheGraphButWritesTheTextOnlyOnceThePageIsKnown)
{
    Attach();
    EXPECT_TRUE(GraphIsBlackAt(2, 2));
    SizePage(240, 200); // the main window's width, where a 32 MB host's kilobytes fit
    EXPECT_EQ(Text(text), u"CPU time\t%d%%\r\nMemory\t%dKB/%dKB"); // hwndCpuPage is still NULL

    state.hwndCpuPage = page;
    run->OnUi([&] { PostMessageW(page, WM_TIMER, IDT_SAMPLE, 0); });
    EXPECT_EQ(Text(text), CpuTextOf(42, 23003, 32768));
}

TEST_F(CpuPage, LayoutKeepsTheTextHeightAndGivesTheGraphTheRest)
{
    state.hwndCpuPage = page;
    Attach();
    const int textHeight = ClientRect(text).bottom;
    ASSERT_GT(textHeight, 0);
    struct Size {
        int width;
        int height;
        std::u16string text; // rewritten after the layout, in a unit that fits
    };
    for (const Size& size : {Size{240, 200, CpuTextOf(42, 31745, 32768)}, Size{226, 185, CpuTextOf(42, 31745, 32768)},
                             Size{100, 80, CpuTextIn(42, 31, 32, u"MB")}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        Script([&](sys::SimulatedSystem& system) { system.availPhys = 1048575; });
        SizePage(size.width, size.height);
        RECT graphPlace = PlaceOf(graph);
        RECT textPlace = PlaceOf(text);
        const RECT expectedGraph = {5, 5, size.width - 5, size.height - textHeight - 5};
        const RECT expectedText = {5, size.height - textHeight, size.width - 5, size.height};
        EXPECT_TRUE(EqualRect(&graphPlace, &expectedGraph))
            << graphPlace.left << "," << graphPlace.top << "," << graphPlace.right << "," << graphPlace.bottom;
        EXPECT_TRUE(EqualRect(&textPlace, &expectedText))
            << textPlace.left << "," << textPlace.top << "," << textPlace.right << "," << textPlace.bottom;
        EXPECT_EQ(Text(text), size.text);
        Script([&](sys::SimulatedSystem& system) { system.availPhys = kAvailPhys; });
    }
}

TEST_F(CpuPage, UpdateCpuTextFailsCleanlyWithoutItsWindows)
{
    HWND otherWindow = host; // a window without the text control
    struct Case {
        const char* name;
        bool withState;
        HWND cpuPage;
    };
    const Case cases[] = {
        {"no state block", false, page},
        {"no page in the block", true, nullptr},
        {"page without the text control", true, otherWindow},
    };
    state.hwndCpuPage = page;
    Attach();
    SizePage(240, 200);
    std::u16string before = Text(text);
    // Any text written from now on would differ.
    Script([&](sys::SimulatedSystem& system) { system.availPhys = 1048575; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.hwndCpuPage = c.cpuPage;
        BOOL result = run->OnUi([&] { return UpdateCpuText(c.withState ? &state : nullptr); });
        EXPECT_EQ(result, FALSE);
        EXPECT_EQ(Text(text), before);
    }
    state.hwndCpuPage = page;
    EXPECT_EQ(run->OnUi([&] { return UpdateCpuText(&state); }), TRUE);
    EXPECT_EQ(Text(text), CpuTextOf(42, 31745, 32768));
}

TEST_F(CpuPage, DrawLoadGraphResults)
{
    // No block: nothing drawn, 0. Another tab selected: nothing drawn, 1.
    EXPECT_EQ(run->OnUi([&] { return DrawLoadGraph(nullptr, graph); }), FALSE);
    EXPECT_FALSE(GraphIsBlackAt(2, 2));
    for (int page : {PAGE_PROCESS, PAGE_TASK}) {
        state.nCurPage = page;
        EXPECT_EQ(run->OnUi([&] { return DrawLoadGraph(&state, graph); }), TRUE);
        EXPECT_FALSE(GraphIsBlackAt(2, 2));
    }
    state.nCurPage = PAGE_CPU;
    EXPECT_EQ(run->OnUi([&] { return DrawLoadGraph(&state, graph); }), TRUE);
    EXPECT_TRUE(GraphIsBlackAt(2, 2));
}

} // namespace
} // namespace apptest
