// The figures of the CPU page's text: the load from the newest history byte and the memory
// in use and in total, in kilobytes.
#include <gtest/gtest.h>

#include "pages/cpu/cpu_text.h"

#include <string>

namespace {

struct Case {
    const char* name;
    unsigned char cpuByte;
    unsigned long long totalPhys;
    unsigned long long availPhys;
    int cpu;
    unsigned long long usedKB;
    unsigned long long totalKB;
};

void Check(const Case& c)
{
    SCOPED_TRACE(c.name);
    CPUTEXTFIGURES figures = {-7, 7, 7};
    ComputeCpuTextFigures((signed char)c.cpuByte, (SIZE_T)c.totalPhys, (SIZE_T)c.availPhys, &figures);
    EXPECT_EQ(figures.nCpuLoad, c.cpu);
    EXPECT_EQ(figures.usedKB, c.usedKB);
    EXPECT_EQ(figures.totalKB, c.totalKB);
}

TEST(CpuTextFigures, Examples)
{
    const Case cases[] = {
        {"before the first sample entry 0 is 0", 0x00, 33554432, 10000000, 0, 23003, 32768},
        {"a stored 0xFE reads as -2", 0xFE, 33554432, 10000000, -2, 23003, 32768},
        {"an empty entry reads as -1", 0xFF, 33554432, 10000000, -1, 23003, 32768},
        {"full load", 100, 33554432, 10000000, 100, 23003, 32768},
        {"kilobytes before the subtraction: 31745, not 31744", 42, 33554432, 1048575, 42, 31745, 32768},
        {"more available than total counts as none used", 0, 1048576, 2097152, 0, 0, 1024},
        {"nothing available", 0, 1048576, 0, 0, 1024, 1024},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(CpuTextFigures, HostAboveFourGibibytes)
{
    if (sizeof(SIZE_T) < 8)
        GTEST_SKIP() << "memory sizes are 32 bits on this build";
    // 16 GiB in total, 5 GiB and 1023 bytes available.
    const Case c = {"16 GiB host", 0x10, 17179869184ull, 5368710143ull, 16, 11534336, 16777216};
    Check(c);
}

} // namespace

namespace {

struct UnitCase {
    const char* name;
    unsigned long long usedKB;
    unsigned long long totalKB;
    int unit;
    BOOL usable;
    int used;
    int total;
};

TEST(MemoryFigures, EachUnitShiftsTheKilobytesAndSaysWhetherItCanShowThem)
{
    const UnitCase cases[] = {
        {"32 MB in KB: the figures as they are", 23003, 32768, MEMORY_UNIT_KB, TRUE, 23003, 32768},
        {"32 MB in MB: rounded down", 23003, 32768, MEMORY_UNIT_MB, TRUE, 22, 32},
        {"32 MB in GB: a total of 0 says nothing", 23003, 32768, MEMORY_UNIT_GB, FALSE, 0, 0},
        {"nothing in KB is still shown", 0, 0, MEMORY_UNIT_KB, TRUE, 0, 0},
        {"1023 KB in MB: used 0 of a total of 0", 1023, 1023, MEMORY_UNIT_MB, FALSE, 0, 0},
        {"1 GB in GB: used 0 of 1", 741376, 1048576, MEMORY_UNIT_GB, TRUE, 0, 1},
        {"24 GB in MB", 20845568, 25165824, MEMORY_UNIT_MB, TRUE, 20357, 24576},
        {"24 GB in GB", 20845568, 25165824, MEMORY_UNIT_GB, TRUE, 19, 24},
        {"the largest KB figure a signed 32-bit number holds", 0x7FFFFFFF, 0x7FFFFFFF, MEMORY_UNIT_KB, TRUE, 0x7FFFFFFF,
         0x7FFFFFFF},
        {"2 TB in KB: held at the largest figure", 1610612736, 2147483648ull, MEMORY_UNIT_KB, FALSE, 1610612736,
         0x7FFFFFFF},
        {"2 TB in GB", 1610612736, 2147483648ull, MEMORY_UNIT_GB, TRUE, 1536, 2048},
        {"a unit below KB is KB", 23003, 32768, -1, TRUE, 23003, 32768},
        {"a unit above GB is GB", 20845568, 25165824, 7, TRUE, 19, 24},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (sizeof(SIZE_T) < 8 && c.totalKB > 0xFFFFFFFFull)
            continue; // beyond this build's memory sizes
        int used = -7;
        int total = -7;
        BOOL usable = ScaleMemoryFigures((SIZE_T)c.usedKB, (SIZE_T)c.totalKB, c.unit, &used, &total);
        EXPECT_EQ(usable, c.usable);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(total, c.total);
    }
}

TEST(MemoryFigures, UnitNames)
{
    EXPECT_EQ(std::u16string((const char16_t*)MemoryUnitName(MEMORY_UNIT_KB)), u"KB");
    EXPECT_EQ(std::u16string((const char16_t*)MemoryUnitName(MEMORY_UNIT_MB)), u"MB");
    EXPECT_EQ(std::u16string((const char16_t*)MemoryUnitName(MEMORY_UNIT_GB)), u"GB");
}

} // namespace
