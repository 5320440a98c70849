// Device contexts: creation with the defaults of a fresh one, object selection, text colours
// and modes, and the clipped pixel writes that the drawing calls share.
#include "device_context.h"

#include <algorithm>

#include "../common/handle_table.h"
#include "device_state.h"
#include "font.h"

namespace gdi {

namespace {

common::HandleTable<DeviceContextState>& Table()
{
    static common::HandleTable<DeviceContextState> table(0x48000004, 4);
    return table;
}

// Puts `handle` in the slot of its kind and returns the handle it replaces; null when the
// handle is no pen, brush or font.
HGDIOBJ Select(DeviceContextState& dc, HGDIOBJ handle)
{
    std::shared_ptr<GraphicsObject> object = NoteSelected(handle);
    if (!object)
        return nullptr;
    HGDIOBJ* slotHandle = nullptr;
    std::shared_ptr<GraphicsObject>* slot = nullptr;
    switch (object->kind) {
    case ObjectKind::Pen:
        slotHandle = &dc.penHandle;
        slot = &dc.pen;
        break;
    case ObjectKind::Brush:
        slotHandle = &dc.brushHandle;
        slot = &dc.brush;
        break;
    case ObjectKind::Font:
        slotHandle = &dc.fontHandle;
        slot = &dc.font;
        break;
    }
    HGDIOBJ previous = *slotHandle;
    *slotHandle = handle;
    *slot = std::move(object);
    if (previous)
        NoteDeselected(previous);
    return previous;
}

}  // namespace

HDC CreateDeviceContext(Surface* surface, POINT origin, RECT clip, HWND hwnd)
{
    auto dc = std::make_shared<DeviceContextState>();
    dc->surface = surface;
    dc->origin = origin;
    dc->clip = clip;
    dc->hwnd = hwnd;
    Select(*dc, GetStockObject(BLACK_PEN));
    Select(*dc, GetStockObject(WHITE_BRUSH));
    Select(*dc, SystemFont());
    return reinterpret_cast<HDC>(Table().Insert(std::move(dc)));
}

bool DeleteDeviceContext(HDC hdc)
{
    std::shared_ptr<DeviceContextState> dc = Table().Remove(reinterpret_cast<uintptr_t>(hdc));
    if (!dc)
        return false;
    // Letting go of the objects completes any deletion that waited for this context.
    for (HGDIOBJ handle : {dc->penHandle, dc->brushHandle, dc->fontHandle})
        if (handle)
            NoteDeselected(handle);
    return true;
}

HWND WindowOfDeviceContext(HDC hdc)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    return dc ? dc->hwnd : nullptr;
}

bool SetDeviceContextArea(HDC hdc, POINT origin, RECT clip)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return false;
    dc->origin = origin;
    dc->clip = clip;
    return true;
}

std::shared_ptr<DeviceContextState> FindDeviceContext(HDC hdc)
{
    return Table().Find(reinterpret_cast<uintptr_t>(hdc));
}

RECT IntersectRects(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

RECT ToSurface(const DeviceContextState& dc, RECT logical)
{
    return RECT{logical.left + dc.origin.x, logical.top + dc.origin.y, logical.right + dc.origin.x,
                logical.bottom + dc.origin.y};
}

RECT DrawableArea(const DeviceContextState& dc)
{
    if (!dc.surface)
        return RECT{0, 0, 0, 0};
    return IntersectRects(dc.clip, RECT{0, 0, dc.surface->width, dc.surface->height});
}

void FillSurfaceRect(DeviceContextState& dc, RECT area, uint32_t pixel)
{
    RECT target = IntersectRects(area, DrawableArea(dc));
    if (IsEmptyRect(target))
        return;
    Surface& surface = *dc.surface;
    for (LONG y = target.top; y < target.bottom; ++y) {
        uint32_t* row = surface.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.width);
        std::fill(row + target.left, row + target.right, pixel);
    }
    surface.AddDamage(target);
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc)
        return nullptr;
    return Select(*dc, h);
}

namespace {

// Sets one of a device context's colours and returns the one it replaces (CLR_INVALID for an
// unknown device context).
COLORREF ReplaceColor(HDC hdc, COLORREF gdi::DeviceContextState::*field, COLORREF color)
{
    std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hdc);
    if (!dc)
        return CLR_INVALID;
    COLORREF previous = (*dc).*field;
    (*dc).*field = color & 0x00FFFFFF;
    return previous;
}

COLORREF ReadColor(HDC hdc, COLORREF gdi::DeviceContextState::*field)
{
    std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hdc);
    return dc ? (*dc).*field : CLR_INVALID;
}

}  // namespace

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    return ReplaceColor(hdc, &gdi::DeviceContextState::textColor, color);
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    return ReadColor(hdc, &gdi::DeviceContextState::textColor);
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    return ReplaceColor(hdc, &gdi::DeviceContextState::backgroundColor, color);
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    return ReadColor(hdc, &gdi::DeviceContextState::backgroundColor);
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    std::shared_ptr<DeviceContextState> dc = FindDeviceContext(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}
