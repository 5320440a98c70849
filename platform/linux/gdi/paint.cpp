// Shapes drawn with the selected pen and brush: Rectangle, Polyline, MoveToEx/LineTo and
// single pixels. Pens draw one pixel wide whatever their width, and dashed styles draw solid.
#include <algorithm>
#include <utility>

#include "../include/w32/gdi.h"
#include "device_state.h"
#include "line.h"

namespace gdi {

namespace {

// Draws the segment with the current pen, last point excluded; logical coordinates.
void StrokeSegment(DeviceContextState& dc, POINT from, POINT to)
{
    if (!dc.pen || !dc.pen->draws || !dc.surface)
        return;
    RECT area = DrawableArea(dc);
    if (IsEmptyRect(area))
        return;
    uint32_t pixel = PixelFromColor(dc.pen->color);
    Surface& surface = *dc.surface;
    RECT touched{area.right, area.bottom, area.left, area.top};
    POINT start{from.x + dc.origin.x, from.y + dc.origin.y};
    POINT end{to.x + dc.origin.x, to.y + dc.origin.y};
    ForEachLinePixel(start, end, area, [&](int x, int y) {
        surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)] = pixel;
        touched.left = std::min<LONG>(touched.left, x);
        touched.top = std::min<LONG>(touched.top, y);
        touched.right = std::max<LONG>(touched.right, x + 1);
        touched.bottom = std::max<LONG>(touched.bottom, y + 1);
    });
    surface.AddDamage(touched);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return FALSE;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    bool outlined = dc->pen && dc->pen->draws;
    // Without an outline the filled area is one pixel narrower and shorter as well.
    RECT interior = outlined ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
    if (dc->brush && dc->brush->draws)
        FillSurfaceRect(*dc, ToSurface(*dc, interior), PixelFromColor(dc->brush->color));
    if (outlined && right > left && bottom > top) {
        uint32_t pixel = PixelFromColor(dc->pen->color);
        FillSurfaceRect(*dc, ToSurface(*dc, RECT{left, top, right, top + 1}), pixel);
        FillSurfaceRect(*dc, ToSurface(*dc, RECT{left, bottom - 1, right, bottom}), pixel);
        FillSurfaceRect(*dc, ToSurface(*dc, RECT{left, top, left + 1, bottom}), pixel);
        FillSurfaceRect(*dc, ToSurface(*dc, RECT{right - 1, top, right, bottom}), pixel);
    }
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc || !apt || cpt < 2)
        return FALSE;
    for (int i = 0; i + 1 < cpt; ++i)
        StrokeSegment(*dc, apt[i], apt[i + 1]);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->currentPosition;
    dc->currentPosition = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return FALSE;
    POINT to{x, y};
    StrokeSegment(*dc, dc->currentPosition, to);
    dc->currentPosition = to;
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return CLR_INVALID;
    RECT area = DrawableArea(*dc);
    int surfaceX = x + dc->origin.x;
    int surfaceY = y + dc->origin.y;
    if (surfaceX < area.left || surfaceX >= area.right || surfaceY < area.top || surfaceY >= area.bottom)
        return CLR_INVALID;
    FillSurfaceRect(*dc, RECT{surfaceX, surfaceY, surfaceX + 1, surfaceY + 1}, PixelFromColor(color));
    return color & 0x00FFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return CLR_INVALID;
    RECT area = DrawableArea(*dc);
    int surfaceX = x + dc->origin.x;
    int surfaceY = y + dc->origin.y;
    if (surfaceX < area.left || surfaceX >= area.right || surfaceY < area.top || surfaceY >= area.bottom)
        return CLR_INVALID;
    return ColorFromPixel(dc->surface->Pixel(surfaceX, surfaceY));
}
