// The sampler's arithmetic: the CPU load of an interval, the icon level, CPU time from two
// FILETIMEs, and the history's start values and shift.
#include <gtest/gtest.h>

#include <climits>

#include "sampler/load_math.h"

namespace {

struct LoadCase {
    const char* name;
    DWORD lastTick;
    DWORD lastIdleMs;
    DWORD tick;
    DWORD idleMs;
    int load;
    int level;
};

TEST(CpuLoad, IntervalExamples)
{
    const LoadCase cases[] = {
        {"first sample: both remembered values 0", 0, 0, 5000, 1234, 0, 0},
        {"tick equal to the previous one", 10000, 300, 10000, 400, 0, 0},
        {"500 ms idle of 2000", 10000, 1000, 12000, 1500, 75, 8},
        {"1999 ms idle of 2000 truncates to q = 99", 10000, 1000, 12000, 2999, 1, 0},
        {"no idle time at all", 10000, 1000, 12000, 1000, 100, 11},
        {"2010 ms idle of 2000", 10000, 1000, 12000, 3010, 0, 0},
        {"2040 ms idle of 2000 goes negative", 10000, 1000, 12000, 3040, -2, 0},
        {"tick count wraps", 4294966296u, 1000, 1000, 1500, 75, 8},
        {"idle time wraps", 10000, 4294967040u, 12000, 244, 75, 8},
        {"both products overflow 32 bits", 10000, 50000000, 12000, 50000500, 75, 8},
        {"previous tick 0 but idle time known", 0, 500, 2000, 1000, 75, 8},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        int load = ComputeCpuLoad(c.lastTick, c.lastIdleMs, c.tick, c.idleMs);
        EXPECT_EQ(load, c.load);
        EXPECT_EQ(LoadIconLevel(load), c.level);
    }
}

TEST(CpuLoad, IconLevelTableCoversEveryLoad)
{
    struct Row {
        int level;
        int lowest;
        int highest;
    };
    const Row table[] = {
        {0, 0, 9},    {1, 10, 18},  {2, 19, 27},  {3, 28, 36},   {4, 37, 45},   {5, 46, 54},
        {6, 55, 63},  {7, 64, 72},  {8, 73, 81},  {9, 82, 90},   {10, 91, 99},  {11, 100, 100},
    };
    for (const Row& row : table) {
        for (int load = row.lowest; load <= row.highest; ++load) {
            SCOPED_TRACE(testing::Message() << "load " << load);
            EXPECT_EQ(LoadIconLevel(load), row.level);
        }
    }
}

TEST(CpuLoad, EveryNegativeLoadSelectsTheEmptyIcon)
{
    // -390451563 is a load whose unsigned product 11 * load wraps to 103, which the plain
    // division would have turned into level 1.
    const int loads[] = {-1, -2, -100, -128, -390451563, INT_MIN};
    for (int load : loads) {
        SCOPED_TRACE(testing::Message() << "load " << load);
        EXPECT_EQ(LoadIconLevel(load), 0);
    }
}

TEST(CpuTime, FileTimesToMilliseconds)
{
    struct Case {
        const char* name;
        FILETIME kernel;
        FILETIME user;
        DWORD ms;
    };
    const Case cases[] = {
        {"both zero", {0, 0}, {0, 0}, 0},
        {"1 s kernel and 0.5 s user", {10000000, 0}, {5000000, 0}, 1500},
        {"19999 units truncate to 1 ms", {9999, 0}, {10000, 0}, 1},
        {"low halves carry into the high half", {0xFFFFFFFFu, 0}, {1, 0}, 429496},
        {"only the low 32 bits of the quotient", {0, 10000}, {50000, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileTimesToMs(&c.kernel, &c.user), c.ms);
    }
}

TEST(History, NegativeLoadIsStoredAsItsLowByte)
{
    signed char history[HISTORY_LENGTH];
    ResetHistory(history);
    PushHistory(history, -2);
    EXPECT_EQ((unsigned char)history[0], 0xFE);
    EXPECT_EQ(history[0], -2);
    PushHistory(history, 100);
    EXPECT_EQ(history[0], 100);
    EXPECT_EQ(history[1], -2);
}

// The value of sample t (1-based) in the shift test: distinct from its neighbours, and never
// the start value 0 or the empty mark -1.
int SampleValue(int t)
{
    return t % 100 + 1;
}

TEST(History, AfterNTicksAgainstTheStartValues)
{
    const int tickCounts[] = {0, 1, 12, 510, 511, 512, 600};
    for (int n : tickCounts) {
        SCOPED_TRACE(testing::Message() << n << " ticks");
        signed char history[HISTORY_LENGTH];
        ResetHistory(history);
        for (int t = 1; t <= n; ++t)
            PushHistory(history, SampleValue(t));

        int emptyEntries = 0;
        for (int i = 0; i < HISTORY_LENGTH; ++i) {
            if (i < n)
                EXPECT_EQ(history[i], SampleValue(n - i)) << "entry " << i << " holds sample " << n - i;
            else if (i == n)
                EXPECT_EQ(history[i], 0) << "entry " << i << " holds the start value";
            else
                EXPECT_EQ(history[i], -1) << "entry " << i << " is still empty";
            emptyEntries += history[i] == -1;
        }
        EXPECT_EQ(emptyEntries, n < HISTORY_LENGTH ? HISTORY_LENGTH - 1 - n : 0);
    }
}

} // namespace
