// The kernel over the simulated system: waits and the tick count on the scripted clock,
// scripted CPU times and memory figures, the simulated process table, names kept inside the
// process, and failure injection.
#include <gtest/gtest.h>

#include "common/text.h"
#include "kernel_test_support.h"
#include "system/clock.h"
#include "system/simulated.h"
#include "system/ui_thread.h"

using namespace kernel_test;

namespace {

// The whole executable runs on the simulated system, chosen before any platform call.
const bool g_simulated = (sys::UseSimulatedSystem(), true);

DWORD WINAPI ReturnAtOnce(LPVOID)
{
    return 9;
}

// Runs a blocking call on a thread that acts as the program's UI thread, so that the test can
// see it block and wake.
class UiThreadCall {
public:
    explicit UiThreadCall(std::function<DWORD()> call)
        : thread_([this, call] {
              sys::SetUiThread();
              result_ = call();
              done_ = true;
          })
    {
    }
    ~UiThreadCall()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }
    DWORD Join()
    {
        thread_.join();
        return result_;
    }

private:
    std::atomic<bool> done_{false};
    DWORD result_ = 0;
    std::thread thread_;
};

// Waits until the UI thread is blocked again after `count` blocks: it woke, found its wait not
// over, and went back to sleep.
void ExpectBlockedAgain(uint64_t count)
{
    EXPECT_TRUE(sys::WaitUntilUiBlocked(count, 10000)) << "the wait did not block (again)";
}

// Each test starts from a plain simulated system, also when all run in one process.
class KernelSimulated : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_simulated);
        sys::SimulatedSystem& system = sys::Simulated();
        std::lock_guard<std::recursive_mutex> lock(system.mutex);
        system.holdThreadExit = false;
        system.threadCpu100ns.clear();
        system.processes.clear();
        system.failures.clear();
    }
};

}  // namespace

// A wait for a thread that never ends (held by the simulation) times out exactly when the
// scripted clock has passed its timeout, and not a millisecond before.
TEST_F(KernelSimulated, WaitForAHeldThreadTimesOutOnTheScriptedClock)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().holdThreadExit = true;
    }
    struct Case {
        DWORD timeout;
        std::vector<uint64_t> stepsShort;  // moves that leave the wait blocked
    };
    const Case cases[] = {{1000, {999}}, {3000, {1000, 1000, 999}}, {1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        HANDLE thread = CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        uint64_t count = sys::UiBlockCount();
        UiThreadCall wait([&] { return WaitForSingleObject(thread, c.timeout); });
        ExpectBlockedAgain(count);
        for (uint64_t step : c.stepsShort) {
            count = sys::UiBlockCount();
            sys::AdvanceClock(step);
            ExpectBlockedAgain(count);
            EXPECT_FALSE(wait.done());
        }
        sys::AdvanceClock(1);
        EXPECT_EQ(wait.Join(), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_FALSE(sys::UiIsBlocked()) << "the UI thread was left marked as blocked";

        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE)) << "a held thread never ends";
        EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(thread);
    }
}

