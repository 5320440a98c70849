// Tests of the heap walk on the live system: a child that allocates a known amount, blocks that
// cover exactly the heap mappings /proc/PID/maps lists, processes that cannot be walked (another
// user's, ended, zombie), and the errors of the walk's calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "toolhelp_test_support.h"

namespace {

using namespace toolhelp_test;

constexpr uint64_t kPage = 4096;

// The heap mappings of a process as /proc/PID/maps lists them: start address -> size, and
// which start is [heap]. Read independently of the layer's own parser.
struct MapsHeaps {
    std::map<uint64_t, uint64_t> sizes;
    uint64_t brkHeap = 0;
};

MapsHeaps ReadMapsHeaps(DWORD pid)
{
    MapsHeaps heaps;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3)
            continue;
        std::string path = pathAt > 0 ? line.substr(static_cast<size_t>(pathAt)) : "";
        bool anonymous = path.empty() || path == "[heap]" || path.rfind("[anon:", 0) == 0;
        if (perms[1] != 'w' || perms[3] != 'p' || !anonymous)
            continue;
        heaps.sizes[start] = end - start;
        if (path == "[heap]")
            heaps.brkHeap = start;
    }
    return heaps;
}

uint64_t RoundUpToPage(uint64_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

TEST(HeapWalk, InUseBytesGrowByWhatAChildAllocatesAndTouches)
{
    struct Case {
        const char* what;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"64 KiB from the brk heap", 64 * 1024},
        {"1 MiB mapped on its own", 1024 * 1024},
        {"24 MiB mapped on its own", 24 * 1024 * 1024},
        {"an odd size", 300 * 1024 + 123},
    };
    Child child(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "allocate"});
    ASSERT_EQ(child.ReadLine(), "ready");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapWalk before = WalkHeaps(child.pid());
        ASSERT_TRUE(before.ok) << before.error;
        ASSERT_TRUE(child.Send(std::to_string(c.bytes)));
        ASSERT_EQ(child.ReadLine(), "done");
        HeapWalk after = WalkHeaps(child.pid());
        ASSERT_TRUE(after.ok) << after.error;
        const uint64_t grown = after.Bytes(false) - before.Bytes(false);
        // Whole pages hold the block; the allocator's headers may touch up to two pages more.
        EXPECT_GE(grown, RoundUpToPage(c.bytes) - kPage);
        EXPECT_LE(grown, RoundUpToPage(c.bytes) + 2 * kPage);
    }
}

TEST(HeapWalk, BlocksOfEachHeapCoverExactlyItsMapping)
{
    Child child(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "allocate"});
    ASSERT_EQ(child.ReadLine(), "ready");
    ASSERT_TRUE(child.Send(std::to_string(2 * 1024 * 1024)));
    ASSERT_EQ(child.ReadLine(), "done");
    // The child waits for input now, so its mappings hold still; read them on both sides of
    // the walk to be sure.
    MapsHeaps mapsBefore = ReadMapsHeaps(child.pid());
    HeapWalk walk = WalkHeaps(child.pid());
    MapsHeaps mapsAfter = ReadMapsHeaps(child.pid());
    ASSERT_TRUE(walk.ok) << walk.error;
    ASSERT_EQ(mapsBefore.sizes, mapsAfter.sizes);
    ASSERT_NE(mapsBefore.brkHeap, 0u);

    std::map<uint64_t, uint64_t> walked;
    uint64_t mappedTotal = 0;
    for (const auto& [start, size] : mapsBefore.sizes)
        mappedTotal += size;
    for (const HeapEntry& heap : walk.heaps) {
        SCOPED_TRACE(heap.id);
        uint64_t total = 0;
        uint64_t next = heap.id;
        ASSERT_FALSE(heap.blocks.empty());
        for (const BlockEntry& block : heap.blocks) {
            EXPECT_EQ(block.address, next);  // blocks follow each other without gaps
            EXPECT_TRUE(block.flags == LF32_FIXED || block.flags == LF32_FREE);
            EXPECT_GT(block.size, 0u);
            next += block.size;
            total += block.size;
        }
        walked[heap.id] = total;
        EXPECT_EQ(heap.flags, heap.id == mapsBefore.brkHeap ? static_cast<DWORD>(HF32_DEFAULT) : 0u);
    }
    EXPECT_EQ(walked, mapsBefore.sizes);
    EXPECT_EQ(walk.Bytes(false) + walk.Bytes(true), mappedTotal);
}

TEST(HeapWalk, ProcessesThatCannotBeWalkedFailTheSnapshotCleanly)
{
    Child ended(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "hold"});
    Child zombie(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "hold"});
    ASSERT_EQ(ended.ReadLine(), "ready");
    ASSERT_EQ(zombie.ReadLine(), "ready");
    const DWORD endedPid = ended.pid();
    ended.KillAndReap();
    ASSERT_TRUE(zombie.KillToZombie());
    struct Case {
        const char* what;
        DWORD pid;
        bool ok;
        DWORD error;
    };
    const Case cases[] = {
        {"pid 0", 0, false, ERROR_INVALID_PARAMETER},
        {"an ended process", endedPid, false, ERROR_INVALID_PARAMETER},
        {"a pid beyond any process", 0x7FFFFFF0, false, ERROR_INVALID_PARAMETER},
        // A zombie is still there but has no memory: a walk of no heaps.
        {"a zombie", zombie.pid(), true, ERROR_NO_MORE_FILES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeapWalk walk = WalkHeaps(c.pid);
        EXPECT_EQ(walk.ok, c.ok);
        EXPECT_EQ(walk.error, c.error);
        EXPECT_TRUE(walk.heaps.empty());
    }
}

