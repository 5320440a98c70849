// Fonts and text: face mapping through fontconfig, metrics of the template fonts, measuring
// that agrees with drawing, grey-level text in the text colour, and non-ASCII text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../platform/linux/common/text.h"
#include "gdi/font.h"
#include "gdi/fontconfig_library.h"
#include "gdi/typeface.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

HFONT FontOf(const char16_t* face, int points, int weight = FW_NORMAL)
{
    return gdi::CreateDialogFont(face, points, weight, false);
}

// What this process has mapped (/proc/self/maps), one mapping a line.
std::string OwnMappings()
{
    std::string maps;
    if (FILE* file = std::fopen("/proc/self/maps", "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, file))
            maps += line;
        std::fclose(file);
    }
    return maps;
}

// The bounding box of every pixel that differs from `background`; empty when none does.
RECT InkBounds(const Canvas& canvas, COLORREF background)
{
    RECT bounds{canvas.surface.width, canvas.surface.height, 0, 0};
    for (int y = 0; y < canvas.surface.height; ++y)
        for (int x = 0; x < canvas.surface.width; ++x)
            if (canvas.At(x, y) != background) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds;
}

TEST(GdiFonts, TemplateFacesMapToInstalledFaces)
{
    struct Case {
        const char16_t* face;
        int weight;
        const char* file;  // part of the resolved file's name
    } cases[] = {
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", FW_NORMAL, "ipagp"},  // MS PGothic, full width
        {u"MS PGothic", FW_NORMAL, "ipagp"},
        {u"ms ui gothic", FW_NORMAL, "ipagp"},
        {u"MS Shell Dlg", FW_NORMAL, "DejaVuSans.ttf"},
        {u"Tahoma", FW_NORMAL, "DejaVuSans.ttf"},
        {u"MS Sans Serif", FW_NORMAL, "DejaVuSans.ttf"},
        {u"MS Sans Serif", FW_BOLD, "DejaVuSans-Bold"},
        {u"System", FW_NORMAL, "DejaVuSansCondensed-Bold"},  // the system font is always bold
        {u"DejaVu Sans Mono", FW_NORMAL, "DejaVuSansMono"},  // other names through fontconfig
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(common::ToUtf8(c.face));
        HFONT font = FontOf(c.face, 9, c.weight);
        ASSERT_NE(font, nullptr);
        std::shared_ptr<gdi::Typeface> typeface = gdi::TypefaceOfFont(font);
        ASSERT_NE(typeface, nullptr);
        EXPECT_NE(typeface->FilePath().find(c.file), std::string::npos) << typeface->FilePath();
        EXPECT_TRUE(DeleteObject(font));
    }
    // A face nobody has still gives a usable font.
    HFONT unknown = FontOf(u"No Such Face At All", 9);
    EXPECT_FALSE(gdi::TypefaceOfFont(unknown)->FilePath().empty());
    DeleteObject(unknown);
}

TEST(GdiFonts, HeightsFollowPointsAt96DpiAndCellHeights)
{
    struct Case {
        const char16_t* face;
        LONG lfHeight;
        int emPixels;    // the height without internal leading
        int cellHeight;  // 0: not fixed by the request
    } cases[] = {
        {u"MS Shell Dlg", -12, 12, 0},  // 9 points
        {u"MS Shell Dlg", -11, 11, 0},  // 8 points
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", -12, 12, 0},
        {u"Tahoma", 20, 0, 20},
        {u"System", 16, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lfHeight);
        LOGFONTW logical{};
        logical.lfHeight = c.lfHeight;
        logical.lfWeight = FW_NORMAL;
        common::CopyToBuffer(c.face, logical.lfFaceName, LF_FACESIZE);
        HFONT font = CreateFontIndirectW(&logical);
        Canvas canvas(4, 4);
        SelectObject(canvas.hdc, font);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(canvas.hdc, &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        if (c.emPixels) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.emPixels);
        }
        if (c.cellHeight) {
            EXPECT_EQ(tm.tmHeight, c.cellHeight);
        }
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        // The dialog point-size path gives the same font as the LOGFONT one.
        gdi::FontMetrics metrics;
        ASSERT_TRUE(gdi::GetFontMetrics(font, &metrics));
        EXPECT_EQ(metrics.height, tm.tmHeight);
        EXPECT_EQ(metrics.ascent, tm.tmAscent);
        EXPECT_EQ(metrics.averageWidth, tm.tmAveCharWidth);
        SelectObject(canvas.hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    HFONT ninePoint = FontOf(u"MS Shell Dlg", 9);
    HFONT eightPoint = FontOf(u"MS Shell Dlg", 8);
    gdi::FontMetrics nine, eight;
    ASSERT_TRUE(gdi::GetFontMetrics(ninePoint, &nine));
    ASSERT_TRUE(gdi::GetFontMetrics(eightPoint, &eight));
    EXPECT_GT(nine.height, eight.height);
    DeleteObject(ninePoint);
    DeleteObject(eightPoint);
}

TEST(GdiFonts, FreshDeviceContextUsesTheBoldSystemFont)
{
    Canvas canvas(4, 4);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.hdc, &tm));
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
    EXPECT_FALSE(GetTextMetricsW(canvas.hdc, nullptr));
}

