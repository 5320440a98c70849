// Other programs' windows through the layer on a real X server: EnumWindows over the window
// manager's client list with titles, classes, visibility and process ids of real X clients
// (xclock, xterm) and of raw windows, WM_GETICON from _NET_WM_ICON, activation, polite close,
// and windows that vanish in the middle.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "gdi/icon.h"
#include "include/w32/kernel.h"
#include "layer_test_support.h"

namespace e2e {
namespace {

struct Listed {
    HWND hwnd;
    std::u16string title;
    std::u16string className;
    DWORD processId;
    BOOL visible;
};

std::vector<Listed> ListTopLevels()
{
    std::vector<Listed> listed;
    EnumWindows(
        [](HWND hwnd, LPARAM parameter) -> BOOL {
            Listed entry{hwnd, {}, {}, 0, IsWindowVisible(hwnd)};
            WCHAR text[256] = {};
            GetWindowTextW(hwnd, text, 256);
            entry.title = text;
            WCHAR className[260] = {};
            GetClassNameW(hwnd, className, 260);
            entry.className = className;
            GetWindowThreadProcessId(hwnd, &entry.processId);
            reinterpret_cast<std::vector<Listed>*>(parameter)->push_back(entry);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    return listed;
}

const Listed* Find(const std::vector<Listed>& listed, const std::u16string& title)
{
    for (const Listed& entry : listed)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// A program started in the session whose window the manager lists, by title.
struct Client {
    Child process;
    Window window = 0;
};

Client StartClient(const std::vector<std::string>& argv, const std::string& title)
{
    Client client{LayerSession().Start(argv), 0};
    WaitUntil([&] {
        for (Window window : ClientList(TestConnection()))
            if (Text(TestConnection(), window, "WM_NAME") == title && Viewable(TestConnection(), window)) {
                client.window = window;
                return true;
            }
        return false;
    });
    return client;
}

TEST(ForeignWindows, EnumWindowsListsRealClientsInClientListOrderWithTheirFacts)
{
    Client clock = StartClient({"xclock", "-title", "e2e clock"}, "e2e clock");
    Client terminal = StartClient({"xterm", "-title", "e2e terminal"}, "e2e terminal");
    ASSERT_NE(clock.window, 0u);
    ASSERT_NE(terminal.window, 0u);

    std::vector<Listed> listed = ListTopLevels();
    struct Expected {
        const char* title;
        const char16_t* className;
        pid_t pid;
    } cases[] = {{"e2e clock", u"XClock", clock.process.Pid()}, {"e2e terminal", u"XTerm", terminal.process.Pid()}};
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.title);
        const Listed* entry = Find(listed, Utf16(expected.title));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->className, expected.className);
        EXPECT_EQ(entry->processId, static_cast<DWORD>(expected.pid));
        EXPECT_TRUE(entry->visible);
        EXPECT_TRUE(IsWindow(entry->hwnd));
    }
    // Each window once, in the order the window manager first mapped them.
    auto position = [&](const char16_t* title) {
        int index = 0;
        int found = -1;
        int count = 0;
        for (const Listed& entry : listed) {
            if (entry.title == title) {
                found = index;
                ++count;
            }
            ++index;
        }
        EXPECT_EQ(count, 1) << "listed more than once";
        return found;
    };
    EXPECT_LT(position(u"e2e clock"), position(u"e2e terminal"));
    // The same window keeps its handle from one enumeration to the next.
    EXPECT_EQ(Find(ListTopLevels(), u"e2e clock")->hwnd, Find(listed, u"e2e clock")->hwnd);
}

TEST(ForeignWindows, SetForegroundWindowMakesItTheWindowManagersActiveWindow)
{
    // Two windows that take the focus (xclock does not: its WM_HINTS refuse input).
    Window raw = CreateRawWindow(NamedWindow("e2e raw"));
    ASSERT_TRUE(WaitManaged(raw));
    Client terminal = StartClient({"xterm", "-title", "e2e terminal"}, "e2e terminal");
    ASSERT_NE(terminal.window, 0u);
    HWND rawHandle = EnumeratedWindowTitled(u"e2e raw");
    HWND terminalHandle = EnumeratedWindowTitled(u"e2e terminal");
    ASSERT_NE(rawHandle, nullptr);
    ASSERT_NE(terminalHandle, nullptr);
    // Each in turn, so that each request has to change the active window.
    struct Step {
        HWND hwnd;
        Window window;
    } steps[] = {{rawHandle, raw}, {terminalHandle, terminal.window}, {rawHandle, raw}};
    for (const Step& step : steps) {
        EXPECT_TRUE(SetForegroundWindow(step.hwnd));
        EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(TestConnection()) == step.window; }))
            << "active window stayed " << ActiveWindow(TestConnection());
        EXPECT_EQ(GetForegroundWindow(), step.hwnd);
    }
}

