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

// Mixes `pixel` over the surface pixel at (x, y) with coverage 0..255, if drawable. Does not
// add damage: the caller adds the bounds of what it drew once.
void BlendSurfacePixel(DeviceContextState& dc, int x, int y, uint32_t pixel, int coverage);

// Intersection of two rectangles; empty rectangles come out with right <= left or bottom <= top.
RECT IntersectRects(const RECT& a, const RECT& b);
bool IsEmptyRect(const RECT& rc);

// A logical rectangle moved onto the surface.
RECT ToSurface(const DeviceContextState& dc, RECT logical);

}  // namespace gdi
