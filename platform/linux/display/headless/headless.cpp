// The headless display: nothing leaves the process. Presenting only takes the damage off the
// surface; the screen exists when asked for, as a composite of the shown top-level windows.
#include "headless.h"

#include <algorithm>
#include <vector>

#include "../../gdi/png.h"
#include "../../system/simulated.h"
#include "../../user/screen.h"

namespace display::headless {

namespace {

constexpr RECT kScreen{0, 0, 240, 320};
constexpr RECT kWorkArea{0, 0, 240, 294};  // a handheld's task bar takes the bottom 26 pixels
constexpr uint32_t kDesktop = 0x008080;
constexpr uint32_t kTaskBar = 0xC0C0C0;
constexpr uint32_t kTaskBarLine = 0xFFFFFF;

}  // namespace

RECT ScreenRect()
{
    if (sys::IsSimulated()) {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        return sys::Simulated().screen;
    }
    return kScreen;
}

bool WorkArea(RECT* rc)
{
    if (sys::IsSimulated()) {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        if (!sys::Simulated().workAreaAvailable)
            return false;
        *rc = sys::Simulated().workArea;
        return true;
    }
    *rc = kWorkArea;
    return true;
}

void Present(HWND hwnd)
{
    user::TakeSurfaceDamage(hwnd);
}

bool SaveScreenPng(const std::string& path)
{
    RECT screen = ScreenRect();
    int width = std::clamp<int>(screen.right - screen.left, 1, 8192);
    int height = std::clamp<int>(screen.bottom - screen.top, 1, 8192);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), kDesktop);
    RECT work{};
    if (WorkArea(&work) && work.bottom - screen.top < height) {
        int top = std::max<int>(work.bottom - screen.top, 0);
        for (int y = top; y < height; ++y)
            std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width, y == top ? kTaskBarLine : kTaskBar);
    }
    user::ComposeScreen(pixels.data(), width, height, POINT{screen.left, screen.top});
    return gdi::SavePngPixels(pixels.data(), width, height, width, path);
}

}  // namespace display::headless
