// Static controls: where their text lands (wrapped, unwrapped with tab stops and line breaks,
// aligned), repainting on WM_SETTEXT, the parent's colours, and icon statics from resources.
#include <gtest/gtest.h>

#include "controls_test_support.h"
#include "gdi/icon.h"
#include "resource.h"
#include "resource/module.h"

namespace {

using controlstest::ClientPixels;
using controlstest::Host;
using controlstest::ReadClient;

constexpr int kStaticId = 1012;

class StaticTest : public ::testing::Test {
protected:
    void SetUp() override { host = run.OnUi([] { return controlstest::MakeHost(); }); }

    HWND MakeStatic(DWORD style, const char16_t* text, int width, int height)
    {
        return run.OnUi(
            [&] { return controlstest::MakeChild(host, u"Static", text, style, 10, 10, width, height, kStaticId); });
    }

    TEXTMETRICW Metrics(HWND hwnd) { return run.OnUi([&] { return controlstest::MetricsOf(hwnd); }); }
    int Width(HWND hwnd, const std::u16string& text)
    {
        return run.OnUi([&] { return controlstest::TextWidth(hwnd, text); });
    }

    // Ink in the band of one text line (0 the first).
    RECT LineInk(const ClientPixels& pixels, int line, int lineHeight)
    {
        return pixels.Ink(GetSysColor(COLOR_3DFACE), RECT{0, line * lineHeight, pixels.width, (line + 1) * lineHeight});
    }

    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    HWND host = nullptr;
};

TEST_F(StaticTest, OnlyWrappingStylesBreakALongLine)
{
    struct Case {
        DWORD style;
        bool narrow;
        bool secondLine;
    };
    const Case cases[] = {
        {SS_LEFT, true, true},
        {SS_LEFT, false, false},
        {SS_CENTER, true, true},
        {SS_LEFTNOWORDWRAP, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.narrow ? " narrow" : " wide"));
        HWND label = MakeStatic(c.style, u"Wrapping words", 220, 60);
        int narrow = Width(label, u"Wrapping") + 4;
        if (c.narrow)
            run.OnUi([&] { MoveWindow(label, 10, 10, narrow, 60, TRUE); });
        int lineHeight = Metrics(label).tmHeight;
        ClientPixels pixels = ReadClient(run, label);
        RECT first = LineInk(pixels, 0, lineHeight);
        RECT second = LineInk(pixels, 1, lineHeight);
        EXPECT_FALSE(IsRectEmpty(&first));
        EXPECT_EQ(!IsRectEmpty(&second), c.secondLine);
        run.OnUi([&] { DestroyWindow(label); });
    }
}

TEST_F(StaticTest, NoWordWrapExpandsTabsAndBreaksAtCarriageReturnLineFeed)
{
    HWND label = MakeStatic(SS_LEFTNOWORDWRAP, u"A\tB\r\nC", 200, 60);
    TEXTMETRICW metrics = Metrics(label);
    int tabStop = 8 * metrics.tmAveCharWidth;
    int widthOfA = Width(label, u"A");
    ClientPixels pixels = ReadClient(run, label);

    // Line one: "A" at the left, nothing up to the tab stop, "B" starting at it.
    RECT beforeTab = pixels.Ink(GetSysColor(COLOR_3DFACE), RECT{widthOfA + 1, 0, tabStop, metrics.tmHeight});
    EXPECT_TRUE(IsRectEmpty(&beforeTab)) << "ink between A and the tab stop from " << beforeTab.left;
    RECT column = pixels.Ink(GetSysColor(COLOR_3DFACE), RECT{tabStop, 0, pixels.width, metrics.tmHeight});
    ASSERT_FALSE(IsRectEmpty(&column));
    EXPECT_GE(column.left, tabStop);
    EXPECT_LT(column.left, tabStop + metrics.tmAveCharWidth);
    EXPECT_LT(column.right, tabStop + 2 * metrics.tmAveCharWidth) << "only B in the second column";

    // Line two: "C" back at the left edge.
    RECT second = LineInk(pixels, 1, metrics.tmHeight);
    ASSERT_FALSE(IsRectEmpty(&second));
    EXPECT_LT(second.left, metrics.tmAveCharWidth);
    EXPECT_LT(second.right, 2 * metrics.tmAveCharWidth);
    RECT third = LineInk(pixels, 2, metrics.tmHeight);
    EXPECT_TRUE(IsRectEmpty(&third));
}

TEST_F(StaticTest, AlignmentPlacesTheLineLeftCentredOrRight)
{
    struct Case {
        DWORD style;
        double expectedCentre;  // of the ink, as a fraction of the control's width
    };
    for (const Case& c : {Case{SS_LEFT, -1}, Case{SS_CENTER, 0.5}, Case{SS_RIGHT, 2}}) {
        SCOPED_TRACE(c.style);
        HWND label = MakeStatic(c.style, u"Text", 200, 20);
        int textWidth = Width(label, u"Text");
        ClientPixels pixels = ReadClient(run, label);
        RECT ink = pixels.Ink(GetSysColor(COLOR_3DFACE));
        ASSERT_FALSE(IsRectEmpty(&ink));
        double expected = c.expectedCentre < 0   ? textWidth / 2.0
                          : c.expectedCentre > 1 ? 200 - textWidth / 2.0
                                                 : 100;
        EXPECT_NEAR((ink.left + ink.right) / 2.0, expected, 3.0);
        run.OnUi([&] { DestroyWindow(label); });
    }
}

