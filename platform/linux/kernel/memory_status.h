// The figures of GlobalMemoryStatus, parsed apart from reading so that odd /proc/meminfo text
// can be tested.
#pragma once

#include <cstdint>
#include <string_view>

namespace kernel {

// Kilobyte figures of /proc/meminfo; a field that is absent or malformed reads 0.
struct MeminfoFigures {
    uint64_t totalKb = 0;      // MemTotal
    uint64_t availableKb = 0;  // MemAvailable, or MemFree + Buffers + Cached on old kernels
    uint64_t swapTotalKb = 0;  // SwapTotal
    uint64_t swapFreeKb = 0;   // SwapFree
};

MeminfoFigures ParseMeminfo(std::string_view text);

// Percentage of physical memory in use, 0 to 100; 0 when the total is unknown.
uint32_t MemoryLoadPercent(uint64_t totalKb, uint64_t availableKb);

}  // namespace kernel