TEST(HeapWalk, AnotherUsersProcessFailsTheWalkWithAccessDenied)
{
    if (getuid() == 0) {
        // Root starts a walker that becomes nobody: it may walk itself, not this process.
        struct Case {
            std::string target;
            std::string expectedStart;
        };
        const Case cases[] = {{std::to_string(getpid()), "failed 5"}, {"self", "ok "}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.target);
            Child walker(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "as", "65534", "heap", c.target});
            std::string line = walker.ReadLine();
            EXPECT_EQ(line.rfind(c.expectedStart, 0), 0u) << line;
        }
        return;
    }
    // Without root, walk process 1 if another user owns it.
    std::ifstream status("/proc/1/status");
    std::string line;
    unsigned owner = getuid();
    while (std::getline(status, line))
        if (line.rfind("Uid:", 0) == 0)
            std::istringstream(line.substr(4)) >> owner;
    if (owner == getuid())
        GTEST_SKIP() << "no process of another user to walk";
    HeapWalk walk = WalkHeaps(1);
    EXPECT_FALSE(walk.ok);
    EXPECT_EQ(walk.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(HeapWalkCalls, RefuseBadRecordsForeignIdsAndAWalkNotStarted)
{
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, self);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    HEAPLIST32 heap{};
    heap.dwSize = sizeof heap;
    HEAPENTRY32 block{};
    block.dwSize = sizeof block;

    // No walk started yet.
    SetLastError(0);
    EXPECT_FALSE(Heap32Next(snapshot, &block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(Heap32ListFirst(snapshot, &heap));
    EXPECT_EQ(heap.th32ProcessID, self);
    EXPECT_EQ(heap.dwSize, sizeof heap);
    struct Case {
        const char* what;
        SIZE_T listSize;
        SIZE_T entrySize;
        DWORD pid;
        ULONG_PTR heapId;
        DWORD error;
    };
    const Case cases[] = {
        {"heap list dwSize short", sizeof(HEAPLIST32) - 1, sizeof(HEAPENTRY32), self, heap.th32HeapID,
         ERROR_INVALID_PARAMETER},
        {"heap entry dwSize short", sizeof(HEAPLIST32), sizeof(HEAPENTRY32) - 1, self, heap.th32HeapID,
         ERROR_INVALID_PARAMETER},
        {"another process's id", sizeof(HEAPLIST32), sizeof(HEAPENTRY32), self + 1, heap.th32HeapID,
         ERROR_INVALID_PARAMETER},
        {"a heap id the snapshot lacks", sizeof(HEAPLIST32), sizeof(HEAPENTRY32), self, heap.th32HeapID + 1,
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HEAPLIST32 list{};
        list.dwSize = c.listSize;
        HEAPENTRY32 entry{};
        entry.dwSize = c.entrySize;
        SetLastError(0);
        if (c.listSize != sizeof(HEAPLIST32)) {
            EXPECT_FALSE(Heap32ListFirst(snapshot, &list));
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_FALSE(Heap32ListNext(snapshot, &list));
        } else {
            EXPECT_FALSE(Heap32First(snapshot, &entry, c.pid, c.heapId));
            EXPECT_EQ(GetLastError(), c.error);
            if (c.entrySize != sizeof(HEAPENTRY32)) {
                EXPECT_FALSE(Heap32Next(snapshot, &entry));
            }
        }
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(list.th32HeapID, 0u);
        EXPECT_EQ(entry.dwBlockSize, 0u);
    }

    // A walk that reached its end starts again with Heap32First.
    ASSERT_TRUE(Heap32First(snapshot, &block, heap.th32ProcessID, heap.th32HeapID));
    const ULONG_PTR firstAddress = block.dwAddress;
    EXPECT_EQ(block.dwAddress, heap.th32HeapID);
    EXPECT_EQ(block.th32HeapID, heap.th32HeapID);
    EXPECT_EQ(block.th32ProcessID, self);
    while (Heap32Next(snapshot, &block)) {
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    ASSERT_TRUE(Heap32First(snapshot, &block, heap.th32ProcessID, heap.th32HeapID));
    EXPECT_EQ(block.dwAddress, firstAddress);
    // A Heap32First that fails ends the walk it interrupts.
    EXPECT_FALSE(Heap32First(snapshot, &block, heap.th32ProcessID, heap.th32HeapID + 1));
    SetLastError(0);
    EXPECT_FALSE(Heap32Next(snapshot, &block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));

    // A process snapshot holds no heaps; one taken with both flags holds both.
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(processes, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_FALSE(Heap32ListFirst(processes, &heap));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(CloseToolhelp32Snapshot(processes));
    HANDLE both = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPHEAPLIST, self);
    ASSERT_NE(both, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    EXPECT_TRUE(Heap32ListFirst(both, &heap));
    EXPECT_TRUE(Process32FirstW(both, &entry));
    EXPECT_TRUE(CloseHandle(both));
}

}  // namespace
