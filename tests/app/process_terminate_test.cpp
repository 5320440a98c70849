// The Terminate button in the running program: no warning on an empty list, the warning box
// and every way of declining it, OK ending exactly the process selected when the button was
// pressed, and terminations that fail quietly.
#include <functional>

#include "process_test_support.h"

namespace apptest {
namespace {

constexpr int kBoxTextId = 0xFFFF;
constexpr int kBoxIconId = 20;

class Terminate : public ProcessPageTest {
protected:
    bool Terminated(uint32_t pid) { return ProcessOf(pid).terminated; }

    // Presses Terminate and returns the warning box, checking that it is the one the user
    // must see: its caption, text, buttons, default button and icon, over a disabled window.
    HWND PressAndCheckWarning()
    {
        PressTerminate();
        HWND box = WarningBox();
        EXPECT_NE(box, nullptr) << "no warning box";
        if (box == nullptr)
            return nullptr;
        EXPECT_EQ(Text(box), u"Pelltrix");
        EXPECT_EQ(Text(run->OnUi([&] { return GetDlgItem(box, kBoxTextId); })),
                  u"Warning: After ending a process, data is lost or a system becomes unstable.");
        HWND ok = run->OnUi([&] { return GetDlgItem(box, IDOK); });
        HWND cancel = run->OnUi([&] { return GetDlgItem(box, IDCANCEL); });
        EXPECT_EQ(Text(ok), u"OK");
        EXPECT_EQ(Text(cancel), u"Cancel");
        EXPECT_EQ(run->OnUi([] { return GetFocus(); }), cancel) << "Cancel is the default button";
        // The exclamation mark: black on a yellow sign.
        HWND icon = run->OnUi([&] { return GetDlgItem(box, kBoxIconId); });
        EXPECT_NE(icon, nullptr);
        if (icon != nullptr) {
            COLORREF sign = run->Pixel(icon, 10, 24);
            EXPECT_TRUE(GetRValue(sign) > 200 && GetGValue(sign) > 180 && GetBValue(sign) < 80) << std::hex << sign;
            EXPECT_EQ(run->Pixel(icon, 16, 14), RGB(0, 0, 0));
        }
        EXPECT_FALSE(Enabled(main)) << "the box is modal over the main window";
        return box;
    }
};

TEST_F(Terminate, WithAnEmptyListNoWarningIsShown)
{
    StartOnProcessPage({});
    Tick();
    ASSERT_TRUE(Rows().empty());
    EXPECT_EQ(Text(MemoryLine()), u"Memory used 0KB");
    PressTerminate();
    EXPECT_EQ(WarningBox(), nullptr);
    EXPECT_TRUE(Enabled(main));
    // Nothing has gone wrong on the way: the next tick lists a new process as usual.
    AddProcess({7, u"late.exe"});
    Tick();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"*late.exe"}));
}

// Every way of closing the warning other than OK leaves the process running.
TEST_F(Terminate, DecliningTheWarningLeavesTheProcessRunning)
{
    struct Case {
        const char* name;
        std::function<void(HWND box)> decline;
    };
    const Case cases[] = {
        {"the Cancel button", [&](HWND box) { ClickBoxButton(box, IDCANCEL); }},
        {"Enter, which chooses the default Cancel", [&](HWND) { run->Key(VK_RETURN); }},
        {"Escape", [&](HWND) { run->Key(VK_ESCAPE); }},
        {"the close button of the caption", [&](HWND box) { run->ClickCaptionButton(box, HTCLOSE); }},
    };
    StartOnProcessPage({{201, u"a.exe"}, {202, u"b.exe"}, {203, u"c.exe"}});
    ASSERT_TRUE(ClickRowOf(202));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = PressAndCheckWarning();
        ASSERT_NE(box, nullptr);
        c.decline(box);
        EXPECT_EQ(WarningBox(), nullptr);
        EXPECT_TRUE(Enabled(main));
        for (uint32_t pid : {201u, 202u, 203u})
            EXPECT_FALSE(Terminated(pid)) << pid;
        Tick();
        EXPECT_EQ(RowNames(), (std::vector<std::string>{"c.exe", "*b.exe", "a.exe"}));
    }
}

