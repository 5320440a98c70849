// The layer's own top-level windows on a real X server: how they are named, marked and placed
// for the window manager, how their surfaces reach the screen (only the damage; exposure from
// the surface), and how pointer, keys, focus and close requests come back as messages.
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "include/w32/gdi.h"
#include "include/w32/kernel.h"
#include "layer_test_support.h"

namespace e2e {
namespace {

// The layer's X window of a window made in this test, once the window manager shows it.
Window ShownXWindow(const std::string& title)
{
    Window found = 0;
    PumpUntil([&] {
        found = XWindowTitled(title);
        if (!found || !Viewable(TestConnection(), found))
            return false;
        std::vector<Window> clients = ClientList(TestConnection());
        return std::find(clients.begin(), clients.end(), found) != clients.end();
    });
    return found;
}

uint32_t ScreenPixel(int x, int y)
{
    XImage* image = XGetImage(TestConnection(), DefaultRootWindow(TestConnection()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFF;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

int CountRecorded(HWND hwnd, UINT message)
{
    int count = 0;
    for (const RecordedMessage& recorded : Recorded())
        if (recorded.hwnd == hwnd && recorded.message == message)
            ++count;
    return count;
}

const RecordedMessage* LastRecorded(HWND hwnd, UINT message)
{
    const RecordedMessage* last = nullptr;
    for (const RecordedMessage& recorded : Recorded())
        if (recorded.hwnd == hwnd && recorded.message == message)
            last = &recorded;
    return last;
}

void SendRootRequest(Window window, const char* type, long d0, long d1 = 0)
{
    Display* display = TestConnection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf(display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

TEST(TopLevelWindows, NamedMarkedAndPlacedForTheWindowManager)
{
    HWND owner = CreateRecordingWindow(u"e2e owner Grüße", 37, 23, 150, 90, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(0, 0, 255));
    HWND owned = CreateRecordingWindow(u"e2e owned Задача", 260, 150, 200, 120,
                                       WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, RGB(0, 255, 0), owner);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owned, nullptr);
    Window ownerX = ShownXWindow("e2e owner Grüße");
    Window ownedX = ShownXWindow("e2e owned Задача");
    ASSERT_NE(ownerX, 0u);
    ASSERT_NE(ownedX, 0u);
    Display* display = TestConnection();

    struct Case {
        Window window;
        std::string wmName;  // as the bytes of WM_NAME
        Geometry place;
        bool resizable;
        Window transientFor;
        const char* type;
        bool offTaskBar;  // owned windows have no task bar button on Windows
    } cases[] = {
        {ownerX, "e2e owner Gr\xFC\xDF" "e", {37, 23, 150, 90}, false, 0, "_NET_WM_WINDOW_TYPE_NORMAL", false},
        {ownedX, "e2e owned Задача", {260, 150, 200, 120}, true, ownerX, "_NET_WM_WINDOW_TYPE_DIALOG", true},
    };
    auto keptOffTaskBar = [display](Window window) {
        std::vector<unsigned long> states = Cardinals(display, window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), AtomOf(display, "_NET_WM_STATE_SKIP_TASKBAR")) != states.end();
    };
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.wmName);
        EXPECT_EQ(ClassName(display, test.window), "E2ERecorder");
        EXPECT_EQ(Text(display, test.window, "WM_NAME"), test.wmName);
        EXPECT_EQ(Cardinal(display, test.window, "_NET_WM_PID"), static_cast<unsigned long>(getpid()));
        EXPECT_EQ(Text(display, test.window, "WM_CLIENT_MACHINE"), std::string(host));
        EXPECT_EQ(Cardinals(display, test.window, "_MOTIF_WM_HINTS"), (std::vector<unsigned long>{2, 0, 0, 0, 0}));
        EXPECT_EQ(Cardinal(display, test.window, "_NET_WM_WINDOW_TYPE"), AtomOf(display, test.type));
        std::vector<unsigned long> protocols = Cardinals(display, test.window, "WM_PROTOCOLS");
        EXPECT_NE(std::find(protocols.begin(), protocols.end(), AtomOf(display, "WM_DELETE_WINDOW")), protocols.end());
        EXPECT_EQ(keptOffTaskBar(test.window), test.offTaskBar);
        if (test.transientFor)
            EXPECT_EQ(TransientFor(display, test.window), test.transientFor);
        else
            EXPECT_FALSE(TransientFor(display, test.window).has_value());

        std::optional<XSizeHints> hints = SizeHints(display, test.window);
        ASSERT_TRUE(hints.has_value());
        EXPECT_TRUE(hints->flags & USPosition);
        EXPECT_EQ(hints->x, test.place.x);
        EXPECT_EQ(hints->y, test.place.y);
        bool fixed = (hints->flags & PMinSize) && (hints->flags & PMaxSize) && hints->min_width == hints->max_width &&
                     hints->min_height == hints->max_height && hints->max_width == test.place.width;
        EXPECT_EQ(fixed, !test.resizable);

        // Exactly where the program put it, with no frame of the window manager's.
        std::optional<Geometry> geometry = AbsoluteGeometry(display, test.window);
        ASSERT_TRUE(geometry.has_value());
        EXPECT_EQ(geometry->x, test.place.x);
        EXPECT_EQ(geometry->y, test.place.y);
        EXPECT_EQ(geometry->width, test.place.width);
        EXPECT_EQ(geometry->height, test.place.height);
        EXPECT_EQ(Cardinals(display, test.window, "_NET_FRAME_EXTENTS"), (std::vector<unsigned long>{0, 0, 0, 0}));
    }
    EXPECT_EQ(Text(display, ownedX, "_NET_WM_NAME"), "e2e owned Задача");
    // The window manager drops the state of a withdrawn window, also when it learns of the
    // withdrawal only after the window asked to be mapped again: hidden and shown again, at
    // once or after a while, the owned window is still kept off the task bar.
    for (bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "shown again at once" : "shown again once hidden");
        ShowWindow(owned, SW_HIDE);
        if (!atOnce) {
            ASSERT_TRUE(PumpUntil([&] { return !Viewable(display, ownedX); }));
        }
        ShowWindow(owned, SW_SHOWNORMAL);
        ASSERT_TRUE(PumpUntil([&] { return Viewable(display, ownedX); }));
        EXPECT_TRUE(PumpUntil([&] { return keptOffTaskBar(ownedX); }, 3s));
    }
    DestroyWindow(owned);
    DestroyWindow(owner);
}

TEST(TopLevelWindows, TitleMovesAndVisibilityReachTheServer)
{
    HWND hwnd = CreateRecordingWindow(u"e2e before", 50, 60, 120, 80, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(255, 0, 0));
    Window xid = ShownXWindow("e2e before");
    ASSERT_NE(xid, 0u);
    Display* display = TestConnection();

    SetWindowTextW(hwnd, u"e2e after ✓");
    EXPECT_TRUE(PumpUntil([&] { return Text(display, xid, "_NET_WM_NAME") == std::string("e2e after ✓"); }));

    MoveWindow(hwnd, 210, 130, 160, 100, TRUE);
    EXPECT_TRUE(PumpUntil([&] {
        std::optional<Geometry> geometry = AbsoluteGeometry(display, xid);
        return geometry && geometry->x == 210 && geometry->y == 130 && geometry->width == 160 && geometry->height == 100;
    }));

    ShowWindow(hwnd, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] {
        std::vector<Window> clients = ClientList(display);
        return !Viewable(display, xid) && std::find(clients.begin(), clients.end(), xid) == clients.end();
    }));
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_TRUE(PumpUntil([&] {
        std::optional<Geometry> geometry = AbsoluteGeometry(display, xid);
        return Viewable(display, xid) && geometry && geometry->x == 210 && geometry->y == 130;
    }));

