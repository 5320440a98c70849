// Saving pixels as PNG, for screenshots kept by tests.
#pragma once

#include <cstdint>
#include <string>

#include "surface.h"

namespace gdi {

// Writes the rectangle `area` of the surface (the whole surface for an empty area) to `path`.
bool SavePng(const Surface& surface, const RECT& area, const std::string& path);

// Writes raw 0x00RRGGBB pixels.
bool SavePngPixels(const uint32_t* pixels, int width, int height, int stride, const std::string& path);

}  // namespace gdi
