// Saving pixels as PNG files through libpng, for screenshots and test artefacts.
#include "png.h"

#include <png.h>

#include <algorithm>
#include <vector>

namespace gdi {

bool SavePngPixels(const uint32_t* pixels, int width, int height, int stride, const std::string& path, bool alpha)
{
    if (!pixels || width <= 0 || height <= 0 || stride < width || path.empty())
        return false;
    // 0x00RRGGBB words become R, G, B bytes (the file is opaque whatever the top byte holds),
    // or R, G, B, A bytes.
    const size_t channels = alpha ? 4 : 3;
    std::vector<png_byte> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
            png_byte* out = &bytes[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * channels];
            out[0] = static_cast<png_byte>(pixel >> 16);
            out[1] = static_cast<png_byte>(pixel >> 8);
            out[2] = static_cast<png_byte>(pixel);
            if (alpha)
                out[3] = static_cast<png_byte>(pixel >> 24);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    bool written = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool SavePng(const Surface& surface, const RECT& area, const std::string& path)
{
    RECT part = area;
    if (part.right <= part.left || part.bottom <= part.top)
        part = RECT{0, 0, surface.width, surface.height};
    part.left = std::max<LONG>(part.left, 0);
    part.top = std::max<LONG>(part.top, 0);
    part.right = std::min<LONG>(part.right, surface.width);
    part.bottom = std::min<LONG>(part.bottom, surface.height);
    if (part.right <= part.left || part.bottom <= part.top ||
        surface.pixels.size() < static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height))
        return false;
    const uint32_t* first = surface.pixels.data() + static_cast<size_t>(part.top) * surface.width + part.left;
    return SavePngPixels(first, part.right - part.left, part.bottom - part.top, surface.width, path);
}

}  // namespace gdi
