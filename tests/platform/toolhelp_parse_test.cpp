// Tests of the /proc parsers on odd texts (names with ") (", cut-off lines, missing fields),
// of the image-name rules, of heaps made from mappings, and of the reader on a prepared tree of
// files standing in for /proc (files missing, unreadable or malformed).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "include/w32/toolhelp.h"
#include "toolhelp/proc_parse.h"
#include "toolhelp/proc_read.h"
#include "toolhelp/snapshot_table.h"

namespace {

using namespace toolhelp;

// A stat line as the kernel writes it: 52 fields, the name in parentheses.
std::string StatLine(uint32_t pid, const std::string& comm, char state, uint32_t parentPid, uint32_t threads)
{
    // Builds the 52 space-separated fields: pid, name, state and parent make 4, then 15 fixed
    // fields, then num_threads as field 20, then 33 zeros. For example, StatLine(42, "sleep", 'S',
    // 7, 3) gives "42 (sleep) S 7 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 3 0 … 0\n".
    std::string line = std::to_string(pid) + " (" + comm + ") " + state + " " + std::to_string(parentPid);
    // pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime cutime cstime
    // priority nice: 15 fields, then num_threads, then 33 more.
    line += " 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 " + std::to_string(threads);
    // These 33 trailing zeros bring the count from 19 + num_threads up to 52, so the parser sees a
    // full-length line and not just the prefix it needs.
    for (int i = 0; i < 33; ++i)
        line += " 0";
    // The trailing newline matches what the kernel writes; the "no final newline" case strips it
    // again to show the parser does not need it.
    return line + "\n";
}

// When parses is false, comm, parentPid and threads are never compared, so those cases leave them
// empty or 0.
struct StatCase {
    const char* what;
    std::string text;
    bool parses;
    std::string comm;
    uint32_t parentPid;
    uint32_t threads;
};

// Each name is chosen so that a split at the first ')' or at a space inside the name would read
// the wrong parent or thread count. The expected values only come out if the name runs from the
// first '(' to the last ')'.
TEST(ProcStatParse, TakesTheNameBetweenTheFirstOpenAndTheLastCloseParenthesis)
{
    const std::string full = StatLine(42, "sleep", 'S', 7, 3);
    // The "digit run" name "1 2) S 3 4" contains a fake state and fake parent. Parent 5 is reached
    // only when the state is taken after the last ')'. The cut cases show that every field up to
    // num_threads must be present and numeric.
    const StatCase cases[] = {
        {"plain", full, true, "sleep", 7, 3},
        {"name with ) (", StatLine(43, "a) (b", 'R', 1, 2), true, "a) (b", 1, 2},
        {"name of only parentheses", StatLine(44, ")(", 'S', 2, 1), true, ")(", 2, 1},
        {"name with spaces and a newline", StatLine(45, "x y\nz", 'S', 9, 12), true, "x y\nz", 9, 12},
        {"name with a digit run like fields", StatLine(46, "1 2) S 3 4", 'Z', 5, 1), true, "1 2) S 3 4", 5, 1},
        {"empty name", StatLine(47, "", 'I', 2, 1), true, "", 2, 1},
        {"non-ASCII bytes", StatLine(48, "caf\xC3\xA9\xFF", 'S', 1, 4), true, "caf\xC3\xA9\xFF", 1, 4},
        {"no final newline", full.substr(0, full.size() - 1), true, "sleep", 7, 3},
        {"cut before num_threads", full.substr(0, full.find(" 20 0 3")), false, "", 0, 0},
        {"cut right after the name", "42 (sleep)", false, "", 0, 0},
        {"no closing parenthesis", "42 (sleep S 7", false, "", 0, 0},
        {"no name", "42 S 7 1 1", false, "", 0, 0},
        {"no pid", "(sleep) S 7 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 3 0", false, "", 0, 0},
        {"thread count not a number", "49 (w) S 1 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 x 0", false, "", 0, 0},
        {"parent not a number", "42 (sleep) S x 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 3 0", false, "", 0, 0},
        {"state of two letters", "42 (sleep) SS 7 1 1 0 -1 4194560 120 0 0 0 3 4 0 0 20 0 3 0", false, "", 0, 0},
        {"empty", "", false, "", 0, 0},
    };
    // ASSERT_EQ inside the loop ends the whole test at the first case whose success or failure
    // differs; SCOPED_TRACE names that case in the report.
    for (const StatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // ParseStat reports a line it cannot use as an empty optional rather than as partly filled
        // fields.
        std::optional<StatFields> fields = ParseStat(c.text);
        ASSERT_EQ(fields.has_value(), c.parses);
        if (!fields)
            continue;
        EXPECT_EQ(fields->comm, c.comm);
        EXPECT_EQ(fields->parentPid, c.parentPid);
        EXPECT_EQ(fields->threads, c.threads);
    }
}

struct StatusCase {
    const char* what;
    std::string text;
    bool parses;
    std::string name;
    uint32_t parentPid;
    uint32_t threads;
};

TEST(ProcStatusParse, ReadsNameParentAndThreadsAndRefusesWhatLacksNameOrThreads)
{
    // Unrelated keys go before the wanted ones, so the parser must skip lines by key rather than
    // rely on position. "no Name line" reuses them to show that these keys alone are not enough.
    const std::string head = "Umask:\t0022\nState:\tS (sleeping)\nTgid:\t42\nPid:\t42\n";
    // As the cases show, status names are unescaped: "\\n" becomes a newline, "\\\\" a backslash
    // and "\\011" an octal tab. A blank after the tab stays part of the name. A missing PPid reads
    // as 0, while a missing or non-numeric Threads, or a missing Name, fails the parse.
    const StatusCase cases[] = {
        {"plain", "Name:\tsleep\n" + head + "PPid:\t7\nThreads:\t3\nVmRSS:\t  100 kB\n", true, "sleep", 7, 3},
        {"escaped newline and backslash", "Name:\ta\\nb\\\\c\nPPid:\t1\nThreads:\t1\n", true, "a\nb\\c", 1, 1},
        {"octal escape", "Name:\tx\\011y\nThreads:\t2\n", true, "x\ty", 0, 2},
        {"name with ) ( and leading blank", "Name:\t a) (b\nPPid:\t2\nThreads:\t5\n", true, " a) (b", 2, 5},
        {"no PPid line", "Name:\tk\nThreads:\t1\n", true, "k", 0, 1},
        {"no final newline", "Name:\tk\nPPid:\t3\nThreads:\t8", true, "k", 3, 8},
        {"Threads line cut off", "Name:\tk\nPPid:\t3\nThreads:", false, "", 0, 0},
        {"Threads not a number", "Name:\tk\nThreads:\tmany\n", false, "", 0, 0},
        {"no Threads line", "Name:\tk\nPPid:\t3\n", false, "", 0, 0},
        {"no Name line", head + "PPid:\t3\nThreads:\t1\n", false, "", 0, 0},
        {"lines without colons", "garbage\nmore garbage\n", false, "", 0, 0},
        {"empty", "", false, "", 0, 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<StatusFields> fields = ParseStatus(c.text);
        ASSERT_EQ(fields.has_value(), c.parses);
        if (!fields)
            continue;
        EXPECT_EQ(fields->name, c.name);
        EXPECT_EQ(fields->parentPid, c.parentPid);
        EXPECT_EQ(fields->threads, c.threads);
    }
}

// Returns the field lines of one smaps entry. Rss is clean + dirty, but only Private_Clean and
// Private_Dirty are checked. For example, SmapsFields(132, 4, 8) writes Rss 12 kB, Private_Clean 4
// kB and Private_Dirty 8 kB.
std::string SmapsFields(uint64_t sizeKb, uint64_t cleanKb, uint64_t dirtyKb)
{
    return "Size:           " + std::to_string(sizeKb) + " kB\nKernelPageSize:        4 kB\nRss:   " +
           std::to_string(cleanKb + dirtyKb) + " kB\nShared_Clean:          0 kB\nShared_Dirty:          0 kB\n"
           "Private_Clean:  " + std::to_string(cleanKb) + " kB\nPrivate_Dirty:  " + std::to_string(dirtyKb) +
           " kB\nAnonymous:      4 kB\nVmFlags: rd wr mr mw me ac sd\n";
}

// expected holds the mappings in file order; an empty vector means nothing is kept.
struct SmapsCase {
    const char* what;
    std::string text;
    std::vector<SmapsMapping> expected;
};

TEST(ProcSmapsParse, ReadsMappingsAndTheirPrivateResidentSizes)
{
    // The path is padded with many blanks, so the parser must drop the padding between the inode
    // and the path.
    const std::string heap = "5581c0a4f000-5581c0a70000 rw-p 00000000 00:00 0                          [heap]\n";
    // There is no path, only a trailing blank, which must yield an empty path.
    const std::string anonymous = "7f1e2c000000-7f1e2c021000 rw-p 00000000 00:00 0 \n";
    // The path holds spaces and " (deleted)", and the whole rest of the line is expected as the
    // path.
    const std::string file = "7f1e2d000000-7f1e2d002000 rw-p 0001c000 08:01 1234   /tmp/a b (deleted)\n";
    // SmapsMapping fields are listed as start, end, writable, isPrivate, path, privateCleanKb,
    // privateDirtyKb. "rw-s" gives isPrivate false and "r--p" gives writable false. A bad header
    // drops its mapping, and the fields after it are attached to no mapping, including the next
    // one.
    const SmapsCase cases[] = {
        {"heap, anonymous and a file with spaces",
         heap + SmapsFields(132, 4, 8) + anonymous + SmapsFields(132, 0, 12) + file + SmapsFields(8, 4, 0),
         {{0x5581c0a4f000, 0x5581c0a70000, true, true, "[heap]", 4, 8},
          {0x7f1e2c000000, 0x7f1e2c021000, true, true, "", 0, 12},
          {0x7f1e2d000000, 0x7f1e2d002000, true, true, "/tmp/a b (deleted)", 4, 0}}},
        {"shared and read-only mappings",
         "7f00-8f00 rw-s 00000000 00:05 77 /SYSV00000000 (deleted)\n" + SmapsFields(4, 0, 4) +
             "1000-2000 r--p 00000000 00:00 0\n" + SmapsFields(4, 4, 0),
         {{0x7f00, 0x8f00, true, false, "/SYSV00000000 (deleted)", 0, 4}, {0x1000, 0x2000, false, true, "", 4, 0}}},
        {"header cut short: the mapping and its fields are left out",
         "7f1e2c000000-7f1e2c02 rw-p\n" + SmapsFields(4, 4, 4) + anonymous + SmapsFields(132, 0, 12),
         {{0x7f1e2c000000, 0x7f1e2c021000, true, true, "", 0, 12}}},
        {"address range without its end", "7f1e2c000000- rw-p 00000000 00:00 0\n" + SmapsFields(4, 4, 4), {}},
        {"end below start", "2000-1000 rw-p 00000000 00:00 0\n" + SmapsFields(4, 4, 4), {}},
        {"missing private fields count as 0", anonymous + "Size: 132 kB\nRss: 12 kB\n",
         {{0x7f1e2c000000, 0x7f1e2c021000, true, true, "", 0, 0}}},
        {"field cut off after its name", anonymous + "Private_Clean:\nPrivate_Dirty:  8 kB\n",
         {{0x7f1e2c000000, 0x7f1e2c021000, true, true, "", 0, 8}}},
        {"file cut off inside a field", anonymous + "Private_Clean:  4 kB\nPrivate_Di",
         {{0x7f1e2c000000, 0x7f1e2c021000, true, true, "", 4, 0}}},
        {"fields before any mapping are ignored", SmapsFields(4, 4, 4) + heap,
         {{0x5581c0a4f000, 0x5581c0a70000, true, true, "[heap]", 0, 0}}},
        {"empty", "", {}},
    };
    // Sizes are compared first with ASSERT, so the index loop below never reads past either
    // vector.
    for (const SmapsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SmapsMapping> mappings = ParseSmaps(c.text);
        ASSERT_EQ(mappings.size(), c.expected.size());
        for (size_t i = 0; i < mappings.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(mappings[i].start, c.expected[i].start);
            EXPECT_EQ(mappings[i].end, c.expected[i].end);
            EXPECT_EQ(mappings[i].writable, c.expected[i].writable);
            EXPECT_EQ(mappings[i].isPrivate, c.expected[i].isPrivate);
            EXPECT_EQ(mappings[i].path, c.expected[i].path);
            EXPECT_EQ(mappings[i].privateCleanKb, c.expected[i].privateCleanKb);
            EXPECT_EQ(mappings[i].privateDirtyKb, c.expected[i].privateDirtyKb);
        }
    }
}

// heapFlags and blocks are only checked when isHeap is true.
struct HeapCase {
    const char* what;
    SmapsMapping mapping;
    bool isHeap;
    DWORD heapFlags;
    std::vector<HeapBlockRecord> blocks;
};

// Worked example for "[heap]" 0x10000–0x31000: private clean 4 kB + dirty 8 kB = 12 kB = 12288 =
// 0x3000. That gives a fixed block at 0x10000 of 12288 bytes and a free block from 0x13000 to
// 0x31000.
TEST(HeapsFromMappings, PrivateResidentBytesAreInUseAndTheRestOfTheMappingIsFree)
{
    // Only a writable, private mapping that is anonymous, "[heap]" or "[anon:…]" becomes a heap,
    // and only "[heap]" gets HF32_DEFAULT. Shared, read-only, file-backed, "[stack]" and
    // zero-length mappings give none. A resident figure above the size is clamped, so 16 kB in a 4
    // kB mapping becomes one 4096-byte block.
    const HeapCase cases[] = {
        {"[heap] partly resident", {0x10000, 0x31000, true, true, "[heap]", 4, 8}, true, HF32_DEFAULT,
         {{0x10000, 12288, LF32_FIXED}, {0x13000, 0x31000 - 0x13000, LF32_FREE}}},
        {"anonymous, all resident", {0x40000, 0x42000, true, true, "", 0, 8}, true, 0, {{0x40000, 8192, LF32_FIXED}}},
        {"anonymous, nothing resident", {0x40000, 0x42000, true, true, "", 0, 0}, true, 0, {{0x40000, 8192, LF32_FREE}}},
        {"resident figure above the size is cut to it", {0x40000, 0x41000, true, true, "", 8, 8}, true, 0,
         {{0x40000, 4096, LF32_FIXED}}},
        {"named anonymous memory", {0x50000, 0x52000, true, true, "[anon:arena]", 0, 4}, true, 0,
         {{0x50000, 4096, LF32_FIXED}, {0x51000, 4096, LF32_FREE}}},
        {"read-only anonymous", {0x40000, 0x42000, false, true, "", 0, 8}, false, 0, {}},
        {"shared anonymous", {0x40000, 0x42000, true, false, "", 0, 8}, false, 0, {}},
        {"file-backed data", {0x40000, 0x42000, true, true, "/usr/lib/libc.so.6", 0, 8}, false, 0, {}},
        {"the stack", {0x40000, 0x42000, true, true, "[stack]", 0, 8}, false, 0, {}},
        {"empty mapping", {0x40000, 0x40000, true, true, "", 0, 0}, false, 0, {}},
    };
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each heap's id is the start address of the mapping it came from.
        std::vector<HeapRecord> heaps = HeapsFromMappings({c.mapping});
        ASSERT_EQ(heaps.size(), c.isHeap ? 1u : 0u);
        if (!c.isHeap)
            continue;
        EXPECT_EQ(heaps[0].id, c.mapping.start);
        EXPECT_EQ(heaps[0].flags, c.heapFlags);
        ASSERT_EQ(heaps[0].blocks.size(), c.blocks.size());
        uint64_t total = 0;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            EXPECT_EQ(heaps[0].blocks[i].address, c.blocks[i].address);
            EXPECT_EQ(heaps[0].blocks[i].size, c.blocks[i].size);
            EXPECT_EQ(heaps[0].blocks[i].flags, c.blocks[i].flags);
            total += heaps[0].blocks[i].size;
        }
        // The blocks must tile the mapping with no gap or overlap, so their sizes add up to end −
        // start.
        EXPECT_EQ(total, c.mapping.end - c.mapping.start);
    }
}

