// The hidden start ("-m"): the window is shown off the screen, then hidden and put back
// in its place about 100 ms later, so that only the tray icon shows.
#pragma once

#include "app/app_state.h"

#define HIDDEN_START_DELAY_MS 100
#define HIDDEN_START_OFFSCREEN_X (-2000)

// Start-up's hand-off: saves the window's rectangle, moves it off the screen and arms the
// one-shot timer. If the rectangle cannot be read the program starts visible.
void BeginHiddenStart(HWND hwndMain);

// The one-shot timer's callback: hides the window and moves it back to its saved place.
VOID CALLBACK HiddenStartTimerProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);
