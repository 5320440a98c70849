// The process table of a snapshot. One stat file gives everything a process's record holds
// (its name as comm, its parent and its thread count), so each process costs one open, one
// read and one close, through the descriptor of the tree. Only a process whose comm may be cut
// short, or whose stat cannot be read as it should, is read in full through its own directory.
#include "snapshot_table.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "../include/w32/toolhelp.h"
#include "proc_parse.h"

namespace toolhelp {

namespace {

// Room for a whole stat line: 52 fields of at most 20 digits and a name of at most 64 bytes.
constexpr size_t kStatCapacity = 2048;

enum class StatRead { Ok, Gone, Other };

// A directory entry of the tree that names a process.
bool ParsePid(const char* text, uint32_t& pid)
{
    std::string_view name(text);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    return error == std::errc() && end == name.data() + name.size() && pid != 0;
}

bool IsGone(int error)
{
    return error == ENOENT || error == ESRCH;
}

// PID/stat under the tree's descriptor, read until its line ends: Other when it cannot be
// opened or read for another reason than the process's end, or is no stat line.
StatRead ReadStatOf(int tree, uint32_t pid, std::optional<StatFields>& stat)
{
    char path[32];
    char* end = std::to_chars(path, path + sizeof path, pid).ptr;
    std::memcpy(end, "/stat", sizeof "/stat");
    int file = openat(tree, path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return IsGone(errno) ? StatRead::Gone : StatRead::Other;
    char buffer[kStatCapacity];
    size_t filled = 0;
    int readError = 0;
    bool whole = false;
    while (!whole && filled < sizeof buffer) {
        ssize_t count = read(file, buffer + filled, sizeof buffer - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            readError = errno;
        if (count <= 0) {
            whole = count == 0;
            break;
        }
        filled += static_cast<size_t>(count);
        // Once the line has ended, no read is spent on the end of the file. (A name may hold
        // a newline too, but never as the last byte the kernel wrote.)
        whole = buffer[filled - 1] == '\n';
    }
    close(file);
    if (readError != 0)
        return IsGone(readError) ? StatRead::Gone : StatRead::Other;
    if (!whole)
        return StatRead::Other;
    stat = ParseStat(std::string_view(buffer, filled));
    return stat ? StatRead::Ok : StatRead::Other;
}

}  // namespace

std::optional<std::vector<ProcessRecord>> ReadProcessTable(const std::string& procRoot, DWORD& error)
{
    DIR* tree = opendir(procRoot.c_str());
    if (!tree) {
        error = errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_NOT_SUPPORTED;
        return std::nullopt;
    }
    std::vector<uint32_t> pids;
    while (dirent* entry = readdir(tree)) {
        uint32_t pid;
        if (ParsePid(entry->d_name, pid))
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());

    std::vector<ProcessRecord> processes;
    processes.reserve(pids.size());
    for (uint32_t pid : pids) {
        std::optional<StatFields> stat;
        StatRead read = ReadStatOf(dirfd(tree), pid, stat);
        if (read == StatRead::Gone)
            continue;
        if (read == StatRead::Ok && !CommMayBeCut(stat->comm)) {
            ProcessRecord record;
            record.pid = pid;
            record.parentPid = stat->parentPid;
            record.threads = stat->threads;
            record.imageName = ImageNameFromBytes(stat->comm);
            processes.push_back(std::move(record));
        } else if (std::optional<ProcessRecord> record = ReadProcess(procRoot, pid)) {
            processes.push_back(std::move(*record));
        }
    }
    closedir(tree);
    return processes;
}

}  // namespace toolhelp
