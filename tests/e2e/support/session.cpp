// The test's X session: Xvfb picks a free display number itself (-displayfd), so sessions run
// side by side; openbox and tint2 are started in it and waited for by what they set on the
// root window. Children are spawned with posix_spawnp and always stopped at the end.
#include "session.h"

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "x_view.h"

extern char** environ;

namespace e2e {

namespace {

// How long the server, the window manager and the tray may take to come up: generous, for
// machines busy with many tests under the sanitizers.
constexpr auto kStartLimit = 45s;

int IgnoreProtocolError(Display*, XErrorEvent*)
{
    return 0;  // windows of the programs under test come and go
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The environment with `extra` ("NAME=value") put over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& over : extra)
            if (over.substr(0, over.find('=')) == name)
                replaced = true;
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
            const std::string& outputPath, int passFd = -1, int passAs = -1)
{
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = MergedEnvironment(extraEnvironment);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> environmentPointers = Pointers(environment);
    std::string output = outputPath.empty() ? "/dev/null" : outputPath;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0)
        return pid;  // the parent, or -1
    // The child ends with the test, even when the test is killed: nothing is left running.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    int input = open("/dev/null", O_RDONLY);
    int log = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (input < 0 || log < 0)
        _exit(127);
    dup2(input, 0);
    dup2(log, 1);
    dup2(log, 2);
    if (passFd >= 0)
        dup2(passFd, passAs);  // clears close-on-exec on the copy
    execvpe(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
    _exit(127);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
             const std::string& outputPath)
    : pid_(Spawn(argv, extraEnvironment, outputPath))
{
}

Child Child::Adopt(pid_t pid)
{
    Child child;
    child.pid_ = pid;
    return child;
}

Child::~Child()
{
    Stop();
}

Child::Child(Child&& other) noexcept : pid_(other.pid_), status_(other.status_)
{
    other.pid_ = -1;
    other.status_.reset();
}

Child& Child::operator=(Child&& other) noexcept
{
    if (this != &other) {
        Stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
        other.status_.reset();
    }
    return *this;
}

bool Child::Reap(bool block)
{
    if (pid_ <= 0 || status_)
        return true;
    int status = 0;
    pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (done != pid_)
        return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool Child::Running()
{
    return pid_ > 0 && !Reap(false);
}

std::optional<int> Child::WaitForExit(std::chrono::milliseconds limit)
{
    if (pid_ <= 0)
        return std::nullopt;
    WaitUntil([this] { return Reap(false); }, limit);
    return status_;
}

void Child::Stop()
{
    if (pid_ <= 0 || status_)
        return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(5s)) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
}

void Child::Kill()
{
    if (pid_ <= 0 || status_)
        return;
    kill(pid_, SIGKILL);
    Reap(true);
}

XSession::XSession(SessionOptions options)
{
    XSetErrorHandler(IgnoreProtocolError);
    // Xvfbs that start at the same moment can trip over each other's keyboard set-up (a
    // shared file of xkbcomp's) and end at once: such a start is simply tried again.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        failure_.clear();
        started = StartServer(options);
    }
    if (!started)
        return;
    if (options.windowManager && !StartWindowManager())
        return;
    if (options.tray && !StartTray())
        failure_ = TrayManager(display_) ? "the window manager did not take the tray's panel off the work area"
                                         : "the tray (tint2) did not take the system-tray selection";
}

XSession::~XSession()
{
    tray_.Stop();
    windowManager_.Stop();
    if (display_)
        XCloseDisplay(display_);
    server_.Stop();
}

bool XSession::StartServer(const SessionOptions& options)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure_ = "no pipe for Xvfb";
        return false;
    }
    // Xvfb writes the display number it found free to descriptor 3 once it takes connections.
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
                         std::to_string(options.depth);
    std::string log = ArtifactDirectory() + "/xvfb-" + std::to_string(getpid()) + ".log";
    pid_t pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, {}, log,
                      pipeFds[1], 3);
    close(pipeFds[1]);
    server_ = Child::Adopt(pid);
    if (pid <= 0) {
        close(pipeFds[0]);
        failure_ = "Xvfb could not be started";
        return false;
    }
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char buffer[32];
            ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        std::ifstream output(log);
        std::string line;
        std::string last;
        while (std::getline(output, line))
            if (!line.empty())
                last = line;
        failure_ = "Xvfb did not report a display number (" + last + ")";
        return false;
    }
    std::remove(log.c_str());
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) {
        failure_ = "cannot connect to Xvfb at " + name_;
        return false;
    }
    return true;
}

