// The load graph on the CPU page's owner-drawn button: black background, a dark-green grid
// that scrolls 2 pixels per drawing, the CPU curve in bright green and the memory curve in
// yellow, newest samples at the right edge.
#pragma once

#include "app/app_state.h"

// 1 when drawn, or when another tab is selected and nothing is to be drawn; 0 without a state
// block, a pen or a device context.
BOOL DrawLoadGraph(APPSTATE* pState, HWND hwndGraph);
