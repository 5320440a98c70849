// Placement: MoveWindow, SetWindowPos and deferred batches send WM_SIZE before they return with
// the client size as two unsigned 16-bit halves; frames and edges lie outside the client area;
// visibility counts the ancestors; coordinates map through the tree.
#include <gtest/gtest.h>

#include "user_test_support.h"

namespace {

using usertest::MakeWindow;

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        topLevel = run.OnUi([] {
            usertest::RegisterTestClasses();
            return MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
        });
        ASSERT_NE(topLevel, nullptr);
    }

    // The WM_SIZE messages a window received, as (width, height) from the two halves.
    std::vector<std::pair<unsigned, unsigned>> Sizes(const std::vector<w32test::LoggedMessage>& log, HWND hwnd)
    {
        std::vector<std::pair<unsigned, unsigned>> sizes;
        for (const auto& entry : log)
            if (entry.hwnd == hwnd && entry.message == WM_SIZE)
                sizes.emplace_back(LOWORD(entry.lParam), HIWORD(entry.lParam));
        return sizes;
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND topLevel = nullptr;
};

enum class Mover { MoveWindow, SetWindowPos, Deferred };

struct SizeCase {
    const char* name;
    Mover mover;
    DWORD style;  // of the child being moved
    int width;
    int height;
    bool expectSize;
    unsigned clientWidth;
    unsigned clientHeight;
};

class SizeTest : public PlacementTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, WmSizeArrivesBeforeTheCallReturns)
{
    const SizeCase& c = GetParam();
    HWND child = run.OnUi([&] { return MakeWindow(WS_CHILD | WS_VISIBLE | c.style, 5, 5, 60, 40, topLevel); });
    ASSERT_NE(child, nullptr);
    run.ClearMessages();
    auto sizesDuringCall = run.OnUi([&] {
        switch (c.mover) {
        case Mover::MoveWindow:
            MoveWindow(child, 7, 9, c.width, c.height, TRUE);
            break;
        case Mover::SetWindowPos:
            SetWindowPos(child, nullptr, 7, 9, c.width, c.height, SWP_NOZORDER);
            break;
        case Mover::Deferred: {
            HDWP batch = BeginDeferWindowPos(2);
            batch = DeferWindowPos(batch, child, nullptr, 7, 9, c.width, c.height, 0);
            EndDeferWindowPos(batch);
            break;
        }
        }
        return Sizes(run.Messages(), child);
    });
    if (c.expectSize) {
        ASSERT_EQ(sizesDuringCall.size(), 1u);
        EXPECT_EQ(sizesDuringCall[0], std::make_pair(c.clientWidth, c.clientHeight));
    } else {
        EXPECT_TRUE(sizesDuringCall.empty());
    }
    RECT client{};
    RECT window{};
    run.OnUi([&] {
        GetClientRect(child, &client);
        GetWindowRect(child, &window);
    });
    EXPECT_EQ(static_cast<unsigned>(client.right), c.clientWidth);
    EXPECT_EQ(static_cast<unsigned>(client.bottom), c.clientHeight);
    EXPECT_EQ(window.right - window.left, c.width);
    EXPECT_EQ(window.left, 7);  // the top-level sits at 0, 0 of the screen
    EXPECT_EQ(window.top, 9);
    // Only one WM_SIZE in all: none came later through the queue.
    EXPECT_EQ(Sizes(run.Messages(), child).size(), c.expectSize ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    ::testing::Values(SizeCase{"moveWindow", Mover::MoveWindow, 0, 100, 50, true, 100, 50},
                      SizeCase{"setWindowPos", Mover::SetWindowPos, 0, 101, 51, true, 101, 51},
                      SizeCase{"deferred", Mover::Deferred, 0, 102, 52, true, 102, 52},
                      SizeCase{"bordered", Mover::MoveWindow, WS_BORDER, 100, 50, true, 98, 48},
                      SizeCase{"setWindowPosBordered", Mover::SetWindowPos, WS_BORDER, 40000, 40000, true, 39998, 39998},
                      SizeCase{"above32767", Mover::MoveWindow, 0, 40000, 33000, true, 40000, 33000},
                      SizeCase{"above32767Deferred", Mover::Deferred, 0, 65535, 32768, true, 65535, 32768},
                      SizeCase{"sameSizeOnlyMoves", Mover::MoveWindow, 0, 60, 40, false, 60, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, DeferredBatchAppliesEveryMoveInOrder)
{
    struct Pair {
        HWND first, second;
    };
    Pair children = run.OnUi([&] {
        return Pair{MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, topLevel),
                    MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, topLevel)};
    });
    run.ClearMessages();
    run.OnUi([&] {
        HDWP batch = BeginDeferWindowPos(2);
        batch = DeferWindowPos(batch, children.second, nullptr, 1, 2, 30, 40, SWP_NOZORDER);
        batch = DeferWindowPos(batch, children.first, nullptr, 3, 4, 50, 60, SWP_NOZORDER);
        EXPECT_TRUE(EndDeferWindowPos(batch));
    });
    std::vector<std::pair<HWND, LPARAM>> sizes;
    for (const auto& entry : run.Messages())
        if (entry.message == WM_SIZE)
            sizes.emplace_back(entry.hwnd, entry.lParam);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(children.second, MAKELPARAM(30, 40)));
    EXPECT_EQ(sizes[1], std::make_pair(children.first, MAKELPARAM(50, 60)));

