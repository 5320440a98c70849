// The Process page's costs. Three modes:
//   process_refresh [benchmark flags]  the refresh over the simulated system (Google Benchmark):
//                                      255 and 600 rows unchanged and all replaced, and a heap sum
//   process_refresh live N [rounds]    on the live system, with N processes running: the CPU
//                                      time of a process snapshot against that of
//                                      `ps -e -o pid=,comm=,nlwp=` in the same run, and of one
//                                      whole tick of the Process page (snapshot, rows, memory
//                                      line, painting, and the X server's share of presenting
//                                      when DISPLAY is set)
//   process_refresh snapshots COUNT    takes COUNT snapshots and nothing else, for strace -c
// Where it may, the live mode runs in a process-id namespace of its own with a /proc of its
// own, so that exactly N processes are listed; elsewhere it adds processes to the host's.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "display/display.h"
#include "pages/process/process_list.h"
#include "pages/process/process_memory.h"
#include "pages/process/process_page.h"
#include "resource.h"
#include "system/simulated.h"
#include "system/ui_thread.h"
#include "user/message_queue.h"

namespace {

// ---- The simulated system ----

// The processes firstPid, firstPid + 1, ... as the snapshot's table.
void SetProcessTable(uint32_t firstPid, int count)
{
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    system.processes.clear();
    for (int index = 0; index < count; ++index) {
        sys::SimulatedProcess process;
        process.pid = firstPid + static_cast<uint32_t>(index);
        process.exeName = u"process.exe";
        process.threads = 3;
        system.processes.push_back(process);
    }
}

// The calling thread runs windows on the display (headless over the simulated system).
bool PrepareUi()
{
    static bool prepared = [] {
        std::string why;
        if (!display::Open(&why)) {
            std::fprintf(stderr, "no display: %s\n", why.c_str());
            return false;
        }
        sys::SetUiThread();
        user::PrepareThreadQueue();
        INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    return prepared;
}

HWND MakeProcessList()
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
                                230, 220, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetupProcessList(list);
    return list;
}

// The same processes at every tick: one look-up per process, nothing added or deleted.
void BM_RefreshUnchanged(benchmark::State& state)
{
    if (!PrepareUi()) {
        state.SkipWithError("no display");
        return;
    }
    SetProcessTable(1000, static_cast<int>(state.range(0)));
    HWND list = MakeProcessList();
    RefreshProcessList(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(RefreshProcessList(list));
    DestroyWindow(list);
}
BENCHMARK(BM_RefreshUnchanged)->Arg(16)->Arg(255)->Arg(600)->Unit(benchmark::kMicrosecond);

// Every listed process replaced between two ticks: as many rows added on top as deleted.
void BM_RefreshAllReplaced(benchmark::State& state)
{
    if (!PrepareUi()) {
        state.SkipWithError("no display");
        return;
    }
    int count = static_cast<int>(state.range(0));
    HWND list = MakeProcessList();
    uint32_t firstPid = 1000;
    SetProcessTable(firstPid, count);
    RefreshProcessList(list);
    for (auto _ : state) {
        state.PauseTiming();
        firstPid = firstPid == 1000 ? 5000 : 1000;
        SetProcessTable(firstPid, count);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RefreshProcessList(list));
    }
    DestroyWindow(list);
}
BENCHMARK(BM_RefreshAllReplaced)->Arg(16)->Arg(255)->Arg(600)->Unit(benchmark::kMicrosecond);

// The heap sum of one process with heaps x blocks blocks.
void BM_HeapSum(benchmark::State& state)
{
    {
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        system.processes.clear();
        sys::SimulatedProcess process;
        process.pid = 77;
        process.heaps.assign(static_cast<size_t>(state.range(0)),
                             std::vector<sys::SimulatedHeapBlock>(static_cast<size_t>(state.range(1)), {4096, 1}));
        system.processes.push_back(process);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(GetProcessHeapBytes(77));
}
BENCHMARK(BM_HeapSum)->Args({1, 100})->Args({8, 1000})->Unit(benchmark::kMicrosecond);

// ---- The live system ----

// CPU time of the calling thread, in user space and in the kernel, in ms.
struct CpuMs {
    double user = 0;
    double kernel = 0;
    double Total() const { return user + kernel; }
};

CpuMs ThreadCpu()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3,
            usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3};
}

CpuMs operator-(const CpuMs& after, const CpuMs& before)
{
    return {after.user - before.user, after.kernel - before.kernel};
}

CpuMs& operator+=(CpuMs& sum, const CpuMs& more)
{
    sum.user += more.user;
    sum.kernel += more.kernel;
    return sum;
}

CpuMs operator/(const CpuMs& sum, int count)
{
    return {sum.user / count, sum.kernel / count};
}

int CountProcesses()
{
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::string name = entry.path().filename().string();
        count += !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    }
    return count;
}

// Children that wait to be ended; they end with this process. As on a desktop, about one in
// five has a name longer than the 15 bytes that comm keeps, so its snapshot reads more.
std::vector<pid_t> StartSleepers(int count)
{
    std::vector<pid_t> sleepers;
    for (int i = 0; i < count; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            prctl(PR_SET_NAME, i % 5 == 0 ? "a-longer-program-name" : "sleeper");
            for (;;)
                pause();
        }
        if (pid < 0)
            break;
        sleepers.push_back(pid);
    }
    return sleepers;
}

