// What the layer tests share: the X session this process's layer draws on (one per process;
// CTest runs every test in a process of its own), the program-like message loop that waits
// for a condition, a window class that records its messages and paints one colour, and raw X
// windows made through the test's own connection, which the layer sees as another program's.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/w32/base.h"
#include "include/w32/user.h"
#include "session.h"
#include "x_view.h"

namespace e2e {

XSession& LayerSession();
Display* TestConnection();

// Runs GetMessageW/DispatchMessageW on this thread, as a program's loop does, until the
// condition holds or the limit of real time passes.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s);

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Messages that reached windows of the recording class, oldest first.
std::vector<RecordedMessage>& Recorded();
bool WasRecorded(HWND hwnd, UINT message);

// A top-level window of the recording class, filled with `color` (a COLORREF) when painted.
HWND CreateRecordingWindow(const std::u16string& title, int x, int y, int width, int height, DWORD style,
                           COLORREF color, HWND owner = nullptr);

// The X window behind one of the layer's top-level windows: the window of this process whose
// _NET_WM_PID is ours and whose title is `title`.
Window XWindowTitled(const std::string& title);

// A window of "another program": made and named through the test's own connection.
struct RawWindowDescription {
    std::string netName;      // _NET_WM_NAME (UTF-8); empty: not set
    std::string wmName;       // WM_NAME (Latin-1 STRING); empty: not set
    std::string className = "E2ERaw";
    std::vector<unsigned long> icon;  // _NET_WM_ICON; empty: not set
    Pixmap iconPixmap = 0;            // WM_HINTS' icon pixmap and mask; 0: not set
    Pixmap iconMask = 0;
    std::vector<std::string> windowTypes;  // _NET_WM_WINDOW_TYPE, as atom names
    std::vector<std::string> states;       // _NET_WM_STATE as the window asks for it when mapped
    int x = 300;
    int y = 200;
    int width = 120;
    int height = 80;
    bool map = true;
};
RawWindowDescription NamedWindow(const std::string& netName);
Window CreateRawWindow(const RawWindowDescription& description);
// Waits until the window manager lists the window in _NET_CLIENT_LIST.
bool WaitManaged(Window window);

// The HWND under which EnumWindows reports a window titled `title`, or null; and how many.
HWND EnumeratedWindowTitled(const std::u16string& title, int* count = nullptr);

}  // namespace e2e