TEST(GdiFonts, DialogBaseUnitsOfTheTemplateFontsAreSensible)
{
    struct Case {
        const char16_t* face;
        int points;
    } cases[] = {{u"System", 9}, {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9}, {u"MS Shell Dlg", 8}};
    for (const Case& c : cases) {
        HFONT font = FontOf(c.face, c.points);
        int baseX = 0, baseY = 0;
        ASSERT_TRUE(gdi::GetDialogBaseUnits(font, &baseX, &baseY));
        std::printf("dialog base units of %s %d pt: %d x %d\n", common::ToUtf8(c.face).c_str(), c.points, baseX,
                    baseY);
        // The horizontal unit is the rounded average width of the 52 letters, measured here
        // through the public call on a device context; the vertical one is the line height.
        Canvas canvas(4, 4);
        SelectObject(canvas.hdc, font);
        SIZE letters{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                                          &letters));
        double average = letters.cx / 52.0;
        EXPECT_LE(std::abs(baseX - average), 0.5 + 1e-9);
        EXPECT_EQ(baseY, letters.cy);
        EXPECT_GE(baseX, 4);
        EXPECT_LE(baseX, 10);
        EXPECT_GE(baseY, 12);
        EXPECT_LE(baseY, 20);
        SelectObject(canvas.hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    int baseX = 0, baseY = 0;
    EXPECT_FALSE(gdi::GetDialogBaseUnits(reinterpret_cast<HFONT>(GetStockObject(BLACK_PEN)), &baseX, &baseY));
}

TEST(GdiText, PartialExtentsAndFitCountAgreeWithWholeExtents)
{
    Canvas canvas(4, 4);
    const char16_t* text = u"Memory used\t31745KB";
    const int length = static_cast<int>(std::char_traits<char16_t>::length(text));
    std::vector<INT> partial(static_cast<size_t>(length));
    SIZE whole{};
    ASSERT_TRUE(GetTextExtentExPointW(canvas.hdc, text, length, 0, nullptr, partial.data(), &whole));
    for (int i = 0; i < length; ++i) {
        SIZE prefix{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, text, i + 1, &prefix));
        EXPECT_EQ(partial[static_cast<size_t>(i)], prefix.cx) << i;
    }
    EXPECT_EQ(whole.cx, partial.back());
    struct Case {
        int maxExtent;
        int fit;
    } cases[] = {{partial[3], 4}, {partial[3] - 1, 3}, {0, 0}, {-5, 0}, {whole.cx, length}, {whole.cx + 100, length}};
    for (const Case& c : cases) {
        INT fit = -1;
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(canvas.hdc, text, length, c.maxExtent, &fit, nullptr, &size));
        EXPECT_EQ(fit, c.fit) << c.maxExtent;
        EXPECT_EQ(size.cx, whole.cx);
    }
    SIZE empty{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, text, 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, whole.cy);
    EXPECT_FALSE(GetTextExtentPoint32W(canvas.hdc, text, -1, &empty));
    EXPECT_FALSE(GetTextExtentPoint32W(nullptr, text, 3, &empty));
}

