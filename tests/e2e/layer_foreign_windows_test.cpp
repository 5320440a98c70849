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

// One window's facts as EnumWindows reported them at the moment of listing; later changes to the
// window do not update an entry, so each test compares against a fresh or deliberately old
// snapshot.
struct Listed {
    HWND hwnd;
    std::u16string title;
    std::u16string className;
    DWORD processId;
    BOOL visible;
};

// Collects every top-level window EnumWindows reports, in the order it reports them, and the
// callback's TRUE return lets the enumeration run to the end. The address of the local vector
// travels through the LPARAM, which works because EnumWindows calls back before it returns.
std::vector<Listed> ListTopLevels()
{
    std::vector<Listed> listed;
    EnumWindows(
        [](HWND hwnd, LPARAM parameter) -> BOOL {
            // The process id starts at 0 and the text buffers start zeroed, so a call that writes
            // nothing leaves an empty title or class and a zero id rather than stale data.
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

// Returns the first entry whose title matches exactly, or null. The pointer points into `listed`,
// so it is only usable while that vector lives unchanged.
const Listed* Find(const std::vector<Listed>& listed, const std::u16string& title)
{
    for (const Listed& entry : listed)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

// Widens byte by byte, so only ASCII keeps its meaning: "e2e clock" becomes nine UTF-16 units of
// the same values.
std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// A program started in the session whose window the manager lists, by title.
struct Client {
    Child process;
    // Stays 0 until the window manager lists a viewable window with the wanted title; callers
    // check it with ASSERT_NE before use.
    Window window = 0;
};

// Starts the program in the layer's session, then polls the window manager's client list until a
// window titled `title` is viewable. The result of WaitUntil is not checked here: on a timeout the
// window stays 0 and the caller's assertion stops the test.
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
    // The clock is started and waited for before the terminal, which gives the mapping order that
    // the position check further down relies on.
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
        // The layer must report the id of the process the session started, not its own.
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
    // Handles come from an enumeration because the raw window and xterm are other programs'
    // windows, not windows the layer created.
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
        // Waits for the server's active window, not the layer's own answer; only after that is
        // GetForegroundWindow expected to agree.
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

    // The close travels as a message to a window of another process; success here only means it
    // was accepted for delivery.
    EXPECT_TRUE(PostMessageW(handle, WM_CLOSE, 0, 0));
    // xclock ends itself on the window manager's delete request: exit status 0, not a signal.
    EXPECT_EQ(clock.process.WaitForExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(handle); }));
    // Starts at -1 so that reading 0 afterwards proves the helper wrote the count.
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
    // SIGKILL gives xterm no chance to tidy up; the server destroys its windows when the
    // connection drops.
    kill(terminal.process.Pid(), SIGKILL);
    terminal.process.WaitForExit();
    // Waits until the server no longer has the window, so every call below meets a handle whose X
    // window is gone, not one that is merely closing.
    ASSERT_TRUE(WaitUntil([&] { return !Exists(TestConnection(), terminal.window); }));

    // Prefilled with 'x' so that a zero first unit afterwards shows the call wrote an empty string
    // instead of leaving the buffer alone.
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
    // Preset to a nonzero value so that reading 0 afterwards shows the failing call cleared it.
    DWORD processId = 1234;
    EXPECT_EQ(GetWindowThreadProcessId(handle, &processId), 0u);
    EXPECT_EQ(processId, 0u);
    // The process goes on: the layer still reaches the server.
    RECT workArea{};
    // A failure on a vanished window must not break the layer's connection: a call that needs the
    // server still succeeds.
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0));
}

TEST(ForeignWindows, TitlesPreferNetWmNameAndFallBackToWmName)
{
    struct Case {
        const char* netName;
        const char* wmName;
        // The first case sets both names and expects _NET_WM_NAME; the second leaves netName
        // empty, so only WM_NAME is set and its Latin-1 byte must decode to 'é'.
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
        // The failure message narrows each UTF-16 unit to one byte; it is only for reading.
        EXPECT_NE(handle, nullptr) << std::string(test.expected.begin(), test.expected.end());
        EXPECT_EQ(count, 1);
        // Length in UTF-16 units: "Café latin" is 10, and "Grüße ✓ netname" is 15, since every
        // character is one unit.
        EXPECT_EQ(GetWindowTextLengthW(handle), static_cast<int>(test.expected.size()));
        WCHAR className[64] = {};
        GetClassNameW(handle, className, 64);
        EXPECT_EQ(std::u16string(className), u"E2ERaw");
        // The window is destroyed and the request flushed before the next case, so a second window
        // cannot match the next title lookup.
        XDestroyWindow(TestConnection(), window);
        XSync(TestConnection(), False);
    }
}

