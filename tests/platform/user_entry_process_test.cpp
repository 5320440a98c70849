// The real executable's entry: without a display it stops before WinMain with one clear line
// and exit status 1; on the headless display SIGTERM and SIGINT close its windows politely,
// so the program ends through its own WM_CLOSE handling with exit status 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The environment of this process without the display variables, plus `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("W32_DISPLAY=", 0) == 0)
            continue;
        result.push_back(text);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

struct Child {
    pid_t pid = -1;
    int pidfd = -1;
    int stderrFd = -1;
};

// Starts the executable. Where allowed (as root), the child gets a network namespace of its
// own, so its named mutex (an abstract socket) cannot meet that of another Pelltrix running on
// the machine, such as one under another test.
Child Spawn(const std::vector<std::string>& environment)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(PELLTRIX_EXECUTABLE), nullptr};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        unshare(CLONE_NEWNET);
        dup2(pipeFds[1], 2);
        execve(PELLTRIX_EXECUTABLE, argv, envp.data());
        _exit(127);
    }
    close(pipeFds[1]);
    child.stderrFd = pipeFds[0];
    if (child.pid > 0)
        child.pidfd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
    return child;
}

// Waits (real time, bounded) for the child to end; returns its wait status, or -1.
int WaitForExit(Child& child, int timeoutMs)
{
    pollfd fd{child.pidfd, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) != 1) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        return -1;
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    return status;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    return text;
}

// A field of /proc/PID/status (the text after its name), or empty.
std::string StatusField(pid_t pid, const std::string& name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(name.size() + 1);
    return {};
}

// True once the program runs: it handles `signal` (its status lists it as caught) and its
// measuring thread has started, which happens only once its main window is being set up.
bool RunsAndCatches(pid_t pid, int signal)
{
    std::string caught = StatusField(pid, "SigCgt");
    std::string threads = StatusField(pid, "Threads");
    if (caught.empty() || threads.empty())
        return false;
    unsigned long long mask = std::stoull(caught, nullptr, 16);
    return ((mask >> (signal - 1)) & 1) && std::stoi(threads) >= 2;
}

TEST(EntryProcess, WithoutADisplayTheProgramStopsWithOneLineAndStatusOne)
{
    Child child = Spawn(Environment({}));
    ASSERT_GT(child.pid, 0);
    int status = WaitForExit(child, 20000);
    std::string error = ReadAll(child.stderrFd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("display"), std::string::npos) << error;
    close(child.pidfd);
    close(child.stderrFd);
}

class EntrySignal : public ::testing::TestWithParam<int> {};

TEST_P(EntrySignal, ATerminationRequestClosesTheWindowsAndTheProgramEndsWithZero)
{
    int signal = GetParam();
    Child child = Spawn(Environment({"W32_DISPLAY=headless"}));
    ASSERT_GT(child.pid, 0);
    // Wait (bounded, real time) until the program runs and handles the signal.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool running = false;
    while (!(running = RunsAndCatches(child.pid, signal)) && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{child.pidfd, POLLIN, 0};
        if (poll(&fd, 1, 5) == 1)
            break;  // ended early
    }
    EXPECT_TRUE(running) << "the program never got its main window going";
    kill(child.pid, signal);
    int status = WaitForExit(child, 20000);
    std::string error = ReadAll(child.stderrFd);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << " " << error;
    EXPECT_EQ(WEXITSTATUS(status), 0) << error;
    close(child.pidfd);
    close(child.stderrFd);
}

INSTANTIATE_TEST_SUITE_P(Signals, EntrySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "sigterm" : "sigint"); });

}  // namespace
