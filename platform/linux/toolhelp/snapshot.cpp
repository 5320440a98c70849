// CreateToolhelp32Snapshot and CloseToolhelp32Snapshot: a snapshot copies the process table
// and one process's heaps from /proc, or from the simulated system's process table in tests.
#include "snapshot.h"

#include "../include/w32/toolhelp.h"
#include "../system/simulated.h"
#include "snapshot_table.h"

namespace toolhelp {

namespace {

const std::string kProcRoot = "/proc";

// Heap ids and block addresses that the simulated system makes up: one megabyte apart.
constexpr uint64_t kSimulatedHeapBase = 0x10000000;
constexpr uint64_t kSimulatedHeapStride = 0x00100000;

// The simulated processes still running, in table order.
std::vector<ProcessRecord> SimulatedProcesses()
{
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    std::vector<ProcessRecord> records;
    for (const sys::SimulatedProcess& process : system.processes)
        if (!process.terminated)
            records.push_back({process.pid, 0, process.threads, CutImageName(process.exeName)});
    return records;
}

// The heaps of a simulated process; the first is its default heap.
std::optional<std::vector<HeapRecord>> SimulatedHeaps(DWORD pid, DWORD& error)
{
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    const sys::SimulatedProcess* process = system.FindProcess(pid);
    if (!process || process->terminated) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    if (!process->heapsReadable) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    std::vector<HeapRecord> heaps;
    for (size_t index = 0; index < process->heaps.size(); ++index) {
        HeapRecord heap;
        heap.id = kSimulatedHeapBase + index * kSimulatedHeapStride;
        heap.flags = index == 0 ? HF32_DEFAULT : 0;
        uint64_t address = heap.id;
        for (const sys::SimulatedHeapBlock& block : process->heaps[index]) {
            heap.blocks.push_back({address, block.size, block.flags});
            address += block.size;
        }
        heaps.push_back(std::move(heap));
    }
    return heaps;
}

}  // namespace

std::shared_ptr<Snapshot> FindSnapshot(HANDLE handle)
{
    return kernel::FindObject<Snapshot>(handle);
}

}  // namespace toolhelp

extern "C" HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID)
{
    using namespace toolhelp;
    if (kernel::FailsByInjection("CreateToolhelp32Snapshot", ERROR_ACCESS_DENIED, dwFlags))
        return INVALID_HANDLE_VALUE;
    auto snapshot = std::make_shared<Snapshot>();
    DWORD error = ERROR_SUCCESS;
    if (dwFlags & TH32CS_SNAPHEAPLIST) {
        // The heaps of "the current process" (id 0) are not offered: a caller names its process.
        if (th32ProcessID == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        std::optional<std::vector<HeapRecord>> heaps =
            sys::IsSimulated() ? SimulatedHeaps(th32ProcessID, error) : ReadHeaps(kProcRoot, th32ProcessID, error);
        if (!heaps) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        snapshot->heapProcessId = th32ProcessID;
        snapshot->heaps = std::move(*heaps);
    }
    if (dwFlags & TH32CS_SNAPPROCESS) {
        std::optional<std::vector<ProcessRecord>> processes =
            sys::IsSimulated() ? SimulatedProcesses() : ReadProcessTable(kProcRoot, error);
        if (!processes) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        snapshot->processes = std::move(*processes);
    }
    return kernel::AddHandle(std::move(snapshot));
}

extern "C" BOOL WINAPI CloseToolhelp32Snapshot(HANDLE hSnapshot)
{
    if (kernel::FailsByInjection("CloseToolhelp32Snapshot", ERROR_INVALID_HANDLE))
        return FALSE;
    // Only a snapshot: another kind of handle is refused here, though CloseHandle takes it.
    if (!toolhelp::FindSnapshot(hSnapshot))
        return FALSE;
    return CloseHandle(hSnapshot);
}