TEST(ForeignWindows, VisibleWhileShownOrMinimisedAsOnWindowsButNotWhenWithdrawn)
{
    Window window = CreateRawWindow(NamedWindow("e2e visibility"));
    ASSERT_TRUE(WaitManaged(window));
    HWND handle = EnumeratedWindowTitled(u"e2e visibility");
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(IsWindowVisible(handle));

    // Minimised by the window manager (as a user would): still visible, as a minimised window
    // is on Windows, and still listed under the same handle.
    XIconifyWindow(TestConnection(), window, DefaultScreen(TestConnection()));
    XSync(TestConnection(), False);
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(TestConnection(), window); }));
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<unsigned long> state = Cardinals(TestConnection(), window, "WM_STATE");
        return !state.empty() && state[0] == IconicState;
    }));
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e visibility"), handle);

    // Shown again through the layer.
    ShowWindow(handle, SW_SHOWNORMAL);
    EXPECT_TRUE(WaitUntil([&] { return Viewable(TestConnection(), window); }));
    EXPECT_TRUE(IsWindowVisible(handle));

    // Withdrawn: not visible.
    XWithdrawWindow(TestConnection(), window, DefaultScreen(TestConnection()));
    XSync(TestConnection(), False);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(handle); }));
}

// Docks, desktops and windows asking to skip the task bar must report the desktop's class.
// Skipping only the pager is not enough, so that window keeps its own class like normal windows
// and dialogs.
TEST(ForeignWindows, WindowsTheDesktopKeepsOffItsTaskBarAnswerTheDesktopWindowsClass)
{
    struct Case {
        const char* title;
        std::vector<std::string> types;
        std::vector<std::string> states;
        const char16_t* className;
    } cases[] = {
        {"e2e normal", {"_NET_WM_WINDOW_TYPE_NORMAL"}, {}, u"E2ERaw"},
        {"e2e dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, {}, u"E2ERaw"},
        {"e2e dock", {"_NET_WM_WINDOW_TYPE_DOCK"}, {}, u"DesktopExplorerWindow"},
        {"e2e desktop", {"_NET_WM_WINDOW_TYPE_DESKTOP"}, {}, u"DesktopExplorerWindow"},
        {"e2e skip taskbar", {}, {"_NET_WM_STATE_SKIP_TASKBAR"}, u"DesktopExplorerWindow"},
        {"e2e skip pager", {}, {"_NET_WM_STATE_SKIP_PAGER"}, u"E2ERaw"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        RawWindowDescription description = NamedWindow(test.title);
        description.windowTypes = test.types;
        description.states = test.states;
        // Keeps the window below a top panel whether or not the window manager moves or reserves
        // space for a dock.
        description.y = 100;  // clear of the panel, whatever the window manager does with a dock
        Window window = CreateRawWindow(description);
        ASSERT_TRUE(WaitManaged(window));
        HWND handle = EnumeratedWindowTitled(Utf16(test.title));
        ASSERT_NE(handle, nullptr);
        WCHAR className[64] = {};
        GetClassNameW(handle, className, 64);
        EXPECT_EQ(std::u16string(className), test.className);
        EXPECT_TRUE(IsWindowVisible(handle));
        XDestroyWindow(TestConnection(), window);
        XSync(TestConnection(), False);
    }
}

// A window of a client of its own, which leaves the server when the client disconnects.
Window CreateWindowOfOwnClient(Display* client, const std::string& title)
{
    // Made, named and mapped through the given connection, so the window belongs to that client
    // and the server destroys it when that connection closes. The XSync makes sure the window
    // exists on the server before its id is returned.
    Window window = XCreateSimpleWindow(client, DefaultRootWindow(client), 320, 120, 100, 60, 0, 0, 0x446688);
    XStoreName(client, window, title.c_str());
    XMapWindow(client, window);
    XSync(client, False);
    return window;
}

TEST(ForeignWindows, AReusedXIdGetsANewHandleAndTheOldHandleNamesNothing)
{
    // The server gives a new client the lowest free client number, and with it the id range of
    // the client that left; the same first request then makes a window of the same id.
    Display* first = XOpenDisplay(LayerSession().DisplayName().c_str());
    ASSERT_NE(first, nullptr);
    Window old = CreateWindowOfOwnClient(first, "e2e first owner");
    ASSERT_TRUE(WaitManaged(old));
    HWND oldHandle = EnumeratedWindowTitled(u"e2e first owner");
    ASSERT_NE(oldHandle, nullptr);
    // Closing the connection destroys the first window on the server; the next line waits for that
    // before a second client connects.
    XCloseDisplay(first);
    ASSERT_TRUE(WaitUntil([&] { return !Exists(TestConnection(), old); }));

    // No enumeration in between: the layer learns of the change only from what the server says.
    Display* second = XOpenDisplay(LayerSession().DisplayName().c_str());
    ASSERT_NE(second, nullptr);
    Window reused = CreateWindowOfOwnClient(second, "e2e second owner");
    // A precondition rather than a check of the layer: if the server hands out a different id,
    // there is no reuse to test and the test stops here.
    ASSERT_EQ(reused, old) << "the server gave the new window another id";
    ASSERT_TRUE(WaitManaged(reused));

    int count = 0;
    HWND newHandle = EnumeratedWindowTitled(u"e2e second owner", &count);
    EXPECT_EQ(count, 1);
    ASSERT_NE(newHandle, nullptr);
    // The layer must notice that the X id now names a different window and issue a new handle,
    // rather than giving the old handle back.
    EXPECT_NE(newHandle, oldHandle);
    EXPECT_FALSE(IsWindow(oldHandle));
    WCHAR text[64] = {u'x'};
    EXPECT_EQ(GetWindowTextW(oldHandle, text, 64), 0);
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e first owner"), nullptr);
    // The new window keeps its handle from one enumeration to the next.
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e second owner"), newHandle);
    // Closing the second client destroys the reused window, and its handle must stop being valid
    // too.
    XCloseDisplay(second);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(newHandle); }));
}

