// SetTimer and KillTimer on the clock of sys::NowMs (scripted in tests). A due timer yields one
// WM_TIMER when its thread's queue has nothing else; it is then due again one period later,
// so periods missed while the thread was busy are not queued up.
#include <algorithm>
#include <mutex>
#include <vector>

#include "../include/w32/kernel.h"
#include "../system/clock.h"
#include "message_queue.h"

namespace user {

namespace {

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    TIMERPROC procedure = nullptr;
    uint64_t period = 0;
    uint64_t due = 0;
    std::thread::id thread;
};

std::mutex g_mutex;
std::vector<Timer> g_timers;  // in creation order
UINT_PTR g_nextThreadTimerId = 0x7FF0;

constexpr UINT kShortestPeriod = 10;
constexpr UINT kLongestPeriod = 0x7FFFFFFF;

}  // namespace

std::optional<DueTimer> TakeDueTimer(std::thread::id thread, HWND filter, bool remove)
{
    uint64_t now = sys::NowMs();
    std::lock_guard<std::mutex> lock(g_mutex);
    Timer* earliest = nullptr;
    for (auto& timer : g_timers) {
        if (timer.thread != thread || timer.due > now || !MatchesWindowFilter(timer.hwnd, filter))
            continue;
        if (!earliest || timer.due < earliest->due)
            earliest = &timer;
    }
    if (!earliest)
        return std::nullopt;
    if (remove)
        earliest->due = now + earliest->period;
    return DueTimer{earliest->hwnd, earliest->id, earliest->procedure};
}

int64_t MillisecondsToNextTimer(std::thread::id thread)
{
    uint64_t now = sys::NowMs();
    std::lock_guard<std::mutex> lock(g_mutex);
    int64_t best = -1;
    for (auto& timer : g_timers) {
        if (timer.thread != thread)
            continue;
        int64_t wait = timer.due > now ? static_cast<int64_t>(timer.due - now) : 0;
        if (best < 0 || wait < best)
            best = wait;
    }
    return best;
}

std::optional<uint64_t> NextTimerDeadline(std::optional<uint64_t> after)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<uint64_t> best;
    for (auto& timer : g_timers)
        if ((!after || timer.due > *after) && (!best || timer.due < *best))
            best = timer.due;
    return best;
}

void KillTimersOfThread(std::thread::id thread)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& timer) { return timer.thread == thread; }),
                   g_timers.end());
}

bool IsLiveTimer(HWND hwnd, UINT_PTR id, TIMERPROC procedure)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::any_of(g_timers.begin(), g_timers.end(), [&](const Timer& timer) {
        return timer.hwnd == hwnd && timer.id == id && timer.procedure == procedure;
    });
}

void KillTimersOfWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& timer) { return timer.hwnd == hwnd; }),
                   g_timers.end());
}

}  // namespace user

using namespace user;

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    std::thread::id thread = std::this_thread::get_id();
    if (hWnd) {
        auto window = FindWindowRecord(hWnd);
        if (!window || window->destroying || window->thread != thread) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    uint64_t period = std::clamp(uElapse, kShortestPeriod, kLongestPeriod);
    UINT_PTR result = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto existing = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& timer) {
            return timer.hwnd == hWnd && timer.id == nIDEvent && (hWnd || timer.thread == thread);
        });
        Timer timer;
        timer.hwnd = hWnd;
        timer.id = (hWnd || existing != g_timers.end()) ? nIDEvent : g_nextThreadTimerId++;
        timer.procedure = lpTimerFunc;
        timer.period = period;
        timer.due = sys::NowMs() + period;
        timer.thread = thread;
        if (existing != g_timers.end())
            *existing = timer;
        else
            g_timers.push_back(timer);
        result = hWnd ? (nIDEvent ? nIDEvent : 1) : timer.id;
    }
    WakeThread(thread);
    return result;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    std::thread::id thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& timer) {
        return timer.hwnd == hWnd && timer.id == uIDEvent && (hWnd || timer.thread == thread);
    });
    if (it == g_timers.end())
        return FALSE;
    g_timers.erase(it);
    return TRUE;
}
