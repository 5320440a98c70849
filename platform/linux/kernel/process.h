// The kernel's process object: a handle to exactly one process, held by a pidfd on the live
// system so that a reused process id never reaches another process; a process of the
// simulated table otherwise.
#pragma once

#include <mutex>

#include "handles.h"

namespace kernel {

struct Process : KernelObject {
    static constexpr ObjectKind Kind = ObjectKind::Process;
    Process() : KernelObject(Kind) {}
    ~Process() override;

    DWORD pid = 0;
    int pidfd = -1;                   // live system only
    uint64_t simulatedIdentity = 0;   // simulated system only: which process of that id

    std::mutex mutex;  // guards the fields below
    // Set when TerminateProcess through this handle ended the process.
    bool terminatedHere = false;
    UINT requestedExitCode = 0;
};

// The wait behind WaitForSingleObject on a process handle.
DWORD WaitForProcess(Process& process, DWORD timeoutMs);

}  // namespace kernel