// _NET_WM_ICON images of one colour each.
void AppendImage(std::vector<unsigned long>* icon, int side, uint32_t argb)
{
    // Follows the _NET_WM_ICON layout: width, then height, then width × height ARGB pixels row by
    // row, each in an unsigned long. A side of 16 adds 2 + 256 = 258 values.
    icon->push_back(static_cast<unsigned long>(side));
    icon->push_back(static_cast<unsigned long>(side));
    icon->insert(icon->end(), static_cast<size_t>(side) * side, argb);
}

TEST(ForeignWindows, SmallIconComesFromTheClosestImageOfNetWmIcon)
{
    // The expected icon sizes follow from this metric. With a value of 16, the "larger" case
    // offers images of 64 and 48, and the 48 image is the nearer one.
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
        // Samples the centre pixel: with a side of 16 the index is 16·16/2 + 16/2 = 136, which is
        // row 8, column 8.
        EXPECT_EQ(picture->pixels[static_cast<size_t>(small) * small / 2 + small / 2], test.expected);
        // Made once: the same handle again.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0)), icon);
        // Only the small icon is derived; asking for the big one gives 0.
        EXPECT_EQ(SendMessageW(handle, WM_GETICON, ICON_BIG, 0), 0);
        XDestroyWindow(TestConnection(), window);
        XSync(TestConnection(), False);
    }
}

// Pixmaps for WM_HINTS, 32 x 32: the picture's left half drawn (ink), its right half blank,
// and a mask whose top half is opaque.
struct HintPixmaps {
    Pixmap picture = 0;
    Pixmap mask = 0;
};

