// The kernel's handle table: threads, processes, mutexes and other families' objects (such as
// snapshots) live behind opaque HANDLE values that CloseHandle releases.
#pragma once

#include <memory>
#include <string_view>

#include "../include/w32/kernel.h"

namespace kernel {

enum class ObjectKind { Thread, Process, Mutex, Snapshot };

// Every object behind a kernel handle derives from this; a derived type names its own kind in
// `static constexpr ObjectKind Kind` so that FindObject<T> can check it.
struct KernelObject {
    explicit KernelObject(ObjectKind objectKind) : kind(objectKind) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    const ObjectKind kind;
};

// Gives the object a new handle value (never reused within the process).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind `handle` when it is of `kind`; otherwise null, with ERROR_INVALID_HANDLE
// set as the last error.
std::shared_ptr<KernelObject> FindObject(HANDLE handle, ObjectKind kind);

// The object behind `handle` whatever its kind; null (and ERROR_INVALID_HANDLE) when none.
std::shared_ptr<KernelObject> FindAnyObject(HANDLE handle);

// True, with `error` as the last error, when the simulated system makes `call` (with
// `argument`) fail now. Every kernel call that can fail asks this first.
bool FailsByInjection(std::string_view call, DWORD error, long long argument = 0);

template <typename Object>
std::shared_ptr<Object> FindObject(HANDLE handle)
{
    return std::static_pointer_cast<Object>(FindObject(handle, Object::Kind));
}

}  // namespace kernel
