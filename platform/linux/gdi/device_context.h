// Device contexts as the window manager hands them out: a surface, the origin of the
// window's client (or whole-window) area on it, and the clip rectangle in surface pixels.
#pragma once

#include "../include/w32/base.h"
#include "surface.h"

namespace gdi {

// Creates a device context with the defaults of a fresh one: black pen, white brush, the
// system font, black text on a white opaque background. `clip` is in surface coordinates and
// may be empty (a hidden window: drawing lands nowhere). A null surface draws nowhere.
HDC CreateDeviceContext(Surface* surface, POINT origin, RECT clip, HWND hwnd);

// Releases a device context made by CreateDeviceContext. Returns false for an unknown handle.
bool DeleteDeviceContext(HDC hdc);

// The window a device context belongs to, or null.
HWND WindowOfDeviceContext(HDC hdc);

// Moves a device context to another origin and clip (surface coordinates), for a context that
// is kept while its window moves or while painting is limited to an update area.
bool SetDeviceContextArea(HDC hdc, POINT origin, RECT clip);

}  // namespace gdi
