// The Process page's refresh and heap sum over the simulated system, on the headless display:
// what one tick costs with the most rows the page lists (255), when nothing changed and when
// every process was replaced, and a heap walk of many blocks.
#include <benchmark/benchmark.h>

#include <string>

#include "display/display.h"
#include "pages/process/process_list.h"
#include "pages/process/process_memory.h"
#include "system/simulated.h"
#include "system/ui_thread.h"
#include "user/message_queue.h"

namespace {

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

// The calling thread runs windows on the headless display with the simulated system.
bool PrepareUi()
{
    static bool prepared = [] {
        sys::UseSimulatedSystem();
        std::string why;
        if (!display::Open(&why))
            return false;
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

// 255 listed processes, the same at every tick: 255 look-ups, nothing added or deleted.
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
BENCHMARK(BM_RefreshUnchanged)->Arg(16)->Arg(255)->Unit(benchmark::kMicrosecond);

// Every listed process replaced between two ticks: 255 rows added on top and 255 deleted, the
// prune starting again from the top after each deletion.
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
BENCHMARK(BM_RefreshAllReplaced)->Arg(16)->Arg(255)->Unit(benchmark::kMicrosecond);

// The heap sum of one process with heaps x blocks blocks.
void BM_HeapSum(benchmark::State& state)
{
    sys::UseSimulatedSystem();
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

}  // namespace

BENCHMARK_MAIN();
