// Painting: damage collects and is painted later, parents before children; erasing only when
// asked; damage to a parent reaches the children it covers; device contexts draw on the
// top-level surface, clipped to the client area and every ancestor's, and nowhere while hidden.
#include <gtest/gtest.h>

#include <fstream>

#include "user/nonclient.h"
#include "user_test_support.h"

namespace {

using usertest::MakeWindow;

constexpr COLORREF kRed = RGB(255, 0, 0);

// A window class that paints its whole client area red, so tests see where painting landed.
LRESULT CALLBACK RedPainter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(kRed);
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        topLevel = run.OnUi([] {
            usertest::RegisterTestClasses();
            WNDCLASSW red{};
            red.lpfnWndProc = RedPainter;
            red.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
            red.lpszClassName = u"UserTestRed";
            RegisterClassW(&red);
            return MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 120, 100);
        });
        ASSERT_NE(topLevel, nullptr);
    }

    std::vector<std::pair<HWND, UINT>> Paints()
    {
        std::vector<std::pair<HWND, UINT>> result;
        for (const auto& entry : run.Messages())
            if (entry.message == WM_PAINT || entry.message == WM_ERASEBKGND)
                result.emplace_back(entry.hwnd, entry.message);
        return result;
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND topLevel = nullptr;
};

struct EraseCase {
    const char* name;
    BOOL erase;
    bool expectErase;
};

class EraseTest : public PaintingTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EraseTest, InvalidateRectPaintsLaterAndErasesOnlyWhenAsked)
{
    const EraseCase& c = GetParam();
    run.ClearMessages();
    bool paintedDuringCall = run.OnUi([&] {
        InvalidateRect(topLevel, nullptr, c.erase);
        return !Paints().empty();
    });
    EXPECT_FALSE(paintedDuringCall);
    // The erase happens inside WM_PAINT's BeginPaint.
    std::vector<std::pair<HWND, UINT>> expected{{topLevel, WM_PAINT}};
    if (c.expectErase)
        expected.emplace_back(topLevel, WM_ERASEBKGND);
    EXPECT_EQ(Paints(), expected);
    // Validated by the paint: nothing more comes.
    run.ClearMessages();
    run.Settle();
    EXPECT_TRUE(Paints().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EraseTest,
                         ::testing::Values(EraseCase{"withoutErase", FALSE, false}, EraseCase{"withErase", TRUE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ValidateCase {
    const char* name;
    RECT validated;  // in a 120 x 100 client area fully invalidated; empty: ValidateRect(NULL)
    RECT remaining;
};

class ValidateTest : public PaintingTest, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidateTest, ValidatedPartsLeaveTheUpdateArea)
{
    const ValidateCase& c = GetParam();
    RECT remaining = run.OnUi([&] {
        InvalidateRect(topLevel, nullptr, FALSE);
        ValidateRect(topLevel, IsRectEmpty(&c.validated) ? nullptr : &c.validated);
        RECT rc{};
        GetUpdateRect(topLevel, &rc, FALSE);
        return rc;
    });
    EXPECT_TRUE(EqualRect(&remaining, &c.remaining))
        << remaining.left << "," << remaining.top << "," << remaining.right << "," << remaining.bottom;
}

INSTANTIATE_TEST_SUITE_P(Cases, ValidateTest,
                         ::testing::Values(ValidateCase{"whole", {0, 0, 0, 0}, {0, 0, 0, 0}},
                                           ValidateCase{"covering", {-5, -5, 200, 200}, {0, 0, 0, 0}},
                                           ValidateCase{"topBand", {0, 0, 120, 30}, {0, 30, 120, 100}},
                                           ValidateCase{"rightBand", {100, 0, 120, 100}, {0, 0, 100, 100}},
                                           ValidateCase{"middleHole", {10, 10, 20, 20}, {0, 0, 120, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintingTest, DamageToAParentReachesTheChildrenItCoversParentsPaintFirst)
{
    struct Children {
        HWND covered, apart, grandchild;
    };
    Children children = run.OnUi([&] {
        Children c{};
        c.covered = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 40, 40, topLevel, 0, u"UserTestRed");
        c.apart = MakeWindow(WS_CHILD | WS_VISIBLE, 70, 60, 40, 30, topLevel, 0, u"UserTestRed");
        c.grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, c.covered, 0, u"UserTestRed");
        return c;
    });
    run.ClearMessages();
    run.OnUi([&] {
        RECT area{0, 0, 30, 30};
        InvalidateRect(topLevel, &area, FALSE);
    });
    std::vector<HWND> painted;
    for (const auto& [hwnd, message] : Paints())
        if (message == WM_PAINT)
            painted.push_back(hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{topLevel, children.covered, children.grandchild}));
    // Damage to a child stays with the child.
    run.ClearMessages();
    run.OnUi([&] { InvalidateRect(children.apart, nullptr, FALSE); });
    painted.clear();
    for (const auto& [hwnd, message] : Paints())
        if (message == WM_PAINT)
            painted.push_back(hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{children.apart}));
}

TEST_F(PaintingTest, PaintingLandsInTheClientAreaClippedByTheAncestors)
{
    // A bordered parent at 20, 20 of 50 x 40 and a red child sticking out past its right edge.
    struct Pair {
        HWND parent, child;
    };
    Pair pair = run.OnUi([&] {
        HWND parent = MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 50, 40, topLevel);
        HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 30, 5, 60, 20, parent, 0, u"UserTestRed");
        return Pair{parent, child};
    });
    run.Settle();
    COLORREF window = GetSysColor(COLOR_WINDOW);
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(run.Pixel(pair.child, 0, 0), kRed);
    EXPECT_EQ(run.Pixel(pair.child, 17, 19), kRed);  // the parent's client area ends at x 48
    EXPECT_EQ(run.Pixel(pair.child, 18, 5), frame);  // the parent's right border
    EXPECT_EQ(run.Pixel(pair.child, 19, 5), window);  // outside the parent: the top-level
    EXPECT_EQ(run.Pixel(pair.child, 0, 20), window);  // below the child: the parent's background
}