    DestroyWindow(hwnd);
    EXPECT_TRUE(PumpUntil([&] { return !Exists(display, xid); }));
}

// The window's place as the program reads it (GetWindowRect), compared with the server's.
bool PlaceAgrees(HWND hwnd, Window xid, int x, int y, int width, int height)
{
    RECT rc{};
    std::optional<Geometry> geometry = AbsoluteGeometry(TestConnection(), xid);
    return GetWindowRect(hwnd, &rc) && geometry && geometry->x == x && geometry->y == y &&
           geometry->width == width && geometry->height == height && rc.left == x && rc.top == y &&
           rc.right - rc.left == width && rc.bottom - rc.top == height;
}

// Moves and resizes that the window manager makes (here asked by another program, as a pager
// or xdotool asks) reach the program: WM_MOVE and WM_SIZE, and GetWindowRect says what the
// server says. The window can be dragged by its caption, and where it is dropped it is.
TEST(TopLevelWindows, MovesAndSizesByTheWindowManagerAndCaptionDragsReachTheProgram)
{
    HWND hwnd = CreateRecordingWindow(u"e2e dragged", 50, 60, 160, 100,
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, RGB(0, 0, 160));
    Window xid = ShownXWindow("e2e dragged");
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(PumpUntil([&] { return PlaceAgrees(hwnd, xid, 50, 60, 160, 100); }));
    Recorded().clear();

    // Each request, then the message that tells the program of it, with the client area's
    // origin on the screen (WM_MOVE) or its size (WM_SIZE) in its two halves.
    struct Step {
        const char* command;
        int first, second;
        Geometry place;
        UINT message;
    } steps[] = {{"windowmove", 230, 140, {230, 140, 160, 100}, WM_MOVE},
                 {"windowsize", 200, 130, {230, 140, 200, 130}, WM_SIZE}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        Child xdotool = LayerSession().Start(
            {"xdotool", step.command, std::to_string(xid), std::to_string(step.first), std::to_string(step.second)});
        ASSERT_EQ(xdotool.WaitForExit(), 0);
        EXPECT_TRUE(PumpUntil(
            [&] { return PlaceAgrees(hwnd, xid, step.place.x, step.place.y, step.place.width, step.place.height); }));
        POINT told{0, 0};
        if (step.message == WM_MOVE) {
            ClientToScreen(hwnd, &told);
        } else {
            RECT client{};
            GetClientRect(hwnd, &client);
            told = POINT{client.right, client.bottom};
        }
        const RecordedMessage* last = LastRecorded(hwnd, step.message);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(GET_X_LPARAM(last->lParam), told.x);
        EXPECT_EQ(GET_Y_LPARAM(last->lParam), told.y);
    }

    // A drag of the caption (60 pixels in, 10 down), as a person makes it.
    Child drag = LayerSession().Start({"xdotool", "mousemove", "--sync", "290", "150", "mousedown", "1", "sleep", "0.3",
                                       "mousemove", "--sync", "340", "210", "sleep", "0.3", "mousemove", "--sync",
                                       "360", "240", "sleep", "0.3", "mouseup", "1"});
    EXPECT_TRUE(PumpUntil([&] { return drag.Running() == false; }));
    EXPECT_EQ(drag.WaitForExit(), 0);
    EXPECT_TRUE(PumpUntil([&] { return PlaceAgrees(hwnd, xid, 300, 230, 200, 130); }))
        << LayerSession().SaveScreenshot("layer_caption_drag");
    EXPECT_TRUE(WasRecorded(hwnd, WM_ENTERSIZEMOVE));
    EXPECT_TRUE(WasRecorded(hwnd, WM_EXITSIZEMOVE));
    DestroyWindow(hwnd);
}

