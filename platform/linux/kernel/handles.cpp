// The process-wide table of kernel handles, CloseHandle, and the failure injection every
// kernel call asks first.
#include "handles.h"

#include "../common/handle_table.h"
#include "../system/simulated.h"

namespace kernel {

namespace {

// Kernel handle values are multiples of 4 from 0x1004 up, as on Windows; never 0 or -1.
common::HandleTable<KernelObject>& Table()
{
    static auto* table = new common::HandleTable<KernelObject>(0x1004, 4);  // lives as long as the process
    return *table;
}

uintptr_t ValueOf(HANDLE handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    return reinterpret_cast<HANDLE>(Table().Insert(std::move(object)));
}

std::shared_ptr<KernelObject> FindAnyObject(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = Table().Find(ValueOf(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

std::shared_ptr<KernelObject> FindObject(HANDLE handle, ObjectKind kind)
{
    std::shared_ptr<KernelObject> object = FindAnyObject(handle);
    if (object && object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

bool FailsByInjection(std::string_view call, DWORD error, long long argument)
{
    if (!sys::ShouldFail(call, argument))
        return false;
    SetLastError(error);
    return true;
}

}  // namespace kernel

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject)
{
    if (kernel::FailsByInjection("CloseHandle", ERROR_INVALID_HANDLE))
        return FALSE;
    // The object itself goes when the last holder lets go: a running thread keeps its own.
    if (!kernel::Table().Remove(reinterpret_cast<uintptr_t>(hObject))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