TEST_F(PaintingTest, DeviceContextsDrawNowhereWhileHiddenAndOnTheSurfaceOtherwise)
{
    HWND child = run.OnUi([&] { return MakeWindow(WS_CHILD, 10, 10, 20, 20, topLevel); });
    run.Settle();
    auto drawRed = [&] {
        run.OnUi([&] {
            HDC hdc = GetDC(child);
            SetPixel(hdc, 3, 4, kRed);
            ReleaseDC(child, hdc);
        });
    };
    drawRed();
    EXPECT_EQ(run.Pixel(child, 3, 4), GetSysColor(COLOR_WINDOW));
    run.OnUi([&] { ShowWindow(child, SW_SHOW); });
    drawRed();
    EXPECT_EQ(run.Pixel(child, 3, 4), kRed);
    EXPECT_EQ(run.Pixel(topLevel, 13, 14), kRed);

    // A window device context starts at the frame; a client one cannot reach it.
    HWND bordered = run.OnUi([&] { return MakeWindow(WS_CHILD | WS_VISIBLE | WS_BORDER, 40, 40, 20, 20, topLevel); });
    run.Settle();
    run.OnUi([&] {
        HDC client = GetDC(bordered);
        SetPixel(client, -1, -1, RGB(0, 0, 255));
        ReleaseDC(bordered, client);
        HDC whole = GetWindowDC(bordered);
        SetPixel(whole, 0, 19, kRed);
        ReleaseDC(bordered, whole);
    });
    EXPECT_EQ(run.Pixel(bordered, -1, -1), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(run.Pixel(bordered, -1, 18), kRed);
}

TEST_F(PaintingTest, DefaultProcedureAnswersControlColoursWithTheButtonFace)
{
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    for (UINT message : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN}) {
        SCOPED_TRACE(message);
        LRESULT answer = run.OnUi([&] {
            HDC hdc = GetDC(topLevel);
            LRESULT brush = SendMessageW(topLevel, message, reinterpret_cast<WPARAM>(hdc), 0);
            ReleaseDC(topLevel, hdc);
            return brush;
        });
        EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), face);
    }
}