TEST(GdiText, TenZerosOnAFreshContextMeasureTenDigitWidths)
{
    // The process list sizes its columns this way: no font selected, no fit, no partial extents.
    Canvas canvas(4, 4);
    SIZE tenZeros{};
    ASSERT_TRUE(GetTextExtentExPointW(canvas.hdc, u"0000000000", 10, 0, nullptr, nullptr, &tenZeros));
    SIZE oneZero{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, u"0", 1, &oneZero));
    EXPECT_EQ(tenZeros.cx, 10 * oneZero.cx);
    EXPECT_GT(oneZero.cx, 0);
}

TEST(GdiText, DrawingStaysInTheMeasuredCell)
{
    struct Case {
        const char16_t* face;
        const char16_t* text;
    } cases[] = {
        {u"System", u"Hello, World"},
        {u"MS Shell Dlg", u"CPU time 75%"},
        {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"\u30BF\u30B9\u30AF Task"},
        {u"MS Shell Dlg", u"Gr\u00FC\u00DFe \u00C9t\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(common::ToUtf8(c.text));
        HFONT font = FontOf(c.face, 9);
        Canvas canvas(200, 40, kWhite);
        SelectObject(canvas.hdc, font);
        const int length = static_cast<int>(std::char_traits<char16_t>::length(c.text));
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, c.text, length, &size));
        // Opaque background: the background colour fills exactly the measured cell (glyphs
        // may overhang it by a pixel, as on Windows).
        SetBkColor(canvas.hdc, RGB(255, 0, 0));
        ASSERT_TRUE(TextOutW(canvas.hdc, 10, 8, c.text, length));
        Canvas background(200, 40, kWhite);
        for (const auto& [x, y] : canvas.PixelsOf(RGB(255, 0, 0)))
            background.surface.pixels[static_cast<size_t>(y) * 200 + static_cast<size_t>(x)] = 0;
        RECT cell = InkBounds(background, kWhite);
        EXPECT_EQ(cell.left, 10);
        EXPECT_EQ(cell.top, 8);
        EXPECT_EQ(cell.right, 10 + size.cx);
        EXPECT_EQ(cell.bottom, 8 + size.cy);
        // Transparent: the ink lies within the cell give or take a pixel of overhang.
        Canvas clear(200, 40, kWhite);
        SelectObject(clear.hdc, font);
        SetBkMode(clear.hdc, TRANSPARENT);
        ASSERT_TRUE(TextOutW(clear.hdc, 10, 8, c.text, length));
        RECT ink = InkBounds(clear, kWhite);
        EXPECT_LT(ink.left, ink.right);
        EXPECT_GE(ink.left, 9);
        EXPECT_LE(ink.right, 11 + size.cx);
        EXPECT_GE(ink.top, 8);
        EXPECT_LE(ink.bottom, 8 + size.cy);
        SelectObject(canvas.hdc, GetStockObject(SYSTEM_FONT));
        SelectObject(clear.hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST(GdiText, GlyphsAreGreyLevelsOfTheTextColour)
{
    Canvas canvas(120, 30, kWhite);
    SetBkMode(canvas.hdc, TRANSPARENT);
    SetTextColor(canvas.hdc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutW(canvas.hdc, 2, 2, u"Pelltrix 42%", 12));
    int full = 0, partial = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF c = canvas.At(x, y);
            if (c == kWhite)
                continue;
            // Between white and blue: red and green fall together, blue stays full.
            EXPECT_EQ(GetRValue(c), GetGValue(c));
            EXPECT_EQ(GetBValue(c), 255);
            (c == RGB(0, 0, 255) ? full : partial)++;
        }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 10);
}

TEST(GdiText, CharactersTheFaceLacksComeFromAnotherFace)
{
    // DejaVu has no kana: they come from a Japanese face, each with its own shape.
    Canvas canvas(4, 4);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.hdc, u"\u30BF", 1, &size));
    EXPECT_GT(size.cx, 4);
    auto draw = [](const char16_t* text) {
        auto canvas = std::make_unique<Canvas>(40, 24, kWhite);
        SetBkMode(canvas->hdc, TRANSPARENT);
        TextOutW(canvas->hdc, 2, 2, text, 1);
        return canvas->surface.pixels;
    };
    auto ta = draw(u"\u30BF");
    auto su = draw(u"\u30B9");
    EXPECT_NE(ta, su);
    EXPECT_NE(ta, std::vector<uint32_t>(ta.size(), gdi::PixelFromColor(kWhite)));
}

