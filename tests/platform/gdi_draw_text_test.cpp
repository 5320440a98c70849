// DrawTextW: each case is drawn once with DrawTextW and once by hand with TextOutW at the
// places the flags call for; the two pictures must match pixel for pixel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../platform/linux/common/text.h"
#include "gdi_test_support.h"

using gdi_test::Canvas;

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

struct Metrics {
    int height;
    int ascent;
    int average;
};

Metrics MetricsOf(HDC hdc)
{
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    return Metrics{tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth};
}

int Width(HDC hdc, std::u16string_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void Out(HDC hdc, int x, int y, std::u16string_view text)
{
    TextOutW(hdc, x, y, text.data(), static_cast<int>(text.size()));
}

struct Case {
    const char* name;
    std::u16string text;
    UINT format;
    RECT rc;
    // Draws what DrawTextW must produce, with TextOutW, on a device context of the same font.
    std::function<void(HDC, const Metrics&)> byHand;
};

std::unique_ptr<Canvas> NewCanvas()
{
    auto canvas = std::make_unique<Canvas>(220, 80, kWhite);
    SetBkMode(canvas->hdc, TRANSPARENT);
    SelectObject(canvas->hdc, GetStockObject(DEFAULT_GUI_FONT));
    return canvas;
}

TEST(GdiDrawText, DrawsWhatTheFlagsAskFor)
{
    const RECT box{10, 5, 210, 75};
    const std::vector<Case> cases = {
        {"plain", u"CPU time", DT_LEFT, box, [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"CPU time"); }},
        {"CR LF breaks the line", u"Line one\r\nLine two", DT_LEFT, box,
         [](HDC hdc, const Metrics& m) {
             Out(hdc, 10, 5, u"Line one");
             Out(hdc, 10, 5 + m.height, u"Line two");
         }},
        {"LF alone and CR alone break too", u"a\nb\rc", DT_LEFT, box,
         [](HDC hdc, const Metrics& m) {
             Out(hdc, 10, 5, u"a");
             Out(hdc, 10, 5 + m.height, u"b");
             Out(hdc, 10, 5 + 2 * m.height, u"c");
         }},
        {"tabs stop every eight average characters", u"CPU time\t75%\r\nMemory used\t23003KB/32768KB",
         DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX, box,
         [](HDC hdc, const Metrics& m) {
             int stop = 8 * m.average;
             auto next = [stop](int x) { return (x / stop + 1) * stop; };
             Out(hdc, 10, 5, u"CPU time");
             Out(hdc, 10 + next(Width(hdc, u"CPU time")), 5, u"75%");
             Out(hdc, 10, 5 + m.height, u"Memory used");
             Out(hdc, 10 + next(Width(hdc, u"Memory used")), 5 + m.height, u"23003KB/32768KB");
         }},
        {"two tabs in a row", u"a\t\tb", DT_EXPANDTABS, box,
         [](HDC hdc, const Metrics& m) {
             Out(hdc, 10, 5, u"a");
             Out(hdc, 10 + 16 * m.average, 5, u"b");
         }},
        {"centred", u"Pelltrix", DT_CENTER, box,
         [](HDC hdc, const Metrics&) { Out(hdc, 10 + (200 - Width(hdc, u"Pelltrix")) / 2, 5, u"Pelltrix"); }},
        {"right", u"Pelltrix", DT_RIGHT, box,
         [](HDC hdc, const Metrics&) { Out(hdc, 210 - Width(hdc, u"Pelltrix"), 5, u"Pelltrix"); }},
        {"centred both ways on one line", u"OK", DT_CENTER | DT_VCENTER | DT_SINGLELINE, box,
         [](HDC hdc, const Metrics& m) { Out(hdc, 10 + (200 - Width(hdc, u"OK")) / 2, 5 + (70 - m.height) / 2, u"OK"); }},
        {"bottom of one line", u"OK", DT_BOTTOM | DT_SINGLELINE, box,
         [](HDC hdc, const Metrics& m) { Out(hdc, 10, 75 - m.height, u"OK"); }},
        {"vertical centring needs a single line", u"OK", DT_VCENTER, box,
         [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"OK"); }},
        {"words wrap at spaces", u"one two three four", DT_WORDBREAK, RECT{10, 5, 80, 75},
         [](HDC hdc, const Metrics& m) {
             // Put as many words on each line as fit in 70 pixels.
             std::vector<std::u16string> words = {u"one", u"two", u"three", u"four"};
             std::u16string line;
             int y = 5;
             for (const auto& word : words) {
                 std::u16string longer = line.empty() ? word : line + u" " + word;
                 if (!line.empty() && Width(hdc, longer) > 70) {
                     Out(hdc, 10, y, line);
                     y += m.height;
                     line = word;
                 } else {
                     line = longer;
                 }
             }
             Out(hdc, 10, y, line);
         }},
        {"wrapped lines centre without their spaces", u"aaaa bbbb", DT_WORDBREAK | DT_CENTER, RECT{0, 0, 40, 60},
         [](HDC hdc, const Metrics& m) {
             // Each word alone fits in 40 pixels, both do not.
             Out(hdc, (40 - Width(hdc, u"aaaa")) / 2, 0, u"aaaa");
             Out(hdc, (40 - Width(hdc, u"bbbb")) / 2, m.height, u"bbbb");
         }},
        {"a word wider than the box keeps its line and is clipped", u"Pelltrix is", DT_WORDBREAK, RECT{0, 0, 20, 60},
         [](HDC hdc, const Metrics& m) {
             RECT clip{0, 0, 20, 60};
             ExtTextOutW(hdc, 0, 0, ETO_CLIPPED, &clip, u"Pelltrix", 8, nullptr);
             Out(hdc, 0, m.height, u"is");
         }},
        {"ampersand underlines the next character", u"&File", DT_LEFT, box,
         [](HDC hdc, const Metrics& m) {
             Out(hdc, 10, 5, u"File");
             RECT underline{10, 5 + m.ascent + 1, 10 + Width(hdc, u"F"), 5 + m.ascent + 2};
             FillRect(hdc, &underline, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         }},
        {"double ampersand is one", u"R&&D", DT_LEFT, box, [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"R&D"); }},
        {"no prefix processing", u"R&D", DT_NOPREFIX, box, [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"R&D"); }},
        {"clipped to the rectangle", u"Clipped text", DT_LEFT, RECT{10, 5, 30, 12},
         [](HDC hdc, const Metrics&) {
             RECT clip{10, 5, 30, 12};
             ExtTextOutW(hdc, 10, 5, ETO_CLIPPED, &clip, u"Clipped text", 12, nullptr);
         }},
        {"not clipped with DT_NOCLIP", u"Clipped text", DT_NOCLIP, RECT{10, 5, 30, 12},
         [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"Clipped text"); }},
        {"non-ASCII", u"Gr\u00FC\u00DFe \u30BF\u30B9\u30AF", DT_LEFT, box,
         [](HDC hdc, const Metrics&) { Out(hdc, 10, 5, u"Gr\u00FC\u00DFe \u30BF\u30B9\u30AF"); }},
        {"end ellipsis", u"Memory used 31745KB", DT_END_ELLIPSIS | DT_SINGLELINE, RECT{0, 0, 60, 20},
         [](HDC hdc, const Metrics&) {
             std::u16string text = u"Memory used 31745KB";
             while (!text.empty() && Width(hdc, text + u"...") > 60)
                 text.pop_back();
             RECT clip{0, 0, 60, 20};
             std::u16string shown = text + u"...";
             ExtTextOutW(hdc, 0, 0, ETO_CLIPPED, &clip, shown.data(), static_cast<UINT>(shown.size()), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawn = NewCanvas();
        auto expected = NewCanvas();
        RECT rc = c.rc;
        DrawTextW(drawn->hdc, c.text.c_str(), static_cast<int>(c.text.size()), &rc, c.format);
        c.byHand(expected->hdc, MetricsOf(expected->hdc));
        EXPECT_NE(expected->PixelsOf(kWhite).size(), 220u * 80u) << "the case draws nothing";
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 220; ++x)
                if (drawn->At(x, y) != expected->At(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GdiDrawText, CalcRectMeasuresWithoutDrawing)
{
    auto canvas = NewCanvas();
    HDC hdc = canvas->hdc;
    Metrics m = MetricsOf(hdc);
    struct CalcCase {
        const char* name;
        std::u16string text;
        UINT format;
        int width;  // of the rectangle passed in
        int expectedWidth;
        int lines;
    } cases[] = {
        {"one line", u"CPU time", 0, 200, Width(hdc, u"CPU time"), 1},
        {"widest of two lines", u"ab\r\nMemory", 0, 200, Width(hdc, u"Memory"), 2},
        {"three lines", u"a\nb\nc", 0, 200, Width(hdc, u"a"), 3},
        {"wrapped", u"aaaa bbbb", DT_WORDBREAK, Width(hdc, u"aaaa b"), Width(hdc, u"aaaa"), 2},
        {"single line ignores breaks", u"ab\r\ncd", DT_SINGLELINE, 200, Width(hdc, u"ab\r\ncd"), 1},
        {"expanded tab", u"a\tb", DT_EXPANDTABS, 200, 8 * m.average + Width(hdc, u"b"), 1},
        {"empty", u"", 0, 200, 0, 0},
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT rc{7, 3, 7 + c.width, 60};
        int height = DrawTextW(hdc, c.text.c_str(), static_cast<int>(c.text.size()), &rc, c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * m.height);
        EXPECT_EQ(rc.left, 7);
        EXPECT_EQ(rc.top, 3);
        EXPECT_EQ(rc.right, 7 + c.expectedWidth);
        EXPECT_EQ(rc.bottom, 3 + c.lines * m.height);
    }
    EXPECT_EQ(canvas->PixelsOf(kWhite).size(), 220u * 80u);
}

TEST(GdiDrawText, ReturnsTheHeightAndFailsCleanly)
{
    auto canvas = NewCanvas();
    Metrics m = MetricsOf(canvas->hdc);
    RECT rc{0, 0, 200, 70};
    EXPECT_EQ(DrawTextW(canvas->hdc, u"a\r\nb", -1, &rc, 0), 2 * m.height);
    // Centred on one line: the distance from the top to the bottom of the text.
    EXPECT_EQ(DrawTextW(canvas->hdc, u"a", -1, &rc, DT_SINGLELINE | DT_VCENTER), (70 - m.height) / 2 + m.height);
    EXPECT_EQ(DrawTextW(canvas->hdc, u"a", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextW(nullptr, u"a", 1, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(canvas->hdc, nullptr, 1, &rc, 0), 0);
    EXPECT_EQ(DrawTextW(canvas->hdc, u"a", -2, &rc, 0), 0);
}

}  // namespace
