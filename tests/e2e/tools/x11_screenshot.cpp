// Saves what an X server shows on its whole screen as a PNG file: the screenshots of
// scripts/demo. Usage: x11_screenshot FILE.png (the server DISPLAY names).
#include <cstdio>

#include "../support/x_view.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    e2e::Screenshot shot = e2e::Capture(display);
    XCloseDisplay(display);
    if (shot.pixels.empty() || !shot.SavePng(argv[1])) {
        std::fprintf(stderr, "%s: cannot save the screen to %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
