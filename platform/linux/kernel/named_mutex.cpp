// CreateMutexW. A named mutex is a per-user name that lives as long as this process holds a
// handle to it: on the live system an abstract Unix socket bound to "w32-mutex/<uid>/<name>",
// which the kernel drops when the process ends, however it ends, and which leaves nothing on
// disk. In a simulated system names are known only inside the process.
// Not reproduced: ownership (waits, ReleaseMutex) and a handle keeping a name alive after the
// process that first created it has ended.
#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "../common/text.h"
#include "../system/simulated.h"
#include "handles.h"

namespace kernel {

namespace {

// A name used in this process: the socket that holds it (-1 when another process holds it,
// or in a simulated system) and the number of handles to it.
struct NameEntry {
    int socket = -1;
    int handles = 0;
};

std::mutex& RegistryMutex()
{
    static auto* mutex = new std::mutex();  // lives as long as the process
    return *mutex;
}

std::map<std::u16string, NameEntry>& Registry()
{
    static auto* registry = new std::map<std::u16string, NameEntry>();
    return *registry;
}

// The abstract socket address of a name. A name too long for the address keeps its start and
// adds a hash of the whole.
socklen_t AddressOf(const std::u16string& name, sockaddr_un* address)
{
    std::string path = "w32-mutex/" + std::to_string(getuid()) + "/" + common::ToUtf8(name);
    const size_t room = sizeof address->sun_path - 1;  // after the leading zero byte
    if (path.size() > room) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a
        for (unsigned char byte : path)
            hash = (hash ^ byte) * 1099511628211ull;
        char suffix[20];
        std::snprintf(suffix, sizeof suffix, "#%016llx", static_cast<unsigned long long>(hash));
        path.resize(room - std::char_traits<char>::length(suffix));
        path += suffix;
    }
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    address->sun_path[0] = 0;
    path.copy(address->sun_path + 1, path.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
}

// Binds the name's socket. 1: this process now holds the name; 0: another process holds it;
// -1: failure.
int ClaimName(const std::u16string& name, int* socketOut)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address;
    socklen_t length = AddressOf(name, &address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        *socketOut = fd;
        return 1;
    }
    const bool taken = errno == EADDRINUSE;
    close(fd);
    return taken ? 0 : -1;
}

struct Mutex : KernelObject {
    static constexpr ObjectKind Kind = ObjectKind::Mutex;
    explicit Mutex(std::u16string mutexName, bool isNamed)
        : KernelObject(Kind), name(std::move(mutexName)), named(isNamed) {}

    ~Mutex() override
    {
        if (!named)
            return;
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Registry().find(name);
        if (it == Registry().end() || --it->second.handles > 0)
            return;
        if (it->second.socket >= 0)
            close(it->second.socket);
        Registry().erase(it);
    }

    const std::u16string name;
    const bool named;
};

}  // namespace

}  // namespace kernel

extern "C" HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName)
{
    using namespace kernel;
    if (kernel::FailsByInjection("CreateMutexW", ERROR_ACCESS_DENIED))
        return nullptr;
    if (!lpName) {
        SetLastError(ERROR_SUCCESS);
        return AddHandle(std::make_shared<Mutex>(std::u16string(), false));
    }
    std::u16string name(common::View(lpName));
    bool existed;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Registry().find(name);
        existed = it != Registry().end();
        if (existed) {
            // If the process that held the name has ended, this process's handles keep it now.
            if (it->second.socket < 0 && !sys::IsSimulated())
                ClaimName(name, &it->second.socket);
            ++it->second.handles;
        } else {
            NameEntry entry;
            if (!sys::IsSimulated()) {
                int claimed = ClaimName(name, &entry.socket);
                if (claimed < 0) {
                    SetLastError(ERROR_ACCESS_DENIED);
                    return nullptr;
                }
                existed = claimed == 0;
            }
            entry.handles = 1;
            Registry().emplace(name, entry);
        }
    }
    HANDLE handle = AddHandle(std::make_shared<Mutex>(std::move(name), true));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}
