// The one painter of 3D edges: window frames, button faces, tab outlines and sunken wells all
// go through it, so the look is the same everywhere and changes in one place.
#pragma once

#include "../include/w32/base.h"

namespace gdi {

// Draws the edge kinds and sides of DrawEdge (BDR_*, BF_*) on a device context; with BF_ADJUST
// shrinks *rc by the edge's width. Colours are the system colours of buttons.
bool PaintEdge(HDC hdc, RECT* rc, UINT edge, UINT flags);

}  // namespace gdi
