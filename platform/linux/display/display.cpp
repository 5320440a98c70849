// Chooses the display backend and forwards each operation to it. Only the headless backend is
// built so far; the X11 backend adds its case to each switch.
#include "display.h"

#include <cstdlib>
#include <cstring>

#include "../system/simulated.h"
#include "headless/headless.h"

namespace display {

namespace {

Kind g_kind = Kind::None;

bool WantsHeadless()
{
    const char* choice = std::getenv("W32_DISPLAY");
    return sys::IsSimulated() || (choice && std::strcmp(choice, "headless") == 0);
}

}  // namespace

bool Open(std::string* why)
{
    if (WantsHeadless()) {
        g_kind = Kind::Headless;
        return true;
    }
    const char* choice = std::getenv("W32_DISPLAY");
    const char* server = std::getenv("DISPLAY");
    if ((choice && *choice) || (server && *server)) {
        if (why)
            *why = "the X11 display is not built into this version; set W32_DISPLAY=headless to run without a screen";
        return false;
    }
    if (why)
        *why = "no display: set DISPLAY to an X server, or W32_DISPLAY=headless to run without a screen";
    return false;
}

Kind Current()
{
    // A simulated system always runs headless, even when nothing opened the display.
    if (g_kind == Kind::None && WantsHeadless())
        return Kind::Headless;
    return g_kind;
}

RECT ScreenRect()
{
    switch (Current()) {
    case Kind::Headless:
    case Kind::None:
    case Kind::X11:
        break;
    }
    return headless::ScreenRect();
}

bool WorkArea(RECT* rc)
{
    switch (Current()) {
    case Kind::Headless:
        return headless::WorkArea(rc);
    case Kind::None:
    case Kind::X11:
        break;
    }
    return headless::WorkArea(rc);
}

void TopLevelCreated(HWND) {}
void TopLevelDestroyed(HWND) {}
void TopLevelMoved(HWND) {}
void TopLevelShown(HWND, bool) {}
void TopLevelTitleChanged(HWND) {}
void TopLevelActivated(HWND) {}

void Present(HWND hwnd)
{
    switch (Current()) {
    case Kind::Headless:
    case Kind::None:
    case Kind::X11:
        headless::Present(hwnd);
        break;
    }
}

bool SaveScreenPng(const std::string& path)
{
    switch (Current()) {
    case Kind::Headless:
        return headless::SaveScreenPng(path);
    case Kind::None:
    case Kind::X11:
        break;
    }
    return false;
}

int EventFd()
{
    return -1;
}

void DispatchPendingEvents() {}

}  // namespace display
