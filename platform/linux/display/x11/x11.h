// The X11 display: the program's top-level windows as X windows drawn by the layer itself,
// input from X events, a tray icon through the freedesktop system-tray protocol, and other
// programs' windows from the window manager. display.cpp forwards to these.
#pragma once

#include <string>

#include "../../include/w32/base.h"

namespace display::x11 {

// Connects to the server that DISPLAY names and installs the tray. False, with the reason.
bool Open(std::string* why);

RECT ScreenRect();
// _NET_WORKAREA of the current desktop when a window manager sets it, else the screen.
bool WorkArea(RECT* rc);

void TopLevelCreated(HWND hwnd);
void TopLevelDestroyed(HWND hwnd);
void TopLevelMoved(HWND hwnd);
void TopLevelShown(HWND hwnd, bool visible);
void TopLevelTitleChanged(HWND hwnd);
void TopLevelActivated(HWND hwnd);
void Present(HWND hwnd);

// What the server shows on the whole screen, as a PNG file.
bool SaveScreenPng(const std::string& path);

int EventFd();
void DispatchPendingEvents();

}  // namespace display::x11