TEST_F(KernelSimulated, AThreadThatReturnsEndsTheWaitWithoutTheClock)
{
    ThreadControl control;
    control.exitCode = 4;
    HANDLE thread = CreateThread(nullptr, 0, WaitUntilStopped, &control, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    uint64_t count = sys::UiBlockCount();
    UiThreadCall wait([&] { return WaitForSingleObject(thread, 5000); });
    ExpectBlockedAgain(count);
    control.stop = true;
    EXPECT_EQ(wait.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 4u);
    CloseHandle(thread);
}

TEST_F(KernelSimulated, SleepFollowsTheScriptedClock)
{
    uint64_t count = sys::UiBlockCount();
    UiThreadCall sleeper([] {
        Sleep(500);
        return DWORD(0);
    });
    ExpectBlockedAgain(count);
    count = sys::UiBlockCount();
    sys::AdvanceClock(499);
    ExpectBlockedAgain(count);
    EXPECT_FALSE(sleeper.done());
    sys::AdvanceClock(1);
    sleeper.Join();
}

TEST_F(KernelSimulated, TickCountWrapsAt32Bits)
{
    struct Case {
        uint64_t clock;
        DWORD tick;
    };
    const Case cases[] = {
        {0, 0},
        {100000, 100000},
        {0xFFFFFFFFull, 0xFFFFFFFFu},
        {0x100000000ull, 0},
        {0x100000000ull + 1234, 1234},
        {0x300000000ull + 7, 7},
    };
    for (const Case& c : cases) {
        sys::SetClock(c.clock);
        EXPECT_EQ(GetTickCount(), c.tick) << c.clock;
    }
    sys::SetClock(0xFFFFFFFFull - 999);
    const DWORD before = GetTickCount();
    sys::AdvanceClock(2000);
    const DWORD after = GetTickCount();
    EXPECT_LT(after, before);
    EXPECT_EQ(static_cast<DWORD>(after - before), 2000u) << "modular difference across the wrap";
}

TEST_F(KernelSimulated, ThreadTimesAreTheScriptedFiguresByCreationOrder)
{
    // Threads made by earlier tests in this process count too: a probe whose scripted time is
    // its own index tells where this test's threads start.
    ThreadControl probeControl;
    probeControl.stop = true;
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        for (uint64_t i = 0; i < 1000; ++i)
            sys::Simulated().threadCpu100ns.push_back(i);
    }
    HANDLE probe = CreateThread(nullptr, 0, SpinUntilStopped, &probeControl, 0, nullptr);
    const uint64_t first = CpuTime100ns(probe) + 1;
    ASSERT_LT(first, 1000u);
    WaitForSingleObject(probe, INFINITE);
    CloseHandle(probe);
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().threadCpu100ns.resize(first);
        sys::Simulated().threadCpu100ns.push_back(5000000);
        sys::Simulated().threadCpu100ns.push_back(42);
    }
    ThreadControl controls[3];
    HANDLE threads[3];
    for (int i = 0; i < 3; ++i) {
        threads[i] = CreateThread(nullptr, 0, SpinUntilStopped, &controls[i], CREATE_SUSPENDED, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    const uint64_t expected[] = {5000000, 42, 0};
    for (int i = 0; i < 3; ++i) {
        FILETIME creation, exit, kernel, user;
        ASSERT_TRUE(GetThreadTimes(threads[i], &creation, &exit, &kernel, &user));
        EXPECT_EQ(FromFileTime(kernel), 0u);
        EXPECT_EQ(FromFileTime(user), expected[i]) << "thread " << i;
    }
    // The script may change between readings, as a test advances it.
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::Simulated().threadCpu100ns[first + 1] = 0x100000000ull + 5;
    }
    EXPECT_EQ(CpuTime100ns(threads[1]), 0x100000000ull + 5);
    for (int i = 0; i < 3; ++i) {
        controls[i].stop = true;
        ResumeThread(threads[i]);
        EXPECT_EQ(WaitForSingleObject(threads[i], INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(threads[i]);
    }
}

TEST_F(KernelSimulated, MemoryStatusIsTheScriptedFigures)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedSystem& system = sys::Simulated();
        system.memoryLoad = 57;
        system.totalPhys = SIZE_T(6) << 30;  // above 4 GiB
        system.availPhys = SIZE_T(1) << 31;
        system.totalPageFile = 300;
        system.availPageFile = 200;
        system.totalVirtual = 32u << 20;
        system.availVirtual = 30u << 20;
    }
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwMemoryLoad, 57u);
    EXPECT_EQ(status.dwTotalPhys, SIZE_T(6) << 30);
    EXPECT_EQ(status.dwAvailPhys, SIZE_T(1) << 31);
    EXPECT_EQ(status.dwTotalPageFile, 300u);
    EXPECT_EQ(status.dwAvailPageFile, 200u);
    EXPECT_EQ(status.dwTotalVirtual, 32u << 20);
    EXPECT_EQ(status.dwAvailVirtual, 30u << 20);
}

