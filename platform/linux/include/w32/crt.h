// The C string routines the program uses, for UTF-16 text.
// wcscmp is an overload for WCHAR: the C library's own works on 32-bit wchar_t here.
#pragma once

#include "base.h"

int wcscmp(const WCHAR* a, const WCHAR* b);
size_t wcslen(const WCHAR* s);

#ifdef __cplusplus
extern "C" {
#endif

// Formats like the Win32 routine: %d %i %u %x %X %c %s %%, with the flags '-' and '0', a width,
// and the size prefixes h, l and I64/ll; %s takes a UTF-16 string. Writes at most 1024 characters.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);

#ifdef __cplusplus
}
#endif
