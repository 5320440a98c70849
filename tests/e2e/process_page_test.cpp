// The Process page of the built program on a real X server and the live system: Pelltrix runs
// in a process-id namespace of the test's own with a /proc of its own, beside a child of the
// test that holds heap memory and a zombie. It lists them, shows the child's heap memory, and
// Terminate with OK ends the child, which its parent sees end by SIGKILL. And when the selected
// child ends while the warning is open and a new process takes its id, OK ends nothing.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "program_test_support.h"

extern char** environ;

namespace e2e {
namespace {

constexpr size_t kChildHeapBytes = 8u << 20;
constexpr uint32_t kHighlight = 0x000080;  // the selected row's background

// What the namespace's first process reports on its pipe.
constexpr char kReady = 'R';
constexpr char kSetUpFailed = 'E';

// Writes all of a buffer; only system calls, as after a fork.
void WriteAll(int fd, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// Reads exactly `size` bytes within the limit; false on timeout or end of file.
bool ReadExactly(int fd, void* data, size_t size, std::chrono::milliseconds limit)
{
    char* bytes = static_cast<char*>(data);
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (size > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// The processes whose parent is `parent`, from the fourth field of each /proc/PID/stat.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == parent)
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

std::string CommandOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(file, command);
    return command;
}

// How many process handles (pidfds) a process holds open.
int OpenProcessHandles(pid_t pid)
{
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        std::error_code unreadable;
        count += std::filesystem::read_symlink(entry.path(), unreadable).string() == "anon_inode:[pidfd]";
    }
    return count;
}

// Writes a number in decimal, with system calls only (as after a fork).
bool WriteNumber(int fd, long value)
{
    char digits[24];
    int length = 0;
    do {
        digits[sizeof digits - 1 - length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && length < static_cast<int>(sizeof digits));
    return write(fd, digits + sizeof digits - length, static_cast<size_t>(length)) == length;
}

// What the namespace's first process does.
enum class Scenario {
    // It makes a zombie (id 2), starts the heap child (id 3), which touches kChildHeapBytes of
    // private memory, then starts Pelltrix (id 4), and reports the heap child's wait status
    // when it ends.
    HeapChild,
    // It starts a child (id 2) that waits, then Pelltrix (id 3). Asked to, it ends that child,
    // starts a newcomer under the same id and reports the id; asked again, whether the
    // newcomer still runs.
    ReusedId,
};

// A process-id namespace with a /proc of its own, whose first process (id 1) plays one of the
// scenarios. Everything in it ends with the test.
class ProcessNamespace {
public:
    ~ProcessNamespace()
    {
        if (outer_ > 0) {
            kill(outer_, SIGKILL);
            waitpid(outer_, nullptr, 0);
        }
        if (report_ >= 0)
            close(report_);
        if (commands_ >= 0)
            close(commands_);
    }

    // Empty on success, else why it failed.
    // True when Start failed because this machine gives no permission for the namespace.
    bool Refused() const { return refused_; }

    std::string Start(const XSession& session, const std::string& logPath, Scenario scenario = Scenario::HeapChild)
    {
        // Everything the children need is made before the fork: after it, only system calls.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text(*entry);
            if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("W32_DISPLAY=", 0) != 0)
                environment.push_back(text);
        }
        for (const std::string& extra : session.Environment())
            environment.push_back(extra);
        std::vector<char*> environmentPointers;
        for (std::string& text : environment)
            environmentPointers.push_back(text.data());
        environmentPointers.push_back(nullptr);
        std::string executable = PELLTRIX_EXECUTABLE;
        char* argv[] = {executable.data(), nullptr};
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int reportPipe[2];
        int readyPipe[2];
        int commandPipe[2];
        if (log < 0 || pipe2(reportPipe, O_CLOEXEC) != 0 || pipe2(readyPipe, O_CLOEXEC) != 0 ||
            pipe2(commandPipe, O_CLOEXEC) != 0)
            return std::string("cannot make the log or the pipes: ") + std::strerror(errno);

        outer_ = fork();
        if (outer_ < 0)
            return std::string("fork: ") + std::strerror(errno);
        if (outer_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
                char failed[2] = {kSetUpFailed, static_cast<char>(errno)};
                WriteAll(reportPipe[1], failed, 2);
                _exit(1);
            }
            pid_t first = fork();
            if (first == 0 && scenario == Scenario::HeapChild)
                RunFirstProcess(reportPipe[1], readyPipe, log, argv, environmentPointers.data());
            if (first == 0)
                RunReusedIdFirstProcess(reportPipe[1], commandPipe[0], log, argv, environmentPointers.data());
            int status = 0;
            while (first > 0 && waitpid(first, &status, 0) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(reportPipe[1]);
        close(readyPipe[0]);
        close(readyPipe[1]);
        close(commandPipe[0]);
        close(log);
        report_ = reportPipe[0];
        commands_ = commandPipe[1];
        char answer[2] = {0, 0};
        if (!ReadExactly(report_, answer, 1, 30s))
            return "the namespace did not report";
        if (answer[0] != kReady) {
            ReadExactly(report_, answer + 1, 1, 1s);
            refused_ = answer[1] == EPERM;
            return std::string("the namespace could not be set up: ") + std::strerror(answer[1]);
        }
        return "";
    }

    // The process that Pelltrix is, as this test's /proc numbers it; 0 when not found.
    pid_t ProgramPid() const
    {
        for (pid_t first : ChildrenOf(outer_))
            for (pid_t child : ChildrenOf(first))
                if (CommandOf(child) == "pelltrix")
                    return child;
        return 0;
    }

    // The heap child's wait status, once it has ended within the limit.
    std::optional<int> WaitForHeapChild(std::chrono::milliseconds limit)
    {
        int status = 0;
        if (!ReadExactly(report_, &status, sizeof status, limit))
            return std::nullopt;
        return status;
    }

    // ReusedId: ends the waiting child and starts a newcomer in its place; the ids of both, as
    // the namespace numbers them.
    std::optional<std::pair<pid_t, pid_t>> ReplaceWaitingChild()
    {
        pid_t ids[2] = {0, 0};
        if (write(commands_, &kReplace, 1) != 1 || !ReadExactly(report_, ids, sizeof ids, 10s))
            return std::nullopt;
        return std::make_pair(ids[0], ids[1]);
    }

    // ReusedId: whether the newcomer still runs.
    std::optional<bool> NewcomerRuns()
    {
        char answer = 0;
        if (write(commands_, &kAsk, 1) != 1 || !ReadExactly(report_, &answer, 1, 10s))
            return std::nullopt;
        return answer == kRunning;
    }

private:
    // The first process's set-up, with system calls only: it ends the process when it fails.
    // Its /proc shows this namespace's processes only.
    static void SetUpFirstProcess(int report)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            FailSetUp(report);
    }

    [[noreturn]] static void FailSetUp(int report)
    {
        char failed[2] = {kSetUpFailed, static_cast<char>(errno)};
        WriteAll(report, failed, 2);
        _exit(1);
    }

    // Starts Pelltrix with its output in the log and reports that the namespace is ready.
    static pid_t StartProgram(int report, int log, char** argv, char** envp)
    {
        pid_t program = fork();
        if (program == 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            execve(argv[0], argv, envp);
            _exit(127);
        }
        if (program < 0)
            FailSetUp(report);
        char ready = kReady;
        WriteAll(report, &ready, 1);
        return program;
    }

    // A child that waits to be ended.
    static pid_t StartWaitingChild()
    {
        pid_t child = fork();
        if (child == 0) {
            for (;;)
                pause();
        }
        return child;
    }

    [[noreturn]] static void RunFirstProcess(int report, const int readyPipe[2], int log, char** argv, char** envp)
    {
        SetUpFirstProcess(report);

        // Id 2: ends at once and is never waited for, so it stays a zombie with no memory.
        pid_t zombie = fork();
        if (zombie == 0)
            _exit(0);
        if (zombie < 0)
            FailSetUp(report);

        // Id 3: private memory written page by page, then it waits to be ended.
        pid_t heapChild = fork();
        if (heapChild == 0) {
            void* memory = mmap(nullptr, kChildHeapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory != MAP_FAILED)
                std::memset(memory, 0x5A, kChildHeapBytes);
            char done = 1;
            WriteAll(readyPipe[1], &done, 1);
            for (;;)
                pause();
        }
        if (heapChild < 0)
            FailSetUp(report);
        char done = 0;
        while (read(readyPipe[0], &done, 1) < 0 && errno == EINTR) {
        }

        // Id 4: Pelltrix.
        pid_t program = StartProgram(report, log, argv, envp);

        int status = 0;
        while (waitpid(heapChild, &status, 0) < 0 && errno == EINTR) {
        }
        WriteAll(report, &status, sizeof status);
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(0);
    }

    [[noreturn]] static void RunReusedIdFirstProcess(int report, int commands, int log, char** argv, char** envp)
    {
        SetUpFirstProcess(report);
        // Id 2: the child that will be replaced.
        pid_t waiting = StartWaitingChild();
        if (waiting < 0)
            FailSetUp(report);
        // Id 3: Pelltrix.
        StartProgram(report, log, argv, envp);

        pid_t newcomer = 0;
        for (;;) {
            char command = 0;
            ssize_t got = read(commands, &command, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1)
                break;
            if (command == kReplace) {
                // The waiting child ends and is reaped; the next id handed out is its own.
                pid_t ended = waiting;
                kill(ended, SIGKILL);
                while (waitpid(ended, nullptr, 0) < 0 && errno == EINTR) {
                }
                int lastId = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
                if (lastId >= 0) {
                    WriteNumber(lastId, ended - 1);
                    close(lastId);
                }
                newcomer = StartWaitingChild();
                pid_t ids[2] = {ended, newcomer};
                WriteAll(report, ids, sizeof ids);
            } else if (command == kAsk) {
                int status = 0;
                char answer = newcomer > 0 && waitpid(newcomer, &status, WNOHANG) == 0 ? kRunning : kEnded;
                WriteAll(report, &answer, 1);
            }
        }
        _exit(0);
    }

    // The test's commands to the ReusedId first process and its answers.
    static constexpr char kReplace = 'P';
    static constexpr char kAsk = 'A';
    static constexpr char kRunning = 'r';
    static constexpr char kEnded = 'e';

    pid_t outer_ = -1;
    int report_ = -1;
    int commands_ = -1;
    bool refused_ = false;  // the kernel refused the namespace for want of permission
};

// The columns of an area that hold dark pixels, as runs [first, last].
std::vector<std::pair<int, int>> DarkColumnRuns(const Screenshot& shot, const Geometry& area)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = area.x; x < area.x + area.width; ++x) {
        bool dark = false;
        for (int y = area.y; y < area.y + area.height && !dark; ++y)
            dark = IsDark(shot.At(x, y));
        if (!dark)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

class ProcessPageLive : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.Ready()) << session.Failure(); }

    Display* X() const { return session.Connection(); }
    Geometry MainGeometry() const { return AbsoluteGeometry(X(), main).value_or(Geometry{}); }

    MainWindowView View()
    {
        std::optional<MainWindowView> view;
        WaitUntil([&] {
            view = ReadMainWindow(Capture(X()), MainGeometry());
            return view && view->tabLabels.size() == 3;
        });
        EXPECT_TRUE(view.has_value());
        return view.value_or(MainWindowView{});
    }

    // Row 0 of the list, found as a person would: the list's white body starts under it, and
    // it is a band of the selection colour (grey while the list has no focus) under the header.
    std::optional<Geometry> FindFirstRow(const Screenshot& shot, const Geometry& page)
    {
        Geometry across{page.x + 10, 0, page.width - 20, 1};
        auto share = [&](int y, bool (*test)(uint32_t)) {
            across.y = y;
            return shot.Count(across, test) * 10 / across.width;
        };
        // The first white row with at least 8 rows of the selection colour above it (the
        // tab's white edge at the page's top has none). The band spans the columns, not the
        // whole list, and the row's text covers up to half of a line across it.
        for (int body = page.y + 1; body < page.y + page.height; ++body) {
            if (share(body, [](uint32_t pixel) { return pixel == 0xFFFFFFu; }) < 8)
                continue;
            int top = body;
            while (top > page.y && share(top - 1, IsSelection) >= 4)
                --top;
            if (body - top >= 8)
                return Geometry{page.x + 10, top, page.width - 20, body - top};
        }
        return std::nullopt;
    }

    static bool IsSelection(uint32_t pixel) { return pixel == kHighlight || pixel == 0xC0C0C0u; }

    Geometry RowBand(int index) const { return {first.x, first.y + index * first.height, first.width, first.height}; }

    // The rows (of the first eight) drawn as selected.
    std::vector<int> SelectedRows(const Screenshot& shot)
    {
        std::vector<int> rows;
        for (int index = 0; index < 8; ++index) {
            Geometry band = RowBand(index);
            if (shot.Count(band, IsSelection) * 2 > band.width * band.height)
                rows.push_back(index);
        }
        return rows;
    }

    // Waits until exactly the one row is drawn as selected.
    bool WaitForSelectedRow(int index)
    {
        return WaitUntil([&] { return SelectedRows(Capture(X())) == std::vector<int>{index}; }, 10s);
    }

    // The memory line: left of the Terminate button, on the button's rows.
    Geometry MemoryLine(const Geometry& page, const ButtonEdge& button) const
    {
        return {page.x, button.top.y, button.top.x - page.x - 2, 18};
    }

    // The glyphs of the line's last word ("0KB", "8320KB"): dark column runs after the last
    // gap wider than the gaps between glyphs of a word.
    int LastWordGlyphs(const Screenshot& shot, const Geometry& line)
    {
        std::vector<std::pair<int, int>> runs = DarkColumnRuns(shot, line);
        if (runs.size() < 3)
            return 0;
        int glyphs = 1;
        for (size_t i = runs.size() - 1; i > 0; --i) {
            int gap = runs[i].first - runs[i - 1].second - 1;
            if (gap >= 3)
                break;
            ++glyphs;
        }
        return glyphs;
    }

    // Waits for the main window, shows the Process tab and finds row 0 of the list; the page
    // as it then looks.
    std::optional<Screenshot> ShowProcessPage(MainWindowView& view)
    {
        bool shown = WaitUntil([&] {
            std::vector<Window> windows = WindowsOfClassAndTitle(X(), "Dialog", "Pelltrix");
            main = windows.size() == 1 ? windows[0] : 0;
            return main != 0 && Viewable(X(), main);
        });
        EXPECT_TRUE(shown) << "no main window";
        if (!shown)
            return std::nullopt;
        view = View();
        if (view.tabLabels.size() != 3)
            return std::nullopt;
        const Geometry& processTab = view.tabLabels[1];
        EXPECT_TRUE(session.Click(processTab.CenterX(), processTab.CenterY()));
        EXPECT_TRUE(WaitUntil([&] { return PageOnView(Capture(X()), view) == Page::Process; }));
        Screenshot listed = Capture(X());
        std::optional<Geometry> row0 = FindFirstRow(listed, view.page);
        EXPECT_TRUE(row0.has_value()) << "no selected row under the header";
        if (!row0)
            return std::nullopt;
        first = *row0;
        return listed;
    }

    // The Terminate button, the one button under the list.
    std::optional<ButtonEdge> TerminateButton(const Screenshot& shot, const MainWindowView& view)
    {
        std::vector<ButtonEdge> buttons =
            ButtonsIn(shot, Geometry{view.page.x, view.page.y + view.page.height - 34, view.page.width, 34});
        EXPECT_EQ(buttons.size(), 1u) << "the Terminate button";
        if (buttons.size() != 1)
            return std::nullopt;
        return buttons[0];
    }

    // Clicks row `index` as a person would and waits until it is the selected one.
    bool SelectRow(int index)
    {
        Geometry band = RowBand(index);
        return session.Click(band.x + 20, band.CenterY()) && WaitForSelectedRow(index);
    }

    // Presses Terminate and returns the warning box once it shows; 0 when it does not.
    Window PressTerminate(const ButtonEdge& button)
    {
        if (!session.Click(button.top.x + button.top.width / 2, button.top.y + 8))
            return 0;
        Window box = 0;
        WaitUntil([&] {
            for (Window window : ClientList(X()))
                if (window != main && Viewable(X(), window) &&
                    Text(X(), window, "_NET_WM_NAME") == std::optional<std::string>("Pelltrix"))
                    box = window;
            return box != 0;
        });
        return box;
    }

    // Clicks OK in the warning box: the leftmost of its buttons.
    void ClickOk(Window box)
    {
        std::optional<Geometry> boxGeometry = AbsoluteGeometry(X(), box);
        ASSERT_TRUE(boxGeometry.has_value());
        std::vector<ButtonEdge> answers;
        ASSERT_TRUE(WaitUntil([&] {
            answers = ButtonsIn(Capture(X()), *boxGeometry);
            return !answers.empty();
        }));
        const ButtonEdge& ok = answers[0];
        for (const ButtonEdge& answer : answers)
            ASSERT_GE(answer.top.x, ok.top.x) << "OK is the leftmost button";
        ASSERT_LT(ok.top.x, boxGeometry->CenterX());
        ASSERT_TRUE(session.Click(ok.top.x + ok.top.width / 2, ok.top.y + 6));
    }

    XSession session;
    ProcessNamespace space;
    Window main = 0;
    Geometry first;  // row 0 of the list
};

