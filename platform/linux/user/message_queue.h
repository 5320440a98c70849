// The message queue of each thread that owns windows: sent messages from other threads,
// posted messages, the quit flag, and the wait that also watches input, the display and the
// clock. Paint and timer messages are generated when nothing else is waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "window.h"

namespace user {

// Runs `task` on `thread` between its messages (the way a sent message from another thread
// runs) and waits for it; while waiting, the caller's own queue keeps serving sent messages.
// Returns false when that thread has no queue or its queue has ended, or when `timeoutMs` (real
// time; -1 waits for ever) passed before the thread took the task, which then never runs.
bool RunOnThread(std::thread::id thread, const std::function<void()>& task, int timeoutMs = -1);

// A thread that has not looked at its queue for this long, and waits neither for messages nor
// for the reply to a send of its own, looks hung (SMTO_ABORTIFHUNG gives up on it at once).
constexpr int kHungAfterMs = 5000;
bool ThreadLooksHung(std::thread::id thread);

// True while the UI thread (`thread`) is blocked in a wait other than its message wait (a
// kernel wait): nothing will wake it but what it waits for.
bool ThreadBlockedOutsideMessageWait(std::thread::id thread);

// How many messages from other threads wait in the queue of `thread` (for tests that need a
// send to be pending before they go on).
size_t SentMessagesWaiting(std::thread::id thread);

// Wakes the queue of `thread` (a new message, damage, a timer), or every queue.
void WakeThread(std::thread::id thread);
void WakeAllQueues();
// Wakes every blocked queue but the caller's: after another thread changed shared state.
void WakeQueuesOfOtherThreads();

// Gives the calling thread its queue now, so that other threads can reach it at once.
void PrepareThreadQueue();

// Ends the calling thread's queue: its windows are destroyed and later sends to it fail.
void EndThreadQueue();

// Timers (timers.cpp), used by the queue.
struct DueTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TIMERPROC procedure = nullptr;
};
// The first timer of `thread` that is due now and matches the filter; with `remove` it is
// rescheduled one period from now.
std::optional<DueTimer> TakeDueTimer(std::thread::id thread, HWND filter, bool remove);
// Milliseconds until the first deadline of the thread's timers, or -1 when it has none.
int64_t MillisecondsToNextTimer(std::thread::id thread);
// The earliest deadline of any timer on the clock (sys::NowMs), for a driver stepping time.
// With `after`, the earliest deadline later than that.
std::optional<uint64_t> NextTimerDeadline(std::optional<uint64_t> after = std::nullopt);
void KillTimersOfThread(std::thread::id thread);
bool IsLiveTimer(HWND hwnd, UINT_PTR id, TIMERPROC procedure);
void KillTimersOfWindow(HWND hwnd);

// True when `hwnd` passes a message filter's window (the window itself or a descendant).
bool MatchesWindowFilter(HWND hwnd, HWND filter);

}  // namespace user
