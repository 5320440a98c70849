// Putting pixels of the layer (0x00RRGGBB, or premultiplied 0xAARRGGBB for a 32-bit visual)
// on an X drawable of a given visual, and reading a pixel of a TrueColor visual back.
#pragma once

#include <cstdint>

#include "../../include/w32/base.h"
#include "connection.h"

namespace display::x11 {

// Copies `area` of a pixel buffer (`pitch` pixels per row, `width` x `height` in all) to the
// drawable at the same place. A visual whose masks are 0xFF0000, 0xFF00 and 0xFF takes the
// buffer as it is; any other is converted pixel by pixel.
void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int pitch, int width,
               int height, RECT area);

// A pixel value of a TrueColor visual as 0x00RRGGBB.
uint32_t RgbOfPixel(unsigned long pixel, const Visual* visual);

}  // namespace display::x11
