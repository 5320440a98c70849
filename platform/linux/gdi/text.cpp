// Text on device contexts: metrics, measuring and ExtTextOutW/TextOutW. The text cell's
// top-left corner is the reference point; glyphs are grey-level coverage mixed with the text
// colour. Not done: text alignment modes other than top-left, and updating the current position.
#include <algorithm>
#include <numeric>

#include "../common/text.h"
#include "device_state.h"
#include "font.h"
#include "typeface.h"

namespace gdi {

namespace {

std::shared_ptr<Typeface> TypefaceOf(const DeviceContextState& dc)
{
    return dc.font ? TypefaceOfObject(*dc.font) : nullptr;
}

// Mixes one glyph into the surface with its origin at (originX, baseline), within `limit`.
void DrawGlyph(Surface& surface, const RECT& limit, const Glyph& glyph, int originX, int baseline, uint32_t pixel)
{
    int left = originX + glyph.left;
    int top = baseline - glyph.top;
    int fromX = std::max<int>(0, limit.left - left);
    int toX = std::min<int>(glyph.width, limit.right - left);
    int fromY = std::max<int>(0, limit.top - top);
    int toY = std::min<int>(glyph.rows, limit.bottom - top);
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x)
            BlendPixel(SurfacePixel(surface, left + x, top + y), pixel,
                       glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)]);
}

// Fills a logical rectangle within `limit` (surface coordinates) and returns what it filled.
RECT FillWithin(DeviceContextState& dc, RECT logical, const RECT& limit, COLORREF colour)
{
    RECT area = IntersectRects(ToSurface(dc, logical), limit);
    FillSurfaceRect(dc, area, PixelFromColor(colour));
    return area;
}

RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    std::shared_ptr<Typeface> typeface = dc ? TypefaceOf(*dc) : nullptr;
    if (!typeface || !lptm)
        return FALSE;
    const TypefaceMetrics& m = typeface->Metrics();
    *lptm = TEXTMETRICW{};
    lptm->tmHeight = m.height;
    lptm->tmAscent = m.ascent;
    lptm->tmDescent = m.descent;
    lptm->tmInternalLeading = m.internalLeading;
    lptm->tmExternalLeading = 0;
    lptm->tmAveCharWidth = m.averageWidth;
    lptm->tmMaxCharWidth = m.maxWidth;
    lptm->tmWeight = m.weight;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFFFC;
    lptm->tmDefaultChar = 0x1F;
    lptm->tmBreakChar = 0x20;
    lptm->tmItalic = m.italic ? 1 : 0;
    lptm->tmUnderlined = m.underline ? 1 : 0;
    lptm->tmStruckOut = m.strikeOut ? 1 : 0;
    // Bit 0 set means variable pitch; vector, TrueType, Swiss family.
    lptm->tmPitchAndFamily = static_cast<BYTE>((m.fixedPitch ? 0x00 : 0x01) | 0x02 | 0x04 | 0x20);
    lptm->tmCharSet = m.charSet;
    return TRUE;
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                                  LPINT lpnDx, LPSIZE lpSize)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    std::shared_ptr<Typeface> typeface = dc ? TypefaceOf(*dc) : nullptr;
    if (!typeface || cchString < 0 || (cchString > 0 && !lpszString))
        return FALSE;
    std::vector<int> advances = AdvancesOf(*typeface, std::u16string_view(lpszString ? lpszString : u"",
                                                                           static_cast<size_t>(cchString)));
    int extent = 0;
    int fit = 0;
    for (int i = 0; i < cchString; ++i) {
        extent += advances[static_cast<size_t>(i)];
        if (lpnDx)
            lpnDx[i] = extent;
        if (extent <= nMaxExtent && fit == i)
            fit = i + 1;
    }
    if (lpnFit)
        *lpnFit = fit;
    if (lpSize)
        *lpSize = SIZE{extent, typeface->Metrics().height};
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    if (!psizl)
        return FALSE;
    return GetTextExtentExPointW(hdc, lpString, c, 0, nullptr, nullptr, psizl);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    std::shared_ptr<Typeface> typeface = dc ? TypefaceOf(*dc) : nullptr;
    if (!typeface || (c > 0 && !lpString))
        return FALSE;
    std::u16string_view text(lpString ? lpString : u"", c);
    const TypefaceMetrics& metrics = typeface->Metrics();
    std::vector<int> advances = AdvancesOf(*typeface, text);
    if (lpDx)
        std::copy(lpDx, lpDx + c, advances.begin());
    int width = std::accumulate(advances.begin(), advances.end(), 0);

    RECT limit = DrawableArea(*dc);
    if (!dc->surface || IsEmptyRect(limit))
        return TRUE;
    RECT changed{0, 0, 0, 0};
    if (lprect && (options & ETO_OPAQUE))
        changed = Union(changed, FillWithin(*dc, *lprect, limit, dc->backgroundColor));
    if (lprect && (options & ETO_CLIPPED))
        limit = IntersectRects(limit, ToSurface(*dc, *lprect));
    if (IsEmptyRect(limit))
        return TRUE;
    RECT cell{x, y, x + width, y + metrics.height};
    if (dc->backgroundMode == OPAQUE)
        changed = Union(changed, FillWithin(*dc, cell, limit, dc->backgroundColor));

    uint32_t ink = PixelFromColor(dc->textColor);
    int baseline = y + dc->origin.y + metrics.ascent;
    int penX = x + dc->origin.x;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        else if (character >= 0xDC00 && character <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)
            character = 0;  // the second half of a pair drawn with the first
        if (character) {
            const Glyph& glyph = typeface->GlyphOf(character);
            DrawGlyph(*dc->surface, limit, glyph, penX, baseline, ink);
            changed = Union(changed, IntersectRects(limit, RECT{penX + glyph.left, baseline - glyph.top,
                                                                penX + glyph.left + glyph.width,
                                                                baseline - glyph.top + glyph.rows}));
        }
        penX += advances[i];
    }
    if (metrics.underline) {
        int top = metrics.ascent + metrics.underlinePosition;
        changed = Union(changed, FillWithin(*dc, RECT{x, y + top, x + width, y + top + metrics.underlineThickness},
                                            limit, dc->textColor));
    }
    if (metrics.strikeOut) {
        int top = metrics.ascent - metrics.strikeOutPosition;
        changed = Union(changed, FillWithin(*dc, RECT{x, y + top, x + width, y + top + metrics.underlineThickness},
                                            limit, dc->textColor));
    }
    dc->surface->AddDamage(changed);
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    if (c < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}
