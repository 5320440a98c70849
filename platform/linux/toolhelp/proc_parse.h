// Parsers of the /proc texts that snapshots read: one small function per file, each taking
// the file's bytes and returning the fields, or nothing when the text is not what it should be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolhelp {

// Fields of /proc/PID/stat.
struct StatFields {
    uint32_t pid = 0;
    std::string comm;  // raw bytes, at most 15 on Linux, may hold spaces and parentheses
    char state = '?';
    uint32_t parentPid = 0;
    uint32_t threads = 0;
};
std::optional<StatFields> ParseStat(std::string_view text);

// Fields of /proc/PID/status.
struct StatusFields {
    std::string name;  // with the kernel's escapes of newline and backslash undone
    uint32_t parentPid = 0;
    uint32_t threads = 0;
};
std::optional<StatusFields> ParseStatus(std::string_view text);

// One mapping of /proc/PID/smaps with the fields the heap walk needs.
struct SmapsMapping {
    uint64_t start = 0;
    uint64_t end = 0;
    bool writable = false;
    bool isPrivate = false;
    std::string path;  // empty for an anonymous mapping
    uint64_t privateCleanKb = 0;
    uint64_t privateDirtyKb = 0;
};
// Every well-formed mapping in file order; a mapping whose header line is malformed is left out
// together with its field lines, and a field that is missing or malformed counts as 0.
std::vector<SmapsMapping> ParseSmaps(std::string_view text);

// The mappings that make up a process's heap memory: [heap] and anonymous memory (unnamed, or
// named by the process with prctl as [anon:...]) that is private and writable.
bool IsHeapMapping(const SmapsMapping& mapping);

// argv[0] of /proc/PID/cmdline (the bytes up to the first NUL); empty when there is none.
std::string_view FirstArgument(std::string_view cmdline);

// What follows the last '/' of a path.
std::string_view BaseName(std::string_view path);

// True when comm may be the kernel's cut of a longer name: it keeps 15 bytes of a program's
// name. A longer comm is a kernel thread's, named in full (or as far as 63 bytes), which no
// other file would carry on.
bool CommMayBeCut(std::string_view comm);

// The image name of a process: comm, unless it may have been cut; then the base name of the
// exe link where it begins with comm, else that of argv[0] where it begins with comm, else
// comm. An absent source is passed over; so is one that names something else (a script's
// interpreter, a process that renamed itself).
std::string ChooseImageName(std::optional<std::string_view> exeLink, std::optional<std::string_view> cmdline,
                            std::string_view comm);

}  // namespace toolhelp
