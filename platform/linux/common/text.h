// UTF-16 at the layer's surface, UTF-8 inside: conversions and small string helpers.
#pragma once

#include <string>
#include <string_view>

#include "../include/w32/base.h"

namespace common {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Length of a zero-terminated UTF-16 string; 0 for null.
size_t Length(const WCHAR* text);

// A view of a zero-terminated UTF-16 string, or an empty view for null.
std::u16string_view View(const WCHAR* text);

// Copies text into a caller's buffer of `capacity` characters the way Win32 does:
// at most capacity - 1 characters and a terminating zero. Returns the characters copied.
int CopyToBuffer(std::u16string_view text, WCHAR* buffer, int capacity);

// Case-insensitive comparison for ASCII letters (class names, font faces).
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace common
