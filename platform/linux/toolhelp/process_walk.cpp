// Process32FirstW and Process32NextW: copy the snapshot's process records one at a time.
#include <iterator>

#include "../common/text.h"
#include "../include/w32/toolhelp.h"
#include "../system/simulated.h"
#include "snapshot.h"

namespace toolhelp {

namespace {

void FillEntry(const ProcessRecord& record, PROCESSENTRY32W& entry)
{
    entry.cntUsage = 0;
    entry.th32ProcessID = record.pid;
    entry.th32DefaultHeapID = 0;
    entry.th32ModuleID = 0;
    entry.cntThreads = record.threads;
    entry.th32ParentProcessID = record.parentPid;
    entry.pcPriClassBase = 0;
    entry.dwFlags = 0;
    common::CopyToBuffer(record.imageName, entry.szExeFile, static_cast<int>(std::size(entry.szExeFile)));
}

// Copies record `index` of the snapshot into `entry` and moves the cursor past it.
BOOL CopyProcess(HANDLE handle, LPPROCESSENTRY32W entry, bool first)
{
    std::shared_ptr<Snapshot> snapshot = FindSnapshot(handle);
    if (!snapshot || IsBadRecord(entry))
        return FALSE;
    std::lock_guard<std::mutex> lock(snapshot->mutex);
    const size_t index = first ? 0 : snapshot->nextProcess;
    if (kernel::FailsByInjection(first ? "Process32First" : "Process32Next", ERROR_PARTIAL_COPY,
                                 static_cast<long long>(index)))
        return FALSE;
    if (index >= snapshot->processes.size()) {
        snapshot->nextProcess = snapshot->processes.size();
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    FillEntry(snapshot->processes[index], *entry);
    snapshot->nextProcess = index + 1;
    if (first && sys::ShouldFail("Process32First.dwSize"))
        entry->dwSize = 0;
    return TRUE;
}

}  // namespace

}  // namespace toolhelp

extern "C" BOOL WINAPI Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe)
{
    return toolhelp::CopyProcess(hSnapshot, lppe, true);
}

extern "C" BOOL WINAPI Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe)
{
    return toolhelp::CopyProcess(hSnapshot, lppe, false);
}
