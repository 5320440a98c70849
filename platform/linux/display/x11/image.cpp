// Pixels to the X server: straight from the layer's buffer when the visual's layout is the
// buffer's own (the usual 24- and 32-bit TrueColor visuals), converted otherwise.
#include "image.h"

#include <cstdlib>

namespace display::x11 {

namespace {

unsigned long Channel(uint32_t value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long maximum = mask >> shift;
    return ((value * maximum + 127) / 255) << shift;
}

bool PutDirect(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int pitch, int height,
               const RECT& area)
{
    Display* display = Connection();
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(pitch),
                                 static_cast<unsigned>(height), 32, pitch * 4);
    if (!image)
        return false;
    bool ok = image->bits_per_pixel == 32;
    if (ok) {
        image->byte_order = LSBFirst;  // the buffer is in host order (little-endian)
        XPutImage(display, drawable, gc, image, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top));
    }
    image->data = nullptr;  // the caller's memory, not Xlib's
    XDestroyImage(image);
    return ok;
}

void PutConverted(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int pitch, const RECT& area)
{
    Display* display = Connection();
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return;
    image->data = static_cast<char*>(calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = pixels[static_cast<size_t>(area.top + y) * static_cast<size_t>(pitch) + area.left + x];
            XPutPixel(image, x, y,
                      Channel((pixel >> 16) & 0xFF, visual->red_mask) | Channel((pixel >> 8) & 0xFF, visual->green_mask) |
                          Channel(pixel & 0xFF, visual->blue_mask));
        }
    }
    XPutImage(display, drawable, gc, image, 0, 0, area.left, area.top, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XDestroyImage(image);
}

}  // namespace

void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int pitch, int width,
               int height, RECT area)
{
    if (area.left < 0)
        area.left = 0;
    if (area.top < 0)
        area.top = 0;
    if (area.right > width)
        area.right = width;
    if (area.bottom > height)
        area.bottom = height;
    if (!pixels || area.right <= area.left || area.bottom <= area.top)
        return;
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    bool sameLayout = visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    if (sameLayout && PutDirect(drawable, gc, visual, depth, pixels, pitch, height, area))
        return;
    PutConverted(drawable, gc, visual, depth, pixels, pitch, area);
}

uint32_t RgbOfPixel(unsigned long pixel, const Visual* visual)
{
    auto channel = [pixel](unsigned long mask) -> uint32_t {
        if (!mask)
            return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long maximum = mask >> shift;
        return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    };
    return (channel(visual->red_mask) << 16) | (channel(visual->green_mask) << 8) | channel(visual->blue_mask);
}

}  // namespace display::x11
