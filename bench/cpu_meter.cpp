// Compares the idle-thread CPU meter with the kernel's own accounting of one CPU.
// Run pinned to one CPU (bench/cpu_meter does that): every 2 s it takes a real sample with
// SampleLoad and reads /proc/stat for that CPU, and prints both figures side by side.
//   cpu_meter measure <cpu> <samples>   the meter and /proc/stat, one line per sample
//   cpu_meter burn <percent>            a competing load: busy <percent> of every 10 ms
#include <sched.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "sampler/sampler.h"

namespace {

struct CpuTimes {
    unsigned long long busy = 0;
    unsigned long long total = 0;
};

// One "cpuN" line of /proc/stat: user nice system idle iowait irq softirq steal, in ticks.
CpuTimes ReadCpuTimes(int cpu)
{
    std::ifstream stat("/proc/stat");
    std::string line;
    std::string name = "cpu" + std::to_string(cpu);
    CpuTimes times;
    while (std::getline(stat, line)) {
        std::istringstream fields(line);
        std::string label;
        fields >> label;
        if (label != name)
            continue;
        unsigned long long value[8] = {};
        for (auto& v : value)
            fields >> v;
        unsigned long long idle = value[3] + value[4];
        times.total = value[0] + value[1] + value[2] + value[3] + value[4] + value[5] + value[6] + value[7];
        times.busy = times.total - idle;
    }
    return times;
}

// The idle thread's own CPU time in ms, from the meter's reading of it.
DWORD IdleThreadMs(HANDLE thread)
{
    FILETIME creation, exit, kernel, user;
    GetThreadTimes(thread, &creation, &exit, &kernel, &user);
    return FileTimesToMs(&kernel, &user);
}

double NowSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

int Burn(int percent)
{
    // Busy for `percent` of every 10 ms period, asleep for the rest.
    const double period = 0.010;
    for (;;) {
        double start = NowSeconds();
        while (NowSeconds() - start < period * percent / 100.0) {
        }
        double rest = period - (NowSeconds() - start);
        if (rest > 0) {
            timespec pause{0, static_cast<long>(rest * 1e9)};
            nanosleep(&pause, nullptr);
        }
    }
}

int Measure(int cpu, int samples)
{
    APPSTATE* state = static_cast<APPSTATE*>(LocalAlloc(LPTR, sizeof(APPSTATE)));
    SetUpAppState(state, nullptr);
    if (!StartIdleThread(state)) {
        std::fprintf(stderr, "cannot start the idle thread\n");
        return 1;
    }
    SampleLoad(state);  // the first sample has no interval; it starts the measurement
    CpuTimes before = ReadCpuTimes(cpu);
    DWORD idleBefore = IdleThreadMs(state->hIdleThread);
    std::printf("%8s %12s %14s %14s\n", "sample", "meter %", "/proc/stat %", "spinner %");
    for (int i = 1; i <= samples; ++i) {
        Sleep(state->uInterval);
        SampleLoad(state);
        CpuTimes after = ReadCpuTimes(cpu);
        DWORD idleAfter = IdleThreadMs(state->hIdleThread);
        // /proc/stat counts the spinning idle thread as busy time; its own share is taken
        // out, leaving what the other threads used, which is what the meter reports.
        double total = static_cast<double>(after.total - before.total);
        double spinner = (idleAfter - idleBefore) / 10.0;  // ms to ticks of 10 ms
        double others = total > 0 ? 100.0 * ((after.busy - before.busy) - spinner) / total : 0;
        double spinnerShare = total > 0 ? 100.0 * spinner / total : 0;
        std::printf("%8d %12d %14.1f %14.1f\n", i, state->cpuHistory[0], others, spinnerShare);
        std::fflush(stdout);
        before = after;
        idleBefore = idleAfter;
    }
    StopIdleThread(state);
    LocalFree(state);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "burn") == 0)
        return Burn(std::atoi(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "measure") == 0)
        return Measure(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s measure <cpu> <samples> | burn <percent>\n", argv[0]);
    return 2;
}