TEST_F(ProcessPageLive, ListsAChildShowsItsHeapMemoryAndTerminateWithOkKillsIt)
{
    std::string failure = space.Start(session, ArtifactDirectory() + "/process_page_live.log", Scenario::HeapChild);
    if (space.Refused())
        GTEST_SKIP() << "this machine does not let the test make a process-id namespace: " << failure;
    ASSERT_EQ(failure, "");
    MainWindowView view;
    std::optional<Screenshot> listed = ShowProcessPage(view);
    ASSERT_TRUE(listed.has_value());

    // The rows in the reverse of the snapshot's order: Pelltrix (4, selected), the heap child
    // (3), the zombie (2), the namespace's first process (1); nothing below them.
    listed->SavePng(ArtifactDirectory() + "/process_page_live_rows.png");
    EXPECT_EQ(SelectedRows(*listed), std::vector<int>{0});
    for (int index = 0; index < 4; ++index)
        EXPECT_GT(listed->Count(RowBand(index), IsDark), 10) << "row " << index << " holds no text";
    EXPECT_EQ(listed->Count(RowBand(4), IsDark), 0) << "a fifth row";

    std::optional<ButtonEdge> terminate = TerminateButton(*listed, view);
    ASSERT_TRUE(terminate.has_value());
    Geometry line = MemoryLine(view.page, *terminate);

    // The zombie holds no memory: "Memory used 0KB", a last word of three glyphs. Only a tick
    // after its selection can show that, as the others hold memory.
    ASSERT_TRUE(SelectRow(2)) << "row 2 is not the selected one";
    EXPECT_TRUE(WaitUntil([&] { return LastWordGlyphs(Capture(X()), line) == 3; }, 10s))
        << "the zombie's line has " << LastWordGlyphs(Capture(X()), line) << " glyphs in its last word";

    // The heap child: its 8 MB show as four digits or more before "KB".
    ASSERT_TRUE(SelectRow(1)) << "row 1 is not the selected one";
    EXPECT_TRUE(WaitUntil([&] { return LastWordGlyphs(Capture(X()), line) >= 6; }, 10s))
        << "the child's line has " << LastWordGlyphs(Capture(X()), line) << " glyphs in its last word";
    session.SaveScreenshot("process_page_live_memory");

    pid_t program = space.ProgramPid();
    ASSERT_GT(program, 0) << "Pelltrix not found among the namespace's processes";
    EXPECT_EQ(OpenProcessHandles(program), 0);

    // Terminate, then OK in the warning box.
    Window box = PressTerminate(*terminate);
    ASSERT_NE(box, 0u) << "no warning box";
    session.SaveScreenshot("process_page_live_warning");
    ClickOk(box);

    std::optional<int> status = space.WaitForHeapChild(15s);
    ASSERT_TRUE(status.has_value()) << "the child did not end";
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGKILL);
    // The handle that ended it has been closed again.
    EXPECT_TRUE(WaitUntil([&] { return OpenProcessHandles(program) == 0; }, 5s))
        << OpenProcessHandles(program) << " process handles still open";

    // Its row goes at a later tick and row 0 is selected again: three rows.
    EXPECT_TRUE(WaitUntil([&] {
        Screenshot shot = Capture(X());
        return SelectedRows(shot) == std::vector<int>{0} && shot.Count(RowBand(3), IsDark) == 0 &&
               shot.Count(RowBand(2), IsDark) > 10;
    }, 10s)) << "the child's row is still listed, or row 0 is not selected";
    session.SaveScreenshot("process_page_live_after");
}