    // A stale window spoils the batch; a stale batch fails.
    run.OnUi([&] {
        HDWP batch = BeginDeferWindowPos(1);
        DestroyWindow(children.first);
        EXPECT_EQ(DeferWindowPos(batch, children.first, nullptr, 0, 0, 5, 5, 0), nullptr);
        EXPECT_FALSE(EndDeferWindowPos(batch));
    });
}

struct VisibilityCase {
    const char* name;
    bool topLevelShown;
    bool parentShown;
    bool childShown;
    bool expectChildVisible;
};

class VisibilityTest : public PlacementTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityTest, AWindowIsVisibleOnlyWithAllItsAncestors)
{
    const VisibilityCase& c = GetParam();
    BOOL visible = run.OnUi([&] {
        HWND parent = MakeWindow(WS_CHILD, 0, 0, 100, 100, topLevel);
        HWND child = MakeWindow(WS_CHILD, 0, 0, 50, 50, parent);
        ShowWindow(topLevel, c.topLevelShown ? SW_SHOW : SW_HIDE);
        ShowWindow(parent, c.parentShown ? SW_SHOW : SW_HIDE);
        ShowWindow(child, c.childShown ? SW_SHOW : SW_HIDE);
        return IsWindowVisible(child);
    });
    EXPECT_EQ(visible != FALSE, c.expectChildVisible);
}