TEST_F(PaintingTest, CaptionsShowTheTitleTheButtonsAndWhetherTheWindowIsActive)
{
    HWND window = run.OnUi([] {
        HWND hwnd = CreateWindowExW(WS_EX_CONTEXTHELP, usertest::kPlainClass, u"WWWW", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                    20, 120, 160, 80, nullptr, nullptr, nullptr, nullptr);
        return hwnd;
    });
    run.Settle();
    run.SaveWindowPng(window, "user_caption_active.png");
    // Client coordinates: the caption is the 20 rows above the client area, inside a 2-pixel frame.
    const int captionY = -20;
    COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    EXPECT_EQ(run.Pixel(window, 1, captionY), active);
    EXPECT_EQ(run.Pixel(window, 60, captionY + 1), active);
    // The title is written in the caption text colour somewhere in its first letters.
    int titlePixels = 0;
    for (int y = captionY; y < 0; ++y)
        for (int x = 0; x < 50; ++x)
            titlePixels += run.Pixel(window, x, y) == GetSysColor(COLOR_CAPTIONTEXT);
    EXPECT_GT(titlePixels, 20);
    // Close button at the right, help button left of it: grey faces with a black glyph in the middle.
    RECT close{};
    RECT help{};
    POINT clientOrigin{0, 0};
    RECT windowRect{};
    run.OnUi([&] {
        user::Window* record = user::WindowOf(window);
        close = user::CaptionButtonRect(record, HTCLOSE);
        help = user::CaptionButtonRect(record, HTHELP);
        ClientToScreen(window, &clientOrigin);
        GetWindowRect(window, &windowRect);
    });
    ASSERT_FALSE(IsRectEmpty(&close));
    ASSERT_FALSE(IsRectEmpty(&help));
    EXPECT_LT(help.right, close.left);
    int dx = windowRect.left - clientOrigin.x;
    int dy = windowRect.top - clientOrigin.y;
    for (const RECT& button : {close, help}) {
        int inkPixels = 0;
        int facePixels = 0;
        for (int y = button.top + 2; y < button.bottom - 2; ++y)
            for (int x = button.left + 2; x < button.right - 2; ++x) {
                COLORREF pixel = run.Pixel(window, x + dx, y + dy);
                inkPixels += pixel == ink;
                facePixels += pixel == face;
            }
        EXPECT_GT(inkPixels, 10);
        EXPECT_GT(facePixels, inkPixels);
    }
    // Another window becomes active: this caption turns to the inactive colour.
    run.OnUi([] { return usertest::MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10); });
    run.Settle();
    EXPECT_EQ(run.Pixel(window, 1, captionY), GetSysColor(COLOR_INACTIVECAPTION));
}

// Width and height from a PNG file's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    if (!file || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    auto big = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               header[at + 3];
    };
    return {big(16), big(20)};
}

TEST_F(PaintingTest, WindowsAndTheScreenAreSavedAsPng)
{
    std::string window = run.SaveWindowPng(topLevel, "user_painting_window.png");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(PngSize(window), std::make_pair(120u, 100u));
    std::string screen = run.SaveScreenPng("user_painting_screen.png");
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(PngSize(screen), std::make_pair(240u, 320u));
}

TEST_F(PaintingTest, SystemMetricsAndTheWorkAreaComeFromTheDisplay)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    RECT workArea{};
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().workArea = RECT{0, 0, 240, 294};
    }
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    EXPECT_EQ(workArea.bottom, 294);
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().workArea = RECT{0, 0, 320, 200};
    }
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    EXPECT_EQ(workArea.right, 320);
    EXPECT_EQ(workArea.bottom, 200);
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().workAreaAvailable = false;
    }
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
    std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
    sys::Simulated().workAreaAvailable = true;
    sys::Simulated().workArea = RECT{0, 0, 240, 294};
}

}  // namespace
