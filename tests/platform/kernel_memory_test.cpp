// Memory status from /proc/meminfo, including odd meminfo text, and local memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "kernel/memory_status.h"
#include "kernel_test_support.h"

namespace {

std::map<std::string, uint64_t> ReadMeminfo()
{
    std::map<std::string, uint64_t> values;
    std::ifstream file("/proc/meminfo");
    for (std::string line; std::getline(file, line);) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        values[line.substr(0, colon)] = std::stoull(line.substr(colon + 1));
    }
    return values;
}

}  // namespace

TEST(KernelMemory, GlobalMemoryStatusAgreesWithProcMeminfo)
{
    MEMORYSTATUS status;
    std::memset(&status, 0xAB, sizeof status);
    status.dwLength = sizeof status;
    // Other programs change what is available at any moment: the call is read between two
    // readings of the file, and its figures must lie between theirs (with a little slack).
    std::map<std::string, uint64_t> before = ReadMeminfo();
    GlobalMemoryStatus(&status);
    std::map<std::string, uint64_t> meminfo = ReadMeminfo();
    ASSERT_GT(meminfo["MemTotal"], 0u);

    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    // Totals are exact and pointer-sized, so hosts above 4 GiB report right.
    EXPECT_EQ(static_cast<uint64_t>(status.dwTotalPhys), meminfo["MemTotal"] * 1024);
    EXPECT_EQ(static_cast<uint64_t>(status.dwTotalPageFile), (meminfo["MemTotal"] + meminfo["SwapTotal"]) * 1024);
    const double slack = meminfo["MemTotal"] * 1024 * 0.01;
    const double fewest = std::min(before["MemAvailable"], meminfo["MemAvailable"]) * 1024.0;
    const double most = std::max(before["MemAvailable"], meminfo["MemAvailable"]) * 1024.0;
    EXPECT_GE(static_cast<double>(status.dwAvailPhys), fewest - slack);
    EXPECT_LE(static_cast<double>(status.dwAvailPhys), most + slack);
    auto load = [&](double availableKb) { return 100.0 * (meminfo["MemTotal"] - availableKb) / meminfo["MemTotal"]; };
    EXPECT_GE(status.dwMemoryLoad, load(most / 1024.0) - 1.5);
    EXPECT_LE(status.dwMemoryLoad, load(fewest / 1024.0) + 1.5);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
    EXPECT_GT(status.dwAvailVirtual, 0u);
}

