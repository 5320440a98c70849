// Chooses the display backend and forwards each operation to it: the headless display, or
// the X server that DISPLAY names.
#include "display.h"

#include <cstdlib>
#include <cstring>

#include "../system/simulated.h"
#include "headless/headless.h"
#include "x11/x11.h"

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
        if (!x11::Open(why))
            return false;
        g_kind = Kind::X11;
        return true;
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
    case Kind::X11:
        return x11::ScreenRect();
    case Kind::Headless:
    case Kind::None:
        break;
    }
    return headless::ScreenRect();
}

bool WorkArea(RECT* rc)
{
    switch (Current()) {
    case Kind::Headless:
        return headless::WorkArea(rc);
    case Kind::X11:
        return x11::WorkArea(rc);
    case Kind::None:
        break;
    }
    return headless::WorkArea(rc);
}

// The headless display keeps no windows of its own: these concern the X server only.
void TopLevelCreated(HWND hwnd)
{
    if (Current() == Kind::X11)
        x11::TopLevelCreated(hwnd);
}

void TopLevelDestroyed(HWND hwnd)
{
    if (Current() == Kind::X11)
        x11::TopLevelDestroyed(hwnd);
}

void TopLevelMoved(HWND hwnd)
{
    if (Current() == Kind::X11)
        x11::TopLevelMoved(hwnd);
}

void TopLevelShown(HWND hwnd, bool visible)
{
    if (Current() == Kind::X11)
        x11::TopLevelShown(hwnd, visible);
}

void TopLevelTitleChanged(HWND hwnd)
{
    if (Current() == Kind::X11)
        x11::TopLevelTitleChanged(hwnd);
}

void TopLevelActivated(HWND hwnd)
{
    if (Current() == Kind::X11)
        x11::TopLevelActivated(hwnd);
}

void Present(HWND hwnd)
{
    switch (Current()) {
    case Kind::X11:
        x11::Present(hwnd);
        break;
    case Kind::Headless:
    case Kind::None:
        headless::Present(hwnd);
        break;
    }
}

bool SaveScreenPng(const std::string& path)
{
    switch (Current()) {
    case Kind::Headless:
        return headless::SaveScreenPng(path);
    case Kind::X11:
        return x11::SaveScreenPng(path);
    case Kind::None:
        break;
    }
    return false;
}

int EventFd()
{
    return Current() == Kind::X11 ? x11::EventFd() : -1;
}

void DispatchPendingEvents()
{
    if (Current() == Kind::X11)
        x11::DispatchPendingEvents();
}

}  // namespace display
