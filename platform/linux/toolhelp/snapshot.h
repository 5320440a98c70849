// The snapshot object behind a Tool Help handle: a copy, taken at one moment, of the process
// table and of one process's heaps, with the cursors of the walks over them.
//
// Failures the simulated system can inject (call name, argument that FailWith narrows to):
//   "CreateToolhelp32Snapshot" (flags), "CloseToolhelp32Snapshot",
//   "Process32First" (0), "Process32Next" (index of the record it would give),
//   "Process32First.dwSize": Process32First succeeds but leaves a dwSize of 0 in the record,
//   "Heap32ListFirst" (0), "Heap32ListNext" (index of the heap it would give),
//   "Heap32First" and "Heap32Next" (index of the heap being walked).
// An injected failure of a walk sets ERROR_PARTIAL_COPY, never ERROR_NO_MORE_FILES.
#pragma once

#include <mutex>
#include <vector>

#include "../kernel/handles.h"
#include "proc_read.h"

namespace toolhelp {

struct Snapshot : kernel::KernelObject {
    static constexpr kernel::ObjectKind Kind = kernel::ObjectKind::Snapshot;
    Snapshot() : KernelObject(Kind) {}

    // Filled once when the snapshot is taken, read-only afterwards.
    std::vector<ProcessRecord> processes;
    DWORD heapProcessId = 0;  // the process whose heaps were taken; 0 when none were
    std::vector<HeapRecord> heaps;

    static constexpr size_t kNoWalk = static_cast<size_t>(-1);
    std::mutex mutex;  // guards the cursors below
    size_t nextProcess = 0;
    size_t nextHeap = 0;
    size_t walkedHeap = kNoWalk;  // the heap Heap32First started on
    size_t nextBlock = 0;
};

// The snapshot behind `handle`, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<Snapshot> FindSnapshot(HANDLE handle);

// True (with ERROR_INVALID_PARAMETER set) when a record pointer is null or its dwSize is
// smaller than the record.
template <typename Record>
bool IsBadRecord(const Record* record)
{
    if (record && record->dwSize >= sizeof(Record))
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

}  // namespace toolhelp