TEST(KernelMemory, MeminfoTextIsReadRobustly)
{
    struct Case {
        const char* what;
        const char* text;
        uint64_t total, available, swapTotal, swapFree;
        uint32_t load;
    };
    const Case cases[] = {
        {"ordinary", "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n"
                     "Buffers:          100 kB\nCached:  200 kB\nSwapTotal:  2000 kB\nSwapFree: 500 kB\n",
         16000000, 4000000, 2000, 500, 75},
        {"old kernel without MemAvailable", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 150 kB\n",
         1000, 300, 0, 0, 70},
        {"above 4 GiB", "MemTotal: 67108864 kB\nMemAvailable: 33554432 kB\n", 67108864, 33554432, 0, 0, 50},
        {"rounds the load down", "MemTotal: 3 kB\nMemAvailable: 1 kB\n", 3, 1, 0, 0, 66},
        {"no trailing newline, odd spacing", "MemTotal:\t800 kB\nMemAvailable:   200 kB", 800, 200, 0, 0, 75},
        {"names that only start alike", "MemTotalX: 5 kB\nMemTotal: 10 kB\nMemAvailable: 10 kB\nSwapFreeish: 9\n",
         10, 10, 0, 0, 0},
        {"garbage values", "MemTotal: lots kB\nMemAvailable: -5 kB\nSwapTotal: 99999999999999999999999 kB\n", 0, 0, 0,
         0, 0},
        {"available above total", "MemTotal: 100 kB\nMemAvailable: 500 kB\n", 100, 100, 0, 0, 0},
        {"empty", "", 0, 0, 0, 0, 0},
        {"binary noise", "\x01\xff:\n::\n\n:MemTotal 5\n", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kernel::MeminfoFigures figures = kernel::ParseMeminfo(c.text);
        EXPECT_EQ(figures.totalKb, c.total);
        EXPECT_EQ(figures.availableKb, c.available);
        EXPECT_EQ(figures.swapTotalKb, c.swapTotal);
        EXPECT_EQ(figures.swapFreeKb, c.swapFree);
        EXPECT_EQ(kernel::MemoryLoadPercent(figures.totalKb, figures.availableKb), c.load);
    }
}

TEST(KernelMemory, LocalAllocZeroFillsAndFailsCleanly)
{
    struct Case {
        UINT flags;
        SIZE_T bytes;
        bool succeeds;
        DWORD error;
    };
    const Case cases[] = {
        {LPTR, 4096, true, 0},
        {LPTR, 0, true, 0},
        {LMEM_FIXED, 64, true, 0},
        {LPTR, SIZE_MAX / 2, false, ERROR_NOT_ENOUGH_MEMORY},
        {LPTR, SIZE_MAX, false, ERROR_NOT_ENOUGH_MEMORY},
        {0x0002 /* movable */, 16, false, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        SetLastError(0);
        HLOCAL block = LocalAlloc(c.flags, c.bytes);
        if (!c.succeeds) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(block, nullptr);
        auto* bytes = static_cast<unsigned char*>(block);
        if (c.flags & LMEM_ZEROINIT) {
            for (SIZE_T i = 0; i < c.bytes; ++i)
                ASSERT_EQ(bytes[i], 0) << "byte " << i;
        }
        std::memset(block, 0x5A, c.bytes);  // the whole block is writable
        EXPECT_EQ(LocalFree(block), nullptr);
    }
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

// LocalReAlloc keeps the block's bytes; it moves a block only with LMEM_MOVEABLE, and a block
// it cannot give back stays valid and unchanged.
TEST(KernelMemory, LocalReAllocKeepsTheBytesAndMovesOnlyWhenAllowed)
{
    struct Case {
        const char* name;
        bool nullBlock;
        SIZE_T bytes;
        UINT flags;
        bool succeeds;
        bool sameBlock;  // when it succeeds
        DWORD error;     // when it fails
    };
    constexpr SIZE_T kFirst = 256;
    const Case cases[] = {
        {"grown where it may move", false, 64 * 1024, LMEM_MOVEABLE, true, false, 0},
        {"shrunk where it may move", false, 16, LMEM_MOVEABLE, true, false, 0},
        {"the same size in place", false, kFirst, LMEM_FIXED, true, true, 0},
        {"shrunk in place", false, 16, LMEM_FIXED, true, true, 0},
        {"grown in place", false, 64 * 1024, LMEM_FIXED, false, false, ERROR_NOT_ENOUGH_MEMORY},
        {"larger than any host serves", false, SIZE_MAX / 2, LMEM_MOVEABLE, false, false, ERROR_NOT_ENOUGH_MEMORY},
        {"zero-filled growth", false, 1024, LMEM_MOVEABLE | LMEM_ZEROINIT, false, false, ERROR_INVALID_PARAMETER},
        {"no block", true, 1024, LMEM_MOVEABLE, false, false, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, kFirst));
        ASSERT_NE(block, nullptr);
        for (SIZE_T i = 0; i < kFirst; ++i)
            block[i] = static_cast<unsigned char>(i);
        SetLastError(0);
        auto* result = static_cast<unsigned char*>(LocalReAlloc(c.nullBlock ? nullptr : block, c.bytes, c.flags));
        unsigned char* kept = result ? result : block;
        const SIZE_T checked = result ? std::min(kFirst, c.bytes) : kFirst;
        for (SIZE_T i = 0; i < checked; ++i)
            ASSERT_EQ(kept[i], static_cast<unsigned char>(i)) << "byte " << i;
        if (c.succeeds) {
            ASSERT_NE(result, nullptr);
            if (c.sameBlock) {
                EXPECT_EQ(result, block);
            }
            std::memset(result, 0x5A, c.bytes);  // the whole block is writable
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
        }
        LocalFree(kept);
    }
}

// A zero-filled block really is zeroed even where the heap reuses dirty memory.
TEST(KernelMemory, LptrZeroesReusedMemory)
{
    for (int round = 0; round < 20; ++round) {
        auto* dirty = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, 1000));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xEE, 1000);
        LocalFree(dirty);
        auto* clean = static_cast<unsigned char*>(LocalAlloc(LPTR, 1000));
        ASSERT_NE(clean, nullptr);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(clean[i], 0);
        LocalFree(clean);
    }
}
