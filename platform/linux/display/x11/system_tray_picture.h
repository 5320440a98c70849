// A tray icon's X window and how its picture is drawn into it: scaled to the size the tray
// gives the window, with the tray's background kept where the picture is clear.
#pragma once

#include "../../shell/tray.h"
#include "connection.h"

namespace display::x11 {

struct IconWindow {
    Window xid = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool ownColormap = false;
    int width = 0;
    int height = 0;
};

// Draws the record's picture (none: a clear window) into the window, scaled to the largest
// centred square that fits. Drawing on a window the server does not show is lost; callers
// draw again when it is shown.
void PaintIconWindow(const IconWindow& window, const shell::TrayIcon& record);

}  // namespace display::x11
