// The program's tray icons in the desktop's notification area (the freedesktop system-tray
// protocol with XEmbed), behind the shell family's tray record.
#pragma once

#include "connection.h"

namespace display::x11 {

// Makes the shell's tray use the X notification area: each icon is a small window docked in
// the tray that owns the selection, waiting while there is none.
void InstallSystemTray();

// Handles events on the icons' windows, the tray manager's window and the root's MANAGER
// message; false for any other event.
bool HandleSystemTrayEvent(XEvent& event);

}  // namespace display::x11
