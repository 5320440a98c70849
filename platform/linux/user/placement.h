// Showing, moving and sizing windows: the one placement routine behind ShowWindow,
// MoveWindow, SetWindowPos and the deferred batches.
#pragma once

#include "window.h"

namespace user {

// SetWindowPos on a record: WM_WINDOWPOSCHANGING, the change, WM_WINDOWPOSCHANGED (whose
// default handling sends WM_MOVE and WM_SIZE).
bool PlaceWindow(Window* window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool ShowWindowRecord(Window* window, int command);

// Asks the window for its client area (WM_NCCALCSIZE) and stores it.
void RecalculateClientArea(Window* window);
// WM_SIZE and WM_MOVE with the window's current client area, as creation sends them.
void SendSizeAndMove(Window* window);
// WM_SIZE's lParam (the client size as two unsigned 16-bit halves) and WM_MOVE's (the client
// origin in the parent's client area, or on the screen).
LPARAM ClientSizeParam(const Window* window);
LPARAM ClientOriginParam(const Window* window);
// Takes a window off the screen without the usual messages, as destruction does.
void HideForDestruction(Window* window);

// The deepest visible, enabled window under a screen point, asking each candidate's
// WM_NCHITTEST (HTTRANSPARENT passes the point on). *hit receives the answer of the window
// found. A disabled top-level window is returned as it is: it takes no input.
Window* WindowUnderPoint(POINT screen, LRESULT* hit);

}  // namespace user
