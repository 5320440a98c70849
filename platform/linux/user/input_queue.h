// The input stage of the message queue (input.cpp): raw events from the display or a driver
// become mouse and keyboard messages for the windows of the thread that takes them.
#pragma once

#include <thread>

#include "window.h"

namespace user {

// The next input message for a window of `thread` that passes the filter; converts waiting
// raw events first. With `remove` false the message stays.
bool TakeInputMessage(std::thread::id thread, HWND filter, UINT first, UINT last, bool remove, MSG* out);
// True when a raw event waits that the thread's queue should take (one for its windows, or
// one for no window, which it drops). The caller holds the window manager's lock.
bool InputWaitingFor(std::thread::id thread);

POINT CursorPosition();

// Termination requests (termination.cpp): a descriptor that becomes readable when one came,
// or -1; taking the request clears it.
int TerminationFd();
bool TakeTerminationRequest();

}  // namespace user
