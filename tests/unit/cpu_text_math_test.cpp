// The figures of the CPU page's text: the load from the newest history byte and the memory
// in use and in total, in kilobytes.
#include <gtest/gtest.h>

#include "pages/cpu/cpu_text.h"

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
