// Keys: X key symbols as the layer's virtual keys and characters.
#pragma once

#include "../../include/w32/base.h"

namespace display::x11 {

// The virtual key of a key symbol, or 0 for a key the layer does not name.
UINT VirtualKeyOf(unsigned long keysym);

// The character a key symbol types, when TranslateMessage would not make it from the virtual
// key itself (letters, digits, space, Enter, Escape, Tab, Backspace); 0 otherwise.
WCHAR ExtraCharacterOf(unsigned long keysym);

}  // namespace display::x11
