// DrawTextW: lines broken at CR LF, LF or CR, words wrapped at spaces, tabs expanded to stops
// every eight average characters, '&' prefixes underlined, alignment in the rectangle, and
// DT_CALCRECT. Not done: DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS, DT_EDITCONTROL, DT_RTLREADING and
// DT_EXTERNALLEADING; a word wider than the rectangle is clipped, not broken.
#include <algorithm>
#include <string>
#include <vector>

#include "../common/text.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"

namespace {

// A piece of text with the characters that a '&' prefix marks for underlining.
struct MarkedText {
    std::u16string text;
    std::vector<bool> underlined;

    MarkedText Slice(size_t from, size_t to) const
    {
        MarkedText piece;
        piece.text = text.substr(from, to - from);
        piece.underlined.assign(underlined.begin() + static_cast<ptrdiff_t>(from),
                                underlined.begin() + static_cast<ptrdiff_t>(to));
        return piece;
    }
};

struct Layout {
    HDC hdc;
    UINT format;
    int tabWidth;  // 0: tabs are ordinary characters
};

// Drops each single '&' and marks the character after it; "&&" stands for one '&'.
MarkedText RemovePrefixes(std::u16string_view text, bool prefixes)
{
    MarkedText marked;
    for (size_t i = 0; i < text.size(); ++i) {
        if (prefixes && text[i] == u'&') {
            if (i + 1 >= text.size())
                break;
            ++i;
            marked.text += text[i];
            marked.underlined.push_back(text[i] != u'&');
            continue;
        }
        marked.text += text[i];
        marked.underlined.push_back(false);
    }
    return marked;
}

// Start of each character along the line (one more entry: the end) with tabs expanded.
std::vector<int> CharacterStarts(const Layout& layout, std::u16string_view line)
{
    std::vector<int> starts(line.size() + 1, 0);
    int x = 0;
    size_t segment = 0;
    while (segment <= line.size()) {
        size_t tab = layout.tabWidth > 0 ? line.find(u'\t', segment) : std::u16string_view::npos;
        size_t end = tab == std::u16string_view::npos ? line.size() : tab;
        int length = static_cast<int>(end - segment);
        std::vector<INT> partial(static_cast<size_t>(std::max(length, 1)));
        SIZE size{};
        if (length > 0)
            GetTextExtentExPointW(layout.hdc, line.data() + segment, length, 0, nullptr, partial.data(), &size);
        for (int i = 0; i < length; ++i)
            starts[segment + static_cast<size_t>(i) + 1] = x + partial[static_cast<size_t>(i)];
        x += length > 0 ? partial[static_cast<size_t>(length - 1)] : 0;
        if (tab == std::u16string_view::npos)
            break;
        x = (x / layout.tabWidth + 1) * layout.tabWidth;  // the next stop after x
        starts[tab + 1] = x;
        segment = tab + 1;
    }
    return starts;
}

int LineWidth(const Layout& layout, std::u16string_view line)
{
    return CharacterStarts(layout, line).back();
}

// Width of a line without the spaces it ends with, which alignment ignores.
int VisibleWidth(const Layout& layout, std::u16string_view line)
{
    size_t end = line.find_last_not_of(u' ');
    return end == std::u16string_view::npos ? 0 : LineWidth(layout, line.substr(0, end + 1));
}

// Breaks one paragraph into lines no wider than `width` at spaces. The spaces at a break
// belong to neither line; a word that fits on no line keeps a line of its own.
void WrapParagraph(const Layout& layout, const MarkedText& paragraph, int width, std::vector<MarkedText>* lines)
{
    std::u16string_view text = paragraph.text;
    size_t lineStart = 0;
    while (true) {
        size_t lineEnd = 0;
        for (size_t scan = lineStart;;) {
            size_t wordStart = text.find_first_not_of(u' ', scan);
            size_t wordEnd = wordStart == std::u16string_view::npos ? text.size() : text.find(u' ', wordStart);
            if (wordEnd == std::u16string_view::npos)
                wordEnd = text.size();
            bool fits = LineWidth(layout, text.substr(lineStart, wordEnd - lineStart)) <= width;
            if (fits || lineEnd == 0)
                lineEnd = wordEnd;
            if (!fits || wordEnd == text.size())
                break;
            scan = wordEnd;
        }
        lines->push_back(paragraph.Slice(lineStart, lineEnd));
        size_t next = text.find_first_not_of(u' ', lineEnd);
        if (next == std::u16string_view::npos)
            break;
        lineStart = next;
    }
}

std::vector<MarkedText> BreakLines(const Layout& layout, const MarkedText& text, int width)
{
    std::vector<MarkedText> lines;
    if (layout.format & DT_SINGLELINE) {
        lines.push_back(text);
        return lines;
    }
    size_t start = 0;
    while (true) {
        size_t end = text.text.find_first_of(u"\r\n", start);
        MarkedText paragraph = text.Slice(start, end == std::u16string::npos ? text.text.size() : end);
        if (layout.format & DT_WORDBREAK)
            WrapParagraph(layout, paragraph, width, &lines);
        else
            lines.push_back(paragraph);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
        if (text.text[end] == u'\r' && start < text.text.size() && text.text[start] == u'\n')
            ++start;  // CR LF is one break
    }
    return lines;
}

// Shortens a line that overflows `width` to what fits followed by "...".
void AddEndEllipsis(const Layout& layout, MarkedText* line, int width)
{
    if (LineWidth(layout, line->text) <= width)
        return;
    SIZE dots{};
    GetTextExtentPoint32W(layout.hdc, u"...", 3, &dots);
    std::vector<int> starts = CharacterStarts(layout, line->text);
    size_t keep = line->text.size();
    while (keep > 0 && starts[keep] + dots.cx > width)
        --keep;
    *line = line->Slice(0, keep);
    line->text += u"...";
    line->underlined.insert(line->underlined.end(), 3, false);
}

void DrawLine(const Layout& layout, const MarkedText& line, int x, int y, const RECT& rc, int ascent)
{
    bool clipped = !(layout.format & DT_NOCLIP);
    UINT options = clipped ? ETO_CLIPPED : 0;
    std::vector<int> starts = CharacterStarts(layout, line.text);
    size_t segment = 0;
    while (segment <= line.text.size()) {
        size_t tab = layout.tabWidth > 0 ? line.text.find(u'\t', segment) : std::u16string::npos;
        size_t end = tab == std::u16string::npos ? line.text.size() : tab;
        if (end > segment)
            ExtTextOutW(layout.hdc, x + starts[segment], y, options, clipped ? &rc : nullptr,
                        line.text.data() + segment, static_cast<UINT>(end - segment), nullptr);
        if (tab == std::u16string::npos)
            break;
        segment = tab + 1;
    }
    for (size_t i = 0; i < line.text.size(); ++i) {
        if (!line.underlined[i])
            continue;
        RECT underline{x + starts[i], y + ascent + 1, x + starts[i + 1], y + ascent + 2};
        if (clipped) {
            underline.left = std::max(underline.left, rc.left);
            underline.top = std::max(underline.top, rc.top);
            underline.right = std::min(underline.right, rc.right);
            underline.bottom = std::min(underline.bottom, rc.bottom);
        }
        HBRUSH ink = CreateSolidBrush(GetTextColor(layout.hdc));
        FillRect(layout.hdc, &underline, ink);
        DeleteObject(ink);
    }
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    TEXTMETRICW tm{};
    if (!lprc || !lpchText || cchText < -1 || !GetTextMetricsW(hdc, &tm))
        return 0;
    std::u16string_view source = cchText == -1 ? common::View(lpchText)
                                               : std::u16string_view(lpchText, static_cast<size_t>(cchText));
    // DT_TABSTOP puts the tab size in characters into bits 8 to 15, in place of other flags.
    int tabCharacters = 8;
    if (format & DT_TABSTOP) {
        tabCharacters = static_cast<int>((format >> 8) & 0xFF);
        format &= ~0xFF00u;
        format |= DT_TABSTOP;
    }
    Layout layout{hdc, format, (format & DT_EXPANDTABS) ? std::max(1, tabCharacters * tm.tmAveCharWidth) : 0};
    RECT& rc = *lprc;
    int width = rc.right - rc.left;
    int lineHeight = tm.tmHeight;

    if (source.empty()) {
        if (format & DT_CALCRECT) {
            rc.right = rc.left;
            rc.bottom = rc.top;
        }
        return 0;
    }
    std::vector<MarkedText> lines = BreakLines(layout, RemovePrefixes(source, !(format & DT_NOPREFIX)), width);
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT))
        for (MarkedText& line : lines)
            AddEndEllipsis(layout, &line, width);
    int textHeight = static_cast<int>(lines.size()) * lineHeight;

    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const MarkedText& line : lines)
            widest = std::max(widest, VisibleWidth(layout, line.text));
        rc.right = rc.left + widest;
        rc.bottom = rc.top + textHeight;
        return textHeight;
    }

    int y = rc.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rc.top + (rc.bottom - rc.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rc.bottom - lineHeight;
    }
    int top = y;
    for (const MarkedText& line : lines) {
        int lineWidth = VisibleWidth(layout, line.text);
        int x = rc.left;
        if (format & DT_CENTER)
            x = rc.left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rc.right - lineWidth;
        DrawLine(layout, line, x, y, rc, tm.tmAscent);
        y += lineHeight;
    }
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
        return top - rc.top + textHeight;
    return textHeight;
}