// An empty optional stands for a link or file that could not be read, which is a different case
// from a readable but empty cmdline.
struct NameCase {
    const char* what;
    std::optional<std::string> exeLink;
    std::optional<std::string> cmdline;
    std::string comm;
    std::string expected;
};

// comm is taken whole when it is shorter than 15 bytes. A 15-byte comm is replaced by the base
// name of the exe link, or else of argv[0], but only if that name begins with comm's bytes. A comm
// longer than 15 bytes is taken whole.
TEST(ImageName, IsCommUnlessCutThenTheExeLinkOrArgvZeroThatCarriesCommOn)
{
    using namespace std::string_literals;
    // In "a script", comm "backup.sh" is only 9 bytes, so it wins over the interpreter "dash". In
    // "exe link ending in a slash", the link has an empty base name and argv[0] is used instead.
    // In the UTF-8 case, comm ends on half a character, so the match is on bytes, not characters.
    const NameCase cases[] = {
        {"a comm of 14 bytes is the whole name", "/usr/bin/python3.11", "python3\0script.py\0"s, "python3-helper",
         "python3-helper"},
        {"a script goes by its own name, not its interpreter's", "/usr/bin/dash", "/bin/sh\0./backup.sh\0"s,
         "backup.sh", "backup.sh"},
        {"a cut comm: the exe link carries it on", "/usr/lib/systemd/systemd-journald", "/lib/x\0"s,
         "systemd-journal", "systemd-journald"},
        {"the exe link with spaces and parentheses", "/tmp/d/a b) (c d e (f) g", std::nullopt, "a b) (c d e (f)",
         "a b) (c d e (f) g"},
        {"the exe link names another program: argv[0]", "/usr/bin/python3.11", "/opt/tools/long-tool-name-here\0-v\0"s,
         "long-tool-name-", "long-tool-name-here"},
        {"no exe link: argv[0]", std::nullopt, "/usr/sbin/ModemManager-helper\0"s, "ModemManager-he",
         "ModemManager-helper"},
        {"argv[0] without a path", std::nullopt, "ModemManager-helper\0x\0"s, "ModemManager-he",
         "ModemManager-helper"},
        {"neither carries it on: comm", "/usr/lib/firefox/firefox", "/usr/lib/firefox/firefox\0-contentproc\0"s,
         "Isolated Web Co", "Isolated Web Co"},
        {"an exe link ending in a slash", "/", "/x/verylongcommandname\0"s, "verylongcommand", "verylongcommandname"},
        {"a character cut in two by comm", "/opt/abcdefghijklmn\xC3\xA9t\xC3\xA9", std::nullopt,
         "abcdefghijklmn\xC3", "abcdefghijklmn\xC3\xA9t\xC3\xA9"},
        {"a kernel worker's long comm is whole", "/proc/x", ""s, "kworker/u16:3-events_unbound",
         "kworker/u16:3-events_unbound"},
        {"empty argv[0]: comm", std::nullopt, "\0\0\0"s, "blanked-process", "blanked-process"},
        {"nothing readable: comm", std::nullopt, std::nullopt, "a) (b", "a) (b"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The string_views point into the case's strings, which outlive the call.
        std::optional<std::string_view> exe, cmdline;
        if (c.exeLink)
            exe = *c.exeLink;
        if (c.cmdline)
            cmdline = *c.cmdline;
        EXPECT_EQ(ChooseImageName(exe, cmdline, c.comm), c.expected);
    }
}

TEST(ImageName, BecomesUtf16WithReplacementCharactersAndIsCutTo259Characters)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string expected;
    };
    // Each of the 130 emoji is one surrogate pair, so there are 520 UTF-16 units in all; unit 259
    // would fall between the two halves of the 130th pair.
    std::string emoji;
    std::u16string emojiUtf16;
    for (int i = 0; i < 130; ++i) {
        emoji += "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
        emojiUtf16 += u"\xD83D\xDE00";
    }
    // For "no half pair at the cut", 129 whole pairs (258 units) are kept rather than leaving half
    // a pair at unit 259. For "pair ending at the cut", "n" plus 129 pairs is exactly 259 units.
    // In "x\xE2\x82", each leftover byte becomes its own U+FFFD.
    const Case cases[] = {
        {"ASCII", "a b) (c", u"a b) (c"},
        {"UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
        {"invalid bytes each become U+FFFD", "a\xFF\xFE" "b", u"a\uFFFD\uFFFDb"},
        {"UTF-8 cut in the middle", "x\xE2\x82", u"x\uFFFD\uFFFD"},
        {"exactly 259", std::string(259, 'n'), std::u16string(259, u'n')},
        {"300 cut to 259", std::string(300, 'n'), std::u16string(259, u'n')},
        {"no half pair at the cut", emoji, emojiUtf16.substr(0, 258)},
        {"pair ending at the cut stays", "n" + emoji, u"n" + emojiUtf16.substr(0, 258)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImageNameFromBytes(c.bytes), c.expected);
    }
}

