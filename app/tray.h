// The notification-area icon: its twelve pictures, adding and removing it, and a tap on it.
#pragma once

#include "app/app_state.h"

// Loads the twelve 16 x 16 tray pictures into hLoadIcon; FALSE at the first that fails.
BOOL LoadTrayIcons(APPSTATE* pState);

// Fills the tray record and adds the icon with the empty picture; the result is not used.
void AddTrayIcon(APPSTATE* pState);

// Removes the icon, if it was ever added.
void RemoveTrayIcon(APPSTATE* pState);

// WM_TRAYNOTIFY: a tap (WM_LBUTTONDOWN) hides a visible main window or shows a hidden one.
void OnTrayNotify(APPSTATE* pState, LPARAM lParam);
