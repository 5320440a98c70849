// Damage and painting: update areas per window, WM_PAINT generation parents first, device
// contexts on the top-level window's surface, and presenting what changed.
#pragma once

#include <thread>

#include "window.h"

namespace user {

// Adds `area` (client coordinates; null = the whole client area) to the window's update area
// and to every visible descendant it touches: parents do not clip their children.
void InvalidateClientArea(Window* window, const RECT* area, bool erase);
// The whole window, frame included, and all its descendants.
void InvalidateWholeWindow(Window* window, bool erase);
// The part of the parent that `window` covers (window rectangle in the parent's client area):
// after a child moved, was hidden or was destroyed.
void InvalidateUnderChild(const Window* window, const RECT& rectInParent);

// The next WM_PAINT for a window of `thread` (parents before children); frames that need
// drawing are drawn on the way (WM_NCPAINT).
bool TakePaintMessage(std::thread::id thread, HWND filter, MSG* out);
// Hands the damaged part of every shown top-level surface of `thread` to the display.
void PresentDamagedSurfaces(std::thread::id thread);

// A device context on the window's top-level surface: the client area (or the whole window),
// clipped to every ancestor's client area, empty when the window is not really visible.
// `clip` narrows it further (client coordinates).
HDC MakeDeviceContext(Window* window, bool wholeWindow, const RECT* clip);

}  // namespace user
