// What a device context holds, for the files of the layer that draw through one: its surface,
// origin and clip, the selected objects and the text settings; and the clipped pixel writes
// that every drawing call is built on.
#pragma once

#include <memory>

#include "../include/w32/base.h"
#include "objects.h"
#include "surface.h"

namespace gdi {

struct DeviceContextState {
    Surface* surface = nullptr;
    POINT origin{0, 0};  // where logical (0, 0) lies on the surface
    RECT clip{0, 0, 0, 0};  // surface coordinates
    HWND hwnd = nullptr;

    HGDIOBJ penHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<GraphicsObject> pen;
    std::shared_ptr<GraphicsObject> brush;
    std::shared_ptr<GraphicsObject> font;

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    POINT currentPosition{0, 0};
};

// The state behind a device context handle, or null.
std::shared_ptr<DeviceContextState> FindDeviceContext(HDC hdc);

// The part of the surface a device context may touch: its clip within the surface's bounds.
RECT DrawableArea(const DeviceContextState& dc);

// Fills `area` (surface coordinates) within the drawable area with one pixel value.
void FillSurfaceRect(DeviceContextState& dc, RECT area, uint32_t pixel);

// Mixes `pixel` over `target` with coverage 0..255 (255: `pixel` replaces it).
inline void BlendPixel(uint32_t& target, uint32_t pixel, int coverage)
{
    if (coverage <= 0)
        return;
    if (coverage >= 255) {
        target = pixel;
        return;
    }
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int over = static_cast<int>((pixel >> shift) & 0xFF);
        int under = static_cast<int>((target >> shift) & 0xFF);
        mixed |= static_cast<uint32_t>((over * coverage + under * (255 - coverage) + 127) / 255) << shift;
    }
    target = mixed;
}

// The surface pixel at (x, y), which the caller has checked lies on the surface.
inline uint32_t& SurfacePixel(Surface& surface, int x, int y)
{
    return surface.pixels[static_cast<size_t>(y) * static_cast<size_t>(surface.width) + static_cast<size_t>(x)];
}

// Intersection of two rectangles; empty rectangles come out with right <= left or bottom <= top.
RECT IntersectRects(const RECT& a, const RECT& b);
bool IsEmptyRect(const RECT& rc);

// A logical rectangle moved onto the surface.
RECT ToSurface(const DeviceContextState& dc, RECT logical);

}  // namespace gdi
