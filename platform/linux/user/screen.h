// What a display backend reads of the windows: surfaces and where the shown top-level
// windows are, for composing a screen.
#pragma once

#include <cstdint>

#include "../include/w32/base.h"

namespace user {

// Draws every shown top-level window, bottom of the z-order first, onto a screen buffer of
// 0x00RRGGBB pixels whose top left is `origin` in screen coordinates.
void ComposeScreen(uint32_t* pixels, int width, int height, POINT origin);

// Takes (and clears) the damaged area of a top-level window's surface; empty when none.
RECT TakeSurfaceDamage(HWND hwnd);

}  // namespace user
