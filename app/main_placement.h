// Where the main window goes at start: 240 pixels wide, centred on the work area's right
// edge halved, at the top of the screen, at most 240 pixels high.
#pragma once

#include "app/place.h"
#include "platform/win32.h"

#define MAIN_WINDOW_WIDTH 240
#define MAIN_WINDOW_MAX_HEIGHT 240

// From the work area's right and bottom edges (its left and top are not used).
void ComputeMainWindowPlace(LONG nWorkRight, LONG nWorkBottom, PLACE* pPlace);
