// Where pixels and input come from: the headless display (framebuffers in memory) or an X
// server. The window manager calls these as top-level windows change; a backend calls back
// into user/ (user::PostInput) with the input it reads.
#pragma once

#include <string>

#include "../include/w32/base.h"

namespace display {

enum class Kind { None, Headless, X11 };

// Opens the display the environment asks for: W32_DISPLAY=headless, or a simulated system,
// gives the headless display; otherwise DISPLAY names an X server. Returns false, with the
// reason in *why, when there is none.
bool Open(std::string* why);
Kind Current();

// Screen geometry in pixels, and the work area (the screen minus panels and task bars).
RECT ScreenRect();
bool WorkArea(RECT* rc);

// Life of the program's top-level windows.
void TopLevelCreated(HWND hwnd);
void TopLevelDestroyed(HWND hwnd);
void TopLevelMoved(HWND hwnd);  // its window rectangle changed
void TopLevelShown(HWND hwnd, bool visible);
void TopLevelTitleChanged(HWND hwnd);
void TopLevelActivated(HWND hwnd);  // brought to the front with the keyboard focus
// Sends the damaged part of the window's surface to the screen.
void Present(HWND hwnd);

// Saves what the screen shows (every shown top-level window in z-order over the desktop) as
// a PNG file. False when the backend cannot or the file cannot be written.
bool SaveScreenPng(const std::string& path);

// A file descriptor that becomes readable when input is waiting, or -1.
int EventFd();
// Reads whatever events are waiting and hands input to the window manager.
void DispatchPendingEvents();

}  // namespace display