// A prepared tree of files standing in for /proc, removed at the end.
class FakeProcTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the X's in pattern in place. A failed ASSERT in SetUp skips the test
        // body, and TearDown still runs.
        char pattern[] = "/tmp/toolhelp-proc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    // remove_all deletes the symlinks made here, not the paths they point to.
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Creates root_/<pid> if it is missing and returns it, so the files of one fake process go
    // under it.
    std::filesystem::path Process(uint32_t pid)
    {
        std::filesystem::path directory = root_ / std::to_string(pid);
        std::filesystem::create_directories(directory);
        return directory;
    }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode writes NULs and non-UTF-8 bytes as given. The temporary stream is flushed
        // and closed at the end of the statement.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path root_;
};

TEST_F(FakeProcTree, EachProcessFallsBackPerFileAndOnlyProcessesWithoutFactsAreLeftOut)
{
    using namespace std::string_literals;
    struct Expected {
        uint32_t pid;
        uint32_t parentPid;
        uint32_t threads;
        std::u16string name;
    };
    // 100: everything readable, comm cut: the exe link carries it on.
    std::filesystem::path p = Process(100);
    Write(p / "stat", StatLine(100, "prog name is lo", 'S', 1, 4));
    Write(p / "cmdline", "/bin/argv-name\0-x\0"s);
    // The link target need not exist; only the link's text is read. Process 100's comm "prog name
    // is lo" is 15 bytes and a prefix of the target's base name.
    std::filesystem::create_symlink("/opt/x/prog name is long", p / "exe");
    // 101: comm cut and no exe link: argv[0].
    p = Process(101);
    Write(p / "stat", StatLine(101, "foo-bar-baz-qux", 'S', 100, 1));
    // With no exe link, argv[0]'s base name "foo-bar-baz-qux-quux" begins with the 15-byte comm,
    // so it is used.
    Write(p / "cmdline", "/usr/bin/foo-bar-baz-qux-quux\0-x\0"s);
    // 102: no exe link and an empty cmdline, as a kernel thread: comm.
    p = Process(102);
    Write(p / "stat", StatLine(102, "a) (b", 'I', 2, 1));
    Write(p / "cmdline", "");
    // 103: stat cut short: status gives the facts.
    p = Process(103);
    // This stat stops after the parent field, so ParseStat fails and the facts, including the
    // unescaped name "from\nstatus", must come from status.
    Write(p / "stat", "103 (cut) S 1 1");
    Write(p / "status", "Name:\tfrom\\nstatus\nPPid:\t5\nThreads:\t6\n");
    Write(p / "cmdline", "");
    // 104: stat is something that cannot be read as a file: status again.
    p = Process(104);
    // A directory named stat exists but cannot be read as a file, so the reader falls back to
    // status rather than dropping the process.
    std::filesystem::create_directory(p / "stat");
    Write(p / "status", "Name:\tdirstat\nPPid:\t1\nThreads:\t2\n");
    Write(p / "cmdline", "");
    // 105: neither stat nor status: left out.
    p = Process(105);
    Write(p / "cmdline", "/bin/lost\0"s);
    // 106: an empty directory, as a process that went while it was listed: left out. (A
    // process's cmdline is always there while it runs, so a missing one also means it went.)
    Process(106);
    // 107: a cut comm and an exe link to a removed file.
    p = Process(107);
    Write(p / "stat", StatLine(107, "gone-file-named", 'S', 1, 1));
    // The expected name "gone-file-named-x" shows the " (deleted)" suffix of the link text is
    // dropped before matching comm.
    std::filesystem::create_symlink("/nonexistent/dir/gone-file-named-x (deleted)", p / "exe");
    // 108: bytes that are not UTF-8 in the name.
    p = Process(108);
    Write(p / "stat", StatLine(108, "bad\xFF", 'S', 1, 1));
    Write(p / "cmdline", "");
    // 109: a cut comm carried on by an argv[0] longer than the record holds.
    p = Process(109);
    Write(p / "stat", StatLine(109, std::string(15, 'L'), 'S', 1, 1));
    // The 300-byte argv[0] carries comm on, and the name is then cut to the 259 characters a
    // record holds.
    Write(p / "cmdline", "/x/" + std::string(300, 'L') + "\0"s);
    // 110: a whole comm; the exe link of another name is not what it goes by.
    p = Process(110);
    Write(p / "stat", StatLine(110, "python3", 'S', 1, 2));
    std::filesystem::create_symlink("/usr/bin/python3.11", p / "exe");
    // 111: a stat line longer than most, with fields beyond those the kernel writes today.
    p = Process(111);
    std::string longLine = StatLine(111, "wide", 'S', 1, 7);
    // The newline is dropped so the 300 extra maximum-uint64 fields stay on the same line; the
    // reader must ignore fields beyond num_threads.
    longLine.pop_back();
    for (int i = 0; i < 300; ++i)
        longLine += " 18446744073709551615";
    Write(p / "stat", longLine + "\n");
    // 112: a zombie whose name is empty (Linux allows it: a process may set an empty comm),
    // with no exe link and no arguments left: listed, with an empty name.
    p = Process(112);
    // An empty comm with state Z and nothing else readable still gives a listed entry with an
    // empty name.
    Write(p / "stat", StatLine(112, "", 'Z', 1, 1));
    Write(p / "cmdline", "");
    // Entries that are not processes.
    std::filesystem::create_directories(root_ / "self");
    std::filesystem::create_directories(root_ / "12ab");
    Write(root_ / "uptime", "1.0 2.0\n");
    // 99 sorts before 100 though it was made last.
    p = Process(99);
    Write(p / "stat", StatLine(99, "late", 'S', 0, 1));
    Write(p / "cmdline", "");

    // There are twelve entries: 105 (no stat or status) and 106 (empty directory) are left out,
    // and the rest are in ascending pid order.
    const Expected expected[] = {
        {99, 0, 1, u"late"},
        {100, 1, 4, u"prog name is long"},
        {101, 100, 1, u"foo-bar-baz-qux-quux"},
        {102, 2, 1, u"a) (b"},
        {103, 5, 6, u"from\nstatus"},
        {104, 1, 2, u"dirstat"},
        {107, 1, 1, u"gone-file-named-x"},
        {108, 1, 1, u"bad\uFFFD"},
        {109, 1, 1, std::u16string(259, u'L')},
        {110, 1, 2, u"python3"},
        {111, 1, 7, u"wide"},
        {112, 1, 1, u""},
    };
    DWORD error = 0;
    // The reader is pointed at root_ instead of /proc; error is only an output for failure.
    std::optional<std::vector<ProcessRecord>> table = ReadProcessTable(root_.string(), error);
    ASSERT_TRUE(table.has_value());
    // Size is asserted first, so the pairwise comparisons below stay in range of both arrays.
    ASSERT_EQ(table->size(), std::size(expected));
    for (size_t i = 0; i < table->size(); ++i) {
        SCOPED_TRACE(expected[i].pid);
        EXPECT_EQ((*table)[i].pid, expected[i].pid);
        EXPECT_EQ((*table)[i].parentPid, expected[i].parentPid);
        EXPECT_EQ((*table)[i].threads, expected[i].threads);
        EXPECT_EQ((*table)[i].imageName, expected[i].name);
    }
}

