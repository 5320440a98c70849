// The X11 backend's entry points: opening, the screen and work area, the wait for events and
// their dispatch to the windows, the tray and nothing else, and screenshots of the root.
#include "x11.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

#include "../../gdi/png.h"
#include "../../user/window.h"
#include "foreign.h"
#include "image.h"
#include "system_tray.h"
#include "top_level.h"

namespace display::x11 {

namespace {

// A descriptor that is always readable: handed to the wait while Xlib already holds events
// it has read, which the connection's socket would no longer announce.
int AlwaysReadyFd()
{
    static int fd = [] {
        int made = eventfd(1, EFD_CLOEXEC);
        return made;
    }();
    return fd;
}

void Route(XEvent& event)
{
    if (HandleTopLevelEvent(event))
        return;
    NoteForeignWindowEvent(event);
    HandleSystemTrayEvent(event);
}

}  // namespace

bool Open(std::string* why)
{
    if (!OpenConnection(why))
        return false;
    InstallSystemTray();
    return true;
}

RECT ScreenRect()
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Display* display = Connection();
    return RECT{0, 0, DisplayWidth(display, ScreenNumber()), DisplayHeight(display, ScreenNumber())};
}

bool WorkArea(RECT* rc)
{
    *rc = ScreenRect();
    if (!WindowManagerPresent())
        return true;
    unsigned long desktop = 0;
    ReadCardinal(Root(), Names().netCurrentDesktop, XA_CARDINAL, &desktop);
    std::vector<unsigned long> areas;
    if (!ReadCardinals(Root(), Names().netWorkarea, XA_CARDINAL, &areas) || areas.size() < 4)
        return true;
    if (desktop >= areas.size() / 4)
        desktop = 0;
    long x = static_cast<long>(areas[desktop * 4]);
    long y = static_cast<long>(areas[desktop * 4 + 1]);
    long width = static_cast<long>(areas[desktop * 4 + 2]);
    long height = static_cast<long>(areas[desktop * 4 + 3]);
    if (width <= 0 || height <= 0)
        return true;
    *rc = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
    return true;
}

bool SaveScreenPng(const std::string& path)
{
    RECT screen = ScreenRect();
    int width = screen.right - screen.left;
    int height = screen.bottom - screen.top;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    {
        std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
        XImage* image = XGetImage(Connection(), Root(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        Visual* visual = DefaultVisual(Connection(), ScreenNumber());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = RgbOfPixel(XGetPixel(image, x, y), visual);
        XDestroyImage(image);
    }
    return gdi::SavePngPixels(pixels.data(), width, height, width, path);
}

int EventFd()
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Display* display = Connection();
    if (!display)
        return -1;
    XFlush(display);  // what was drawn or asked for goes out before the thread sleeps
    if (XEventsQueued(display, QueuedAlready) > 0)
        return AlwaysReadyFd();
    return ConnectionNumber(display);
}

void DispatchPendingEvents()
{
    if (!Connection())
        return;
    user::UserLock userLock;  // always before the connection's lock
    for (;;) {
        XEvent event;
        {
            std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
            if (!XPending(Connection()))
                break;
            XNextEvent(Connection(), &event);
        }
        Route(event);
    }
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XFlush(Connection());
}

}  // namespace display::x11
