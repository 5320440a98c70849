// Tests of Tool Help over the simulated system: snapshots answer the scripted process table
// and heaps, and every call of both walks can be made to fail on purpose.
#include <gtest/gtest.h>

#include "system/simulated.h"
#include "toolhelp_test_support.h"

namespace {

using namespace toolhelp_test;

sys::SimulatedProcess MakeProcess(uint32_t pid, std::u16string name, uint32_t threads,
                                  std::vector<std::vector<sys::SimulatedHeapBlock>> heaps = {})
{
    sys::SimulatedProcess process;
    process.pid = pid;
    process.exeName = std::move(name);
    process.threads = threads;
    process.heaps = std::move(heaps);
    return process;
}

class SimulatedToolhelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys::UseSimulatedSystem();
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        system.failures.clear();
        system.processes = {
            MakeProcess(0x30, u"shell32.exe", 5, {{{3072, LF32_FIXED}, {500, LF32_FREE}}}),
            MakeProcess(0x10, u"a b) (c\u00E9.exe", 2,
                        {{{3072, LF32_FIXED}, {100, LF32_FREE}}, {{5120, LF32_MOVEABLE}, {900, LF32_FREE}}}),
            MakeProcess(0x20, std::u16string(300, u'x'), 1, {}),
        };
    }
};

TEST_F(SimulatedToolhelp, ProcessSnapshotListsTheTableInItsOrderWithoutEndedProcesses)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().processes.push_back(MakeProcess(0x40, u"ended.exe", 1));
        sys::Simulated().processes.back().terminated = true;
    }
    std::optional<std::vector<ProcessEntry>> entries = ListProcesses();
    ASSERT_TRUE(entries.has_value());
    struct Expected {
        DWORD pid;
        DWORD threads;
        std::u16string name;
    };
    const Expected expected[] = {
        {0x30, 5, u"shell32.exe"}, {0x10, 2, u"a b) (c\u00E9.exe"}, {0x20, 1, std::u16string(259, u'x')}};
    ASSERT_EQ(entries->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*entries)[i].pid, expected[i].pid);
        EXPECT_EQ((*entries)[i].threads, expected[i].threads);
        EXPECT_EQ((*entries)[i].name, expected[i].name);
    }
}

TEST_F(SimulatedToolhelp, ASnapshotIsACopyThatLaterChangesDoNotReach)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().processes.erase(sys::Simulated().processes.begin());
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(entry.th32ProcessID, 0x30u);
    EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));
}

TEST_F(SimulatedToolhelp, HeapWalkGivesTheScriptedHeapsAndBlocks)
{
    HeapWalk walk = WalkHeaps(0x10);
    ASSERT_TRUE(walk.ok) << walk.error;
    ASSERT_EQ(walk.heaps.size(), 2u);
    EXPECT_EQ(walk.heaps[0].flags, static_cast<DWORD>(HF32_DEFAULT));
    EXPECT_EQ(walk.heaps[1].flags, 0u);
    EXPECT_NE(walk.heaps[0].id, walk.heaps[1].id);
    const std::vector<std::vector<std::pair<uint64_t, DWORD>>> expected = {
        {{3072, LF32_FIXED}, {100, LF32_FREE}}, {{5120, LF32_MOVEABLE}, {900, LF32_FREE}}};
    for (size_t h = 0; h < expected.size(); ++h) {
        ASSERT_EQ(walk.heaps[h].blocks.size(), expected[h].size());
        for (size_t b = 0; b < expected[h].size(); ++b) {
            EXPECT_EQ(walk.heaps[h].blocks[b].size, expected[h][b].first);
            EXPECT_EQ(walk.heaps[h].blocks[b].flags, expected[h][b].second);
        }
    }
    EXPECT_EQ(walk.Bytes(false), 8192u);
}

TEST_F(SimulatedToolhelp, HeapSnapshotFailsForUnknownEndedOrUnreadableProcesses)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().processes.push_back(MakeProcess(0x50, u"guarded.exe", 1, {{{10, LF32_FIXED}}}));
        sys::Simulated().processes.back().heapsReadable = false;
        sys::Simulated().processes.push_back(MakeProcess(0x60, u"ended.exe", 1, {{{10, LF32_FIXED}}}));
        sys::Simulated().processes.back().terminated = true;
    }
    struct Case {
        const char* what;
        DWORD pid;
        bool ok;
        DWORD error;
        size_t heaps;
    };
    const Case cases[] = {
        {"pid 0", 0, false, ERROR_INVALID_PARAMETER, 0},
        {"unknown", 0x99, false, ERROR_INVALID_PARAMETER, 0},
        {"unreadable", 0x50, false, ERROR_ACCESS_DENIED, 0},
        {"ended", 0x60, false, ERROR_INVALID_PARAMETER, 0},
        {"no heaps", 0x20, true, ERROR_NO_MORE_FILES, 0},
        {"one heap", 0x30, true, ERROR_NO_MORE_FILES, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapWalk walk = WalkHeaps(c.pid);
        EXPECT_EQ(walk.ok, c.ok);
        EXPECT_EQ(walk.error, c.error);
        EXPECT_EQ(walk.heaps.size(), c.heaps);
    }
}