TEST_F(FakeProcTree, HeapsComeFromSmapsAndAProcessWithoutOneFailsTheWalk)
{
    std::filesystem::path p = Process(200);
    Write(p / "stat", StatLine(200, "h", 'S', 1, 1));
    // Only the rw-p "[heap]" mapping qualifies. The r-xp file mapping is not writable and is
    // file-backed, so process 200 yields exactly one heap.
    Write(p / "smaps", "1000-5000 rw-p 00000000 00:00 0 [heap]\n" + SmapsFields(16, 0, 8) +
                           "6000-7000 r-xp 00000000 08:01 9 /bin/h\n" + SmapsFields(4, 4, 0));
    // A directory with no smaps file fails the walk with ERROR_INVALID_PARAMETER.
    Process(201);  // gone: no smaps at all
    p = Process(202);
    Write(p / "stat", StatLine(202, "z", 'Z', 1, 1));
    // An empty smaps with a stat still present succeeds with zero heaps.
    Write(p / "smaps", "");  // a zombie: no mappings, but still there
    p = Process(203);
    // An empty smaps with no stat beside it fails, unlike 202.
    Write(p / "smaps", "");  // empty and no stat left: ended during the read
    p = Process(205);
    Write(p / "stat", StatLine(205, "z", 'Z', 1, 1));
    // stat says Z yet smaps still lists a mapping, and the case table expects this mix to fail.
    Write(p / "smaps", "1000-5000 rw-p 00000000 00:00 0\n" + SmapsFields(16, 0, 8));  // exited mid-read

    struct Case {
        uint32_t pid;
        bool ok;
        DWORD error;
        size_t heaps;
    };
    // Pid 204 was never created, so its directory is missing and the walk fails the same way as
    // 201 and 203.
    const Case cases[] = {{200, true, 0, 1}, {201, false, ERROR_INVALID_PARAMETER, 0},
                          {202, true, 0, 0}, {203, false, ERROR_INVALID_PARAMETER, 0},
                          {204, false, ERROR_INVALID_PARAMETER, 0}, {205, false, ERROR_INVALID_PARAMETER, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        DWORD error = 0;
        std::optional<std::vector<HeapRecord>> heaps = ReadHeaps(root_.string(), c.pid, error);
        ASSERT_EQ(heaps.has_value(), c.ok);
        // On success error is not checked; on failure the heap count is not.
        if (heaps)
            EXPECT_EQ(heaps->size(), c.heaps);
        else
            EXPECT_EQ(error, c.error);
    }
    DWORD error = 0;
    // A second read of 200 checks that the heap's id is the [heap] start 0x1000 and that its flags
    // are HF32_DEFAULT.
    std::optional<std::vector<HeapRecord>> heaps = ReadHeaps(root_.string(), 200, error);
    ASSERT_TRUE(heaps && heaps->size() == 1);
    EXPECT_EQ((*heaps)[0].id, 0x1000u);
    EXPECT_EQ((*heaps)[0].flags, static_cast<DWORD>(HF32_DEFAULT));
}

TEST(ProcTree, ARootThatCannotBeListedFailsTheTableWithAnError)
{
    DWORD error = 0;
    // The root cannot be listed, so the whole table fails, and a nonzero error must be set.
    EXPECT_FALSE(ReadProcessTable("/nonexistent-proc-root", error).has_value());
    EXPECT_NE(error, 0u);
}

}  // namespace
