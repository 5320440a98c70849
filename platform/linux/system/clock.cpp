// The boot-time clock, or the scripted clock of the simulated system.
#include "clock.h"

#include <time.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "simulated.h"

namespace sys {

namespace {

// The scripted clock starts as if the system had been up for 100 seconds.
std::atomic<uint64_t> g_scriptedMs{100000};

std::mutex g_wakeMutex;
std::vector<std::function<void()>> g_wakeFunctions;

void WakeWaiters()
{
    std::vector<std::function<void()>> wake;
    {
        std::lock_guard<std::mutex> lock(g_wakeMutex);
        wake = g_wakeFunctions;
    }
    for (auto& function : wake)
        function();
}

}  // namespace

uint64_t NowMs()
{
    if (IsSimulated())
        return g_scriptedMs.load();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void AdvanceClock(uint64_t ms)
{
    g_scriptedMs += ms;
    WakeWaiters();
}

void SetClock(uint64_t ms)
{
    g_scriptedMs = ms;
    WakeWaiters();
}

void OnClockAdvanced(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(g_wakeMutex);
    g_wakeFunctions.push_back(std::move(wake));
}

}  // namespace sys
