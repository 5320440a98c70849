// Helpers of the Tool Help tests: child processes started from any path with any argv[0], and
// the process list and the heap walk read through the Win32 calls.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "include/w32/kernel.h"
#include "include/w32/toolhelp.h"

namespace toolhelp_test {

// A child process with its standard input and output on pipes; killed and reaped at the end.
class Child {
public:
    // Runs the program at `path` with `arguments`, the first of which is its argv[0].
    Child(const std::string& path, const std::vector<std::string>& arguments)
    {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0)
            return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child()
    {
        CloseInput();
        if (stdout_ >= 0)
            close(stdout_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    DWORD pid() const { return static_cast<DWORD>(pid_); }
    bool started() const { return pid_ > 0; }

    // One line of output without its newline; empty at the end of output.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (read(stdout_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    bool Send(const std::string& line)
    {
        std::string text = line + "\n";
        return write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    void CloseInput()
    {
        if (stdin_ >= 0)
            close(stdin_);
        stdin_ = -1;
    }

    // Kills the child and reaps it: its pid leaves /proc.
    void KillAndReap()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

    // Kills the child without reaping it: it stays in /proc as a zombie.
    bool KillToZombie()
    {
        kill(pid_, SIGKILL);
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool reaped_ = false;
};

struct ProcessEntry {
    DWORD pid = 0;
    DWORD parentPid = 0;
    DWORD threads = 0;
    std::u16string name;
};

// The records of a process snapshot, or nothing when the snapshot or its first record fails.
inline std::optional<std::vector<ProcessEntry>> ListProcesses()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<ProcessEntry> entries;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        entries.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.cntThreads,
                           std::u16string(common::View(entry.szExeFile))});
    DWORD end = GetLastError();
    CloseToolhelp32Snapshot(snapshot);
    if (end != ERROR_NO_MORE_FILES)
        return std::nullopt;
    return entries;
}

inline const ProcessEntry* FindEntry(const std::vector<ProcessEntry>& entries, DWORD pid)
{
    for (const ProcessEntry& entry : entries)
        if (entry.pid == pid)
            return &entry;
    return nullptr;
}

struct BlockEntry {
    uint64_t address = 0;
    uint64_t size = 0;
    DWORD flags = 0;
};

struct HeapEntry {
    uint64_t id = 0;
    DWORD flags = 0;
    std::vector<BlockEntry> blocks;
};

struct HeapWalk {
    bool ok = false;
    DWORD error = 0;  // the last error of the call that failed, when not ok
    std::vector<HeapEntry> heaps;

    uint64_t Bytes(bool free) const
    {
        uint64_t total = 0;
        for (const HeapEntry& heap : heaps)
            for (const BlockEntry& block : heap.blocks)
                if ((block.flags == LF32_FREE) == free)
                    total += block.size;
        return total;
    }
};

// Walks every heap and block of `pid` as the program does; any failure stops the walk.
inline HeapWalk WalkHeaps(DWORD pid)
{
    HeapWalk walk;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPHEAPLIST, pid);
    if (snapshot == INVALID_HANDLE_VALUE) {
        walk.error = GetLastError();
        return walk;
    }
    HEAPLIST32 heap{};
    heap.dwSize = sizeof heap;
    BOOL more = Heap32ListFirst(snapshot, &heap);
    while (more) {
        HeapEntry heapEntry{heap.th32HeapID, heap.dwFlags, {}};
        HEAPENTRY32 block{};
        block.dwSize = sizeof block;
        for (BOOL next = Heap32First(snapshot, &block, heap.th32ProcessID, heap.th32HeapID); next;
             next = Heap32Next(snapshot, &block))
            heapEntry.blocks.push_back({block.dwAddress, block.dwBlockSize, block.dwFlags});
        if (GetLastError() != ERROR_NO_MORE_FILES) {
            walk.error = GetLastError();
            CloseToolhelp32Snapshot(snapshot);
            return walk;
        }
        walk.heaps.push_back(std::move(heapEntry));
        more = Heap32ListNext(snapshot, &heap);
    }
    walk.error = GetLastError();
    walk.ok = walk.error == ERROR_NO_MORE_FILES;
    CloseToolhelp32Snapshot(snapshot);
    return walk;
}

}  // namespace toolhelp_test
