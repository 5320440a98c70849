// Icons behind their handles, and scaling them: an area-weighted box filter on premultiplied
// alpha when an axis shrinks (so transparent pixels do not darken the edges), the nearest
// source pixel when it grows.
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "../common/handle_table.h"

namespace gdi {

namespace {

common::HandleTable<Icon>& Table()
{
    static common::HandleTable<Icon> table(0x50000004, 4);
    return table;
}

// How much each source pixel contributes to one destination pixel along one axis.
struct Tap {
    int source;
    double weight;
};

std::vector<std::vector<Tap>> TapsFor(int from, int to)
{
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    for (int d = 0; d < to; ++d) {
        if (to < from) {
            // Destination pixel d covers [d * from, (d + 1) * from) in units of 1 / to of a
            // source pixel; source pixel s covers [s * to, (s + 1) * to).
            long long begin = static_cast<long long>(d) * from;
            long long end = begin + from;
            for (long long s = begin / to; s * to < end; ++s) {
                long long overlap = std::min(end, (s + 1) * to) - std::max(begin, s * to);
                if (overlap > 0)
                    taps[static_cast<size_t>(d)].push_back(Tap{static_cast<int>(s), static_cast<double>(overlap)});
            }
        } else {
            int s = static_cast<int>((2LL * d + 1) * from / (2LL * to));  // the source pixel under d's centre
            taps[static_cast<size_t>(d)].push_back(Tap{s, 1.0});
        }
    }
    return taps;
}

// A pixel as premultiplied channels: alpha, red, green, blue.
struct Premultiplied {
    double a = 0, r = 0, g = 0, b = 0;
};

Premultiplied Premultiply(uint32_t argb)
{
    double a = (argb >> 24) & 0xFF;
    return Premultiplied{a, a * ((argb >> 16) & 0xFF), a * ((argb >> 8) & 0xFF), a * (argb & 0xFF)};
}

uint32_t Unpremultiply(const Premultiplied& p, double totalWeight)
{
    if (p.a <= 0 || totalWeight <= 0)
        return 0;
    auto channel = [](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); };
    return channel(p.a / totalWeight) << 24 | channel(p.r / p.a) << 16 | channel(p.g / p.a) << 8 | channel(p.b / p.a);
}

}  // namespace

HICON CreateIcon(Icon icon)
{
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return nullptr;
    return reinterpret_cast<HICON>(Table().Insert(std::make_shared<Icon>(std::move(icon))));
}

const Icon* FindIcon(HICON hicon)
{
    return Table().Find(reinterpret_cast<uintptr_t>(hicon)).get();
}

bool DestroyIconHandle(HICON hicon)
{
    return Table().Remove(reinterpret_cast<uintptr_t>(hicon)) != nullptr;
}

Icon ScaleIcon(const Icon& icon, int width, int height)
{
    Icon scaled;
    if (width <= 0 || height <= 0 || icon.width <= 0 || icon.height <= 0 ||
        icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
        return scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    std::vector<std::vector<Tap>> columns = TapsFor(icon.width, width);
    std::vector<std::vector<Tap>> rows = TapsFor(icon.height, height);
    // Horizontal pass into premultiplied rows, then the vertical pass.
    std::vector<Premultiplied> across(static_cast<size_t>(width) * static_cast<size_t>(icon.height));
    std::vector<double> acrossWeight(static_cast<size_t>(width), 0);
    for (int x = 0; x < width; ++x)
        for (const Tap& tap : columns[static_cast<size_t>(x)])
            acrossWeight[static_cast<size_t>(x)] += tap.weight;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < width; ++x) {
            Premultiplied sum;
            for (const Tap& tap : columns[static_cast<size_t>(x)]) {
                Premultiplied p = Premultiply(icon.pixels[static_cast<size_t>(y) * icon.width + tap.source]);
                sum.a += p.a * tap.weight;
                sum.r += p.r * tap.weight;
                sum.g += p.g * tap.weight;
                sum.b += p.b * tap.weight;
            }
            across[static_cast<size_t>(y) * width + x] = sum;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Premultiplied sum;
            double weight = 0;
            for (const Tap& tap : rows[static_cast<size_t>(y)]) {
                const Premultiplied& p = across[static_cast<size_t>(tap.source) * width + x];
                sum.a += p.a * tap.weight;
                sum.r += p.r * tap.weight;
                sum.g += p.g * tap.weight;
                sum.b += p.b * tap.weight;
                weight += tap.weight;
            }
            scaled.pixels[static_cast<size_t>(y) * width + x] =
                Unpremultiply(sum, weight * acrossWeight[static_cast<size_t>(x)]);
        }
    return scaled;
}

}  // namespace gdi
