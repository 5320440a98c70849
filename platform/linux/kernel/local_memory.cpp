// LocalAlloc, LocalReAlloc and LocalFree: fixed blocks from the C heap, zero-filled with
// LMEM_ZEROINIT. A fixed block grows only where LocalReAlloc may move it (LMEM_MOVEABLE).
// Not reproduced: movable blocks from LocalAlloc, LMEM_ZEROINIT and LMEM_MODIFY in LocalReAlloc,
// and handle validation in LocalReAlloc and LocalFree.
#include <malloc.h>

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

extern "C" HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    if (kernel::FailsByInjection("LocalReAlloc", ERROR_NOT_ENOUGH_MEMORY, static_cast<long long>(uBytes)))
        return nullptr;
    if (!hMem || (uFlags & ~static_cast<UINT>(LMEM_MOVEABLE)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (uBytes > kLargestBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Without LMEM_MOVEABLE the block must stay where it is, which the C heap cannot promise
    // for a larger one: only a block no larger than before is given back as it is.
    if (!(uFlags & LMEM_MOVEABLE)) {
        if (uBytes > malloc_usable_size(hMem)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return hMem;
    }
    void* block = std::realloc(hMem, uBytes ? uBytes : 1);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // the old block stays valid
    return block;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
