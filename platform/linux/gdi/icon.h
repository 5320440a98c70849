// Icons: small ARGB pictures with transparency, made from resources or copied from other
// programs' windows, drawn with DrawIconEx and scaled by image lists and the tray.
#pragma once

#include <cstdint>
#include <vector>

#include "../include/w32/base.h"

namespace gdi {

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, alpha 0 is transparent
};

HICON CreateIcon(Icon icon);
// The icon behind a handle, or null for an unknown or destroyed handle.
const Icon* FindIcon(HICON hicon);
bool DestroyIconHandle(HICON hicon);

// Scales a picture to width x height (box filter when shrinking, nearest pixel when growing).
Icon ScaleIcon(const Icon& icon, int width, int height);

}  // namespace gdi