// Which step of the program's heap sum an injected failure stops, for the process with two heaps.
TEST_F(SimulatedToolhelp, EveryCallOfTheHeapWalkCanBeMadeToFail)
{
    struct Case {
        const char* call;
        bool anyArgument;
        long long argument;
        size_t heapsWalked;  // heaps completed before the failure
    };
    const Case cases[] = {
        {"CreateToolhelp32Snapshot", true, 0, 0},
        {"CreateToolhelp32Snapshot", false, TH32CS_SNAPHEAPLIST, 0},
        {"Heap32ListFirst", true, 0, 0},
        {"Heap32ListNext", false, 1, 1},
        // The call that would report the end reports another error instead.
        {"Heap32ListNext", false, 2, 2},
        {"Heap32First", false, 1, 1},
        {"Heap32First", true, 0, 0},
        {"Heap32Next", false, 0, 0},
        {"Heap32Next", false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.argument));
        if (c.anyArgument)
            sys::Simulated().Fail(c.call, 1);
        else
            sys::Simulated().FailWith(c.call, c.argument, 1);
        HeapWalk walk = WalkHeaps(0x10);
        EXPECT_FALSE(walk.ok);
        EXPECT_NE(walk.error, static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_EQ(walk.heaps.size(), c.heapsWalked);
        // The failure was used up: the next walk is whole.
        HeapWalk again = WalkHeaps(0x10);
        EXPECT_TRUE(again.ok);
        EXPECT_EQ(again.heaps.size(), 2u);
    }
}

TEST_F(SimulatedToolhelp, FailuresNarrowedToAnotherArgumentLeaveTheWalkAlone)
{
    const std::pair<const char*, long long> elsewhere[] = {
        {"CreateToolhelp32Snapshot", TH32CS_SNAPPROCESS}, {"Heap32ListNext", 3}, {"Heap32First", 2}};
    for (const auto& [call, argument] : elsewhere)
        sys::Simulated().FailWith(call, argument);
    HeapWalk walk = WalkHeaps(0x10);
    EXPECT_TRUE(walk.ok);
    EXPECT_EQ(walk.Bytes(false), 8192u);
    EXPECT_FALSE(ListProcesses().has_value());  // the process snapshot is the one made to fail
}

TEST_F(SimulatedToolhelp, EveryCallOfTheProcessWalkCanBeMadeToFail)
{
    struct Case {
        const char* call;
        bool anyArgument;
        long long argument;
        bool firstSucceeds;
        size_t records;        // records read before the walk ends
        DWORD sizeAfterFirst;  // dwSize as Process32FirstW leaves it
    };
    const Case cases[] = {
        {"Process32First", true, 0, false, 0, sizeof(PROCESSENTRY32W)},
        {"Process32Next", false, 2, true, 2, sizeof(PROCESSENTRY32W)},
        {"Process32Next", true, 0, true, 1, sizeof(PROCESSENTRY32W)},
        {"Process32First.dwSize", true, 0, true, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.argument));
        if (c.anyArgument)
            sys::Simulated().Fail(c.call, 1);
        else
            sys::Simulated().FailWith(c.call, c.argument, 1);
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        size_t records = 0;
        BOOL more = Process32FirstW(snapshot, &entry);
        EXPECT_EQ(more != FALSE, c.firstSucceeds);
        EXPECT_EQ(entry.dwSize, c.sizeAfterFirst);
        entry.dwSize = sizeof entry;
        while (more) {
            ++records;
            more = Process32NextW(snapshot, &entry);
        }
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(GetLastError() == ERROR_NO_MORE_FILES, records == 3);
        EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));
    }
}

TEST_F(SimulatedToolhelp, CloseCanBeMadeToFailAndTheHandleStaysOpen)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    sys::Simulated().Fail("CloseToolhelp32Snapshot", 1);
    EXPECT_FALSE(CloseToolhelp32Snapshot(snapshot));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    EXPECT_TRUE(Process32FirstW(snapshot, &entry));
    EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
