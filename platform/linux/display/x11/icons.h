// Icons as X properties: the executable's own icon for _NET_WM_ICON, and the picture a
// window of another program offers in its _NET_WM_ICON or in the pixmaps of its WM_HINTS.
#pragma once

#include <vector>

#include "../../gdi/icon.h"
#include "connection.h"

namespace display::x11 {

// The executable's first icon group at 16 and 32 pixels, as _NET_WM_ICON holds it (width,
// height, then ARGB rows, each value in a long); empty when the executable has no icon.
const std::vector<unsigned long>& ExecutableIconProperty();

// From a _NET_WM_ICON value: the image whose size is closest to `size` (the smallest one
// at least that large when there is one), scaled to size x size. False when the value holds no
// well-formed image.
bool IconFromProperty(const std::vector<unsigned long>& values, int size, gdi::Icon* icon);

// From the icon pixmap of WM_HINTS and its mask (0 for none), scaled to size x size. A pixmap
// of depth 1 is black on white, as ICCCM has it; a deeper one holds pixels of the screen's
// visual. False when the pixmaps cannot be read or are of an unknown kind.
bool IconFromPixmaps(Pixmap picture, Pixmap mask, int size, gdi::Icon* icon);

}  // namespace display::x11
