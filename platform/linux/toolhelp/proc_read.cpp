// Reads processes and heaps from /proc. Each process is read through a descriptor of its own
// /proc directory, so every file comes from the same process even if its id is reused meanwhile;
// a process that ends during the read is left out, and a file that cannot be read falls back to
// the next source of the same fact.
#include "proc_read.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "../common/text.h"
#include "../include/w32/toolhelp.h"

namespace toolhelp {

namespace {

enum class ReadResult { Ok, Gone, Denied, Failed };

ReadResult ResultOf(int error)
{
    switch (error) {
    case ENOENT:
    case ESRCH:
        return ReadResult::Gone;
    case EACCES:
    case EPERM:
        return ReadResult::Denied;
    default:
        return ReadResult::Failed;
    }
}

// A descriptor that closes itself.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The bytes of `name` in the process directory `directory`. With `stopAtNul` the read ends
// once a NUL has arrived, which is all of cmdline that is wanted.
ReadResult ReadFileAt(int directory, const char* name, std::string& text, bool stopAtNul = false)
{
    text.clear();
    FileDescriptor file(openat(directory, name, O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return ResultOf(errno);
    char buffer[4096];
    for (;;) {
        ssize_t count = read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return ResultOf(errno);
        }
        if (count == 0)
            return ReadResult::Ok;
        text.append(buffer, static_cast<size_t>(count));
        if (stopAtNul && std::find(buffer, buffer + count, '\0') != buffer + count)
            return ReadResult::Ok;
    }
}

// The target of the symbolic link `name` in `directory`.
ReadResult ReadLinkAt(int directory, const char* name, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t length = readlinkat(directory, name, buffer.data(), buffer.size());
        if (length < 0)
            return ResultOf(errno);
        if (static_cast<size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(length));
            return ReadResult::Ok;
        }
        buffer.resize(buffer.size() * 2);  // the target may have been cut: try a larger buffer
    }
}

// /proc/PID/stat: comm, ppid and num_threads. Failed also when the text is malformed.
ReadResult ReadStat(int directory, ProcessRecord& record, std::string& comm)
{
    std::string text;
    ReadResult read = ReadFileAt(directory, "stat", text);
    if (read != ReadResult::Ok)
        return read;
    std::optional<StatFields> stat = ParseStat(text);
    if (!stat)
        return ReadResult::Failed;
    comm = std::move(stat->comm);
    record.parentPid = stat->parentPid;
    record.threads = stat->threads;
    return ReadResult::Ok;
}

// /proc/PID/status: Name, PPid and Threads. Failed also when the text is malformed.
ReadResult ReadStatus(int directory, ProcessRecord& record, std::string& comm)
{
    std::string text;
    ReadResult read = ReadFileAt(directory, "status", text);
    if (read != ReadResult::Ok)
        return read;
    std::optional<StatusFields> status = ParseStatus(text);
    if (!status)
        return ReadResult::Failed;
    comm = std::move(status->name);
    record.parentPid = status->parentPid;
    record.threads = status->threads;
    return ReadResult::Ok;
}

// /proc/PID/exe: the program's path. Kernel threads and zombies have none, and another user's
// process may refuse it. The kernel marks the path of a program whose file was removed with
// " (deleted)"; the mark is dropped unless a file of that very name exists.
ReadResult ReadExe(int directory, std::string& path)
{
    ReadResult read = ReadLinkAt(directory, "exe", path);
    constexpr std::string_view kMark = " (deleted)";
    struct stat info;
    if (read == ReadResult::Ok && std::string_view(path).ends_with(kMark) && lstat(path.c_str(), &info) != 0)
        path.resize(path.size() - kMark.size());
    return read;
}

// /proc/PID/cmdline: the arguments, NUL-separated; only argv[0] is wanted. Empty for kernel
// threads and zombies.
ReadResult ReadCmdline(int directory, std::string& cmdline)
{
    return ReadFileAt(directory, "cmdline", cmdline, true);
}

// True when the process of `directory` ended while its smaps was read, so the text may be cut
// short: the process is gone, or it is a zombie now though mappings were still read. An empty
// smaps of a zombie or a kernel thread is whole.
bool EndedDuringRead(int directory, bool readNothing)
{
    std::string text;
    if (ReadFileAt(directory, "stat", text) == ReadResult::Gone)
        return true;
    std::optional<StatFields> stat = ParseStat(text);
    // state: Z (zombie) or X (dead) once the process has exited.
    return !readNothing && stat && (stat->state == 'Z' || stat->state == 'X');
}

int OpenProcessDirectory(const std::string& procRoot, uint32_t pid)
{
    return open((procRoot + "/" + std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::u16string CutImageName(std::u16string name)
{
    if (name.size() > kMaxImageName) {
        name.resize(kMaxImageName);
        if (name.back() >= 0xD800 && name.back() <= 0xDBFF)
            name.pop_back();
    }
    return name;
}

std::u16string ImageNameFromBytes(std::string_view bytes)
{
    return CutImageName(common::ToUtf16(bytes));
}

std::optional<ProcessRecord> ReadProcess(const std::string& procRoot, uint32_t pid)
{
    FileDescriptor directory(OpenProcessDirectory(procRoot, pid));
    if (directory.get() < 0)
        return std::nullopt;
    return ReadProcessIn(directory.get(), pid);
}

std::optional<ProcessRecord> ReadProcessIn(int directory, uint32_t pid)
{
    ProcessRecord record;
    record.pid = pid;
    std::string comm;
    ReadResult facts = ReadStat(directory, record, comm);
    // stat unreadable or odd: status carries the same three facts.
    if (facts != ReadResult::Gone && facts != ReadResult::Ok)
        facts = ReadStatus(directory, record, comm);
    if (facts != ReadResult::Ok)
        return std::nullopt;
    // comm is the whole name unless it may have been cut; then the exe link or argv[0] may
    // hold the rest of it.
    std::string exe;
    std::optional<std::string_view> exeLink;
    std::string cmdline;
    std::optional<std::string_view> arguments;
    if (CommMayBeCut(comm)) {
        if (ReadExe(directory, exe) == ReadResult::Ok)
            exeLink = exe;
        if (!exeLink || !BaseName(*exeLink).starts_with(comm)) {
            ReadResult read = ReadCmdline(directory, cmdline);
            if (read == ReadResult::Gone)
                return std::nullopt;
            if (read == ReadResult::Ok)
                arguments = cmdline;
        }
    }
    record.imageName = ImageNameFromBytes(ChooseImageName(exeLink, arguments, comm));
    return record;
}

std::vector<HeapRecord> HeapsFromMappings(const std::vector<SmapsMapping>& mappings)
{
    std::vector<HeapRecord> heaps;
    for (const SmapsMapping& mapping : mappings) {
        if (!IsHeapMapping(mapping) || mapping.end == mapping.start)
            continue;
        const uint64_t size = mapping.end - mapping.start;
        const uint64_t inUse = std::min(size, (mapping.privateCleanKb + mapping.privateDirtyKb) * 1024);
        HeapRecord heap;
        heap.id = mapping.start;
        heap.flags = mapping.path == "[heap]" ? HF32_DEFAULT : 0;
        if (inUse > 0)
            heap.blocks.push_back({mapping.start, inUse, LF32_FIXED});
        if (size > inUse)
            heap.blocks.push_back({mapping.start + inUse, size - inUse, LF32_FREE});
        heaps.push_back(std::move(heap));
    }
    return heaps;
}

std::optional<std::vector<HeapRecord>> ReadHeaps(const std::string& procRoot, uint32_t pid, DWORD& error)
{
    FileDescriptor directory(OpenProcessDirectory(procRoot, pid));
    if (directory.get() < 0) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    return ReadHeapsIn(directory.get(), error);
}

std::optional<std::vector<HeapRecord>> ReadHeapsIn(int directory, DWORD& error)
{
    std::string text;
    switch (ReadFileAt(directory, "smaps", text)) {
    case ReadResult::Ok:
        break;
    case ReadResult::Gone:
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    case ReadResult::Denied:
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    case ReadResult::Failed:
        error = ERROR_PARTIAL_COPY;
        return std::nullopt;
    }
    if (EndedDuringRead(directory, text.empty())) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    return HeapsFromMappings(ParseSmaps(text));
}

}  // namespace toolhelp