TEST(TopLevelWindows, AWindowPutWhollyOffTheScreenIsNotMappedSoNoWindowManagerPullsItIn)
{
    HWND hwnd = CreateRecordingWindow(u"e2e parked", 60, 50, 200, 150, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(0, 99, 0));
    Window xid = ShownXWindow("e2e parked");
    ASSERT_NE(xid, 0u);
    Display* display = TestConnection();

    // Off the left edge, as the hidden start parks the main window: shown for the program,
    // nothing of it on the screen.
    MoveWindow(hwnd, -2000, 0, 200, 150, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return !Viewable(display, xid); }));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(rc.left, -2000);

    // Partly on the screen again: mapped, exactly there.
    MoveWindow(hwnd, -50, 70, 200, 150, FALSE);
    EXPECT_TRUE(PumpUntil([&] {
        std::optional<Geometry> geometry = AbsoluteGeometry(display, xid);
        return Viewable(display, xid) && geometry && geometry->x == -50 && geometry->y == 70;
    }));
    DestroyWindow(hwnd);
}

TEST(TopLevelWindows, OnlyTheDamagedPartIsSentAndExposureRepaintsFromTheSurface)
{
    const int left = 100;
    const int top = 120;
    HWND hwnd = CreateRecordingWindow(u"e2e paint", left, top, 200, 100, WS_POPUP | WS_VISIBLE, RGB(255, 0, 0));
    Window xid = ShownXWindow("e2e paint");
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(left + 150, top + 50) == 0xFF0000; }));
    EXPECT_EQ(ScreenPixel(left + 20, top + 50), 0xFF0000u);

    // Something else draws over the left part of the window's X window.
    Display* display = TestConnection();
    GC gc = XCreateGC(display, xid, 0, nullptr);
    XSetForeground(display, gc, 0xFF00FF);
    XFillRectangle(display, xid, gc, 0, 0, 50, 100);
    XFreeGC(display, gc);
    XSync(display, False);
    ASSERT_EQ(ScreenPixel(left + 20, top + 50), 0xFF00FFu);

    // Only the right half changes: the left part is not sent again.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(RGB(0, 0, 255)));
    RECT rightHalf{100, 0, 200, 100};
    InvalidateRect(hwnd, &rightHalf, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(left + 150, top + 50) == 0x0000FF; }));
    EXPECT_EQ(ScreenPixel(left + 20, top + 50), 0xFF00FFu);
    EXPECT_EQ(ScreenPixel(left + 75, top + 50), 0xFF0000u);

    // A window over it comes and goes: the exposed part is put back from the surface, red on
    // the left (the surface never changed there), without a repaint by the program.
    size_t paintsBefore = static_cast<size_t>(CountRecorded(hwnd, WM_PAINT));
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00FF00;
    Window cover = XCreateWindow(display, DefaultRootWindow(display), left - 10, top - 10, 120, 140, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(left + 20, top + 50) == 0x00FF00; }));
    XDestroyWindow(display, cover);
    XSync(display, False);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(left + 20, top + 50) == 0xFF0000; }));
    EXPECT_EQ(ScreenPixel(left + 150, top + 50), 0x0000FFu);
    EXPECT_EQ(static_cast<size_t>(CountRecorded(hwnd, WM_PAINT)), paintsBefore);
    DestroyWindow(hwnd);
}

