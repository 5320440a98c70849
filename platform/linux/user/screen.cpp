// Reading the windows' surfaces for a display backend.
#include "screen.h"

#include <algorithm>

#include "window.h"

namespace user {

void ComposeScreen(uint32_t* pixels, int width, int height, POINT origin)
{
    UserLock lock;
    std::vector<HWND> topLevels = TopLevelWindows();
    for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
        Window* window = WindowOf(*it);
        if (!window || !window->IsVisibleFlag() || !window->surface)
            continue;
        const gdi::Surface& surface = *window->surface;
        int left = window->rect.left - origin.x;
        int top = window->rect.top - origin.y;
        for (int y = std::max(0, -top); y < surface.height && top + y < height; ++y) {
            int firstX = std::max(0, -left);
            int lastX = std::min(surface.width, width - left);
            if (firstX >= lastX)
                continue;
            std::copy_n(surface.pixels.begin() + static_cast<ptrdiff_t>(y) * surface.width + firstX, lastX - firstX,
                        pixels + static_cast<ptrdiff_t>(top + y) * width + left + firstX);
        }
    }
}

RECT TakeSurfaceDamage(HWND hwnd)
{
    UserLock lock;
    Window* window = WindowOf(hwnd);
    if (!window || !window->surface)
        return RECT{0, 0, 0, 0};
    return window->surface->TakeDamage();
}

}  // namespace user
