// The heap sum of one process over the simulated system's heaps and blocks: blocks in use
// counted once, free ones left out, any failure on the way giving 0 rather than a partial sum.
#include <gtest/gtest.h>

#include <vector>

#include "pages/process/process_memory.h"
#include "system/simulated.h"

namespace {

using Block = sys::SimulatedHeapBlock;
constexpr DWORD kFixed = LF32_FIXED;
constexpr DWORD kFree = LF32_FREE;
constexpr DWORD kMoveable = LF32_MOVEABLE;
constexpr uint32_t kPid = 4242;

class HeapSum : public ::testing::Test {
protected:
    void SetUp() override { sys::UseSimulatedSystem(); }

    void SetHeaps(const std::vector<std::vector<Block>>& heaps, bool readable = true)
    {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        system.processes.clear();
        system.failures.clear();
        sys::SimulatedProcess process;
        process.pid = kPid;
        process.exeName = u"heaps.exe";
        process.heaps = heaps;
        process.heapsReadable = readable;
        system.processes.push_back(process);
    }
    void Fail(const char* call, long long argument)
    {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        system.FailWith(call, argument);
    }
};

TEST_F(HeapSum, CountsEveryBlockInUseOnce)
{
    struct Case {
        const char* name;
        std::vector<std::vector<Block>> heaps;
        SIZE_T bytes;
    };
    const Case cases[] = {
        {"two heaps with 3072 and 5120 in use beside free blocks",
         {{{1024, kFixed}, {4096, kFree}, {2048, kMoveable}}, {{777, kFree}, {5120, kFixed}}}, 8192},
        {"a moveable block counts, a free one does not", {{{100, kMoveable}, {200, kFree}}}, 100},
        {"flags other than free count", {{{10, 0}, {20, kFixed | kMoveable}, {40, 8}}}, 70},
        {"a heap of free blocks adds nothing", {{{5, kFixed}}, {{64, kFree}}, {{7, kFixed}}}, 12},
        {"the only heap holds only free blocks", {{{4096, kFree}, {4096, kFree}}}, 0},
        {"a process without heaps", {}, 0},
        {"three heaps of one block each", {{{1, kFixed}}, {{2, kFixed}}, {{4, kFixed}}}, 7},
#if SIZE_MAX > 0xFFFFFFFFu
        {"past 4 GiB the sum does not wrap", {{{SIZE_T(3) << 30, kFixed}}, {{SIZE_T(2) << 30, kFixed}, {1, kFixed}}},
         (SIZE_T(5) << 30) + 1},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHeaps(c.heaps);
        EXPECT_EQ(GetProcessHeapBytes(kPid), c.bytes);
    }
}

TEST_F(HeapSum, AnyFailureOnTheWayGivesZero)
{
    // Three heaps of 1, 2 and 4 bytes in two blocks each: 14 bytes when every call works.
    const std::vector<std::vector<Block>> heaps = {
        {{1, kFixed}, {1, kFixed}}, {{2, kFixed}, {2, kFixed}}, {{4, kFixed}, {4, kFixed}}};
    struct Case {
        const char* name;
        const char* call;
        long long argument;
    };
    const Case cases[] = {
        {"the snapshot", "CreateToolhelp32Snapshot", TH32CS_SNAPHEAPLIST},
        {"the first heap", "Heap32ListFirst", 0},
        {"the second heap", "Heap32ListNext", 1},
        {"after the last heap, an error other than the end", "Heap32ListNext", 3},
        {"the first block of the first heap", "Heap32First", 0},
        {"the first block of the second heap", "Heap32First", 1},
        {"the first block of the last heap", "Heap32First", 2},
        {"a later block of the first heap", "Heap32Next", 0},
        {"a later block of the last heap", "Heap32Next", 2},
    };
    SetHeaps(heaps);
    ASSERT_EQ(GetProcessHeapBytes(kPid), 14u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHeaps(heaps);
        Fail(c.call, c.argument);
        EXPECT_EQ(GetProcessHeapBytes(kPid), 0u);
        // The failure was only that call's: the next walk sums again.
        SetHeaps(heaps);
        EXPECT_EQ(GetProcessHeapBytes(kPid), 14u);
    }
}

TEST_F(HeapSum, ProcessesWithoutReadableHeapsGiveZero)
{
    SetHeaps({{{4096, kFixed}}});
    struct Case {
        const char* name;
        uint32_t pid;
        bool readable;
        bool terminated;
    };
    const Case cases[] = {
        {"process id 0", 0, true, false},
        {"an id no process has", kPid + 1, true, false},
        {"a process whose heaps cannot be read", kPid, false, false},
        {"a process that has ended", kPid, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHeaps({{{4096, kFixed}}}, c.readable);
        {
            sys::SimulatedSystem& system = sys::Simulated();
            std::lock_guard<std::recursive_mutex> lock(system.mutex);
            system.processes[0].terminated = c.terminated;
        }
        EXPECT_EQ(GetProcessHeapBytes(c.pid), 0u);
    }
}

}  // namespace
