// Focus, activation, the foreground window, capture and enabling.
#pragma once

#include "window.h"

namespace user {

HWND FocusWindow();
HWND ActiveWindow();
HWND CaptureWindow();

// Makes a top-level window the active one: deactivates the previous one, brings the new one
// to the top of the z-order and tells the display. `how` is WA_ACTIVE or WA_CLICKACTIVE.
void ActivateWindow(Window* topLevel, int how);

// A window is being hidden or destroyed: focus leaves it, and if it was active another
// top-level window of the process (its owner first) becomes active.
void LeaveFocusAndActivation(Window* window);
// Drops every reference to a window that is gone, without messages.
void ForgetWindowInFocus(HWND hwnd);

// Another program took the keyboard focus (the display saw it leave our windows): no window
// of ours stays active.
void DeactivateForOtherProgram();

}  // namespace user
