// The non-client area the layer draws itself: borders, 3D edges, dialog frames and the
// caption with its title, help and close buttons, in the classic grey handheld look.
#pragma once

#include "window.h"

namespace user {

// Sizes of the frame parts, also answered by GetSystemMetrics.
inline constexpr int kCaptionHeight = 20;
inline constexpr int kBorderWidth = 1;
inline constexpr int kDialogFrameWidth = 2;  // one raised 3D edge: thin, as on a handheld
inline constexpr int kEdgeWidth = 2;
inline constexpr int kCaptionButtonSize = 16;

// The client area inside a window of that style, in window coordinates.
RECT ClientAreaFor(DWORD style, DWORD exStyle, int width, int height);
// A caption button's rectangle in window coordinates (HTCLOSE or HTHELP); empty when the
// window has no such button.
RECT CaptionButtonRect(const Window* window, int hit);
// Hit test of a screen point against the window's parts (HTCLIENT, HTCAPTION, HTCLOSE, ...).
LRESULT HitTestWindow(const Window* window, POINT screen);
// Draws the whole non-client area on the window's surface.
void PaintNonClientArea(Window* window);

// Default handling of the caption buttons: a press starts tracking, the release over the same
// button sends WM_SYSCOMMAND (SC_CLOSE or SC_CONTEXTHELP). A press elsewhere on the caption
// sends SC_MOVE, which moves the window with the pointer.
void PressCaptionButton(Window* window, int hit);
void MoveOverCaptionButton(Window* window, POINT screen);
void ReleaseCaptionButton(Window* window, int hit);

// SC_MOVE with the mouse, as a press on the caption starts it: the window follows the pointer
// (its point under the pointer stays under it) until the button comes up; Escape puts it back.
// A modal loop, as on Windows, between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE; it serves every
// other message of the thread meanwhile. `start` is the press's point on the screen.
void MoveWithPointer(HWND hwnd, POINT start);

}  // namespace user
