// The pixels of a one-pixel line between two integer points, as GDI lights them.
//
// The rule is GDI's grid-intersection ("diamond") convention: a pixel is lit when the line
// passes through the diamond around its centre. With integer end points that means one pixel
// per column for lines flatter than 45 degrees (the row nearest the line) and one per row for
// steeper ones (the nearest column); when the line passes exactly half-way between two pixels
// the upper one wins for flat lines and the left one for steep lines, whichever way the line
// is drawn. The first point is lit and the last one is not.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "../include/w32/base.h"

namespace gdi {

namespace line_detail {

// Smallest integer >= numerator / denominator, for denominator > 0.
inline int64_t CeilDiv(int64_t numerator, int64_t denominator)
{
    return numerator >= 0 ? (numerator + denominator - 1) / denominator : -((-numerator) / denominator);
}

// The steps i in [0, count) whose major coordinate start + direction * i lies in [low, high).
inline void StepsWithin(int64_t start, int direction, int64_t count, int64_t low, int64_t high, int64_t* first,
                        int64_t* end)
{
    int64_t from = direction > 0 ? low - start : start - high + 1;
    int64_t to = direction > 0 ? high - start : start - low + 1;
    *first = from < 0 ? 0 : from;
    *end = to > count ? count : to;
}

}  // namespace line_detail

// Calls plot(x, y) for each pixel of the line from `from` to `to` that lies inside `bounds`,
// in drawing order. Work is proportional to the part of the line inside `bounds`.
template <typename Plot>
void ForEachLinePixel(POINT from, POINT to, const RECT& bounds, Plot&& plot)
{
    using line_detail::CeilDiv;
    int64_t dx = static_cast<int64_t>(to.x) - from.x;
    int64_t dy = static_cast<int64_t>(to.y) - from.y;
    int64_t adx = std::llabs(dx);
    int64_t ady = std::llabs(dy);
    if (adx == 0 && ady == 0)
        return;
    int64_t first = 0;
    int64_t end = 0;
    if (adx >= ady) {
        // Flat (or 45 degrees): one pixel per column; ties go to the smaller y.
        int stepX = dx > 0 ? 1 : -1;
        line_detail::StepsWithin(from.x, stepX, adx, bounds.left, bounds.right, &first, &end);
        for (int64_t i = first; i < end; ++i) {
            int64_t y = from.y + CeilDiv(2 * i * dy - adx, 2 * adx);
            if (y >= bounds.top && y < bounds.bottom)
                plot(static_cast<int>(from.x + stepX * i), static_cast<int>(y));
        }
    } else {
        // Steep: one pixel per row; ties go to the smaller x.
        int stepY = dy > 0 ? 1 : -1;
        line_detail::StepsWithin(from.y, stepY, ady, bounds.top, bounds.bottom, &first, &end);
        for (int64_t i = first; i < end; ++i) {
            int64_t x = from.x + CeilDiv(2 * i * dx - ady, 2 * ady);
            if (x >= bounds.left && x < bounds.right)
                plot(static_cast<int>(x), static_cast<int>(from.y + stepY * i));
        }
    }
}

}  // namespace gdi