// OK ends the process whose row was selected when the button was pressed, even though ticks
// changed the rows and the selection moved while the warning was open. Its row stays until
// the next tick after it ended, which selects row 0.
TEST_F(Terminate, OkEndsTheProcessSelectedWhenTheButtonWasPressed)
{
    StartOnProcessPage({{201, u"a.exe"}, {202, u"b.exe"}, {203, u"c.exe"}});
    ASSERT_TRUE(ClickRowOf(202));
    HWND box = PressAndCheckWarning();
    ASSERT_NE(box, nullptr);

    // While the box is open the ticks go on: a new process comes in on top.
    AddProcess({204, u"d.exe"});
    Tick();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"d.exe", "c.exe", "*b.exe", "a.exe"}));
    // And the selection moves to another row.
    HWND list = List();
    run->OnUi([&] {
        LVITEMW item{};
        item.state = LVIS_SELECTED;
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, 1, (LPARAM)&item); // c.exe's row; the list keeps one selection
    });
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"d.exe", "*c.exe", "b.exe", "a.exe"}));

    ClickBoxButton(box, IDOK);
    EXPECT_EQ(WarningBox(), nullptr);
    EXPECT_TRUE(Terminated(202));
    EXPECT_EQ(ProcessOf(202).exitCode, 0u);
    for (uint32_t pid : {201u, 203u, 204u})
        EXPECT_FALSE(Terminated(pid)) << pid;
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"d.exe", "*c.exe", "b.exe", "a.exe"}))
        << "the rows wait for the next tick";

    // Back on the ended process: its row goes at the next tick and row 0 is then selected.
    ASSERT_TRUE(ClickRowOf(202));
    Tick();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"*d.exe", "c.exe", "a.exe"}));
    EXPECT_EQ(Text(MemoryLine()), u"Memory used 0KB");
}

// OK on a process that cannot be ended, or cannot be opened, or has ended meanwhile (its id
// perhaps taken by a new process): nothing is shown, no process is ended, and the row stays for
// as long as a process of its id is in the snapshots.
TEST_F(Terminate, FailedTerminationsShowNothingAndEndNothing)
{
    struct Case {
        const char* name;
        uint32_t pid;
        std::function<void()> beforePress;
        std::function<void()> whileOpen;
        bool rowStays;
    };
    const Case cases[] = {
        {"the system refuses to end it", 301, [] {},
         [] { Script([](sys::SimulatedSystem& system) { system.FindProcess(301)->terminable = false; }); }, true},
        {"it cannot be opened", 302,
         [] { Script([](sys::SimulatedSystem& system) { system.FailWith("OpenProcess", 302); }); }, [] {}, true},
        {"TerminateProcess fails", 303, [] {},
         [] { Script([](sys::SimulatedSystem& system) { system.Fail("TerminateProcess"); }); }, true},
        {"it ended while the warning was open", 304, [] {}, [] { EndProcess(304); }, false},
        {"it ended and a new process took its id", 306, [] {},
         [] {
             EndProcess(306);
             AddProcess({306, u"newcomer.exe"});
         },
         true},
    };
    StartOnProcessPage(
        {{301, u"a.exe"}, {302, u"b.exe"}, {303, u"c.exe"}, {304, u"d.exe"}, {305, u"e.exe"}, {306, u"f.exe"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ClickRowOf(c.pid));
        c.beforePress();
        HWND box = PressAndCheckWarning();
        ASSERT_NE(box, nullptr);
        c.whileOpen();
        ClickBoxButton(box, IDOK);
        ClearFailures();
        EXPECT_EQ(WarningBox(), nullptr) << "no message about the failure";
        EXPECT_TRUE(Enabled(main));
        Script([](sys::SimulatedSystem& system) {
            for (const sys::SimulatedProcess& process : system.processes)
                EXPECT_FALSE(process.terminated) << process.pid;
        });
        Tick();
        bool listed = false;
        for (const ProcessRow& row : Rows())
            listed |= row.param == (LPARAM)c.pid;
        EXPECT_EQ(listed, c.rowStays);
    }
}

}  // namespace
}  // namespace apptest
