// Tests of the process snapshot on the live system: real child processes with odd names and
// several threads, children that end, come and go during a snapshot or are many, what another
// user sees of them, and the errors of the record calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "toolhelp/proc_read.h"
#include "toolhelp_test_support.h"

namespace {

using namespace toolhelp_test;

constexpr uid_t kNobody = 65534;

// A temporary directory holding copies of the helper under odd names; removed at the end.
class ProcessSnapshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/toolhelp-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    // The helper copied to `name` in the temporary directory.
    std::string CopyOfHelper(const std::string& name)
    {
        std::filesystem::path path = directory_ / name;
        std::filesystem::copy_file(TOOLHELP_CHILD_PATH, path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }

    std::filesystem::path directory_;
};

TEST_F(ProcessSnapshotTest, ChildrenWithOddNamesAreListedWithTheirNameIdParentAndThreadCount)
{
    struct Case {
        std::string fileName;
        int threads;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a b) (c\xC3\xA9\xFF d.bin", 4, u"a b) (c\u00E9\uFFFD d.bin"},
        {") (", 2, u") ("},
        {"\xE6\x97\xA5\xE6\x9C\xAC (x)", 1, u"\u65E5\u672C (x)"},
        {std::string(200, 'n') + " (long)", 3, std::u16string(200, u'n') + u" (long)"},
    };
    std::vector<std::unique_ptr<Child>> children;
    for (const Case& c : cases) {
        std::string path = CopyOfHelper(c.fileName);
        children.push_back(std::make_unique<Child>(path, std::vector<std::string>{path, "hold", "threads",
                                                                                   std::to_string(c.threads)}));
        ASSERT_TRUE(children.back()->started());
        ASSERT_EQ(children.back()->ReadLine(), "ready");
    }
    std::optional<std::vector<ProcessEntry>> entries = ListProcesses();
    ASSERT_TRUE(entries.has_value());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].fileName);
        const ProcessEntry* entry = FindEntry(*entries, children[i]->pid());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, cases[i].expected);
        EXPECT_EQ(entry->threads, static_cast<DWORD>(cases[i].threads));
        EXPECT_EQ(entry->parentPid, static_cast<DWORD>(getpid()));
    }
}

TEST_F(ProcessSnapshotTest, TheSnapshotIsInAscendingPidOrderAndHoldsThisProcess)
{
    std::optional<std::vector<ProcessEntry>> entries = ListProcesses();
    ASSERT_TRUE(entries.has_value());
    for (size_t i = 1; i < entries->size(); ++i) {
        EXPECT_LT((*entries)[i - 1].pid, (*entries)[i].pid);
    }
    const ProcessEntry* self = FindEntry(*entries, static_cast<DWORD>(getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->name, common::ToUtf16(std::filesystem::read_symlink("/proc/self/exe").filename().string()));
    EXPECT_EQ(self->parentPid, static_cast<DWORD>(getppid()));
}

TEST_F(ProcessSnapshotTest, AChildThatEndsIsGoneFromTheNextSnapshotButAZombieIsListedByComm)
{
    std::string path = CopyOfHelper("ending child");
    Child reaped(path, {path, "hold"});
    Child zombie(path, {path, "hold"});
    ASSERT_EQ(reaped.ReadLine(), "ready");
    ASSERT_EQ(zombie.ReadLine(), "ready");
    std::optional<std::vector<ProcessEntry>> before = ListProcesses();
    ASSERT_TRUE(before.has_value());
    ASSERT_NE(FindEntry(*before, reaped.pid()), nullptr);
    ASSERT_NE(FindEntry(*before, zombie.pid()), nullptr);

    reaped.KillAndReap();
    ASSERT_TRUE(zombie.KillToZombie());
    std::optional<std::vector<ProcessEntry>> after = ListProcesses();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(FindEntry(*after, reaped.pid()), nullptr);
    // A zombie has no exe link and no arguments left: it goes by comm, its file name's first
    // 15 bytes.
    const ProcessEntry* dead = FindEntry(*after, zombie.pid());
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->name, u"ending child");
}