bool XSession::StartWindowManager()
{
    windowManager_ = Start({"openbox", "--sm-disable"});
    // Running once it names itself on the root and publishes the work area.
    if (!WaitUntil([this] {
            return WindowManagerRunning(display_) &&
                   Cardinals(display_, DefaultRootWindow(display_), "_NET_WORKAREA").size() >= 4;
        }, kStartLimit)) {
        failure_ = "the window manager (openbox) did not start";
        return false;
    }
    return true;
}

bool XSession::StartTray(Tray which)
{
    auto start = [&] {
        if (which == Tray::Trayer)
            return Start({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "24",
                          "--SetDockType", "true", "--SetPartialStrut", "true"});
        return Start({"tint2", "-c", E2E_TINT2RC});
    };
    // Ready once it owns the tray selection and the window manager has taken its panel off
    // the work area; a tray that ends before that is started again.
    auto ready = [this] {
        std::vector<unsigned long> area = Cardinals(display_, DefaultRootWindow(display_), "_NET_WORKAREA");
        bool panelOff = !WindowManagerRunning(display_) ||
                        (area.size() >= 4 && area[3] < static_cast<unsigned long>(DisplayHeight(display_, DefaultScreen(display_))));
        return TrayManager(display_) != 0 && panelOff;
    };
    // A panel mapped while the window manager was still starting may never have its strut
    // counted: such a tray is stopped and started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        tray_ = start();
        if (WaitUntil([&] { return ready() || !tray_.Running(); }, kStartLimit / 3) && ready())
            return true;
        tray_.Stop();
    }
    return false;
}

void XSession::StopWindowManager()
{
    windowManager_.Stop();
    if (display_)
        WaitUntil([this] { return !WindowManagerRunning(display_); });
}

void XSession::StopServer()
{
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    server_.Stop();
}

void XSession::StopTray(bool abruptly)
{
    if (abruptly)
        tray_.Kill();
    tray_.Stop();
    if (display_)
        WaitUntil([this] { return TrayManager(display_) == 0; });
}

bool XSession::TrayRunning() const
{
    return display_ && TrayManager(display_) != 0;
}

std::vector<std::string> XSession::Environment() const
{
    return {"DISPLAY=" + name_};
}

Child XSession::Start(const std::vector<std::string>& argv, const std::string& outputPath) const
{
    return Child(argv, Environment(), outputPath);
}

bool XSession::Click(int x, int y, int button) const
{
    Child xdotool = Start({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click",
                           std::to_string(button)});
    return xdotool.WaitForExit() == 0;
}

bool XSession::Key(const std::string& keys) const
{
    Child xdotool = Start({"xdotool", "key", keys});
    return xdotool.WaitForExit() == 0;
}

std::string XSession::SaveScreenshot(const std::string& name) const
{
    std::string path = ArtifactDirectory() + "/" + name + ".png";
    return Capture(display_).SavePng(path) ? path : std::string();
}

bool IsolateNamedObjects(std::string* why)
{
    if (unshare(CLONE_NEWNET) == 0)
        return true;
    // Without the privilege: a user namespace that maps us to ourselves, and the network one in it.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        *why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    auto write = [](const char* path, const std::string& text) {
        std::ofstream file(path);
        file << text;
        return static_cast<bool>(file.flush());
    };
    if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        *why = "cannot map the user into the new namespace";
        return false;
    }
    return true;
}

std::vector<Child> StartCompetingLoad()
{
    std::vector<Child> load;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < std::max(processors, 1L); ++i)
        load.emplace_back(std::vector<std::string>{"sh", "-c", "while :; do :; done"}, std::vector<std::string>{});
    return load;
}

std::string ArtifactDirectory()
{
    const char* chosen = std::getenv("W32_TEST_ARTIFACTS");
    std::string directory = chosen && *chosen ? chosen : "build/artifacts";
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    return directory;
}

}  // namespace e2e
