// The simulated system: scripted facts for deterministic tests of the program's logic.
// The live system reads /proc, the boot clock and the X server; a test process that calls
// UseSimulatedSystem() before any other platform call gets these facts instead.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "../include/w32/base.h"

namespace sys {

bool IsSimulated();

// Switches this process to the simulated system; call before any other platform call.
void UseSimulatedSystem();

// A top-level window of another program.
struct SimulatedWindow {
    uint64_t key = 0;  // stable identity chosen by the test; never 0
    std::u16string title;
    std::u16string className;
    bool visible = true;
    uint32_t processId = 0;
    // Small icon answered to WM_GETICON(ICON_SMALL): iconSize x iconSize pixels, 0xAARRGGBB;
    // an iconSize of 0 answers 0 (no icon).
    int iconSize = 0;
    std::vector<uint32_t> iconPixels;
    bool closesOnRequest = true;  // a posted WM_CLOSE closes it
    // False while its program does not answer: a sent message waits until it answers again
    // (or, sent with a timeout, gives up); its facts (title, class, visibility) stay readable.
    bool answers = true;
    // What the program did to it.
    int lastShowCommand = -1;
    int showCalls = 0;
    int closeRequests = 0;
    int getIconRequests = 0;
};

struct SimulatedHeapBlock {
    SIZE_T size = 0;
    DWORD flags = 1;  // LF32_FIXED, LF32_FREE or LF32_MOVEABLE
};

// A number no other simulated process has had; see SimulatedProcess::identity.
uint64_t NewSimulatedProcessIdentity();

struct SimulatedProcess {
    // Each process made is a new process, even under the id of one that has ended; a copy is
    // the same process. A process handle holds this, so a reused id never reaches the newcomer.
    uint64_t identity = NewSimulatedProcessIdentity();
    uint32_t pid = 0;
    std::u16string exeName;
    uint32_t threads = 1;
    std::vector<std::vector<SimulatedHeapBlock>> heaps;
    bool heapsReadable = true;
    bool terminable = true;
    bool terminated = false;
    DWORD exitCode = 0;  // the code TerminateProcess asked for
};

struct SimulatedSystem {
    // Guards every field below; the UI thread and the test thread both use them.
    std::recursive_mutex mutex;

    // Memory status, as GlobalMemoryStatus reports it.
    DWORD memoryLoad = 0;
    SIZE_T totalPhys = 0;
    SIZE_T availPhys = 0;
    SIZE_T totalPageFile = 0;
    SIZE_T availPageFile = 0;
    SIZE_T totalVirtual = 0;
    SIZE_T availVirtual = 0;

    // Screen and work area of the display.
    RECT screen{0, 0, 240, 320};
    RECT workArea{0, 0, 240, 294};
    bool workAreaAvailable = true;

    // CPU time (100-ns units) credited to each thread the program created, in creation order.
    std::vector<uint64_t> threadCpu100ns;
    // When set, threads that return never signal their handles (a thread that never ends).
    bool holdThreadExit = false;

    // Other programs' top-level windows, in enumeration order (top of the z-order first).
    std::vector<SimulatedWindow> windows;
    // The key of the other program's window last brought to the front (SetForegroundWindow),
    // 0 while none was.
    uint64_t foregroundKey = 0;
    SimulatedWindow* FindWindowByKey(uint64_t key);

    // The process table, in snapshot order.
    std::vector<SimulatedProcess> processes;
    SimulatedProcess* FindProcess(uint32_t pid);

    // Failure injection: a call named here fails. `argument` narrows it to one argument value
    // (for example a resource id); `times` counts how often it still fails (-1: always).
    struct Failure {
        std::string call;
        long long argument = 0;
        bool anyArgument = true;
        int times = -1;
    };
    std::vector<Failure> failures;
    void Fail(std::string_view call, int times = -1);
    void FailWith(std::string_view call, long long argument, int times = -1);
};

// The simulated system of this process; valid only after UseSimulatedSystem().
SimulatedSystem& Simulated();

// True when the simulated system says `call` (with `argument`) must fail now; consumes one of
// its remaining failures. Always false on the live system.
bool ShouldFail(std::string_view call, long long argument = 0);

}  // namespace sys