INSTANTIATE_TEST_SUITE_P(Cases, VisibilityTest,
                         ::testing::Values(VisibilityCase{"allShown", true, true, true, true},
                                           VisibilityCase{"parentHidden", true, false, true, false},
                                           VisibilityCase{"topLevelHidden", false, true, true, false},
                                           VisibilityCase{"childHidden", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, ShowWindowSendsWmShowWindowAndReportsThePreviousState)
{
    HWND child = run.OnUi([&] { return MakeWindow(WS_CHILD, 0, 0, 10, 10, topLevel); });
    run.ClearMessages();
    struct Results {
        BOOL firstShow, secondShow, hide, hideAgain;
    };
    Results results = run.OnUi([&] {
        return Results{ShowWindow(child, SW_SHOWNORMAL), ShowWindow(child, SW_SHOW), ShowWindow(child, SW_HIDE),
                       ShowWindow(child, SW_HIDE)};
    });
    EXPECT_FALSE(results.firstShow);
    EXPECT_TRUE(results.secondShow);
    EXPECT_TRUE(results.hide);
    EXPECT_FALSE(results.hideAgain);
    std::vector<WPARAM> shows;
    for (const auto& entry : run.MessagesTo(child))
        if (entry.message == WM_SHOWWINDOW)
            shows.push_back(entry.wParam);
    EXPECT_EQ(shows, (std::vector<WPARAM>{TRUE, FALSE}));
}

struct FrameCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    RECT expectedClientInWindow;  // for a 100 x 80 window
};

class FrameTest : public PlacementTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, FramesAndEdgesLieOutsideTheClientArea)
{
    const FrameCase& c = GetParam();
    struct Rects {
        RECT client, window;
        POINT origin;
    };
    Rects rects = run.OnUi([&] {
        HWND hwnd = MakeWindow(c.style | WS_VISIBLE, 10, 10, 100, 80, (c.style & WS_CHILD) ? topLevel : nullptr, c.exStyle);
        Rects r{};
        GetClientRect(hwnd, &r.client);
        GetWindowRect(hwnd, &r.window);
        ClientToScreen(hwnd, &r.origin);
        return r;
    });
    const RECT& expected = c.expectedClientInWindow;
    EXPECT_EQ(rects.window.right - rects.window.left, 100);
    EXPECT_EQ(rects.client.right, expected.right - expected.left);
    EXPECT_EQ(rects.client.bottom, expected.bottom - expected.top);
    EXPECT_EQ(rects.origin.x - rects.window.left, expected.left);
    EXPECT_EQ(rects.origin.y - rects.window.top, expected.top);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTest,
    ::testing::Values(FrameCase{"plainChild", WS_CHILD, 0, {0, 0, 100, 80}},
                      FrameCase{"border", WS_CHILD | WS_BORDER, 0, {1, 1, 99, 79}},
                      FrameCase{"staticEdge", WS_CHILD, WS_EX_STATICEDGE, {1, 1, 99, 79}},
                      FrameCase{"clientEdge", WS_CHILD, WS_EX_CLIENTEDGE, {2, 2, 98, 78}},
                      FrameCase{"captionPopup", WS_POPUP | WS_CAPTION, 0, {2, 22, 98, 78}},
                      FrameCase{"modalFrameNoCaption", WS_POPUP, WS_EX_DLGMODALFRAME, {2, 2, 98, 78}},
                      FrameCase{"captionAndClientEdge", WS_POPUP | WS_CAPTION, WS_EX_CLIENTEDGE, {4, 24, 96, 76}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlacementTest, StaticEdgeIsDrawnOutsideTheClientArea)
{
    HWND child = run.OnUi([&] {
        HWND hwnd = MakeWindow(WS_CHILD | WS_VISIBLE, 20, 20, 40, 30, topLevel, WS_EX_STATICEDGE);
        return hwnd;
    });
    run.Settle();
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF window = GetSysColor(COLOR_WINDOW);
    // The edge: shadow along the top and left, highlight along the bottom and right, one pixel
    // outside the 38 x 28 client area; the client area keeps its background.
    EXPECT_EQ(run.Pixel(child, -1, 10), shadow);
    EXPECT_EQ(run.Pixel(child, 10, -1), shadow);
    EXPECT_EQ(run.Pixel(child, 38, 10), highlight);
    EXPECT_EQ(run.Pixel(child, 10, 28), highlight);
    EXPECT_EQ(run.Pixel(child, 0, 0), window);
    EXPECT_EQ(run.Pixel(child, 37, 27), window);
}

TEST_F(PlacementTest, CoordinatesMapThroughTheTree)
{
    struct Points {
        POINT screen, back, mapped;
        HWND fromPoint, childFromPoint;
    };
    Points points = run.OnUi([&] {
        MoveWindow(topLevel, 30, 40, 200, 150, FALSE);
        HWND parent = MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 100, topLevel);
        HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 6, 30, 30, parent);
        Points p{};
        p.screen = POINT{1, 2};
        ClientToScreen(child, &p.screen);
        p.back = p.screen;
        ScreenToClient(child, &p.back);
        p.mapped = POINT{1, 2};
        MapWindowPoints(child, topLevel, &p.mapped, 1);
        p.fromPoint = WindowFromPoint(p.screen);
        p.childFromPoint = ChildWindowFromPoint(topLevel, POINT{12, 22});
        EXPECT_EQ(p.fromPoint, child);
        EXPECT_EQ(p.childFromPoint, parent);
        return p;
    });
    // Screen: top-level at 30,40; parent at 10,20 inside it with a 1-pixel border; child at 5,6.
    EXPECT_EQ(points.screen.x, 30 + 10 + 1 + 5 + 1);
    EXPECT_EQ(points.screen.y, 40 + 20 + 1 + 6 + 2);
    EXPECT_EQ(points.back.x, 1);
    EXPECT_EQ(points.back.y, 2);
    EXPECT_EQ(points.mapped.x, 10 + 1 + 5 + 1);
    EXPECT_EQ(points.mapped.y, 20 + 1 + 6 + 2);
}

}  // namespace

