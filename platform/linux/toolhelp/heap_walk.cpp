// Heap32ListFirst/Next walk the heaps of a snapshot, Heap32First/Next the blocks of one heap;
// each walk keeps its cursor in the snapshot.
#include "../include/w32/toolhelp.h"
#include "snapshot.h"

namespace toolhelp {

namespace {

void FillHeapList(const Snapshot& snapshot, const HeapRecord& heap, HEAPLIST32& entry)
{
    entry.th32ProcessID = snapshot.heapProcessId;
    entry.th32HeapID = static_cast<ULONG_PTR>(heap.id);
    entry.dwFlags = heap.flags;
}

void FillHeapEntry(const Snapshot& snapshot, const HeapRecord& heap, const HeapBlockRecord& block,
                   HEAPENTRY32& entry)
{
    entry.hHandle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(block.address));
    entry.dwAddress = static_cast<ULONG_PTR>(block.address);
    entry.dwBlockSize = static_cast<SIZE_T>(block.size);
    entry.dwFlags = block.flags;
    entry.dwLockCount = 0;
    entry.dwResvd = 0;
    entry.th32ProcessID = snapshot.heapProcessId;
    entry.th32HeapID = static_cast<ULONG_PTR>(heap.id);
}

BOOL CopyHeap(HANDLE handle, LPHEAPLIST32 entry, bool first)
{
    std::shared_ptr<Snapshot> snapshot = FindSnapshot(handle);
    if (!snapshot || IsBadRecord(entry))
        return FALSE;
    std::lock_guard<std::mutex> lock(snapshot->mutex);
    const size_t index = first ? 0 : snapshot->nextHeap;
    if (kernel::FailsByInjection(first ? "Heap32ListFirst" : "Heap32ListNext", ERROR_PARTIAL_COPY,
                                 static_cast<long long>(index)))
        return FALSE;
    if (index >= snapshot->heaps.size()) {
        snapshot->nextHeap = snapshot->heaps.size();
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillHeapList(*snapshot, snapshot->heaps[index], *entry);
    snapshot->nextHeap = index + 1;
    return TRUE;
}

// Copies the next block of the heap being walked.
BOOL CopyBlock(Snapshot& snapshot, HEAPENTRY32& entry)
{
    const HeapRecord& heap = snapshot.heaps[snapshot.walkedHeap];
    if (snapshot.nextBlock >= heap.blocks.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillHeapEntry(snapshot, heap, heap.blocks[snapshot.nextBlock], entry);
    ++snapshot.nextBlock;
    return TRUE;
}

}  // namespace

}  // namespace toolhelp

extern "C" BOOL WINAPI Heap32ListFirst(HANDLE hSnapshot, LPHEAPLIST32 lphl)
{
    return toolhelp::CopyHeap(hSnapshot, lphl, true);
}

extern "C" BOOL WINAPI Heap32ListNext(HANDLE hSnapshot, LPHEAPLIST32 lphl)
{
    return toolhelp::CopyHeap(hSnapshot, lphl, false);
}

extern "C" BOOL WINAPI Heap32First(HANDLE hSnapshot, LPHEAPENTRY32 lphe, DWORD th32ProcessID, ULONG_PTR th32HeapID)
{
    using namespace toolhelp;
    std::shared_ptr<Snapshot> snapshot = FindSnapshot(hSnapshot);
    if (!snapshot || IsBadRecord(lphe))
        return FALSE;
    std::lock_guard<std::mutex> lock(snapshot->mutex);
    size_t index = 0;
    while (index < snapshot->heaps.size() && snapshot->heaps[index].id != th32HeapID)
        ++index;
    // A failed start ends the walk before it, so Heap32Next has nothing to go on with.
    snapshot->walkedHeap = Snapshot::kNoWalk;
    // A heap of another process, or one this snapshot does not hold.
    if (th32ProcessID != snapshot->heapProcessId || index == snapshot->heaps.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (kernel::FailsByInjection("Heap32First", ERROR_PARTIAL_COPY, static_cast<long long>(index)))
        return FALSE;
    snapshot->walkedHeap = index;
    snapshot->nextBlock = 0;
    return CopyBlock(*snapshot, *lphe);
}

extern "C" BOOL WINAPI Heap32Next(HANDLE hSnapshot, LPHEAPENTRY32 lphe)
{
    using namespace toolhelp;
    std::shared_ptr<Snapshot> snapshot = FindSnapshot(hSnapshot);
    if (!snapshot || IsBadRecord(lphe))
        return FALSE;
    std::lock_guard<std::mutex> lock(snapshot->mutex);
    // Heap32First has to start a walk first.
    if (snapshot->walkedHeap == Snapshot::kNoWalk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (kernel::FailsByInjection("Heap32Next", ERROR_PARTIAL_COPY, static_cast<long long>(snapshot->walkedHeap)))
        return FALSE;
    return CopyBlock(*snapshot, *lphe);
}
