// The Process page in the running program: its columns and first fill, the reconcile of the
// rows on each forwarded tick, snapshots of hundreds of processes, refreshes only while the page
// is on view, failing snapshots, and the memory line of the selected process.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "process_test_support.h"

namespace apptest {
namespace {

std::u16string IdText(uint32_t pid)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%08X", pid);
    return Widen(buffer);
}

struct ExpectedRow {
    uint32_t pid;
    std::u16string name;
    std::u16string threads;
    bool selected;
};

class ProcessList : public ProcessPageTest {
protected:
    void ExpectRows(const std::vector<ExpectedRow>& expected)
    {
        std::vector<ProcessRow> rows = Rows();
        ASSERT_EQ(rows.size(), expected.size()) << ::testing::PrintToString(RowNames());
        for (size_t index = 0; index < rows.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "row " << index);
            EXPECT_EQ(rows[index].param, (LPARAM)expected[index].pid);
            EXPECT_EQ(rows[index].name, expected[index].name);
            EXPECT_EQ(rows[index].id, IdText(expected[index].pid));
            EXPECT_EQ(rows[index].threads, expected[index].threads);
            EXPECT_EQ(rows[index].selected, expected[index].selected);
        }
    }

    // The pids of the rows, top to bottom.
    std::vector<uint32_t> RowPids()
    {
        std::vector<uint32_t> pids;
        for (const ProcessRow& row : Rows())
            pids.push_back((uint32_t)row.param);
        return pids;
    }
};

TEST_F(ProcessList, FirstFillListsTheSnapshotReversedWithRowZeroSelected)
{
    SetProcesses({{0x10, u"alpha.exe", 3}, {0xABC, u"beta.exe", 12}, {0x7FFFFFF0, u"gamma with spaces.exe", 1}});
    Start();
    ASSERT_NE(main, nullptr);
    // Filled at creation, before any tick and while another page is on view.
    ExpectRows({{0x7FFFFFF0, u"gamma with spaces.exe", u"1", true},
                {0xABC, u"beta.exe", u"12", false},
                {0x10, u"alpha.exe", u"3", false}});
    EXPECT_EQ(Rows()[1].id, u"00000ABC");
    EXPECT_EQ(Text(MemoryLine()), u"") << "the memory line waits for the page's first tick";

    HWND list = List();
    struct Column {
        const char16_t* header;
        int format;
    };
    const Column columns[] = {{u"image name", LVCFMT_LEFT}, {u"id", LVCFMT_RIGHT}, {u"Threads", LVCFMT_RIGHT}};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        LVCOLUMNW column = run->OnUi([&] {
            static WCHAR header[64];
            LVCOLUMNW read{};
            read.mask = LVCF_FMT | LVCF_TEXT;
            read.pszText = header;
            read.cchTextMax = 64;
            SendMessageW(list, LVM_GETCOLUMNW, index, (LPARAM)&read);
            return read;
        });
        EXPECT_EQ(std::u16string(column.pszText), columns[index].header);
        EXPECT_EQ(column.fmt & LVCFMT_RIGHT, columns[index].format);
    }
    // The id column is as wide as ten zeros in the list's own font, the thread column half.
    int tenZeros = run->OnUi([&] {
        HDC hdc = GetDC(list);
        HGDIOBJ previous = SelectObject(hdc, (HGDIOBJ)SendMessageW(list, WM_GETFONT, 0, 0));
        SIZE size{};
        GetTextExtentExPointW(hdc, u"0000000000", 10, 0, nullptr, nullptr, &size);
        SelectObject(hdc, previous);
        ReleaseDC(list, hdc);
        return (int)size.cx;
    });
    ASSERT_GT(tenZeros, 0);
    auto width = [&](int column) {
        return run->OnUi([&] { return (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0); });
    };
    EXPECT_EQ(width(1), tenZeros);
    EXPECT_EQ(width(2), tenZeros / 2);
    int header = run->OnUi([&] {
        HDC hdc = GetDC(list);
        HGDIOBJ previous = SelectObject(hdc, (HGDIOBJ)SendMessageW(list, WM_GETFONT, 0, 0));
        SIZE size{};
        GetTextExtentPoint32W(hdc, u"image name", 10, &size);
        SelectObject(hdc, previous);
        ReleaseDC(list, hdc);
        return (int)size.cx;
    });
    EXPECT_GE(width(0), header) << "the name column fits its header in the list's font";
    EXPECT_EQ(run->OnUi([&] { return (DWORD)SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }),
              (DWORD)LVS_EX_FULLROWSELECT);
}

