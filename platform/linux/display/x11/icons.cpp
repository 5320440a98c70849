// Icons as X properties, both ways: the executable's icon for its windows, and other
// programs' _NET_WM_ICON values and WM_HINTS pixmaps for WM_GETICON.
#include "icons.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "../../include/w32/kernel.h"
#include "../../include/w32/resource.h"
#include "../../include/w32/user.h"
#include "../../resource/module.h"
#include "image.h"

namespace display::x11 {

namespace {

// Larger images than this in another program's property are skipped, not allocated.
constexpr unsigned long kLargestSide = 1024;

// The id of the executable's first icon group: the lowest numbered one, which is the one
// Windows shows for an executable whose icons are numbered.
LPCWSTR FirstIconGroup(HINSTANCE module)
{
    if (resource::EmbeddedSize() == 0)
        return nullptr;
    for (int id = 1; id <= 0x7FFF; ++id)
        if (FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON))
            return MAKEINTRESOURCEW(id);
    return nullptr;
}

void AppendIcon(HINSTANCE module, LPCWSTR group, int size, std::vector<unsigned long>* property)
{
    HICON handle = static_cast<HICON>(LoadImageW(module, group, IMAGE_ICON, size, size, 0));
    const gdi::Icon* icon = gdi::FindIcon(handle);
    if (icon && icon->width > 0 && icon->height > 0 &&
        icon->pixels.size() == static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height)) {
        property->push_back(static_cast<unsigned long>(icon->width));
        property->push_back(static_cast<unsigned long>(icon->height));
        for (uint32_t pixel : icon->pixels)
            property->push_back(pixel);
    }
    if (handle)
        DestroyIcon(handle);
}

// A pixmap's contents, or null; its size and depth in the out parameters.
XImage* ReadPixmap(Pixmap pixmap, unsigned int* width, unsigned int* height, unsigned int* depth)
{
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int border = 0;
    if (!pixmap || !XGetGeometry(Connection(), pixmap, &root, &x, &y, width, height, &border, depth))
        return nullptr;
    if (*width == 0 || *height == 0 || *width > kLargestSide || *height > kLargestSide)
        return nullptr;
    return XGetImage(Connection(), pixmap, 0, 0, *width, *height, AllPlanes, ZPixmap);
}

}  // namespace

const std::vector<unsigned long>& ExecutableIconProperty()
{
    static std::once_flag once;
    static std::vector<unsigned long> property;
    std::call_once(once, [] {
        // Looking for the icon must not disturb the caller's last error.
        DWORD lastError = GetLastError();
        HINSTANCE module = resource::ExecutableModule();
        if (LPCWSTR group = FirstIconGroup(module)) {
            AppendIcon(module, group, 16, &property);
            AppendIcon(module, group, 32, &property);
        }
        SetLastError(lastError);
    });
    return property;
}

bool IconFromProperty(const std::vector<unsigned long>& values, int size, gdi::Icon* icon)
{
    size_t best = values.size();
    unsigned long bestWidth = 0;
    unsigned long bestHeight = 0;
    auto better = [&](unsigned long width, unsigned long height) {
        if (best == values.size())
            return true;
        long wanted = size;
        long distance = std::labs(static_cast<long>(std::max(width, height)) - wanted);
        long bestDistance = std::labs(static_cast<long>(std::max(bestWidth, bestHeight)) - wanted);
        bool large = static_cast<long>(std::min(width, height)) >= wanted;
        bool bestLarge = static_cast<long>(std::min(bestWidth, bestHeight)) >= wanted;
        if (large != bestLarge)
            return large;  // shrinking keeps the detail that growing would have to invent
        return distance < bestDistance;
    };
    // Images follow each other: width, height, width * height pixels.
    for (size_t at = 0; at + 2 <= values.size();) {
        unsigned long width = values[at] & 0xFFFFFFFFul;
        unsigned long height = values[at + 1] & 0xFFFFFFFFul;
        if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
            width * height > values.size() - at - 2)
            break;
        if (better(width, height)) {
            best = at;
            bestWidth = width;
            bestHeight = height;
        }
        at += 2 + width * height;
    }
    if (best == values.size())
        return false;
    gdi::Icon found;
    found.width = static_cast<int>(bestWidth);
    found.height = static_cast<int>(bestHeight);
    found.pixels.reserve(bestWidth * bestHeight);
    for (size_t i = 0; i < bestWidth * bestHeight; ++i)
        found.pixels.push_back(static_cast<uint32_t>(values[best + 2 + i]));
    *icon = (found.width == size && found.height == size) ? std::move(found) : gdi::ScaleIcon(found, size, size);
    return true;
}

bool IconFromPixmaps(Pixmap picture, Pixmap mask, int size, gdi::Icon* icon)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Display* display = Connection();
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int depth = 0;
    XImage* image = ReadPixmap(picture, &width, &height, &depth);
    if (!image)
        return false;
    // A deep pixmap holds pixels of the screen's visual, the only one a client can assume.
    Visual* visual = DefaultVisual(display, ScreenNumber());
    bool known = depth == 1 || (depth == static_cast<unsigned int>(DefaultDepth(display, ScreenNumber())) &&
                                visual->c_class == TrueColor);
    XImage* maskImage = nullptr;
    if (known && mask) {
        unsigned int maskWidth = 0;
        unsigned int maskHeight = 0;
        unsigned int maskDepth = 0;
        maskImage = ReadPixmap(mask, &maskWidth, &maskHeight, &maskDepth);
        if (maskImage && (maskDepth != 1 || maskWidth < width || maskHeight < height)) {
            XDestroyImage(maskImage);
            maskImage = nullptr;  // a mask that does not fit the picture is ignored
        }
    }
    gdi::Icon found;
    if (known) {
        found.width = static_cast<int>(width);
        found.height = static_cast<int>(height);
        found.pixels.reserve(static_cast<size_t>(width) * height);
        for (unsigned int y = 0; y < height; ++y)
            for (unsigned int x = 0; x < width; ++x) {
                unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
                uint32_t rgb = depth == 1 ? (pixel ? 0x000000u : 0xFFFFFFu) : RgbOfPixel(pixel, visual);
                bool opaque = !maskImage || XGetPixel(maskImage, static_cast<int>(x), static_cast<int>(y));
                found.pixels.push_back(opaque ? 0xFF000000u | rgb : 0);
            }
    }
    if (maskImage)
        XDestroyImage(maskImage);
    XDestroyImage(image);
    if (!known)
        return false;
    *icon = (found.width == size && found.height == size) ? std::move(found) : gdi::ScaleIcon(found, size, size);
    return true;
}

}  // namespace display::x11
