// The simulated system's state and its failure injection.
#include "simulated.h"

#include <atomic>

namespace sys {

namespace {

std::atomic<bool> g_simulated{false};
SimulatedSystem* g_system = nullptr;

}  // namespace

bool IsSimulated()
{
    return g_simulated.load(std::memory_order_relaxed);
}

void UseSimulatedSystem()
{
    if (!g_system)
        g_system = new SimulatedSystem();  // lives as long as the process
    g_simulated = true;
}

SimulatedSystem& Simulated()
{
    return *g_system;
}

SimulatedWindow* SimulatedSystem::FindWindowByKey(uint64_t key)
{
    for (auto& window : windows)
        if (window.key == key)
            return &window;
    return nullptr;
}

uint64_t NewSimulatedProcessIdentity()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

SimulatedProcess* SimulatedSystem::FindProcess(uint32_t pid)
{
    for (auto& process : processes)
        if (process.pid == pid)
            return &process;
    return nullptr;
}

void SimulatedSystem::Fail(std::string_view call, int times)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    failures.push_back({std::string(call), 0, true, times});
}

void SimulatedSystem::FailWith(std::string_view call, long long argument, int times)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    failures.push_back({std::string(call), argument, false, times});
}

bool ShouldFail(std::string_view call, long long argument)
{
    if (!IsSimulated())
        return false;
    SimulatedSystem& system = Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    for (auto& failure : system.failures) {
        if (failure.call != call || failure.times == 0)
            continue;
        if (!failure.anyArgument && failure.argument != argument)
            continue;
        if (failure.times > 0)
            --failure.times;
        return true;
    }
    return false;
}

}  // namespace sys