TEST(TopLevelWindows, PointerAndKeysArriveAsMessages)
{
    const int left = 120;
    const int top = 100;
    HWND hwnd = CreateRecordingWindow(u"e2e input", left, top, 200, 150, WS_POPUP | WS_VISIBLE, RGB(200, 200, 200));
    Window xid = ShownXWindow("e2e input");
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(PumpUntil([&] { return ActiveWindow(TestConnection()) == xid; }));

    struct Press {
        int x, y, button;
        UINT down, up;
    } presses[] = {
        {10, 20, 1, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {150, 120, 3, WM_RBUTTONDOWN, WM_RBUTTONUP},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.button);
        Recorded().clear();
        ASSERT_TRUE(LayerSession().Click(left + press.x, top + press.y, press.button));
        ASSERT_TRUE(PumpUntil([&] { return WasRecorded(hwnd, press.up); }));
        const RecordedMessage* down = LastRecorded(hwnd, press.down);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(GET_X_LPARAM(down->lParam), press.x);
        EXPECT_EQ(GET_Y_LPARAM(down->lParam), press.y);
    }

    struct Key {
        const char* keys;
        UINT virtualKey;    // 0: none expected
        WCHAR character;    // 0: none expected
    } keys[] = {
        {"Escape", VK_ESCAPE, 27}, {"Return", VK_RETURN, 13}, {"Tab", VK_TAB, 9},   {"Left", VK_LEFT, 0},
        {"Down", VK_DOWN, 0},      {"space", VK_SPACE, u' '}, {"a", 'A', u'a'},     {"7", '7', u'7'},
        {"comma", 0, u','},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.keys);
        Recorded().clear();
        ASSERT_TRUE(LayerSession().Key(key.keys));
        if (key.virtualKey) {
            ASSERT_TRUE(PumpUntil([&] {
                for (const RecordedMessage& recorded : Recorded())
                    if (recorded.message == WM_KEYUP && recorded.wParam == key.virtualKey)
                        return true;
                return false;
            }));
            const RecordedMessage* down = LastRecorded(hwnd, WM_KEYDOWN);
            ASSERT_NE(down, nullptr);
            EXPECT_EQ(down->wParam, key.virtualKey);
        }
        if (key.character) {
            ASSERT_TRUE(PumpUntil([&] { return WasRecorded(hwnd, WM_CHAR); }));
            EXPECT_EQ(LastRecorded(hwnd, WM_CHAR)->wParam, static_cast<WPARAM>(key.character));
        } else {
            EXPECT_FALSE(WasRecorded(hwnd, WM_CHAR));
        }
    }
    DestroyWindow(hwnd);
}

