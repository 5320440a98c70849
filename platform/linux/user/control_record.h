// Every control keeps its record (its per-window state) behind the first pointer of its
// window's extra bytes, from WM_NCCREATE to WM_NCDESTROY.
#pragma once

#include "../include/w32/user.h"

namespace user {

// The control's record, or null before WM_NCCREATE and after WM_NCDESTROY.
template <typename Record>
Record* ControlRecord(HWND hwnd)
{
    return reinterpret_cast<Record*>(GetWindowLongPtrW(hwnd, 0));
}

template <typename Record>
Record* AttachControlRecord(HWND hwnd, Record* record)
{
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(record));
    return record;
}

// Frees the record; later messages find none and go to the default procedure.
template <typename Record>
void DetachControlRecord(HWND hwnd)
{
    delete ControlRecord<Record>(hwnd);
    SetWindowLongPtrW(hwnd, 0, 0);
}

}  // namespace user