TEST_F(KernelSimulated, ProcessesComeFromTheSimulatedTable)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedProcess ordinary;
        ordinary.pid = 100;
        ordinary.exeName = u"app.exe";
        sys::SimulatedProcess guarded;
        guarded.pid = 200;
        guarded.exeName = u"nk.exe";
        guarded.terminable = false;
        sys::Simulated().processes = {ordinary, guarded};
    }
    auto terminated = [](uint32_t pid) {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        return sys::Simulated().FindProcess(pid)->terminated;
    };

    HANDLE ordinary = OpenProcess(0, FALSE, 100);
    ASSERT_NE(ordinary, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(ordinary, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // A wait on it runs on the scripted clock until the process goes.
    uint64_t count = sys::UiBlockCount();
    UiThreadCall wait([&] { return WaitForSingleObject(ordinary, 10000); });
    ExpectBlockedAgain(count);
    EXPECT_TRUE(TerminateProcess(ordinary, 6));
    EXPECT_EQ(wait.Join(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(terminated(100));
    EXPECT_TRUE(GetExitCodeProcess(ordinary, &code));
    EXPECT_EQ(code, 6u);
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(ordinary, 0)) << "an ended process cannot be terminated again";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(ordinary);
    SetLastError(0);
    EXPECT_EQ(OpenProcess(0, FALSE, 100), nullptr) << "an ended process cannot be opened";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HANDLE guarded = OpenProcess(0, FALSE, 200);
    ASSERT_NE(guarded, nullptr);
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(guarded, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(terminated(200));
    EXPECT_EQ(WaitForSingleObject(guarded, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(guarded);

    EXPECT_EQ(OpenProcess(0, FALSE, 300), nullptr);
    EXPECT_EQ(OpenProcess(0, FALSE, static_cast<DWORD>(getpid())), nullptr) << "real processes are not in the table";
}

// A handle holds the process it was opened on: once that one has left the table and a new
// process has its id, the handle reaches neither.
TEST_F(KernelSimulated, AHandleNeverReachesANewProcessUnderTheSameId)
{
    auto setTable = [](uint32_t pid) {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedProcess process;
        process.pid = pid;
        sys::Simulated().processes = {process};
    };
    setTable(600);
    HANDLE first = OpenProcess(0, FALSE, 600);
    ASSERT_NE(first, nullptr);
    setTable(600);  // the first ended and a new process took its id
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(first, &code));
    EXPECT_EQ(code, 0u) << "the opened process has ended";
    EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(first, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        EXPECT_FALSE(sys::Simulated().FindProcess(600)->terminated) << "the newcomer was ended";
    }
    CloseHandle(first);

    // A handle opened on the newcomer reaches it.
    HANDLE second = OpenProcess(0, FALSE, 600);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(TerminateProcess(second, 3));
    EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(second);
}

// A test may move the clock while it holds the simulated system's lock, which a wait on a
// simulated process needs to check its condition: neither may wait for the other.
TEST_F(KernelSimulated, ClockMovedUnderTheSystemLockStillEndsAProcessWait)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedProcess process;
        process.pid = 500;
        sys::Simulated().processes = {process};
    }
    HANDLE process = OpenProcess(0, FALSE, 500);
    ASSERT_NE(process, nullptr);
    for (int round = 0; round < 20; ++round) {
        uint64_t count = sys::UiBlockCount();
        UiThreadCall wait([&] { return WaitForSingleObject(process, 100); });
        ExpectBlockedAgain(count);
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            sys::AdvanceClock(50);
            sys::AdvanceClock(50);
        }
        EXPECT_EQ(wait.Join(), static_cast<DWORD>(WAIT_TIMEOUT));
    }
    CloseHandle(process);
}

// Names are known only inside this process: a live process with the same name does not see it,
// and this process does not see a live one's.
TEST_F(KernelSimulated, MutexNamesStayInsideTheProcess)
{
    const std::string name = "kernel-simulated-" + std::to_string(getpid());
    std::u16string wide = common::ToUtf16(name);
    HANDLE first = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(wide.c_str()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(wide.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    {
        ChildProcess live({KERNEL_CHILD_PATH, "mutex", name});
        EXPECT_EQ(live.ReadLine(), "0");
        live.Wait();
    }
    const std::string heldElsewhere = name + "-live";
    ChildProcess holder({KERNEL_CHILD_PATH, "mutex", heldElsewhere, "hold"});
    ASSERT_EQ(holder.ReadLine(), "0");
    std::u16string wideElsewhere = common::ToUtf16(heldElsewhere);
    HANDLE mine = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(wideElsewhere.c_str()));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(mine);
    CloseHandle(first);
    CloseHandle(second);
}

// A call named for failure fails cleanly with a null result and an error, as often as asked.
TEST_F(KernelSimulated, InjectedFailuresFailCleanly)
{
    {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedProcess process;
        process.pid = 77;
        sys::Simulated().processes = {process};
    }
    ThreadControl control;
    control.stop = true;
    struct Case {
        const char* call;
        std::function<bool()> succeeds;  // makes the call, releases what it made
    };
    const Case cases[] = {
        {"CreateThread",
         [&] {
             HANDLE thread = CreateThread(nullptr, 0, SpinUntilStopped, &control, 0, nullptr);
             if (thread)
                 CloseHandle(thread);
             return thread != nullptr;
         }},
        {"LocalAlloc",
         [] {
             HLOCAL block = LocalAlloc(LPTR, 64);
             LocalFree(block);
             return block != nullptr;
         }},
        {"CreateMutexW",
         [] {
             HANDLE mutex = CreateMutexW(nullptr, FALSE, u"injected");
             if (mutex)
                 CloseHandle(mutex);
             return mutex != nullptr;
         }},
        {"OpenProcess",
         [] {
             HANDLE process = OpenProcess(0, FALSE, 77);
             if (process)
                 CloseHandle(process);
             return process != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        sys::Simulated().Fail(c.call, 2);
        SetLastError(0);
        EXPECT_FALSE(c.succeeds());
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_FALSE(c.succeeds());
        EXPECT_TRUE(c.succeeds()) << "failed more often than asked";
    }
    // Narrowed to one argument: only that process fails to open.
    sys::Simulated().FailWith("OpenProcess", 77);
    EXPECT_EQ(OpenProcess(0, FALSE, 77), nullptr);
}
