// wcscmp and wcslen for UTF-16 strings (WCHAR is 16 bits here; the C library's are 32).
#include "../include/w32/crt.h"

int wcscmp(const WCHAR* a, const WCHAR* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Compared as unsigned 16-bit code units.
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

size_t wcslen(const WCHAR* s)
{
    size_t length = 0;
    while (s[length])
        ++length;
    return length;
}