TEST_F(ProcessSnapshotTest, AProcessThatEndsWhileItIsReadIsLeftOutAndItsHeapsFail)
{
    std::string path = CopyOfHelper("read while ending");
    Child child(path, {path, "hold", "threads", "2"});
    ASSERT_EQ(child.ReadLine(), "ready");
    // The snapshot reads each process through its /proc directory, opened first.
    const int directory = open(("/proc/" + std::to_string(child.pid())).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    struct Stage {
        const char* what;
        std::function<void()> step;
        bool listed;
        std::u16string name;
        bool heapsRead;
    };
    // A zombie has lost its exe link and arguments: it goes by comm, 15 bytes of the name.
    const Stage stages[] = {
        {"running", [] {}, true, u"read while ending", true},
        {"a zombie", [&] { ASSERT_TRUE(child.KillToZombie()); }, true, u"read while endi", true},
        {"reaped", [&] { child.KillAndReap(); }, false, u"", false},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.what);
        stage.step();
        std::optional<toolhelp::ProcessRecord> record = toolhelp::ReadProcessIn(directory, child.pid());
        ASSERT_EQ(record.has_value(), stage.listed);
        if (record) {
            EXPECT_EQ(record->imageName, stage.name);
        }
        DWORD error = 0;
        EXPECT_EQ(toolhelp::ReadHeapsIn(directory, error).has_value(), stage.heapsRead);
        if (!stage.heapsRead) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
    close(directory);
}

TEST_F(ProcessSnapshotTest, ProcessesThatComeAndGoDuringASnapshotNeverBreakIt)
{
    std::string path = CopyOfHelper("steady one");
    Child steady(path, {path, "hold", "threads", "3"});
    ASSERT_EQ(steady.ReadLine(), "ready");
    // Threads that start and reap short-lived children as fast as they can.
    std::atomic<bool> stop{false};
    std::atomic<int> spawned{0};
    std::vector<std::thread> churners;
    for (int t = 0; t < 4; ++t) {
        churners.emplace_back([&] {
            char* argv[] = {const_cast<char*>(TOOLHELP_CHILD_PATH), const_cast<char*>("exit"), nullptr};
            while (!stop) {
                pid_t pid;
                if (posix_spawn(&pid, TOOLHELP_CHILD_PATH, nullptr, nullptr, argv, environ) == 0) {
                    waitpid(pid, nullptr, 0);
                    ++spawned;
                }
            }
        });
    }
    // Only what the test controls is asserted: the snapshot's own order and the steady child.
    // Other processes of the host may be anything (a zombie with an empty name is allowed;
    // the prepared /proc trees of toolhelp_parse_test cover such cases).
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::optional<std::vector<ProcessEntry>> entries = ListProcesses();
        ASSERT_TRUE(entries.has_value());
        for (size_t i = 1; i < entries->size(); ++i) {
            EXPECT_LT((*entries)[i - 1].pid, (*entries)[i].pid);
        }
        const ProcessEntry* entry = FindEntry(*entries, steady.pid());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, u"steady one");
        EXPECT_EQ(entry->threads, 3u);
    }
    stop = true;
    for (std::thread& thread : churners)
        thread.join();
    EXPECT_GT(spawned.load(), 0);
}

TEST_F(ProcessSnapshotTest, MoreThan255ProcessesAreAllListed)
{
    constexpr int kChildren = 300;
    std::vector<pid_t> pids;
    char* argv[] = {const_cast<char*>(TOOLHELP_CHILD_PATH), const_cast<char*>("pause"), nullptr};
    for (int i = 0; i < kChildren; ++i) {
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, TOOLHELP_CHILD_PATH, nullptr, nullptr, argv, environ), 0);
        pids.push_back(pid);
    }
    std::optional<std::vector<ProcessEntry>> entries = ListProcesses();
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(entries.has_value());
    EXPECT_GT(entries->size(), static_cast<size_t>(kChildren));
    int listed = 0;
    for (pid_t pid : pids)
        listed += FindEntry(*entries, static_cast<DWORD>(pid)) != nullptr;
    EXPECT_EQ(listed, kChildren);
}

