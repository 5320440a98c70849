// Helpers shared by the graphics tests: a surface with a device context on it, and reading
// its pixels back as colours.
#pragma once

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "gdi/device_context.h"
#include "gdi/surface.h"
#include "w32/gdi.h"
#include "w32/user.h"

namespace gdi_test {

// A surface of the given size filled with `background` (a COLORREF) and a device context whose
// origin and clip are given in surface coordinates (the whole surface by default).
struct Canvas {
    gdi::Surface surface;
    HDC hdc = nullptr;

    Canvas(int width, int height, COLORREF background = RGB(1, 2, 3)) : Canvas(width, height, background, POINT{0, 0}, RECT{0, 0, width, height}) {}

    Canvas(int width, int height, COLORREF background, POINT origin, RECT clip)
    {
        surface.Resize(width, height);
        std::fill(surface.pixels.begin(), surface.pixels.end(), gdi::PixelFromColor(background));
        surface.TakeDamage();
        hdc = gdi::CreateDeviceContext(&surface, origin, clip, nullptr);
    }
    ~Canvas() { gdi::DeleteDeviceContext(hdc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The colour at (x, y) in surface coordinates.
    COLORREF At(int x, int y) const { return gdi::ColorFromPixel(surface.Pixel(x, y)); }

    // Every pixel whose colour is `color`, as (x, y) pairs in surface coordinates.
    std::set<std::pair<int, int>> PixelsOf(COLORREF color) const
    {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (At(x, y) == color)
                    found.insert({x, y});
        return found;
    }
};

using PixelSet = std::set<std::pair<int, int>>;

inline bool IsEmpty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

inline PixelSet PixelsIn(RECT rc)
{
    PixelSet pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            pixels.insert({x, y});
    return pixels;
}

}  // namespace gdi_test
