// GlobalMemoryStatus from /proc/meminfo and the process's address-space limits, or the
// simulated system's scripted figures.
#include "memory_status.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../include/w32/kernel.h"
#include "../system/simulated.h"

namespace kernel {

namespace {

// The user address space of a 64-bit Linux process (47 bits), used when no limit is set.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

// The value of a "Name:   1234 kB" line, or nothing when the line is not of that form.
bool ReadKilobytes(std::string_view line, std::string_view name, uint64_t* value)
{
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
        return false;
    std::string_view rest = line.substr(name.size() + 1);
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos || rest[start] < '0' || rest[start] > '9')
        return false;
    uint64_t number = 0;
    for (size_t i = start; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        if (number > (UINT64_MAX - 9) / 10)
            return false;  // absurdly large: treat as malformed
        number = number * 10 + static_cast<uint64_t>(rest[i] - '0');
    }
    *value = number;
    return true;
}

// A small /proc file whole (at most 64 KB); empty when it cannot be read. Plain reads: this
// runs on every tick, and a stream would cost more than the read itself.
std::string ReadSmallFile(const char* path)
{
    std::string text;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0 || text.size() + static_cast<size_t>(got) > 65536)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// Bytes the process may still map: its address-space limit (or the whole user space) less
// what it has mapped (the first figure of /proc/self/statm, VmSize in pages).
void ReadVirtualFigures(uint64_t* total, uint64_t* available)
{
    rlimit limit{};
    *total = (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ? limit.rlim_cur
                                                                                     : kUserAddressSpace;
    std::string statm = ReadSmallFile("/proc/self/statm");
    const uint64_t mapped = std::strtoull(statm.c_str(), nullptr, 10) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    *available = mapped < *total ? *total - mapped : 0;
}

}  // namespace

MeminfoFigures ParseMeminfo(std::string_view text)
{
    MeminfoFigures figures;
    bool haveAvailable = false;
    uint64_t freeKb = 0, buffersKb = 0, cachedKb = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ReadKilobytes(line, "MemTotal", &figures.totalKb);
        haveAvailable |= ReadKilobytes(line, "MemAvailable", &figures.availableKb);
        ReadKilobytes(line, "MemFree", &freeKb);
        ReadKilobytes(line, "Buffers", &buffersKb);
        ReadKilobytes(line, "Cached", &cachedKb);
        ReadKilobytes(line, "SwapTotal", &figures.swapTotalKb);
        ReadKilobytes(line, "SwapFree", &figures.swapFreeKb);
    }
    if (!haveAvailable)
        figures.availableKb = freeKb + buffersKb + cachedKb;
    if (figures.availableKb > figures.totalKb)
        figures.availableKb = figures.totalKb;
    if (figures.swapFreeKb > figures.swapTotalKb)
        figures.swapFreeKb = figures.swapTotalKb;
    return figures;
}

uint32_t MemoryLoadPercent(uint64_t totalKb, uint64_t availableKb)
{
    if (totalKb == 0 || availableKb >= totalKb)
        return 0;
    return static_cast<uint32_t>(static_cast<unsigned __int128>(totalKb - availableKb) * 100 / totalKb);
}

}  // namespace kernel

extern "C" void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer)
{
    if (!lpBuffer)
        return;
    MEMORYSTATUS status{};
    status.dwLength = sizeof(MEMORYSTATUS);
    if (sys::IsSimulated()) {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        status.dwMemoryLoad = system.memoryLoad;
        status.dwTotalPhys = system.totalPhys;
        status.dwAvailPhys = system.availPhys;
        status.dwTotalPageFile = system.totalPageFile;
        status.dwAvailPageFile = system.availPageFile;
        status.dwTotalVirtual = system.totalVirtual;
        status.dwAvailVirtual = system.availVirtual;
        *lpBuffer = status;
        return;
    }
    kernel::MeminfoFigures figures = kernel::ParseMeminfo(kernel::ReadSmallFile("/proc/meminfo"));
    status.dwMemoryLoad = kernel::MemoryLoadPercent(figures.totalKb, figures.availableKb);
    status.dwTotalPhys = figures.totalKb * 1024;
    status.dwAvailPhys = figures.availableKb * 1024;
    // The commit limit of the desktop system: physical memory plus swap.
    status.dwTotalPageFile = (figures.totalKb + figures.swapTotalKb) * 1024;
    status.dwAvailPageFile = (figures.availableKb + figures.swapFreeKb) * 1024;
    uint64_t totalVirtual = 0, availableVirtual = 0;
    kernel::ReadVirtualFigures(&totalVirtual, &availableVirtual);
    status.dwTotalVirtual = totalVirtual;
    status.dwAvailVirtual = availableVirtual;
    *lpBuffer = status;
}