TEST(ForeignWindows, PostedCloseEndsTheProgramPolitely)
{
    Client clock = StartClient({"xclock", "-title", "e2e clock"}, "e2e clock");
    ASSERT_NE(clock.window, 0u);
    HWND handle = EnumeratedWindowTitled(u"e2e clock");
    ASSERT_NE(handle, nullptr);

    EXPECT_TRUE(PostMessageW(handle, WM_CLOSE, 0, 0));
    // xclock ends itself on the window manager's delete request: exit status 0, not a signal.
    EXPECT_EQ(clock.process.WaitForExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(handle); }));
    int count = -1;
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e clock", &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(ForeignWindows, AWindowThatVanishedFailsEveryCallCleanly)
{
    Client terminal = StartClient({"xterm", "-title", "e2e terminal"}, "e2e terminal");
    ASSERT_NE(terminal.window, 0u);
    HWND handle = EnumeratedWindowTitled(u"e2e terminal");
    ASSERT_NE(handle, nullptr);
    kill(terminal.process.Pid(), SIGKILL);
    terminal.process.WaitForExit();
    ASSERT_TRUE(WaitUntil([&] { return !Exists(TestConnection(), terminal.window); }));

    WCHAR text[64] = {u'x'};
    EXPECT_EQ(GetWindowTextW(handle, text, 64), 0);
    EXPECT_EQ(text[0], 0);
    WCHAR className[64] = {u'x'};
    EXPECT_EQ(GetClassNameW(handle, className, 64), 0);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_FALSE(SetForegroundWindow(handle));
    EXPECT_FALSE(PostMessageW(handle, WM_CLOSE, 0, 0));
    EXPECT_FALSE(ShowWindow(handle, SW_SHOWNORMAL));
    DWORD processId = 1234;
    EXPECT_EQ(GetWindowThreadProcessId(handle, &processId), 0u);
    EXPECT_EQ(processId, 0u);
    // The process goes on: the layer still reaches the server.
    RECT workArea{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
}

TEST(ForeignWindows, TitlesPreferNetWmNameAndFallBackToWmName)
{
    struct Case {
        const char* netName;
        const char* wmName;
        std::u16string expected;
    } cases[] = {
        {"Grüße ✓ netname", "plain name", u"Grüße ✓ netname"},
        {"", "Caf\xE9 latin", u"Café latin"},
    };
    for (const Case& test : cases) {
        RawWindowDescription description = NamedWindow(test.netName);
        description.wmName = test.wmName;
        Window window = CreateRawWindow(description);
        ASSERT_TRUE(WaitManaged(window));
        int count = 0;
        HWND handle = EnumeratedWindowTitled(test.expected, &count);
        EXPECT_NE(handle, nullptr) << std::string(test.expected.begin(), test.expected.end());
        EXPECT_EQ(count, 1);
        EXPECT_EQ(GetWindowTextLengthW(handle), static_cast<int>(test.expected.size()));
        WCHAR className[64] = {};
        GetClassNameW(handle, className, 64);
        EXPECT_EQ(std::u16string(className), u"E2ERaw");
        XDestroyWindow(TestConnection(), window);
        XSync(TestConnection(), False);
    }
}

TEST(ForeignWindows, VisibleOnlyWhileViewableAndNotHidden)
{
    Window window = CreateRawWindow(NamedWindow("e2e visibility"));
    ASSERT_TRUE(WaitManaged(window));
    HWND handle = EnumeratedWindowTitled(u"e2e visibility");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(IsWindowVisible(handle));

    // Iconified by the window manager (as a user would): hidden, and still listed.
    XIconifyWindow(TestConnection(), window, DefaultScreen(TestConnection()));
    XSync(TestConnection(), False);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(handle); }));
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e visibility"), handle);

    // Shown again through the layer.
    ShowWindow(handle, SW_SHOWNORMAL);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(handle) != FALSE; }));

    // Withdrawn: not visible.
    XWithdrawWindow(TestConnection(), window, DefaultScreen(TestConnection()));
    XSync(TestConnection(), False);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(handle); }));
}

// _NET_WM_ICON images of one colour each.
void AppendImage(std::vector<unsigned long>* icon, int side, uint32_t argb)
{
    icon->push_back(static_cast<unsigned long>(side));
    icon->push_back(static_cast<unsigned long>(side));
    icon->insert(icon->end(), static_cast<size_t>(side) * side, argb);
}