namespace {

// A press on the caption moves the window with the pointer (the grip point stays under it),
// telling the window of each move with WM_MOVE, between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE;
// Escape puts it back where the move began; a press on the client area moves nothing.
TEST_F(PlacementTest, ACaptionDragMovesTheWindowWithThePointer)
{
    HWND captioned = run.OnUi([] { return MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 30, 150, 100); });
    ASSERT_NE(captioned, nullptr);
    auto placeOf = [&] {
        return run.OnUi([&] {
            RECT rc{};
            GetWindowRect(captioned, &rc);
            return rc;
        });
    };
    auto expectAt = [&](int x, int y) {
        RECT rc = placeOf();
        EXPECT_EQ(rc.left, x);
        EXPECT_EQ(rc.top, y);
        EXPECT_EQ(rc.right - rc.left, 150);
        EXPECT_EQ(rc.bottom - rc.top, 100);
    };
    auto moves = [&] {
        std::vector<POINT> origins;
        for (const auto& entry : run.MessagesTo(captioned))
            if (entry.message == WM_MOVE)
                origins.push_back(POINT{GET_X_LPARAM(entry.lParam), GET_Y_LPARAM(entry.lParam)});
        return origins;
    };
    POINT clientOrigin = run.OnUi([&] {
        POINT origin{0, 0};
        ClientToScreen(captioned, &origin);
        return origin;
    });
    const int clientDown = clientOrigin.y - 30;  // the frame and caption above the client area

    run.ClearMessages();
    run.MouseAt(POINT{60, 40}, true);  // on the caption, 40 and 10 pixels into the window
    EXPECT_EQ(usertest::MessageNumbers(run.MessagesTo(captioned), captioned, {WM_ENTERSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE}));
    run.MouseAt(POINT{90, 70});
    expectAt(50, 60);
    run.MouseAt(POINT{100, 85}, false, true);
    expectAt(60, 75);
    std::vector<POINT> origins = moves();
    ASSERT_EQ(origins.size(), 2u);
    EXPECT_EQ(origins[1].x, clientOrigin.x + 40);
    EXPECT_EQ(origins[1].y, 75 + clientDown);
    EXPECT_EQ(usertest::MessageNumbers(run.MessagesTo(captioned), captioned, {WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_EXITSIZEMOVE}));
    EXPECT_EQ(run.OnUi([] { return GetCapture(); }), nullptr);

    // Escape ends a move where it began.
    run.MouseAt(POINT{100, 85}, true);
    run.MouseAt(POINT{10, 20});
    expectAt(-30, 10);
    run.Key(VK_ESCAPE);
    expectAt(60, 75);
    EXPECT_EQ(run.OnUi([] { return GetCapture(); }), nullptr);
    run.MouseAt(POINT{10, 20}, false, true);
    expectAt(60, 75);

    // The client area is no handle.
    run.ClearMessages();
    run.MouseAt(POINT{100, 130}, true);
    run.MouseAt(POINT{120, 150}, false, true);
    expectAt(60, 75);
    EXPECT_TRUE(moves().empty());
}

}  // namespace
