// Reading processes and heaps from a /proc tree into the records that snapshots hold. The root
// is a parameter so that a prepared tree of odd files can stand in for /proc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../include/w32/base.h"
#include "proc_parse.h"

namespace toolhelp {

// Longest image name a PROCESSENTRY32W holds, without its terminating zero.
constexpr size_t kMaxImageName = 259;

struct ProcessRecord {
    uint32_t pid = 0;
    uint32_t parentPid = 0;
    uint32_t threads = 0;
    std::u16string imageName;
};

struct HeapBlockRecord {
    uint64_t address = 0;
    uint64_t size = 0;
    DWORD flags = 0;  // LF32_FIXED or LF32_FREE
};

struct HeapRecord {
    uint64_t id = 0;   // the mapping's start address
    DWORD flags = 0;   // HF32_DEFAULT for [heap]
    std::vector<HeapBlockRecord> blocks;
};

// The image name as UTF-16 (bytes that are not UTF-8 become U+FFFD), cut to kMaxImageName
// characters without leaving half a surrogate pair at the end.
std::u16string ImageNameFromBytes(std::string_view bytes);
std::u16string CutImageName(std::u16string name);

// One process of the tree; nothing when it has gone or none of its files tells its name and
// thread count.
std::optional<ProcessRecord> ReadProcess(const std::string& procRoot, uint32_t pid);
// The same through a descriptor of the process's directory opened before: every file then comes
// from that very process, and none once it has ended, even if its id is in use again.
std::optional<ProcessRecord> ReadProcessIn(int directory, uint32_t pid);

// The heaps of one process from its smaps; nothing (with a Win32 error) when the file cannot be
// read: the process has gone (ERROR_INVALID_PARAMETER), belongs to someone the caller may not
// inspect (ERROR_ACCESS_DENIED) or the read broke off (ERROR_PARTIAL_COPY).
std::optional<std::vector<HeapRecord>> ReadHeaps(const std::string& procRoot, uint32_t pid, DWORD& error);
std::optional<std::vector<HeapRecord>> ReadHeapsIn(int directory, DWORD& error);

// Heaps and blocks from parsed mappings: one heap per heap mapping, an in-use block of its
// private resident bytes and a free block of the rest, each only when not empty.
std::vector<HeapRecord> HeapsFromMappings(const std::vector<SmapsMapping>& mappings);

}  // namespace toolhelp
