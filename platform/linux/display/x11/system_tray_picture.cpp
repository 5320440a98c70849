// Drawing a tray icon's picture: premultiplied ARGB for a tray that gives its icons a visual
// with alpha; otherwise the picture's opaque pixels through a 1-bit clip over the window's
// background (the tray's own, ParentRelative).
#include "system_tray_picture.h"

#include <algorithm>
#include <vector>

#include "image.h"

namespace display::x11 {

void PaintIconWindow(const IconWindow& window, const shell::TrayIcon& record)
{
    if (!window.xid)
        return;
    Display* display = Connection();
    int width = std::max(window.width, 1);
    int height = std::max(window.height, 1);
    int side = std::min(width, height);
    int left = (width - side) / 2;
    int top = (height - side) / 2;
    gdi::Icon picture;
    if (record.hasPicture && record.picture.width > 0 && record.picture.height > 0)
        picture = gdi::ScaleIcon(record.picture, side, side);
    bool hasPicture = picture.pixels.size() == static_cast<size_t>(side) * static_cast<size_t>(side);
    bool argb = window.depth == 32;

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Without an alpha channel, a 1-bit mask keeps the tray's background where the picture is clear.
    int stride = (width + 7) / 8;
    std::vector<char> mask(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (int y = 0; hasPicture && y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t pixel = picture.pixels[static_cast<size_t>(y) * side + x];
            uint32_t alpha = pixel >> 24;
            size_t at = static_cast<size_t>(top + y) * width + left + x;
            if (argb) {
                auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
                pixels[at] = (alpha << 24) | (premultiply((pixel >> 16) & 0xFF) << 16) |
                             (premultiply((pixel >> 8) & 0xFF) << 8) | premultiply(pixel & 0xFF);
            } else {
                pixels[at] = pixel & 0xFFFFFF;
                if (alpha >= 128)
                    mask[static_cast<size_t>(top + y) * stride + (left + x) / 8] |= static_cast<char>(1 << ((left + x) % 8));
            }
        }
    }
    RECT all{0, 0, width, height};
    if (argb) {
        PutPixels(window.xid, window.gc, window.visual, window.depth, pixels.data(), width, width, height, all);
    } else {
        XClearWindow(display, window.xid);
        Pixmap clip = XCreateBitmapFromData(display, window.xid, mask.data(), static_cast<unsigned>(width),
                                            static_cast<unsigned>(height));
        XSetClipMask(display, window.gc, clip);
        PutPixels(window.xid, window.gc, window.visual, window.depth, pixels.data(), width, width, height, all);
        XSetClipMask(display, window.gc, None);
        XFreePixmap(display, clip);
    }
    XFlush(display);
}

}  // namespace display::x11