// Fills the picture with `blank` and paints its left 16 columns with `ink`. The mask, if wanted,
// has 1 in its top 16 rows and 0 below. The XSync makes sure the pixmaps exist before a window's
// hints name them; the caller frees both.
HintPixmaps MakeHintPixmaps(unsigned int depth, unsigned long ink, unsigned long blank, bool withMask)
{
    Display* display = TestConnection();
    Window root = DefaultRootWindow(display);
    HintPixmaps made;
    made.picture = XCreatePixmap(display, root, 32, 32, depth);
    GC gc = XCreateGC(display, made.picture, 0, nullptr);
    XSetForeground(display, gc, blank);
    XFillRectangle(display, made.picture, gc, 0, 0, 32, 32);
    XSetForeground(display, gc, ink);
    XFillRectangle(display, made.picture, gc, 0, 0, 16, 32);
    XFreeGC(display, gc);
    if (withMask) {
        made.mask = XCreatePixmap(display, root, 32, 32, 1);
        GC maskGc = XCreateGC(display, made.mask, 0, nullptr);
        XSetForeground(display, maskGc, 0);
        XFillRectangle(display, made.mask, maskGc, 0, 0, 32, 32);
        XSetForeground(display, maskGc, 1);
        XFillRectangle(display, made.mask, maskGc, 0, 0, 32, 16);
        XFreeGC(display, maskGc);
    }
    XSync(display, False);
    return made;
}

TEST(ForeignWindows, WithoutNetWmIconTheSmallIconComesFromTheWmHintsPixmaps)
{
    int small = GetSystemMetrics(SM_CXSMICON);
    unsigned int depth = static_cast<unsigned int>(DefaultDepth(TestConnection(), DefaultScreen(TestConnection())));
    struct Case {
        const char* title;
        unsigned int depth;
        unsigned long ink, blank;
        bool withMask;
        uint32_t topLeft, topRight, bottomLeft;
    } cases[] = {
        // A bitmap is black ink on white.
        {"e2e bitmap with mask", 1, 1, 0, true, 0xFF000000, 0xFFFFFFFF, 0},
        {"e2e bitmap", 1, 1, 0, false, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
        // A deep pixmap holds the screen's own pixels.
        {"e2e colour pixmap with mask", depth, 0xFF0000, 0x0000FF, true, 0xFFFF0000, 0xFF0000FF, 0},
    };
    // (A window with no icon at all gets one from openbox, its own default picture.)
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        RawWindowDescription description = NamedWindow(test.title);
        HintPixmaps pixmaps = MakeHintPixmaps(test.depth, test.ink, test.blank, test.withMask);
        description.iconPixmap = pixmaps.picture;
        description.iconMask = pixmaps.mask;
        Window window = CreateRawWindow(description);
        ASSERT_TRUE(WaitManaged(window));
        HWND handle = EnumeratedWindowTitled(Utf16(test.title));
        ASSERT_NE(handle, nullptr);
        // Confirms nothing added a _NET_WM_ICON, so the icon really comes from the WM_HINTS
        // pixmaps.
        ASSERT_TRUE(Cardinals(TestConnection(), window, "_NET_WM_ICON").empty());
        const gdi::Icon* picture =
            gdi::FindIcon(reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0)));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, small);
        ASSERT_EQ(picture->height, small);
        // Row-major lookup. With a side of 16 the three samples are (4,4), (12,4) and (4,12), one
        // in each differing quarter.
        auto at = [&](int x, int y) { return picture->pixels[static_cast<size_t>(y) * small + x]; };
        EXPECT_EQ(at(small / 4, small / 4), test.topLeft);
        EXPECT_EQ(at(small * 3 / 4, small / 4), test.topRight);
        EXPECT_EQ(at(small / 4, small * 3 / 4), test.bottomLeft);
        XDestroyWindow(TestConnection(), window);
        XFreePixmap(TestConnection(), pixmaps.picture);
        if (pixmaps.mask)
            XFreePixmap(TestConnection(), pixmaps.mask);
        XSync(TestConnection(), False);
    }
}