TEST_F(ProcessSnapshotTest, AnotherUserSeesArgvZeroOrCommWhereTheExeLinkIsClosedToIt)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";
    std::string path = CopyOfHelper("a b) (c\xC3\xA9\xFF d.bin");
    Child named(path, {"/some/dir/a b) (c\xC3\xA9\xFF d.bin as argv zero", "hold"});
    Child renamed(path, {"/some/dir/argv zero (x)", "hold"});
    Child blanked(path, {path, "hold", "blank-argv"});
    ASSERT_EQ(named.ReadLine(), "ready");
    ASSERT_EQ(renamed.ReadLine(), "ready");
    ASSERT_EQ(blanked.ReadLine(), "ready");
    struct Case {
        const char* what;
        DWORD pid;
        std::string asRoot;
        std::string asNobody;
    };
    // comm is the file name's first 15 bytes, so the name goes on in the exe link or argv[0].
    const std::string comm = "a b) (c\xC3\xA9\xEF\xBF\xBD d.bi";
    const Case cases[] = {
        // Root reads the exe link; nobody may not, and falls back to argv[0], which carries
        // comm on.
        {"named", named.pid(), "a b) (c\xC3\xA9\xEF\xBF\xBD d.bin", "a b) (c\xC3\xA9\xEF\xBF\xBD d.bin as argv zero"},
        // An argv[0] that names something else is passed over: comm.
        {"renamed", renamed.pid(), "a b) (c\xC3\xA9\xEF\xBF\xBD d.bin", comm},
        // With argv blanked, nobody falls back to comm.
        {"blanked", blanked.pid(), "a b) (c\xC3\xA9\xEF\xBF\xBD d.bin", comm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uid_t uid : {uid_t{0}, kNobody}) {
            Child viewer(TOOLHELP_CHILD_PATH, {TOOLHELP_CHILD_PATH, "as", std::to_string(uid), "name",
                                               std::to_string(c.pid)});
            EXPECT_EQ(viewer.ReadLine(), "name " + (uid == 0 ? c.asRoot : c.asNobody)) << "uid " << uid;
        }
    }
}

TEST(ProcessRecordCalls, RefuseShortRecordsAndForeignHandlesAndEndWithNoMoreFiles)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    HANDLE process = OpenProcess(0, FALSE, GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    HANDLE closed = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_TRUE(CloseHandle(closed));
    struct Case {
        const char* what;
        HANDLE handle;
        DWORD size;
        bool nullRecord;
        DWORD error;
    };
    const Case cases[] = {
        {"dwSize one short", snapshot, sizeof(PROCESSENTRY32W) - 1, false, ERROR_INVALID_PARAMETER},
        {"dwSize 0", snapshot, 0, false, ERROR_INVALID_PARAMETER},
        {"no record", snapshot, sizeof(PROCESSENTRY32W), true, ERROR_INVALID_PARAMETER},
        {"a process handle", process, sizeof(PROCESSENTRY32W), false, ERROR_INVALID_HANDLE},
        {"a closed snapshot", closed, sizeof(PROCESSENTRY32W), false, ERROR_INVALID_HANDLE},
        {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE, sizeof(PROCESSENTRY32W), false, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PROCESSENTRY32W entry{};
        entry.dwSize = c.size;
        entry.th32ProcessID = 0xDEAD;
        for (bool first : {true, false}) {
            SetLastError(0);
            LPPROCESSENTRY32W record = c.nullRecord ? nullptr : &entry;
            EXPECT_FALSE(first ? Process32FirstW(c.handle, record) : Process32NextW(c.handle, record));
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(entry.th32ProcessID, 0xDEADu);  // nothing written
        }
    }

    // The walk: dwSize stays as given, the end keeps answering ERROR_NO_MORE_FILES, and
    // Process32FirstW starts again from the first record.
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(entry.dwSize, sizeof entry);
    const DWORD firstPid = entry.th32ProcessID;
    while (Process32NextW(snapshot, &entry)) {
    }
    for (int i = 0; i < 2; ++i) {
        SetLastError(0);
        EXPECT_FALSE(Process32NextW(snapshot, &entry));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    }
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(entry.th32ProcessID, firstPid);

    // CloseToolhelp32Snapshot closes snapshots only; the process handle survives it.
    EXPECT_FALSE(CloseToolhelp32Snapshot(process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_TRUE(CloseToolhelp32Snapshot(snapshot));
    EXPECT_FALSE(CloseToolhelp32Snapshot(snapshot));
    EXPECT_FALSE(CloseHandle(snapshot));
}

}  // namespace