void EndSleepers(const std::vector<pid_t>& sleepers)
{
    for (pid_t pid : sleepers)
        kill(pid, SIGKILL);
    for (pid_t pid : sleepers)
        waitpid(pid, nullptr, 0);
}

// One snapshot of every process, walked to its end; the number of records.
[[gnu::noinline]] int TakeSnapshot()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        ++count;
    CloseToolhelp32Snapshot(snapshot);
    return count;
}

// One run of ps, its output thrown away; the CPU time it took, in ms (negative on failure).
double RunPs()
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execlp("ps", "ps", "-e", "-o", "pid=,comm=,nlwp=", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The Process page in a 240-pixel host, as the main window holds it, on the Process tab.
HWND MakeProcessPage(APPSTATE* state)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND host = CreateWindowExW(0, u"Static", u"Pelltrix", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr,
                                instance, nullptr);
    HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_PROCESS), RT_DIALOG));
    HWND page = CreateDialogIndirectParamW(instance, (LPCDLGTEMPLATEW)LockResource(data), host, ProcessPageDlgProc, 0);
    if (!page)
        return nullptr;
    SendMessageW(page, WM_ATTACHSTATE, (WPARAM)state, 0);
    MoveWindow(page, 4, 24, 232, 272, TRUE);
    ShowWindow(page, SW_SHOWNORMAL);
    PumpMessages();
    return page;
}

// One forwarded tick and the painting it causes. Kept a function of its own, so that
// callgrind --toggle-collect='*TickProcessPage*' can count its instructions.
[[gnu::noinline]] void TickProcessPage(HWND page)
{
    SendMessageW(page, WM_TIMER, IDT_SAMPLE, 0);
    PumpMessages();
}

int RunLive(int wanted, int rounds)
{
    // A namespace of its own where the machine allows one: exactly `wanted` processes.
    bool isolated = unshare(CLONE_NEWPID | CLONE_NEWNS) == 0;
    if (isolated) {
        pid_t first = fork();
        if (first > 0) {
            int status = 0;
            waitpid(first, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        if (first < 0)
            return 1;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        isolated = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
        if (!isolated) {
            std::fprintf(stderr, "cannot mount a /proc of its own: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::vector<pid_t> sleepers = StartSleepers(std::max(0, wanted - CountProcesses()));
    int listed = TakeSnapshot();
    std::printf("== %d processes (%s)\n", listed,
                isolated ? "a process-id namespace of its own" : "the host's, topped up: no namespace allowed");

    // The snapshot and ps, taken in turns so that both meet the same load.
    const int snapshotsPerRound = 20;
    CpuMs snapshotCpu;
    double psMs = 0;
    int psRuns = 0;
    for (int round = 0; round < rounds; ++round) {
        CpuMs before = ThreadCpu();
        for (int i = 0; i < snapshotsPerRound; ++i)
            TakeSnapshot();
        snapshotCpu += ThreadCpu() - before;
        double ps = RunPs();
        if (ps >= 0) {
            psMs += ps;
            ++psRuns;
        }
    }
    CpuMs perSnapshot = snapshotCpu / (rounds * snapshotsPerRound);
    std::printf("snapshot                   %8.3f ms CPU (%.3f user, %.3f kernel)\n", perSnapshot.Total(),
                perSnapshot.user, perSnapshot.kernel);
    if (psRuns > 0) {
        double perPs = psMs / psRuns;
        std::printf("ps -e -o pid=,comm=,nlwp=  %8.3f ms CPU\n", perPs);
        std::printf("snapshot / ps              %8.3f        (goal <= 0.25)\n", perSnapshot.Total() / perPs);
    } else {
        std::printf("ps could not be run\n");
    }

    // Whole ticks of the page on view.
    APPSTATE state{};
    HWND page = PrepareUi() ? MakeProcessPage(&state) : nullptr;
    if (page) {
        const int ticks = rounds * 10;
        CpuMs before = ThreadCpu();
        for (int i = 0; i < ticks; ++i)
            TickProcessPage(page);
        CpuMs perTick = (ThreadCpu() - before) / ticks;
        std::printf("Process page tick          %8.3f ms CPU (%.3f user, %.3f kernel)\n", perTick.Total(), perTick.user,
                    perTick.kernel);
        std::printf("  = %.3f %% of a core every 2000 ms (goal <= 0.3 %% at 300 processes), painting on the %s\n",
                    perTick.Total() / 2000 * 100,
                    display::Current() == display::Kind::X11 ? "X11 display (the X server's own work not counted)"
                                                             : "headless display");
    } else {
        std::printf("no display for the page\n");
    }
    EndSleepers(sleepers);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "live") == 0)
        return RunLive(std::atoi(argv[2]), argc >= 4 ? std::max(1, std::atoi(argv[3])) : 10);
    if (argc >= 3 && std::strcmp(argv[1], "snapshots") == 0) {
        int count = std::atoi(argv[2]);
        int listed = 0;
        for (int i = 0; i < count; ++i)
            listed = TakeSnapshot();
        std::printf("%d snapshots of %d processes\n", count, listed);
        return 0;
    }
    sys::UseSimulatedSystem();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
