// The built program run for real on the headless display: it keeps exactly one spinning
// idle-class thread through three sampling ticks of real time, and a termination request (the
// layer's WM_CLOSE to its windows) ends it with status 0 and nothing on stderr.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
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

using Clock = std::chrono::steady_clock;

// Three sampling periods of 2000 ms and a little more.
constexpr std::chrono::milliseconds kThreeTicks{6500};

class LiveProgram {
public:
    // Starts the executable on the headless display. As root the child gets a network namespace
    // of its own, so its named mutex (an abstract socket) meets no other Pelltrix on the machine.
    bool Start()
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("W32_DISPLAY=", 0) != 0)
                environment.push_back(text);
        }
        environment.push_back("W32_DISPLAY=headless");
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(PELLTRIX_EXECUTABLE), nullptr};

        int errorPipe[2];
        if (pipe2(errorPipe, O_CLOEXEC) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls between fork and exec.
            unshare(CLONE_NEWNET);
            dup2(errorPipe[1], 2);
            execve(PELLTRIX_EXECUTABLE, argv, envp.data());
            _exit(127);
        }
        close(errorPipe[1]);
        if (pid_ < 0) {
            close(errorPipe[0]);
            return false;
        }
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        // Drained all along, so a long report can never block the child on a full pipe.
        errorReader_ = std::thread([this, fd = errorPipe[0]] {
            char buffer[4096];
            ssize_t got;
            while ((got = read(fd, buffer, sizeof buffer)) > 0)
                errorText_.append(buffer, static_cast<size_t>(got));
            close(fd);
        });
        return pidfd_ >= 0;
    }

    ~LiveProgram()
    {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (errorReader_.joinable())
            errorReader_.join();
        if (pidfd_ >= 0)
            close(pidfd_);
    }

    pid_t Pid() const { return pid_; }

    // Waits (real time) for the process to end; true when it did within the timeout.
    bool WaitForEnd(std::chrono::milliseconds timeout)
    {
        pollfd fd{pidfd_, POLLIN, 0};
        return poll(&fd, 1, static_cast<int>(timeout.count())) == 1;
    }

    // The wait status of an ended process.
    int Reap()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

    // Everything the process wrote to stderr; call once it has ended.
    std::string ErrorText()
    {
        if (errorReader_.joinable())
            errorReader_.join();
        return errorText_;
    }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
    std::thread errorReader_;
    std::string errorText_;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct ThreadFacts {
    pid_t tid = 0;
    int policy = -1;
    unsigned long long cpuNs = 0;
};

// Each thread of a process: its scheduling policy (field 41 of stat, counted after the name,
// which ends at the last ')') and its time on a processor in nanoseconds (first field of
// schedstat). Threads that end while being read are left out.
std::vector<ThreadFacts> Threads(pid_t pid)
{
    std::vector<ThreadFacts> threads;
    std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return threads;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::string base = folder + "/" + entry->d_name;
        std::string stat = ReadFile(base + "/stat");
        size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string field;
        ThreadFacts facts;
        facts.tid = static_cast<pid_t>(std::stol(entry->d_name));
        // The fields after the name start at field 3; the policy is field 41.
        for (int number = 3; number <= 41 && fields >> field; ++number)
            if (number == 41)
                facts.policy = std::stoi(field);
        std::istringstream schedstat(ReadFile(base + "/schedstat"));
        if (facts.policy < 0 || !(schedstat >> facts.cpuNs))
            continue;
        threads.push_back(facts);
    }
    closedir(directory);
    return threads;
}

std::vector<ThreadFacts> IdleClassThreads(pid_t pid)
{
    std::vector<ThreadFacts> idle;
    for (const ThreadFacts& thread : Threads(pid))
        if (thread.policy == SCHED_IDLE)
            idle.push_back(thread);
    return idle;
}

TEST(LiveRun, ThreeRealTicksThenATerminationRequestEndsItCleanly)
{
    LiveProgram program;
    ASSERT_TRUE(program.Start());

    // The idle thread appears once the main window is being set up (bounded, real time).
    std::vector<ThreadFacts> idle;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while ((idle = IdleClassThreads(program.Pid())).empty() && Clock::now() < deadline)
        if (program.WaitForEnd(std::chrono::milliseconds(5)))
            break;
    ASSERT_EQ(idle.size(), 1u) << "exactly one thread of the idle class";
    const ThreadFacts first = idle[0];

    // Three sampling ticks of real time; the program must not end meanwhile.
    ASSERT_FALSE(program.WaitForEnd(kThreeTicks)) << "ended by itself: " << program.ErrorText();

    // Still the one idle-class thread, and it has been spinning all along.
    idle = IdleClassThreads(program.Pid());
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].tid, first.tid);
    EXPECT_GT(idle[0].cpuNs, first.cpuNs) << "the idle thread got no processor time in three ticks";

    // The layer turns SIGTERM into WM_CLOSE to the program's top-level windows.
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
    const bool ended = program.WaitForEnd(std::chrono::seconds(20));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    ASSERT_TRUE(ended) << "still running 20 s after the termination request";
    const int status = program.Reap();
    const std::string errors = program.ErrorText();

    // Recorded, not asserted: under a competing load the idle-class thread may wait long for a
    // processor before it sees the stop flag, and the shutdown's bounded wait is the answer.
    RecordProperty("exitAfterTerminationMs", static_cast<int>(took.count()));
    RecordProperty("idleThreadCpuMsInThreeTicks", static_cast<int>((idle[0].cpuNs - first.cpuNs) / 1000000));
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(errors, "");
}

} // namespace
