// The main window's start position and size, as plain arithmetic.
#include "app/main_placement.h"

void ComputeMainWindowPlace(LONG nWorkRight, LONG nWorkBottom, PLACE* pPlace)
{
    pPlace->x = nWorkRight / 2 - MAIN_WINDOW_WIDTH / 2; // truncates toward zero
    pPlace->y = 0;
    pPlace->cx = MAIN_WINDOW_WIDTH;
    pPlace->cy = nWorkBottom < MAIN_WINDOW_MAX_HEIGHT ? nWorkBottom : MAIN_WINDOW_MAX_HEIGHT;
}
