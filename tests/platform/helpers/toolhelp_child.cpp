// A child process for the Tool Help tests. It dies with its parent, and reports "ready" on
// standard output once it is in the state asked for:
//   toolhelp_child hold [threads N] [blank-argv]   N threads in all; waits until stdin closes
//   toolhelp_child allocate                        per line "N" on stdin: mallocs and touches
//                                                  N bytes, answers "done"; ends at end of input
//   toolhelp_child pause                           waits to be killed (no "ready")
//   toolhelp_child exit                            ends at once
//   toolhelp_child as UID heap PID|self            as user UID: "ok INUSE FREE" or "failed ERROR"
//   toolhelp_child as UID name PID                 as user UID: "name UTF8" or "absent"
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../../platform/linux/common/text.h"
#include "../../../platform/linux/include/w32/kernel.h"
#include "../../../platform/linux/include/w32/toolhelp.h"

namespace {

void WaitForEndOfInput()
{
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

void Ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

int Hold(int argc, char** argv)
{
    int threads = 1;
    bool blankArguments = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "blank-argv") == 0)
            blankArguments = true;
    }
    // Zeroing the argument area leaves /proc/PID/cmdline without an argv[0].
    if (blankArguments)
        for (int i = 0; i < argc; ++i)
            std::memset(argv[i], 0, std::strlen(argv[i]));
    std::vector<std::thread> extra;
    for (int i = 1; i < threads; ++i)
        extra.emplace_back(WaitForEndOfInput);
    Ready();
    WaitForEndOfInput();
    for (std::thread& thread : extra)
        thread.join();
    return 0;
}

int Allocate()
{
    Ready();
    std::vector<void*> blocks;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        size_t bytes = std::strtoull(line, nullptr, 10);
        void* block = std::malloc(bytes);
        std::memset(block, 0x5A, bytes);
        blocks.push_back(block);
        std::printf("done\n");
        std::fflush(stdout);
    }
    for (void* block : blocks)
        std::free(block);
    return 0;
}

int HeapOf(DWORD pid)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, pid);
    if (snapshot == INVALID_HANDLE_VALUE) {
        std::printf("failed %u\n", GetLastError());
        return 0;
    }
    unsigned long long inUse = 0, free = 0;
    HEAPLIST32 heap{};
    heap.dwSize = sizeof heap;
    for (BOOL more = Heap32ListFirst(snapshot, &heap); more; more = Heap32ListNext(snapshot, &heap)) {
        HEAPENTRY32 block{};
        block.dwSize = sizeof block;
        for (BOOL next = Heap32First(snapshot, &block, heap.th32ProcessID, heap.th32HeapID); next;
             next = Heap32Next(snapshot, &block))
            (block.dwFlags == LF32_FREE ? free : inUse) += block.dwBlockSize;
    }
    CloseToolhelp32Snapshot(snapshot);
    std::printf("ok %llu %llu\n", inUse, free);
    return 0;
}

int NameOf(DWORD pid)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == pid) {
            std::printf("name %s\n", common::ToUtf8(common::View(entry.szExeFile)).c_str());
            CloseToolhelp32Snapshot(snapshot);
            return 0;
        }
    }
    CloseToolhelp32Snapshot(snapshot);
    std::printf("absent\n");
    return 0;
}

int As(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const int id = std::atoi(argv[2]);
    if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(id)) != 0 || setuid(static_cast<uid_t>(id)) != 0) {
        std::perror("setuid");
        return 3;
    }
    DWORD pid = std::strcmp(argv[4], "self") == 0 ? static_cast<DWORD>(getpid())
                                                  : static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    if (std::strcmp(argv[3], "heap") == 0)
        return HeapOf(pid);
    if (std::strcmp(argv[3], "name") == 0)
        return NameOf(pid);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 1;  // the parent went before the line above took effect
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold")
        return Hold(argc, argv);
    if (mode == "allocate")
        return Allocate();
    if (mode == "pause") {
        for (;;)
            pause();
    }
    if (mode == "exit")
        return 0;
    if (mode == "as")
        return As(argc, argv);
    std::fprintf(stderr, "usage: %s hold|allocate|pause|exit|as ...\n", argv[0]);
    return 2;
}
