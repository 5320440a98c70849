// Processes on the live system: OpenProcess and TerminateProcess on real child processes, the
// exit code, waits on a process, and a handle that must not reach a process that took over
// the id of the one it opened.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "kernel_test_support.h"

using namespace kernel_test;

namespace {

// A child that waits for a signal, or exits with `exitCode` when asked to.
pid_t StartChild(int exitCode = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (exitCode >= 0)
            _exit(exitCode);
        for (;;)
            pause();
    }
    return pid;
}

bool IsAlive(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// Asks the kernel for the next process id to be `pid` (needs privileges; false otherwise).
bool SetNextProcessId(pid_t pid)
{
    std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
    lastPid << (pid - 1);
    lastPid.flush();
    return lastPid.good();
}

}  // namespace

TEST(KernelProcess, TerminateEndsTheOpenedChild)
{
    pid_t child = StartChild();
    ASSERT_GT(child, 0);
    HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(child));
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    ASSERT_TRUE(TerminateProcess(process, 3));
    EXPECT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    // The handle that terminated it reports the code it asked for; the system saw a kill.
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_TRUE(CloseHandle(process));
}

TEST(KernelProcess, ExitCodeOfAChildThatEndedByItself)
{
    const int codes[] = {0, 1, 42};
    for (int expected : codes) {
        pid_t child = StartChild(expected);
        ASSERT_GT(child, 0);
        HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(child));
        ASSERT_NE(process, nullptr);
        ASSERT_EQ(WaitForSingleObject(process, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = STILL_ACTIVE;
        ASSERT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, static_cast<DWORD>(expected));
        // An ended process cannot be terminated.
        SetLastError(0);
        EXPECT_FALSE(TerminateProcess(process, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        waitpid(child, nullptr, 0);
        CloseHandle(process);
    }
}

// Once the opened process has ended and been reaped, its id may go to another process; the
// handle must fail rather than reach that one.
TEST(KernelProcess, HandleToAReapedProcessNeverReachesItsSuccessor)
{
    pid_t first = StartChild();
    ASSERT_GT(first, 0);
    HANDLE process = OpenProcess(0, FALSE, static_cast<DWORD>(first));
    ASSERT_NE(process, nullptr);
    kill(first, SIGKILL);
    ASSERT_EQ(waitpid(first, nullptr, 0), first);

    // Try to hand the same id to a new child; other processes may take it first.
    const bool asked = SetNextProcessId(first);
    pid_t successor = StartChild();
    ASSERT_GT(successor, 0);
    if (!asked || successor != first)
        std::printf("the id %d was not reused (got %d); checking the plain ended case\n", first, successor);

    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(process, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(IsAlive(successor)) << "the successor process was hit";

    // A fresh handle by the same id reaches the successor, as it should.
    HANDLE fresh = OpenProcess(0, FALSE, static_cast<DWORD>(successor));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(TerminateProcess(fresh, 0));
    int status = 0;
    ASSERT_EQ(waitpid(successor, &status, 0), successor);
    EXPECT_TRUE(WIFSIGNALED(status));
    CloseHandle(fresh);
    CloseHandle(process);
}

TEST(KernelProcess, OpenFailsForProcessesThatDoNotExist)
{
    pid_t reaped = StartChild(0);
    ASSERT_GT(reaped, 0);
    waitpid(reaped, nullptr, 0);
    struct Case {
        const char* what;
        DWORD pid;
    };
    const Case cases[] = {{"id 0", 0}, {"an id past the largest", 0x7FFFFFF0}, {"a reaped child", static_cast<DWORD>(reaped)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pid == static_cast<DWORD>(reaped) && kill(reaped, 0) == 0)
            continue;  // the id was taken again already
        SetLastError(0);
        EXPECT_EQ(OpenProcess(0, FALSE, c.pid), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(KernelProcess, WaitOnARunningProcessHonoursItsTimeout)
{
    pid_t child = StartChild();
    ASSERT_GT(child, 0);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child));
    ASSERT_NE(process, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(process, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // Ended from outside while a wait without a limit runs.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(child, SIGKILL);
    });
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    killer.join();
    waitpid(child, nullptr, 0);
    CloseHandle(process);
}

TEST(KernelProcess, CurrentProcessIdIsTheProcessId)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    HANDLE self = OpenProcess(0, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(self, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    CloseHandle(self);
}