// One run through a life of processes: each step changes the table (and perhaps the user
// selects a row), one tick reaches the page, and the rows must read as listed.
TEST_F(ProcessList, RowsAreReconciledWithEachSnapshot)
{
    struct Step {
        const char* name;
        std::function<void()> change;
        uint32_t clickPid; // 0: no click
        std::vector<ExpectedRow> rows;
    };
    const Step steps[] = {
        {"a new process goes on top and the user's selection stays",
         [] { AddProcess({104, u"delta.exe", 4}); },
         102,
         {{104, u"delta.exe", u"4", false},
          {103, u"gamma.exe", u"5", false},
          {102, u"beta.exe", u"2", true},
          {101, u"alpha.exe", u"3", false}}},
        {"a changed thread count or name leaves the row as it was written",
         [] {
             Script([](sys::SimulatedSystem& system) {
                 system.FindProcess(103)->threads = 9;
                 system.FindProcess(103)->exeName = u"renamed.exe";
             });
         },
         0,
         {{104, u"delta.exe", u"4", false},
          {103, u"gamma.exe", u"5", false},
          {102, u"beta.exe", u"2", true},
          {101, u"alpha.exe", u"3", false}}},
        {"a new process first in the snapshot still goes on top",
         [] { AddProcess({50, u"early.exe", 1}, false); },
         0,
         {{50, u"early.exe", u"1", false},
          {104, u"delta.exe", u"4", false},
          {103, u"gamma.exe", u"5", false},
          {102, u"beta.exe", u"2", true},
          {101, u"alpha.exe", u"3", false}}},
        {"an unselected process ends: its row goes, the selection stays",
         [] { EndProcess(101); },
         0,
         {{50, u"early.exe", u"1", false},
          {104, u"delta.exe", u"4", false},
          {103, u"gamma.exe", u"5", false},
          {102, u"beta.exe", u"2", true}}},
        {"the selected process ends: its row goes and row 0 is selected",
         [] { EndProcess(102); },
         0,
         {{50, u"early.exe", u"1", true}, {104, u"delta.exe", u"4", false}, {103, u"gamma.exe", u"5", false}}},
        {"several end and two start between two ticks",
         [] {
             EndProcess(50);
             EndProcess(103);
             AddProcess({105, u"epsilon.exe", 1});
             AddProcess({106, u"zeta.exe", 6});
         },
         104,
         {{106, u"zeta.exe", u"6", false}, {105, u"epsilon.exe", u"1", false}, {104, u"delta.exe", u"4", true}}},
        {"the selected process and every other ends as a new one starts",
         [] { SetProcesses({{107, u"eta.exe", 2}}); }, 0, {{107, u"eta.exe", u"2", true}}},
        // Linux lets a process have an empty name (a zombie that set an empty comm): its row
        // shows an empty name beside its id and threads, and takes a click like any other.
        {"a process with an empty name is listed with its id and threads",
         [] { AddProcess({108, u"", 1}); },
         0,
         {{108, u"", u"1", false}, {107, u"eta.exe", u"2", true}}},
        {"and is selected by a click like any other", [] {}, 108, {{108, u"", u"1", true}, {107, u"eta.exe", u"2", false}}},
        {"and goes like any other", [] { EndProcess(108); }, 0, {{107, u"eta.exe", u"2", true}}},
    };

    StartOnProcessPage({{101, u"alpha.exe", 3}, {102, u"beta.exe", 2}, {103, u"gamma.exe", 5}});
    ExpectRows({{103, u"gamma.exe", u"5", true}, {102, u"beta.exe", u"2", false}, {101, u"alpha.exe", u"3", false}});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        if (step.clickPid != 0) {
            ASSERT_TRUE(ClickRowOf(step.clickPid));
        }
        Tick();
        ExpectRows(step.rows);
    }
}

