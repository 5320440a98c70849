// A framebuffer: the pixels of one top-level window, 0x00RRGGBB per pixel, rows top first.
// Drawing collects the damaged area; the display sends only that to the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "../include/w32/base.h"

namespace gdi {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height
    RECT damage{0, 0, 0, 0};       // union of what changed since the last flush

    void Resize(int newWidth, int newHeight);  // contents become undefined; all damaged
    uint32_t Pixel(int x, int y) const;        // 0 outside
    void AddDamage(const RECT& rc);
    RECT TakeDamage();  // returns and clears the damaged area
};

// Colours: a COLORREF is 0x00BBGGRR, a surface pixel 0x00RRGGBB.
inline uint32_t PixelFromColor(COLORREF color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}

}  // namespace gdi