TEST(ForeignWindows, SmallIconComesFromTheClosestImageOfNetWmIcon)
{
    int small = GetSystemMetrics(SM_CXSMICON);
    struct Case {
        const char* title;
        std::vector<std::pair<int, uint32_t>> images;
        uint32_t expected;
    } cases[] = {
        {"e2e icons exact", {{32, 0xFFFF0000}, {small, 0xFF0000FF}, {48, 0xFF00FF00}}, 0xFF0000FF},
        {"e2e icons larger", {{64, 0xFFFF0000}, {small * 3, 0xFF00FF00}}, 0xFF00FF00},
        {"e2e icons smaller", {{small / 2, 0x80FFFF00}}, 0x80FFFF00},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        RawWindowDescription description = NamedWindow(test.title);
        for (auto [side, argb] : test.images)
            AppendImage(&description.icon, side, argb);
        Window window = CreateRawWindow(description);
        ASSERT_TRUE(WaitManaged(window));
        HWND handle = EnumeratedWindowTitled(Utf16(test.title));
        ASSERT_NE(handle, nullptr);
        auto icon = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0));
        const gdi::Icon* picture = gdi::FindIcon(icon);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, small);
        EXPECT_EQ(picture->height, small);
        EXPECT_EQ(picture->pixels[static_cast<size_t>(small) * small / 2 + small / 2], test.expected);
        // Made once: the same handle again.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0)), icon);
        EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);
        XDestroyWindow(TestConnection(), window);
        XSync(TestConnection(), False);
    }
}

TEST(ForeignWindows, AWindowWithoutNetWmIconAnswersNoIcon)
{
    // xclock offers no _NET_WM_ICON, and openbox adds none to a window with WM_HINTS.
    Client clock = StartClient({"xclock", "-title", "e2e clock"}, "e2e clock");
    ASSERT_NE(clock.window, 0u);
    ASSERT_TRUE(Cardinals(TestConnection(), clock.window, "_NET_WM_ICON").empty());
    HWND handle = EnumeratedWindowTitled(u"e2e clock");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST(ForeignWindows, OwnWindowsAreListedOnceUnderTheirOwnHandles)
{
    HWND own = CreateRecordingWindow(u"e2e own window", 40, 40, 160, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(0, 128, 0));
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(PumpUntil([] { return XWindowTitled("e2e own window") && Viewable(TestConnection(), XWindowTitled("e2e own window")); }));
    ASSERT_TRUE(WaitUntil([] {
        std::vector<Window> clients = ClientList(TestConnection());
        return std::find(clients.begin(), clients.end(), XWindowTitled("e2e own window")) != clients.end();
    }));
    int count = 0;
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e own window", &count), own);
    EXPECT_EQ(count, 1);
    DWORD processId = 0;
    GetWindowThreadProcessId(own, &processId);
    EXPECT_EQ(processId, static_cast<DWORD>(getpid()));
    DestroyWindow(own);
}

TEST(ForeignWindows, WorkAreaIsTheWindowManagersLessThePanel)
{
    std::vector<unsigned long> workArea = Cardinals(TestConnection(), DefaultRootWindow(TestConnection()), "_NET_WORKAREA");
    ASSERT_GE(workArea.size(), 4u);
    RECT rc{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0));
    EXPECT_EQ(rc.left, static_cast<LONG>(workArea[0]));
    EXPECT_EQ(rc.top, static_cast<LONG>(workArea[1]));
    EXPECT_EQ(rc.right, static_cast<LONG>(workArea[0] + workArea[2]));
    EXPECT_EQ(rc.bottom, static_cast<LONG>(workArea[1] + workArea[3]));
    // The panel along the bottom takes its strip off the screen.
    EXPECT_LT(rc.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(ForeignWindows, WithoutAWindowManagerTheRootsWindowsAreListedAndFocusedDirectly)
{
    LayerSession().StopWindowManager();
    Child terminal = LayerSession().Start({"xterm", "-title", "e2e bare terminal"});
    Window terminalX = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (Window window : AllWindows(TestConnection()))
            if (Text(TestConnection(), window, "WM_NAME") == std::string("e2e bare terminal") &&
                Viewable(TestConnection(), window))
                terminalX = window;
        return terminalX != 0;
    }));
    HWND own = CreateRecordingWindow(u"e2e bare own", 300, 40, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(7, 7, 7));
    ASSERT_TRUE(PumpUntil([] { return XWindowTitled("e2e bare own") && Viewable(TestConnection(), XWindowTitled("e2e bare own")); }));

    int count = 0;
    HWND terminalHandle = EnumeratedWindowTitled(u"e2e bare terminal", &count);
    ASSERT_NE(terminalHandle, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(IsWindowVisible(terminalHandle));
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e bare own", &count), own);
    EXPECT_EQ(count, 1);

    // The work area is the whole screen, whatever a departed window manager left on the root.
    RECT rc{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0));
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYSCREEN));

    // With nobody to ask, the focus is set directly.
    EXPECT_TRUE(SetForegroundWindow(terminalHandle));
    EXPECT_TRUE(WaitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(TestConnection(), &focus, &revert);
        return focus == terminalX;
    }));

    // And a close request goes to the window itself (WM_DELETE_WINDOW), which ends xterm.
    EXPECT_TRUE(PostMessageW(terminalHandle, WM_CLOSE, 0, 0));
    EXPECT_TRUE(terminal.WaitForExit().has_value());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(terminalHandle); }));
    DestroyWindow(own);
}

}  // namespace
}  // namespace e2e