TEST_F(StaticTest, SetTextRepaintsAndTheParentChoosesTheColours)
{
    HWND label = MakeStatic(SS_LEFT, u"", 100, 20);
    COLORREF face = GetSysColor(COLOR_3DFACE);
    RECT none = ReadClient(run, label).Ink(face);
    EXPECT_TRUE(IsRectEmpty(&none));

    run.OnUi([&] { SetWindowTextW(label, u"Hello"); });
    RECT some = ReadClient(run, label).Ink(face);
    EXPECT_FALSE(IsRectEmpty(&some));

    const COLORREF blue = RGB(0, 0, 200);
    run.OnUi([&] {
        Host().staticBrush = CreateSolidBrush(blue);
        InvalidateRect(label, nullptr, TRUE);
    });
    EXPECT_EQ(run.Pixel(label, 99, 19), blue);
    bool asked = false;
    for (const auto& entry : run.MessagesTo(host))
        asked |= entry.message == WM_CTLCOLORSTATIC && entry.lParam == reinterpret_cast<LPARAM>(label);
    EXPECT_TRUE(asked);
    run.OnUi([] {
        DeleteObject(Host().staticBrush);
        Host().staticBrush = nullptr;
    });
}

// An SS_ICON item of a dialog template names the icon resource by ordinal.
TEST_F(StaticTest, IconItemOfATemplateShowsTheResourceIconAtIconSize)
{
    struct Case {
        WORD iconId;
        bool found;
    };
    for (const Case& c : {Case{IDI_APP, true}, Case{999, false}}) {
        SCOPED_TRACE(c.iconId);
        controlstest::DialogTemplate dialogTemplate(WS_CHILD | WS_VISIBLE, 100, 60, u"", 8, u"System");
        dialogTemplate.Item(u"", 0x0082, u"", c.iconId, WS_CHILD | WS_VISIBLE | SS_ICON, 5, 5, 20, 20, 0xFFFF);
        HINSTANCE module = resource::ExecutableModule();
        HWND dialog = run.OnUi([&] {
            return CreateDialogIndirectParamW(module, dialogTemplate.Get(), host, controlstest::PlainDialogProcedure, 0);
        });
        ASSERT_NE(dialog, nullptr);
        HWND icon = run.OnUi([&] { return GetWindow(dialog, GW_CHILD); });
        ASSERT_NE(icon, nullptr);
        HICON shown = run.OnUi([&] { return reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)); });
        EXPECT_EQ(shown != nullptr, c.found);
        if (c.found) {
            RECT client = run.OnUi([&] { return controlstest::ClientRectOf(icon); });
            EXPECT_EQ(client.right, GetSystemMetrics(SM_CXICON));
            EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYICON));
            // Every opaque pixel of the icon is on the screen as it is in the picture.
            const gdi::Icon picture = run.OnUi([&] { return *gdi::FindIcon(shown); });
            ClientPixels pixels = ReadClient(run, icon);
            int opaque = 0, matching = 0;
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x) {
                    uint32_t argb = picture.pixels[y * picture.width + x];
                    if ((argb >> 24) != 0xFF)
                        continue;
                    ++opaque;
                    matching += pixels.At(x, y) == RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                }
            EXPECT_GT(opaque, 0);
            EXPECT_EQ(matching, opaque);
        }
        // The text of an icon static is not its caption.
        EXPECT_EQ(run.OnUi([&] { return GetWindowTextLengthW(icon); }), 0);
        run.OnUi([&] { DestroyWindow(dialog); });
    }
}

TEST_F(StaticTest, SetIconReplacesThePictureResizesAndReturnsThePrevious)
{
    HWND icon = MakeStatic(SS_ICON, u"", 50, 50);
    struct Case {
        int size;
        uint32_t argb;
    };
    HICON previous = nullptr;
    for (const Case& c : {Case{16, 0xFF10C020}, Case{24, 0xFFE02020}}) {
        SCOPED_TRACE(c.size);
        HICON handle = run.OnUi([&] {
            gdi::Icon picture;
            picture.width = picture.height = c.size;
            picture.pixels.assign(static_cast<size_t>(c.size * c.size), c.argb);
            return gdi::CreateIcon(picture);
        });
        HICON returned = run.OnUi([&] {
            return reinterpret_cast<HICON>(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(handle), 0));
        });
        EXPECT_EQ(returned, previous);
        RECT client = run.OnUi([&] { return controlstest::ClientRectOf(icon); });
        EXPECT_EQ(client.right, c.size);
        EXPECT_EQ(client.bottom, c.size);
        COLORREF expected = RGB((c.argb >> 16) & 0xFF, (c.argb >> 8) & 0xFF, c.argb & 0xFF);
        EXPECT_EQ(run.Pixel(icon, 0, 0), expected);
        EXPECT_EQ(run.Pixel(icon, c.size - 1, c.size - 1), expected);
        previous = handle;
    }
}

}  // namespace
