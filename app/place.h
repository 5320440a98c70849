// A window's position and size as the layout arithmetic computes them, ready for
// MoveWindow or DeferWindowPos.
#pragma once

typedef struct tagPLACE {
    int x;
    int y;
    int cx;
    int cy;
} PLACE;
