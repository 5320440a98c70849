// What the load graph must show, pixel by pixel, worked out from the graph's mapping alone:
// the grid at a phase, and the two curves through their points (entry i at x = R - 2i, value v
// at row (100 - v) * B / 100), drawn as one-pixel lines that leave out their last point, the
// memory curve over the CPU curve. Where a curve's line is not horizontal, the pixels between
// its two points depend on how lines are rasterised, so there the picture only knows a box the
// line stays in and that every row it crosses holds one of its pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/app_state.h"

namespace apptest {

constexpr COLORREF kGraphBlack = RGB(0, 0, 0);
constexpr COLORREF kGraphGrid = RGB(0, 127, 0);
constexpr COLORREF kGraphCpu = RGB(0, 255, 0);
constexpr COLORREF kGraphMemory = RGB(255, 255, 0);

// The row of a percentage in a graph of height h.
inline int GraphRow(int value, int height)
{
    return (100 - value) * height / 100;
}

// The points of a curve: one per entry while x = R - 2i stays right of the left edge, at most
// one per history entry.
inline std::vector<POINT> GraphCurvePoints(int width, int height, const signed char* history)
{
    std::vector<POINT> points;
    for (int i = 0; width - 2 * i > 0 && i < HISTORY_LENGTH; ++i)
        points.push_back(POINT{width - 2 * i, GraphRow(history[i], height)});
    return points;
}

inline bool GraphGridAt(int x, int y, int phase)
{
    return y % 12 == 0 || (x > 0 && (x + phase) % 12 == 0);
}

class GraphPicture {
public:
    GraphPicture(int width, int height, int phase, const signed char* cpu, const signed char* memory)
        : width_(width), height_(height), phase_(phase), cpu_(TraceCurve(cpu)), memory_(TraceCurve(memory))
    {
    }

    // Compares every pixel (pixels[y * width + x]) and reports the first few that differ;
    // returns how many do.
    int Compare(const std::vector<COLORREF>& pixels) const
    {
        int wrong = 0;
        auto report = [&](int x, int y, const char* why) {
            if (++wrong <= 12)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixels[y * width_ + x] << std::dec
                              << ": " << why;
        };
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF pixel = pixels[y * width_ + x];
                const COLORREF below = GraphGridAt(x, y, phase_) ? kGraphGrid : kGraphBlack;
                const int at = y * width_ + x;
                if (memory_.certain[at]) {
                    if (pixel != kGraphMemory)
                        report(x, y, "the memory curve passes here");
                } else if (cpu_.certain[at]) {
                    if (pixel != kGraphCpu && !(memory_.possible[at] && pixel == kGraphMemory))
                        report(x, y, "the CPU curve passes here");
                } else if (memory_.possible[at] || cpu_.possible[at]) {
                    bool allowed = pixel == below || (memory_.possible[at] && pixel == kGraphMemory) ||
                                   (cpu_.possible[at] && pixel == kGraphCpu);
                    if (!allowed)
                        report(x, y, "neither a curve that may pass here nor what lies below");
                } else if (pixel != below) {
                    report(x, y, below == kGraphGrid ? "a grid line lies here" : "only black lies here");
                }
            }
        }
        wrong += CompareRowsCrossed(pixels, cpu_, kGraphCpu, "CPU");
        wrong += CompareRowsCrossed(pixels, memory_, kGraphMemory, "memory");
        return wrong;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    struct Segment {
        POINT from;
        POINT to;
    };
    struct Curve {
        std::vector<uint8_t> certain;  // lit by this curve, whatever the rasterisation
        std::vector<uint8_t> possible; // within the box of one of its lines
        std::vector<Segment> sloped;
    };

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Curve TraceCurve(const signed char* history) const
    {
        Curve curve;
        curve.certain.assign(size_t(width_) * height_, 0);
        curve.possible.assign(size_t(width_) * height_, 0);
        std::vector<POINT> points = GraphCurvePoints(width_, height_, history);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const POINT from = points[i];
            const POINT to = points[i + 1];
            // The first point of each line is lit; the last point of the whole curve is not.
            if (Inside(from.x, from.y))
                curve.certain[from.y * width_ + from.x] = 1;
            if (from.y == to.y) {
                for (int x = to.x + 1; x <= from.x; ++x)
                    if (Inside(x, from.y))
                        curve.certain[from.y * width_ + x] = 1;
                continue;
            }
            curve.sloped.push_back(Segment{from, to});
            for (int y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y)
                for (int x = to.x; x <= from.x; ++x)
                    if (Inside(x, y))
                        curve.possible[y * width_ + x] = 1;
        }
        for (size_t at = 0; at < curve.certain.size(); ++at)
            curve.possible[at] |= curve.certain[at];
        return curve;
    }

    // Every visible row a sloped line crosses, from its first point up to its last, which is
    // left out, holds a pixel of the line (or of the memory curve over it). The first line
    // starts just right of the client, where the pixels of some of its rows may lie.
    int CompareRowsCrossed(const std::vector<COLORREF>& pixels, const Curve& curve, COLORREF colour,
                           const char* name) const
    {
        int wrong = 0;
        for (const Segment& segment : curve.sloped) {
            if (segment.from.x >= width_)
                continue;
            const int step = segment.to.y > segment.from.y ? 1 : -1;
            for (int y = segment.from.y; y != segment.to.y; y += step) {
                if (y < 0 || y >= height_)
                    continue;
                bool lit = false;
                for (int x = segment.to.x; x <= segment.from.x && !lit; ++x)
                    if (Inside(x, y))
                        lit = pixels[y * width_ + x] == colour ||
                              (memory_.possible[y * width_ + x] && pixels[y * width_ + x] == kGraphMemory);
                if (!lit && ++wrong <= 6)
                    ADD_FAILURE() << "the " << name << " line from " << segment.from.x << "," << segment.from.y
                                  << " to " << segment.to.x << "," << segment.to.y << " lights nothing on row " << y;
            }
        }
        return wrong;
    }

    int width_;
    int height_;
    int phase_;
    Curve cpu_;
    Curve memory_;
};

} // namespace apptest
