// Drawing helpers of the window manager: the classic grey system colours and their brushes,
// FillRect, DrawFocusRect, DrawEdge and the icon calls DrawIconEx, DrawIcon and DestroyIcon.
// Not done: BF_DIAGONAL edges, animated cursors, DI_COMPAT and DI_DEFAULTSIZE (a size of 0
// is the icon's own size).
#include <array>
#include <mutex>

#include "../gdi/device_state.h"
#include "../gdi/edge.h"
#include "../gdi/icon.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"

namespace {

constexpr int kSystemColourCount = 31;

// The classic grey look: grey buttons, navy captions and selection, white windows.
constexpr COLORREF kSystemColours[kSystemColourCount] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(223, 223, 223),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(192, 192, 192),  // 25, unused
    RGB(0, 0, 255),      // COLOR_HOTLIGHT
    RGB(0, 0, 128),      // COLOR_GRADIENTACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(192, 192, 192),  // COLOR_MENUBAR
};

bool IsSystemColour(int index)
{
    return index >= 0 && index < kSystemColourCount;
}

// A brush handle may also be a system colour index plus one, as window classes use them.
std::shared_ptr<gdi::GraphicsObject> BrushFromHandle(HBRUSH hbr)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hbr);
    if (value >= 1 && value <= kSystemColourCount)
        hbr = GetSysColorBrush(static_cast<int>(value) - 1);
    std::shared_ptr<gdi::GraphicsObject> brush = gdi::FindObject(hbr);
    return brush && brush->kind == gdi::ObjectKind::Brush ? brush : nullptr;
}

}  // namespace

DWORD WINAPI GetSysColor(int nIndex)
{
    return IsSystemColour(nIndex) ? kSystemColours[nIndex] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    if (!IsSystemColour(nIndex))
        return nullptr;
    static std::mutex mutex;
    static std::array<HBRUSH, kSystemColourCount> brushes{};
    std::lock_guard<std::mutex> lock(mutex);
    if (!brushes[nIndex])
        brushes[nIndex] = gdi::CreatePermanentBrush(kSystemColours[nIndex]);
    return brushes[nIndex];
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hDC);
    std::shared_ptr<gdi::GraphicsObject> brush = BrushFromHandle(hbr);
    if (!dc || !lprc || !brush)
        return 0;
    if (brush->draws)
        gdi::FillSurfaceRect(*dc, gdi::ToSurface(*dc, *lprc), gdi::PixelFromColor(brush->color));
    return 1;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
{
    std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hDC);
    if (!dc || !lprc)
        return FALSE;
    const RECT& rc = *lprc;
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return TRUE;
    RECT area = gdi::DrawableArea(*dc);
    // Every other pixel of the one-pixel frame is inverted, in a checkerboard fixed to the
    // device context's origin, so drawing the same rectangle twice removes it.
    auto invert = [&](LONG x, LONG y) {
        if (((x + y) & 1) != 0)
            return;
        LONG sx = x + dc->origin.x;
        LONG sy = y + dc->origin.y;
        if (sx < area.left || sx >= area.right || sy < area.top || sy >= area.bottom)
            return;
        dc->surface->pixels[static_cast<size_t>(sy) * static_cast<size_t>(dc->surface->width) +
                            static_cast<size_t>(sx)] ^= 0x00FFFFFF;
    };
    for (LONG x = rc.left; x < rc.right; ++x) {
        invert(x, rc.top);
        if (rc.bottom - 1 > rc.top)
            invert(x, rc.bottom - 1);
    }
    for (LONG y = rc.top + 1; y < rc.bottom - 1; ++y) {
        invert(rc.left, y);
        if (rc.right - 1 > rc.left)
            invert(rc.right - 1, y);
    }
    if (dc->surface)
        dc->surface->AddDamage(gdi::IntersectRects(gdi::ToSurface(*dc, rc), area));
    return TRUE;
}

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    if (!qrc)
        return FALSE;
    return gdi::PaintEdge(hdc, qrc, edge, grfFlags) ? TRUE : FALSE;
}

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                       HBRUSH hbrFlickerFreeDraw, UINT diFlags)
{
    std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hdc);
    const gdi::Icon* icon = gdi::FindIcon(hIcon);
    if (!dc || !icon || cxWidth < 0 || cyWidth < 0)
        return FALSE;
    int width = cxWidth ? cxWidth : icon->width;
    int height = cyWidth ? cyWidth : icon->height;
    gdi::Icon scaled;
    if (width != icon->width || height != icon->height) {
        scaled = gdi::ScaleIcon(*icon, width, height);
        icon = &scaled;
    }
    RECT target{xLeft, yTop, xLeft + width, yTop + height};
    if (hbrFlickerFreeDraw)
        FillRect(hdc, &target, hbrFlickerFreeDraw);
    if ((diFlags & DI_NORMAL) == 0)
        diFlags |= DI_NORMAL;
    RECT area = gdi::IntersectRects(gdi::ToSurface(*dc, target), gdi::DrawableArea(*dc));
    if (gdi::IsEmptyRect(area))
        return TRUE;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            uint32_t argb = icon->pixels[static_cast<size_t>(y - dc->origin.y - yTop) * static_cast<size_t>(width) +
                                         static_cast<size_t>(x - dc->origin.x - xLeft)];
            int alpha = static_cast<int>(argb >> 24);
            uint32_t& pixel = gdi::SurfacePixel(*dc->surface, x, y);
            switch (diFlags & DI_NORMAL) {
            case DI_NORMAL:
                gdi::BlendPixel(pixel, argb & 0x00FFFFFF, alpha);
                break;
            case DI_IMAGE:
                pixel = argb & 0x00FFFFFF;
                break;
            case DI_MASK:
                if (alpha >= 128)
                    pixel = 0;  // the AND mask blackens what the icon covers
                break;
            }
        }
    dc->surface->AddDamage(area);
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL WINAPI DestroyIcon(HICON hIcon)
{
    return gdi::DestroyIconHandle(hIcon) ? TRUE : FALSE;
}