// The selected child ends while the warning is open and a new process takes its id: OK ends
// nothing, as Pelltrix holds the process it opened when Terminate was pressed.
TEST_F(ProcessPageLive, OkAfterTheSelectedProcessWasReplacedUnderItsIdEndsNothing)
{
    std::string failure =
        space.Start(session, ArtifactDirectory() + "/process_page_live_reused_id.log", Scenario::ReusedId);
    if (space.Refused())
        GTEST_SKIP() << "this machine does not let the test make a process-id namespace: " << failure;
    ASSERT_EQ(failure, "");
    MainWindowView view;
    std::optional<Screenshot> listed = ShowProcessPage(view);
    ASSERT_TRUE(listed.has_value());
    // Pelltrix (3), the waiting child (2), the namespace's first process (1).
    for (int index = 0; index < 3; ++index)
        ASSERT_GT(listed->Count(RowBand(index), IsDark), 10) << "row " << index << " holds no text";
    std::optional<ButtonEdge> terminate = TerminateButton(*listed, view);
    ASSERT_TRUE(terminate.has_value());
    ASSERT_TRUE(SelectRow(1)) << "the waiting child's row is not the selected one";

    pid_t program = space.ProgramPid();
    ASSERT_GT(program, 0) << "Pelltrix not found among the namespace's processes";
    Window box = PressTerminate(*terminate);
    ASSERT_NE(box, 0u) << "no warning box";
    EXPECT_EQ(OpenProcessHandles(program), 1) << "the process is not held while the warning is open";

    std::optional<std::pair<pid_t, pid_t>> ids = space.ReplaceWaitingChild();
    ASSERT_TRUE(ids.has_value()) << "the namespace did not answer";
    ASSERT_EQ(ids->first, 2);
    ASSERT_EQ(ids->second, ids->first) << "the newcomer did not get the ended child's id";
    session.SaveScreenshot("process_page_live_reused_id_warning");
    ClickOk(box);

    EXPECT_TRUE(WaitUntil([&] { return OpenProcessHandles(program) == 0; }, 5s))
        << OpenProcessHandles(program) << " process handles still open";
    // However long one waits, the newcomer runs on.
    EXPECT_FALSE(WaitUntil([&] { return space.NewcomerRuns() != std::optional<bool>(true); }, 2s))
        << "the newcomer under the ended child's id was ended";
}

}  // namespace
}  // namespace e2e
