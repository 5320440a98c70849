// What the X server shows, read through a test's own connection as xprop and xwininfo would:
// properties, geometry, the window manager's and the tray's state, and screenshots.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    int CenterX() const { return x + width / 2; }
    int CenterY() const { return y + height / 2; }
};

Atom AtomOf(Display* display, const char* name);

// Every window of the server, parents before children.
std::vector<Window> AllWindows(Display* display);

std::optional<std::string> Text(Display* display, Window window, const char* property);  // UTF-8
std::vector<unsigned long> Cardinals(Display* display, Window window, const char* property);
std::optional<unsigned long> Cardinal(Display* display, Window window, const char* property);
std::string ClassName(Display* display, Window window);  // WM_CLASS, the class part
std::optional<XSizeHints> SizeHints(Display* display, Window window);
std::optional<Window> TransientFor(Display* display, Window window);

bool Exists(Display* display, Window window);
bool Viewable(Display* display, Window window);
std::optional<Geometry> AbsoluteGeometry(Display* display, Window window);

// The windows whose _NET_WM_PID is `pid` and whose _NET_WM_NAME is `title`.
std::vector<Window> WindowsTitled(Display* display, pid_t pid, const std::string& title);
// The same, among every process (class and title), as FindWindowW would look for them.
std::vector<Window> WindowsOfClassAndTitle(Display* display, const std::string& className, const std::string& title);

Window ActiveWindow(Display* display);     // _NET_ACTIVE_WINDOW, 0 without
std::vector<Window> ClientList(Display* display);
bool WindowManagerRunning(Display* display);
Window TrayManager(Display* display);      // owner of _NET_SYSTEM_TRAY_S0, 0 without
// The icon window of process `pid` docked in the tray (viewable, embedded in a window of
// another process), 0 without.
Window DockedIconOf(Display* display, pid_t pid);
// The root-level window that holds `window` (itself when it is a child of the root).
Window TopAncestor(Display* display, Window window);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t At(int x, int y) const;
    // How many pixels of the area satisfy the test.
    template <typename Test>
    int Count(const Geometry& area, Test test) const
    {
        int count = 0;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && test(At(x, y)))
                    ++count;
        return count;
    }
    bool SavePng(const std::string& path) const;
};

Screenshot Capture(Display* display);

// Colour tests on 0x00RRGGBB pixels.
int Red(uint32_t pixel);
int Green(uint32_t pixel);
int Blue(uint32_t pixel);
bool IsDark(uint32_t pixel);          // text on grey or white
bool IsGrey(uint32_t pixel);          // the classic face, 0xC0C0C0 give or take
bool IsLight(uint32_t pixel);         // white or nearly

}  // namespace e2e