// A loop that always finds a timer due (its work between two GetMessageW calls outlasts the
// timer's period) still gets its windows' input: the display is read on every retrieval,
// not only when the thread would sleep.
TEST(TopLevelWindows, InputArrivesWhileATimerIsAlwaysDue)
{
    const int left = 140;
    const int top = 120;
    HWND hwnd = CreateRecordingWindow(u"e2e busy loop", left, top, 160, 120, WS_POPUP | WS_VISIBLE, RGB(90, 90, 90));
    Window xid = ShownXWindow("e2e busy loop");
    ASSERT_NE(xid, 0u);
    Recorded().clear();
    Child xdotool = LayerSession().Start({"xdotool", "mousemove", "--sync", std::to_string(left + 30),
                                          std::to_string(top + 40), "click", "1"});
    UINT_PTR timer = SetTimer(nullptr, 0, 1, nullptr);
    bool clicked = false;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!clicked && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        DispatchMessageW(&message);
        Sleep(25);  // longer than the timer's period (at least 10 ms): the next retrieval finds it due
        clicked = WasRecorded(hwnd, WM_LBUTTONUP);
    }
    KillTimer(nullptr, timer);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(xdotool.WaitForExit(), 0);
    DestroyWindow(hwnd);
}

TEST(TopLevelWindows, CloseRequestsBecomeWmCloseUnlessTheWindowIsDisabled)
{
    HWND disabled = CreateRecordingWindow(u"e2e close A", 80, 80, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(9, 9, 9));
    HWND enabled = CreateRecordingWindow(u"e2e close B", 300, 80, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(9, 9, 9));
    Window disabledX = ShownXWindow("e2e close A");
    Window enabledX = ShownXWindow("e2e close B");
    ASSERT_NE(disabledX, 0u);
    ASSERT_NE(enabledX, 0u);

    // The window manager turns a pager's close request into WM_DELETE_WINDOW, in the order
    // asked: once B has its WM_CLOSE, A's request has been handled as well.
    EnableWindow(disabled, FALSE);
    SendRootRequest(disabledX, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    SendRootRequest(enabledX, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    ASSERT_TRUE(PumpUntil([&] { return WasRecorded(enabled, WM_CLOSE); }));
    EXPECT_FALSE(WasRecorded(disabled, WM_CLOSE));

    EnableWindow(disabled, TRUE);
    SendRootRequest(disabledX, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    EXPECT_TRUE(PumpUntil([&] { return WasRecorded(disabled, WM_CLOSE); }));
    EXPECT_EQ(CountRecorded(disabled, WM_CLOSE), 1);
    DestroyWindow(enabled);
    DestroyWindow(disabled);
}

TEST(TopLevelWindows, FocusGivenByTheWindowManagerActivatesTheWindow)
{
    HWND first = CreateRecordingWindow(u"e2e first", 40, 40, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(1, 2, 3));
    HWND second = CreateRecordingWindow(u"e2e second", 300, 40, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(3, 2, 1));
    Window firstX = ShownXWindow("e2e first");
    Window secondX = ShownXWindow("e2e second");
    ASSERT_NE(firstX, 0u);
    ASSERT_NE(secondX, 0u);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == second && ActiveWindow(TestConnection()) == secondX; }));

    // A pager (here, the test) asks the window manager for the first window.
    SendRootRequest(firstX, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == first; }));

    // A disabled owner hands the focus to its enabled owned window, as on Windows.
    HWND dialog = CreateRecordingWindow(u"e2e dialog", 300, 200, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                        RGB(4, 5, 6), first);
    Window dialogX = ShownXWindow("e2e dialog");
    ASSERT_NE(dialogX, 0u);
    EnableWindow(first, FALSE);
    SendRootRequest(secondX, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == second; }));
    SendRootRequest(firstX, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == dialog && ActiveWindow(TestConnection()) == dialogX; }));
    DestroyWindow(dialog);
    DestroyWindow(second);
    DestroyWindow(first);
}

TEST(TopLevelWindows, FocusTakenByAnotherProgramDeactivatesAndComesBack)
{
    HWND own = CreateRecordingWindow(u"e2e own focus", 40, 40, 150, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE, RGB(1, 2, 3));
    Window ownX = ShownXWindow("e2e own focus");
    ASSERT_NE(ownX, 0u);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == own && ActiveWindow(TestConnection()) == ownX; }));
    Window other = CreateRawWindow(NamedWindow("e2e other program"));
    ASSERT_TRUE(WaitManaged(other));

    Recorded().clear();
    SendRootRequest(other, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
    const RecordedMessage* deactivated = LastRecorded(own, WM_ACTIVATE);
    ASSERT_NE(deactivated, nullptr);
    EXPECT_EQ(LOWORD(deactivated->wParam), WA_INACTIVE);

    SendRootRequest(ownX, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == own; }));
    XDestroyWindow(TestConnection(), other);
    DestroyWindow(own);
}

}  // namespace
}  // namespace e2e
