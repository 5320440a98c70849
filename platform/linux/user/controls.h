// The system's own window classes (Button, Static) and its message boxes, as the window
// manager and the test driver reach them.
#pragma once

#include "../include/w32/base.h"

namespace user {

// Registers the global classes "Button" and "Static". The window manager calls it once,
// before the first window is created; a later call changes nothing.
void RegisterSystemControlClasses();

// Each class's own registration, called by RegisterSystemControlClasses.
void RegisterButtonClass();
void RegisterStaticClass();

// True while `hwnd` is an open box made by MessageBoxW.
bool IsMessageBoxWindow(HWND hwnd);

}  // namespace user
