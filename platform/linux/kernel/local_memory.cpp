// LocalAlloc and LocalFree: fixed blocks from the C heap, zero-filled with LMEM_ZEROINIT.
// Not reproduced: movable blocks (LMEM_MOVEABLE) and handle validation in LocalFree.
#include <cstdlib>

#include "../include/w32/kernel.h"
#include "handles.h"

namespace {

// Larger requests fail at once: no host serves them, and some allocators abort rather than
// return null for them.
constexpr SIZE_T kLargestBlock = SIZE_T(1) << 40;

}  // namespace

extern "C" HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    if (kernel::FailsByInjection("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY, static_cast<long long>(uBytes)))
        return nullptr;
    if ((uFlags & ~static_cast<UINT>(LMEM_FIXED | LMEM_ZEROINIT)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (uBytes > kLargestBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const SIZE_T size = uBytes ? uBytes : 1;  // a zero-byte block is still a distinct block
    void* block = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
