// Framebuffers of top-level windows: their pixels and the damage collected since the last
// flush to the display.
#include "surface.h"

#include <algorithm>

namespace gdi {

void Surface::Resize(int newWidth, int newHeight)
{
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    damage = RECT{0, 0, width, height};
}

uint32_t Surface::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void Surface::AddDamage(const RECT& rc)
{
    RECT clipped{std::max<LONG>(rc.left, 0), std::max<LONG>(rc.top, 0), std::min<LONG>(rc.right, width),
                 std::min<LONG>(rc.bottom, height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom)
        return;
    if (damage.left >= damage.right || damage.top >= damage.bottom) {
        damage = clipped;
        return;
    }
    damage.left = std::min(damage.left, clipped.left);
    damage.top = std::min(damage.top, clipped.top);
    damage.right = std::max(damage.right, clipped.right);
    damage.bottom = std::max(damage.bottom, clipped.bottom);
}

RECT Surface::TakeDamage()
{
    RECT taken = damage;
    damage = RECT{0, 0, 0, 0};
    return taken;
}

}  // namespace gdi
