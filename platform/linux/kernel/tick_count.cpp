// GetTickCount: the low 32 bits of the system clock's milliseconds, so it wraps after 2^32 ms.
#include "../include/w32/kernel.h"
#include "../system/clock.h"

extern "C" DWORD WINAPI GetTickCount(void)
{
    return static_cast<DWORD>(sys::NowMs());
}
