// The named mutex on the live system: one name per user, held as long as the process that
// holds it lives, seen by other processes, and leaving nothing behind on disk.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>

#include "common/text.h"
#include "kernel_test_support.h"

using namespace kernel_test;

namespace {

// A name no other test run uses.
std::string UniqueName(const char* what)
{
    static int counter = 0;
    return std::string("kernel-test-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

HANDLE Create(const std::string& name, DWORD* error)
{
    std::u16string wide = common::ToUtf16(name);
    HANDLE handle = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(wide.c_str()));
    *error = GetLastError();
    return handle;
}

// What a child process's CreateMutexW reports for `name` ("0" or "183").
std::string ChildSees(const std::string& name)
{
    ChildProcess child({KERNEL_CHILD_PATH, "mutex", name});
    std::string line = child.ReadLine();
    child.Wait();
    return line;
}

// Every line of /proc/net/unix that mentions `name`.
std::vector<std::string> UnixSocketsNaming(const std::string& name)
{
    std::vector<std::string> found;
    std::ifstream sockets("/proc/net/unix");
    for (std::string line; std::getline(sockets, line);)
        if (line.find(name) != std::string::npos)
            found.push_back(line);
    return found;
}

// Files named after `name` in the places where such objects could leave something.
std::vector<std::string> FilesNaming(const std::string& name)
{
    std::vector<std::string> found;
    const char* places[] = {"/tmp", "/dev/shm", "/run", "/var/tmp", "/run/user"};
    for (const char* place : places) {
        DIR* directory = opendir(place);
        if (!directory)
            continue;
        while (dirent* entry = readdir(directory))
            if (std::string(entry->d_name).find(name) != std::string::npos)
                found.push_back(std::string(place) + "/" + entry->d_name);
        closedir(directory);
    }
    return found;
}

}  // namespace

TEST(KernelMutex, SecondProcessSeesItAndAKilledHolderLeavesItFree)
{
    const std::string name = UniqueName("kill");
    ChildProcess holder({KERNEL_CHILD_PATH, "mutex", name, "hold"});
    ASSERT_EQ(holder.ReadLine(), "0") << "the first creation must find no mutex";

    EXPECT_EQ(ChildSees(name), "183") << "a second process must see ERROR_ALREADY_EXISTS";
    DWORD error = 0;
    HANDLE here = Create(name, &error);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(here);

    // Held only in the kernel: an abstract socket, no path.
    std::vector<std::string> sockets = UnixSocketsNaming(name);
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_NE(sockets[0].find(" @"), std::string::npos) << sockets[0];
    EXPECT_TRUE(FilesNaming(name).empty());

    const int status = holder.Kill();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ChildSees(name), "0") << "after SIGKILL of its holder the name must be free";
    EXPECT_TRUE(UnixSocketsNaming(name).empty());
    EXPECT_TRUE(FilesNaming(name).empty());
}

TEST(KernelMutex, AHolderThatEndsNormallyFreesTheName)
{
    const std::string name = UniqueName("exit");
    ChildProcess holder({KERNEL_CHILD_PATH, "mutex", name, "hold"});
    ASSERT_EQ(holder.ReadLine(), "0");
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(ChildSees(name), "0");
}

// Within one process: every creation after the first reports ERROR_ALREADY_EXISTS, and the
// name lives until the last handle is closed.
TEST(KernelMutex, SameProcessCreatesAgainUntilTheLastHandleCloses)
{
    const std::string name = UniqueName("self");
    DWORD error = 99;
    HANDLE first = Create(name, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = Create(name, &error);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ChildSees(name), "183");

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(ChildSees(name), "183") << "one handle still holds it";
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(ChildSees(name), "0");

    // Names differ by case, and other names are untouched.
    HANDLE lower = Create(name, &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    HANDLE other = Create(upper, &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(lower);
    CloseHandle(other);
}

TEST(KernelMutex, LongAndNonAsciiNamesWork)
{
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"non-ASCII", UniqueName("Перлтрикс-日本")},
        {"longer than a socket address", UniqueName(std::string(300, 'x').c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD error = 99;
        HANDLE handle = Create(c.name, &error);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(ChildSees(c.name), "183");
        CloseHandle(handle);
        EXPECT_EQ(ChildSees(c.name), "0");
    }
    // Two long names that differ only at their end stay apart.
    const std::string stem(300, 'y');
    DWORD error = 99;
    HANDLE a = Create(stem + "a", &error);
    HANDLE b = Create(stem + "b", &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(a);
    CloseHandle(b);
}

TEST(KernelMutex, NamesAreKeptApartPerUser)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";
    const std::string name = UniqueName("user");
    DWORD error = 99;
    HANDLE mine = Create(name, &error);
    ASSERT_NE(mine, nullptr);
    ChildProcess other({KERNEL_CHILD_PATH, "mutex", name, "uid", "65534"});
    EXPECT_EQ(other.ReadLine(), "0") << "another user's creation must not see this user's mutex";
    other.Wait();
    CloseHandle(mine);
}

TEST(KernelMutex, UnnamedMutexesAreIndependent)
{
    SetLastError(99);
    HANDLE a = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_FALSE(CloseHandle(a));
}