// A snapshot of 600 processes is listed in full, in the reverse of its order, and stays so
// through ticks; a process that comes last in the snapshot is listed on top, and the Task
// page's double-click finds the row of any of them.
TEST_F(ProcessList, SixHundredProcessesAreAllListed)
{
    auto nameOf = [](uint32_t pid) { return u"p" + Widen(std::to_string(pid)) + u".exe"; };
    std::vector<ScriptedProcess> processes;
    for (uint32_t pid = 1000; pid < 1600; ++pid)
        processes.push_back({pid, nameOf(pid), pid % 7 + 1});
    StartOnProcessPage(processes);

    auto expectListed = [&](uint32_t newest, uint32_t selected) {
        std::vector<ProcessRow> rows = Rows();
        ASSERT_EQ(rows.size(), (size_t)(newest - 1000 + 1));
        for (size_t index = 0; index < rows.size(); ++index) {
            uint32_t pid = newest - (uint32_t)index;
            SCOPED_TRACE(testing::Message() << "row " << index);
            ASSERT_EQ(rows[index].param, (LPARAM)pid);
            EXPECT_EQ(rows[index].name, nameOf(pid));
            EXPECT_EQ(rows[index].id, IdText(pid));
            EXPECT_EQ(rows[index].threads, Widen(std::to_string(pid % 7 + 1)));
            EXPECT_EQ(rows[index].selected, pid == selected);
        }
    };
    {
        SCOPED_TRACE("first fill");
        expectListed(1599, 1599);
    }
    Tick();
    {
        SCOPED_TRACE("a tick without a change");
        expectListed(1599, 1599);
    }
    AddProcess({1600, nameOf(1600), 1600 % 7 + 1});
    Tick();
    {
        SCOPED_TRACE("a process last in a snapshot of 601");
        expectListed(1600, 1599);
    }

    // A window of a process far down the list: the double-click selects its row.
    Script([](sys::SimulatedSystem& system) {
        sys::SimulatedWindow window;
        window.key = 77;
        window.title = u"Window of 1300";
        window.className = u"OtherProgram";
        window.processId = 1300;
        system.windows.push_back(window);
    });
    ClickTab(PAGE_TASK);
    Tick();
    HWND taskList = Control(PAGE_TASK, IDC_TASKLIST);
    RECT row = run->OnUi([&] {
        RECT bounds{};
        int count = (int)SendMessageW(taskList, LVM_GETITEMCOUNT, 0, 0);
        for (int index = 0; index < count; ++index) {
            WCHAR title[64] = {};
            LVITEMW item{};
            item.pszText = title;
            item.cchTextMax = 64;
            SendMessageW(taskList, LVM_GETITEMTEXTW, index, (LPARAM)&item);
            if (std::u16string(title) == u"Window of 1300") {
                bounds.left = LVIR_LABEL;
                SendMessageW(taskList, LVM_GETITEMRECT, index, (LPARAM)&bounds);
            }
        }
        return bounds;
    });
    ASSERT_GT(row.bottom, row.top) << "the window has no row on the Task page";
    run->DoubleClick(taskList, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
    ASSERT_EQ(CurrentTab(), PAGE_PROCESS);
    std::vector<LPARAM> selected;
    for (const ProcessRow& processRow : Rows())
        if (processRow.selected)
            selected.push_back(processRow.param);
    EXPECT_EQ(selected, std::vector<LPARAM>{1300});
}

// Where the ids of a long snapshot find no room, its rows are still added but none is pruned:
// a row of an ended process stays until a refresh that has room for every id.
TEST_F(ProcessList, IdsWithoutRoomPruneNothing)
{
    struct Case {
        const char* name;
        const char* call;
        long long bytes;
    };
    const Case cases[] = {
        {"no first block for the ids", "LocalAlloc", 256 * sizeof(DWORD)},
        {"the block cannot grow", "LocalReAlloc", 512 * sizeof(DWORD)},
        {"the block cannot grow a second time", "LocalReAlloc", 1024 * sizeof(DWORD)},
    };
    std::vector<ScriptedProcess> processes;
    for (uint32_t pid = 1000; pid < 1600; ++pid)
        processes.push_back({pid, u"p.exe"});
    StartOnProcessPage(processes);
    uint32_t ending = 1000;
    uint32_t starting = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndProcess(ending);
        AddProcess({starting, u"new.exe"});
        Script([&](sys::SimulatedSystem& system) { system.FailWith(c.call, c.bytes); });
        Tick();
        std::vector<uint32_t> pids = RowPids();
        EXPECT_EQ(pids.size(), 601u);
        EXPECT_EQ(pids.front(), starting) << "the new process is listed";
        EXPECT_EQ(pids.back(), ending) << "the ended process's row stays";

        ClearFailures();
        Tick();
        pids = RowPids();
        EXPECT_EQ(pids.size(), 600u);
        EXPECT_EQ(pids.front(), starting);
        EXPECT_EQ(pids.back(), ending + 1) << "the next refresh prunes it";
        ++ending;
        ++starting;
    }
}

