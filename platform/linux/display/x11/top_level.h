// The program's top-level windows as X windows (top_level.cpp) and what happens on them
// (window_events.cpp): the tables between handles and X windows that the other parts read.
#pragma once

#include "../../include/w32/base.h"
#include "connection.h"

namespace display::x11 {

// The X window behind one of the program's top-level windows, or 0.
Window XWindowOf(HWND hwnd);
// The program's top-level window behind an X window, or null.
HWND HandleOfXWindow(Window xid);

// Copies part of a window's surface (window coordinates) to its X window. The caller holds
// the layer's lock.
void PutSurface(HWND hwnd, RECT area);

// Handles an event on one of the program's top-level windows; false for any other window.
bool HandleTopLevelEvent(XEvent& event);

// Where the window is on the screen after a ConfigureNotify of it (reports are taken in the
// order they came); false when the report is to be ignored: the window is not on view, or the
// layer has moved it since.
bool TakeServerPlace(HWND hwnd, const XConfigureEvent& configure, RECT* place);

}  // namespace display::x11
