// Other programs' top-level windows as the X server and the window manager show them, for
// the foreign-window seam of user/. Windows are named by their X ids.
#pragma once

#include <cstdint>
#include <vector>

#include "../../gdi/icon.h"
#include "../../user/foreign_windows.h"

union _XEvent;  // Xlib's XEvent, without Xlib's names in the files of user/ that include this

namespace display::x11 {

// The window manager's _NET_CLIENT_LIST, in its order (the order the windows were first
// mapped), then the unmapped top-level windows of other processes of this layer. Without a
// window manager: the root's mapped, managed-looking children in stacking order, bottom
// first. The program's own windows are never among them.
// X ids are reused once their window is gone: every id listed is watched for its
// destruction, and `destroyed` receives the ids whose window was destroyed since the last
// call (a destroyed id may be listed again, for the new window that got it).
std::vector<uint64_t> ForeignWindowIds(std::vector<uint64_t>* destroyed);

// Whether the window still exists and is the one that was listed under its id (one round
// trip, for the checks every call makes).
bool ForeignWindowExists(uint64_t id);
// Visible as Windows has it: shown, or minimised (iconic). A window the desktop keeps out of
// its task bar (the desktop, docks and panels, _NET_WM_STATE_SKIP_TASKBAR) is part of the
// desktop's shell and answers the class name of the desktop window.
bool DescribeForeignWindow(uint64_t id, user::ForeignWindowFacts* facts);
// The picture of _NET_WM_ICON closest to size x size, scaled to it; without that property,
// the icon pixmap and mask of WM_HINTS.
bool ForeignWindowIcon(uint64_t id, int size, gdi::Icon* icon);
// ShowWindow: for a window of this layer, a request its own process carries out; for others,
// map, iconify or withdraw. `wasVisible` tells the state before.
bool ShowForeignWindow(uint64_t id, int command, bool* wasVisible);
// _NET_ACTIVE_WINDOW (source: a pager), or the layer's own request to its process.
bool ActivateForeignWindow(uint64_t id);
// A polite close: _NET_CLOSE_WINDOW through the window manager, else WM_DELETE_WINDOW when
// the window takes it.
bool CloseForeignWindow(uint64_t id);

// Notes the destruction of a listed window (DestroyNotify); other events pass unseen.
void NoteForeignWindowEvent(const union _XEvent& event);

}  // namespace display::x11