// Ticks refresh the list only while the window is visible and the Process tab selected; a page
// that comes into view shows its last rows until the next tick.
TEST_F(ProcessList, RefreshesOnlyOnTicksWhileOnView)
{
    SetProcesses({{1, u"init.exe"}});
    Start();
    ASSERT_NE(main, nullptr);

    struct Step {
        const char* name;
        std::function<void()> action;
        bool tick;
        std::vector<uint32_t> rows;
    };
    uint32_t next = 2;
    auto startOne = [&] { AddProcess({next++, u"new.exe"}); };
    const Step steps[] = {
        {"the CPU tab on view: a tick leaves the list alone", startOne, true, {1}},
        {"choosing the Process tab does not refresh", [&] { ClickTab(PAGE_PROCESS); }, false, {1}},
        {"the next tick does", [] {}, true, {2, 1}},
        {"the Task tab on view: a tick leaves the list alone",
         [&] {
             ClickTab(PAGE_TASK);
             startOne();
         },
         true,
         {2, 1}},
        {"back on the Process tab, still the old rows", [&] { ClickTab(PAGE_PROCESS); }, false, {2, 1}},
        {"the window hidden: a tick leaves the list alone",
         [&] {
             run->Key(VK_ESCAPE); // the window's Cancel hides it
             ASSERT_FALSE(Visible(main));
             startOne();
         },
         true,
         {2, 1}},
        {"shown again by the tray: still the old rows",
         [&] {
             TapTray(WM_LBUTTONDOWN);
             ASSERT_TRUE(Visible(main));
         },
         false,
         {2, 1}},
        {"and the next tick brings both new processes", [] {}, true, {4, 3, 2, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        if (step.tick)
            Tick();
        EXPECT_EQ(RowPids(), step.rows);
    }
}

// A refresh whose snapshot cannot be taken or read leaves the rows and the selection as they
// were; one that fails partway adds what it read and deletes nothing. The next good tick
// reconciles.
TEST_F(ProcessList, FailingSnapshotsLoseNoRows)
{
    struct Case {
        const char* name;
        const char* call;
        long long argument;
        std::vector<uint32_t> rowsAfterFailure;
    };
    // Each case has processes of its own, b + 1 to b + 4: it starts from rows b + 3, b + 2,
    // b + 1 with b + 2 selected; then b + 1 ends and b + 4 starts first in the snapshot.
    const Case cases[] = {
        {"the snapshot cannot be taken", "CreateToolhelp32Snapshot", TH32CS_SNAPPROCESS, {3, 2, 1}},
        {"its first record cannot be read", "Process32First", 0, {3, 2, 1}},
        {"its first record comes back with another size", "Process32First.dwSize", 0, {3, 2, 1}},
        {"it fails at the second record", "Process32Next", 1, {4, 3, 2, 1}},
        {"it fails at the third record", "Process32Next", 2, {4, 3, 2, 1}},
    };
    StartOnProcessPage({});
    uint32_t base = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base += 10;
        auto pids = [&](std::vector<uint32_t> offsets) {
            for (uint32_t& pid : offsets)
                pid += base;
            return offsets;
        };
        SetProcesses({{base + 1, u"one.exe"}, {base + 2, u"two.exe"}, {base + 3, u"three.exe"}});
        Tick();
        ASSERT_TRUE(ClickRowOf(base + 2));
        ASSERT_EQ(RowNames(), (std::vector<std::string>{"three.exe", "*two.exe", "one.exe"}));

        SetProcesses({{base + 4, u"four.exe"}, {base + 2, u"two.exe"}, {base + 3, u"three.exe"}});
        Script([&](sys::SimulatedSystem& system) { system.FailWith(c.call, c.argument); });
        Tick();
        EXPECT_EQ(RowPids(), pids(c.rowsAfterFailure));
        for (const ProcessRow& row : Rows())
            EXPECT_EQ(row.selected, row.param == (LPARAM)(base + 2)) << "row of " << row.param;

        ClearFailures();
        Tick();
        EXPECT_EQ(RowPids(), pids({4, 3, 2}));
    }
}

// At 240 pixels, with more rows than the list shows, the three columns fit beside the scroll
// bar, and the memory line holds its text on one line in a unit that fits.
TEST_F(ProcessList, ColumnsAndMemoryLineFitAt240PixelsBesideTheScrollBar)
{
    using Block = sys::SimulatedHeapBlock;
    struct Figure {
        const char* name;
        uint32_t pid;
        SIZE_T bytes;
        const char16_t* text;
    };
    const Figure figures[] = {
        {"five digits in KB", 1101, SIZE_T(99999) << 10, u"Memory used 99999KB"},
        {"six digits in KB do not fit: MB", 1102, SIZE_T(300000) << 10, u"Memory used 292MB"},
#if SIZE_MAX > 0xFFFFFFFFu
        {"seven digits in KB", 1103, SIZE_T(5) << 30, u"Memory used 5120MB"},
        {"five digits in MB do not fit: GB", 1104, SIZE_T(300) << 30, u"Memory used 300GB"},
#endif
    };
    std::vector<ScriptedProcess> processes;
    for (uint32_t pid = 1000; pid < 1040; ++pid)
        processes.push_back({pid, u"a-long-process-name.exe", pid % 50});
    for (const Figure& figure : figures)
        processes.push_back({figure.pid, u"big.exe", 1234, {{Block{figure.bytes, LF32_FIXED}}}});
    StartOnProcessPage(processes);
    EXPECT_EQ(WindowRect(main).right - WindowRect(main).left, 240);

    HWND list = List();
    EXPECT_TRUE(run->OnUi([&] { return (GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL) != 0; })) << "no scroll bar";
    int columns = 0;
    for (int column = 0; column < 3; ++column) {
        int width = run->OnUi([&] { return (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0); });
        EXPECT_GT(width, 0) << "column " << column;
        columns += width;
    }
    EXPECT_LE(columns, ClientRect(list).right) << "the columns run under the scroll bar";

    HWND line = MemoryLine();
    auto lineExtent = [&] {
        return run->OnUi([&] {
            WCHAR text[128] = {};
            int length = GetWindowTextW(line, text, 128);
            HDC hdc = GetDC(line);
            HGDIOBJ previous = SelectObject(hdc, (HGDIOBJ)SendMessageW(line, WM_GETFONT, 0, 0));
            SIZE size{};
            GetTextExtentPoint32W(hdc, text, length, &size);
            SelectObject(hdc, previous);
            ReleaseDC(line, hdc);
            return size;
        });
    };
    for (const Figure& figure : figures) {
        SCOPED_TRACE(figure.name);
        ASSERT_TRUE(ClickRowOf(figure.pid));
        Tick();
        EXPECT_EQ(Text(line), figure.text);
        SIZE extent = lineExtent();
        EXPECT_LE(extent.cx, ClientRect(line).right) << "the text wraps";
        EXPECT_LE(extent.cy, ClientRect(line).bottom) << "one line is taller than the frame";
    }
    run->SaveWindowPng(main, "process_page_240.png");
}

class ProcessMemory : public ProcessPageTest {};

// For each process: the user selects its row, the memory line keeps the previous figure until
// the next tick, which shows the heap memory of the new selection.
TEST_F(ProcessMemory, TheLineShowsTheSelectedProcessesHeapAtEachTick)
{
    using Block = sys::SimulatedHeapBlock;
    const DWORD fixed = LF32_FIXED, moveable = LF32_MOVEABLE, freeBlock = LF32_FREE;
    struct Case {
        const char* name;
        uint32_t pid;
        std::vector<std::vector<Block>> heaps;
        const char* failingCall; // injected for this process's walk, or null
        long long argument;
        bool heapsReadable;
        const char16_t* text;
    };
    const Case cases[] = {
        {"two heaps with 3072 and 5120 bytes in use and free blocks", 11,
         {{{1024, fixed}, {2048, moveable}, {4096, freeBlock}}, {{999999, freeBlock}, {5120, fixed}}}, nullptr, 0, true,
         u"Memory used 8KB"},
        {"1023 bytes", 12, {{{1023, fixed}}}, nullptr, 0, true, u"Memory used 0KB"},
        {"1024 bytes", 13, {{{1024, fixed}}}, nullptr, 0, true, u"Memory used 1KB"},
        {"2047 bytes", 14, {{{2000, fixed}, {47, moveable}}}, nullptr, 0, true, u"Memory used 1KB"},
        {"a moveable block counts, a free one does not", 15, {{{3072, moveable}, {8192, freeBlock}}}, nullptr, 0, true,
         u"Memory used 3KB"},
        {"a heap of free blocks only adds nothing", 16, {{{2048, fixed}}, {{4096, freeBlock}, {4096, freeBlock}}},
         nullptr, 0, true, u"Memory used 2KB"},
        {"the only heap holds only free blocks", 17, {{{65536, freeBlock}}}, nullptr, 0, true, u"Memory used 0KB"},
        {"no heap at all", 18, {}, nullptr, 0, true, u"Memory used 0KB"},
        {"Heap32First fails on the second heap", 19, {{{3072, fixed}}, {{5120, fixed}}}, "Heap32First", 1, true,
         u"Memory used 0KB"},
        {"Heap32Next fails inside the first heap", 20, {{{3072, fixed}, {1024, fixed}}, {{5120, fixed}}},
         "Heap32Next", 0, true, u"Memory used 0KB"},
        {"Heap32ListNext fails after the first heap", 21, {{{3072, fixed}}, {{5120, fixed}}}, "Heap32ListNext", 1,
         true, u"Memory used 0KB"},
        {"the heaps cannot be read", 22, {{{3072, fixed}}}, nullptr, 0, false, u"Memory used 0KB"},
#if SIZE_MAX > 0xFFFFFFFFu
        {"more than 4 GiB of heap, too long a figure for the line in KB", 23,
         {{{SIZE_T(3) << 30, fixed}}, {{SIZE_T(2) << 30, moveable}}}, nullptr, 0, true, u"Memory used 5120MB"},
#endif
        {"back to a process whose walk works", 11, {}, nullptr, 0, true, u"Memory used 8KB"},
    };
    std::vector<ScriptedProcess> processes;
    for (const Case& c : cases)
        if (c.pid != 11 || processes.empty())
            processes.push_back({c.pid, u"p.exe", 1, c.heaps});
    StartOnProcessPage(processes);
    Script([&](sys::SimulatedSystem& system) {
        for (const Case& c : cases)
            system.FindProcess(c.pid)->heapsReadable = c.heapsReadable;
    });
    EXPECT_EQ(Text(MemoryLine()), u"") << "no tick has reached the page yet";

    std::u16string previous = u"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ClickRowOf(c.pid));
        EXPECT_EQ(Text(MemoryLine()), previous) << "the line changes only on ticks";
        if (c.failingCall)
            Script([&](sys::SimulatedSystem& system) { system.FailWith(c.failingCall, c.argument); });
        Tick();
        ClearFailures();
        EXPECT_EQ(Text(MemoryLine()), c.text);
        previous = c.text;
    }
}

}  // namespace
}  // namespace apptest
