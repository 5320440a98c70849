// Saving pixels as PNG, for screenshots kept by tests and the icon the desktop shows.
#pragma once

#include <cstdint>
#include <string>

#include "surface.h"

namespace gdi {

// Writes the rectangle `area` of the surface (the whole surface for an empty area) to `path`.
bool SavePng(const Surface& surface, const RECT& area, const std::string& path);

// Writes raw 0x00RRGGBB pixels; with `alpha`, 0xAARRGGBB pixels (not premultiplied) with their
// transparency.
bool SavePngPixels(const uint32_t* pixels, int width, int height, int stride, const std::string& path,
                   bool alpha = false);

}  // namespace gdi