TEST(GdiText, ExtTextOutFillsAndClipsToItsRectangle)
{
    Canvas canvas(60, 30, kWhite);
    SetBkColor(canvas.hdc, RGB(0, 0, 128));
    SetTextColor(canvas.hdc, kWhite);
    RECT box{5, 5, 25, 20};
    ASSERT_TRUE(ExtTextOutW(canvas.hdc, 8, 6, ETO_OPAQUE | ETO_CLIPPED, &box, u"WWWWWWWWWW", 10, nullptr));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            bool inside = x >= 5 && x < 25 && y >= 5 && y < 20;
            COLORREF c = canvas.At(x, y);
            if (!inside) {
                EXPECT_EQ(c, kWhite) << x << "," << y;
            } else if (x < 8 || y < 6) {
                EXPECT_EQ(c, RGB(0, 0, 128)) << x << "," << y;  // filled, before the text cell
            }
        }
    // The white text shows inside the box.
    EXPECT_GT(canvas.PixelsOf(kWhite).size(), 60u * 30u - 20u * 15u);
    // With per-character advances the characters land where the caller puts them.
    Canvas spaced(80, 20, kWhite);
    SetBkMode(spaced.hdc, TRANSPARENT);
    INT dx[] = {30, 30};
    ASSERT_TRUE(ExtTextOutW(spaced.hdc, 0, 0, 0, nullptr, u"II", 2, dx));
    RECT ink = InkBounds(spaced, kWhite);
    EXPECT_GE(ink.right, 30);
    EXPECT_LE(ink.right, 40);
}

}  // namespace

TEST(GdiText, FontFilesAreReadNotMapped)
{
    // A face keeps what it read, not the file's pages: no font file stays mapped, neither the
    // main face's nor a fallback face's, once text with both has been drawn.
    Canvas canvas(80, 24, kWhite);
    HFONT font = FontOf(u"MS Sans Serif", 9);
    HGDIOBJ old = SelectObject(canvas.hdc, font);
    TextOutW(canvas.hdc, 2, 2, u"Ab\u30BF", 3);
    std::shared_ptr<gdi::Typeface> typeface = gdi::TypefaceOfFont(font);
    ASSERT_FALSE(typeface->FilePath().empty());
    EXPECT_NE(InkBounds(canvas, kWhite).right, 0);

    std::string maps = OwnMappings();
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find(typeface->FilePath()), std::string::npos) << maps;
    for (const char* extension : {".ttf", ".otf", ".ttc"})
        EXPECT_EQ(maps.find(extension), std::string::npos) << maps;
    SelectObject(canvas.hdc, old);
    DeleteObject(font);
}

TEST(GdiFonts, FontconfigIsUnloadedWhenUnusedAndLoadedAgainWhenAsked)
{
    auto waitUntilUnloaded = [] {
        for (int i = 0; i < 2000 && gdi::FontconfigLoaded(); ++i)
            usleep(10000);
        return !gdi::FontconfigLoaded();
    };
    // Each size is a face not looked up before, so each asks fontconfig: it stays loaded
    // while it is kept, and goes once the keeping time is over.
    for (int points : {21, 23}) {
        SCOPED_TRACE(points);
        gdi::SetFontconfigKeepMilliseconds(600000);
        HFONT font = FontOf(u"MS Sans Serif", points);
        ASSERT_NE(font, nullptr);
        EXPECT_NE(gdi::TypefaceOfFont(font)->FilePath().find("DejaVuSans.ttf"), std::string::npos);
        EXPECT_TRUE(gdi::FontconfigLoaded());
        gdi::SetFontconfigKeepMilliseconds(0);
        EXPECT_TRUE(waitUntilUnloaded());
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(OwnMappings().find("libfontconfig"), std::string::npos) << "the library is still mapped";
#endif
        DeleteObject(font);
    }
    gdi::SetFontconfigKeepMilliseconds(3000);
}