TEST(ForeignWindows, XclockAndXtermAnswerThePicturesOfTheirWmHints)
{
    // Neither offers _NET_WM_ICON, and openbox adds none: xclock's hint is a bitmap, xterm's a
    // pixmap of the screen's depth, each with a mask.
    Client clock = StartClient({"xclock", "-title", "e2e clock"}, "e2e clock");
    Client terminal = StartClient({"xterm", "-title", "e2e terminal"}, "e2e terminal");
    // Both clients are checked before any handle is looked up, so neither icon can come from
    // _NET_WM_ICON.
    for (const Client* client : {&clock, &terminal}) {
        ASSERT_NE(client->window, 0u);
        ASSERT_TRUE(Cardinals(TestConnection(), client->window, "_NET_WM_ICON").empty());
    }
    for (const char16_t* title : {u"e2e clock", u"e2e terminal"}) {
        HWND handle = EnumeratedWindowTitled(title);
        ASSERT_NE(handle, nullptr);
        const gdi::Icon* picture =
            gdi::FindIcon(reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0)));
        ASSERT_NE(picture, nullptr);
        int opaque = 0;
        for (uint32_t pixel : picture->pixels)
            opaque += (pixel >> 24) != 0;
        // More than 16 opaque pixels rules out an empty picture; fewer than all pixels shows the
        // mask made part of it transparent.
        EXPECT_GT(opaque, 16) << "an empty picture";
        EXPECT_LT(opaque, static_cast<int>(picture->pixels.size())) << "the mask was not applied";
    }
}

TEST(ForeignWindows, OwnWindowsAreListedOnceUnderTheirOwnHandles)
{
    HWND own = CreateRecordingWindow(u"e2e own window", 40, 40, 160, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(0, 128, 0));
    ASSERT_NE(own, nullptr);
    // PumpUntil runs this thread's message loop, which lets the layer create and map its own
    // window; a plain wait would not run that loop.
    ASSERT_TRUE(PumpUntil([] { return XWindowTitled("e2e own window") && Viewable(TestConnection(), XWindowTitled("e2e own window")); }));
    // The window must also be in the window manager's client list, or the enumeration below could
    // miss it.
    ASSERT_TRUE(WaitUntil([] {
        std::vector<Window> clients = ClientList(TestConnection());
        return std::find(clients.begin(), clients.end(), XWindowTitled("e2e own window")) != clients.end();
    }));
    int count = 0;
    // The layer's own window must appear once, under the handle CreateRecordingWindow returned,
    // and not a second time as a foreign X window.
    EXPECT_EQ(EnumeratedWindowTitled(u"e2e own window", &count), own);
    EXPECT_EQ(count, 1);
    DWORD processId = 0;
    GetWindowThreadProcessId(own, &processId);
    EXPECT_EQ(processId, static_cast<DWORD>(getpid()));
    DestroyWindow(own);
}

TEST(ForeignWindows, WorkAreaIsTheWindowManagersLessThePanel)
{
    // _NET_WORKAREA gives x, y, width and height for each desktop; only the first four values are
    // compared.
    std::vector<unsigned long> workArea = Cardinals(TestConnection(), DefaultRootWindow(TestConnection()), "_NET_WORKAREA");
    ASSERT_GE(workArea.size(), 4u);
    RECT rc{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0));
    EXPECT_EQ(rc.left, static_cast<LONG>(workArea[0]));
    EXPECT_EQ(rc.top, static_cast<LONG>(workArea[1]));
    // Right and bottom are origin plus extent: x 0 and width 640 give a right edge of 640.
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
    // With the window manager stopped, no client list is maintained, so windows are searched among
    // all of the root's children.
    LayerSession().StopWindowManager();
    Child terminal = LayerSession().Start({"xterm", "-title", "e2e bare terminal"});
    Window terminalX = 0;
    ASSERT_TRUE(WaitUntil([&] {
        // Keeps the last viewable match; the wait ends as soon as one is found.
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
    // Only the right and bottom edges are compared, against the full screen size.
    EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rc.bottom, GetSystemMetrics(SM_CYSCREEN));

    // With nobody to ask, the focus is set directly.
    EXPECT_TRUE(SetForegroundWindow(terminalHandle));
    // With no window manager to set _NET_ACTIVE_WINDOW, the test checks the server's input focus
    // instead.
    EXPECT_TRUE(WaitUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(TestConnection(), &focus, &revert);
        return focus == terminalX;
    }));

    // And a close request goes to the window itself (WM_DELETE_WINDOW), which ends xterm.
    EXPECT_TRUE(PostMessageW(terminalHandle, WM_CLOSE, 0, 0));
    // Only checks that xterm ended, whatever its exit status.
    EXPECT_TRUE(terminal.WaitForExit().has_value());
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(terminalHandle); }));
    DestroyWindow(own);
}

}  // namespace
}  // namespace e2e
