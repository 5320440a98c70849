// Helpers of the kernel tests: threads that spin or wait on command, CPU-time readings, waits
// for a condition with a deadline, and child processes with pipes.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "include/w32/kernel.h"

namespace kernel_test {

inline uint64_t FromFileTime(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Kernel plus user time of a thread, in 100-ns units; UINT64_MAX when the call fails.
inline uint64_t CpuTime100ns(HANDLE thread)
{
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(thread, &creation, &exit, &kernel, &user))
        return UINT64_MAX;
    return FromFileTime(kernel) + FromFileTime(user);
}

// Polls `condition` until it holds or `timeoutMs` of real time pass.
inline bool Eventually(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a test thread does, and what it reports back.
struct ThreadControl {
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<DWORD> threadId{0};
    DWORD exitCode = 0;
};

// Spins without blocking until told to stop, as the program's idle thread does.
inline DWORD WINAPI SpinUntilStopped(LPVOID parameter)
{
    auto* control = static_cast<ThreadControl*>(parameter);
    control->threadId = GetCurrentThreadId();
    control->started = true;
    while (!control->stop.load(std::memory_order_relaxed)) {
    }
    return control->exitCode;
}

// Blocks (sleeping in short steps) until told to stop.
inline DWORD WINAPI WaitUntilStopped(LPVOID parameter)
{
    auto* control = static_cast<ThreadControl*>(parameter);
    control->threadId = GetCurrentThreadId();
    control->started = true;
    while (!control->stop.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return control->exitCode;
}

// A thread made by CreateThread that runs `routine` with a fresh control block; stopped and
// closed at the end of the test.
struct TestThread {
    explicit TestThread(LPTHREAD_START_ROUTINE routine, DWORD flags = 0)
    {
        handle = CreateThread(nullptr, 0, routine, &control, flags, &id);
    }
    ~TestThread()
    {
        control.stop = true;
        if (handle) {
            DWORD previous;
            do
                previous = ResumeThread(handle);
            while (previous > 1 && previous != static_cast<DWORD>(-1));
            WaitForSingleObject(handle, 10000);
            CloseHandle(handle);
        }
    }
    ThreadControl control;
    DWORD id = 0;
    HANDLE handle = nullptr;
};

inline void Spend(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

inline uint64_t ClockNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The first CPU this process may run on, or -1.
inline int FirstAllowedCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    return -1;
}

// Keeps thread `tid` (0: the caller) on one CPU.
inline bool PinToCpu(pid_t tid, int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(tid, sizeof one, &one) == 0;
}

// A normal-priority thread that keeps one CPU busy until stopped.
class BusyThread {
public:
    explicit BusyThread(int cpu)
        : thread_([this, cpu] {
              PinToCpu(0, cpu);
              while (!stop_.load(std::memory_order_relaxed)) {
              }
          })
    {
        pthread_getcpuclockid(thread_.native_handle(), &clock_);
    }
    ~BusyThread() { Stop(); }

    uint64_t Cpu100ns() const { return ClockNs(clock_) / 100; }

    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    clockid_t clock_{};
    std::thread thread_;
};

// A child process started from a program path, with its standard input and output on pipes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments)
    {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }

    ~ChildProcess()
    {
        if (stdin_ >= 0)
            close(stdin_);
        if (stdout_ >= 0)
            close(stdout_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // One line of the child's output, without its newline; empty at the end of output.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (read(stdout_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    void CloseInput()
    {
        close(stdin_);
        stdin_ = -1;
    }

    // The wait status of the child (blocks until it ends).
    int Wait()
    {
        int status = -1;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

    int Kill()
    {
        kill(pid_, SIGKILL);
        return Wait();
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool reaped_ = false;
};

}  // namespace kernel_test
