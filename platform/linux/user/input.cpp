// Input: raw events from the display or a driver (screen coordinates, keys) are turned into
// messages when a thread's queue reaches its input stage: mouse messages to the window under
// the point (or the capture), in client coordinates or as non-client messages, double clicks
// on the clock, keys to the focus window. A disabled top-level window takes no input.
// GetKeyState answers as of the input message last taken from the queue, as on Windows (a
// Shift released after a Tab still counts as down while that Tab is handled); the flags of a
// mouse message are the keys' state when the event was converted.
// Not reproduced: WM_MOUSEACTIVATE and WM_SETCURSOR are not sent (a press activates its
// top-level window directly); no Alt key handling (WM_SYSKEYDOWN); focus, activation and
// capture are one state per process rather than per thread.
#include <cstdlib>
#include <deque>
#include <mutex>

#include "../system/clock.h"
#include "focus.h"
#include "input.h"
#include "input_queue.h"
#include "message_queue.h"
#include "nonclient.h"
#include "placement.h"

namespace user {

namespace {

struct ThreadMessage {
    std::thread::id thread;
    MSG message;
};

std::mutex g_mutex;
std::deque<InputEvent> g_raw;
std::deque<ThreadMessage> g_converted;
POINT g_cursor{0, 0};
bool g_keyDown[256] = {};   // as the converted events have it
bool g_keyState[256] = {};  // as the messages taken from the queue have it (GetKeyState)

constexpr UINT kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 6;

// The last button press, for double clicks.
struct Press {
    HWND hwnd = nullptr;
    MouseButton button = MouseButton::Left;
    uint64_t time = 0;
    POINT screen{0, 0};
    bool valid = false;
} g_lastPress;

int ButtonKey(MouseButton button)
{
    switch (button) {
    case MouseButton::Left:
        return 0x01;
    case MouseButton::Right:
        return 0x02;
    case MouseButton::Middle:
        return 0x04;
    }
    return 0x01;
}

WPARAM MouseKeyFlags()
{
    WPARAM flags = 0;
    if (g_keyDown[0x01])
        flags |= MK_LBUTTON;
    if (g_keyDown[0x02])
        flags |= MK_RBUTTON;
    if (g_keyDown[VK_SHIFT])
        flags |= MK_SHIFT;
    if (g_keyDown[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

UINT ClientMessageFor(InputKind kind, MouseButton button, bool doubleClick)
{
    if (kind == InputKind::Move)
        return WM_MOUSEMOVE;
    UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    if (kind == InputKind::ButtonUp)
        return base + 1;
    return doubleClick ? base + 2 : base;
}

// The top-level window a raw event will go to, by geometry alone (no messages).
Window* TopLevelForEvent(const InputEvent& event)
{
    if (event.kind == InputKind::KeyDown || event.kind == InputKind::KeyUp || event.kind == InputKind::Char) {
        Window* focus = WindowOf(FocusWindow());
        return TopLevelOf(focus ? focus : WindowOf(ActiveWindow()));
    }
    if (Window* capture = WindowOf(CaptureWindow()))
        return TopLevelOf(capture);
    for (HWND hwnd : TopLevelWindows()) {
        Window* window = WindowOf(hwnd);
        if (window && window->IsVisibleFlag() && HitTestWindow(window, event.screen) != HTNOWHERE)
            return window;
    }
    return nullptr;
}

void Emit(Window* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_converted.push_back(ThreadMessage{
        target->thread, MSG{target->handle, message, wParam, lParam, static_cast<DWORD>(sys::NowMs()), CursorPosition()}});
}

bool IsDoubleClick(Window* window, const InputEvent& event)
{
    if (!(window->windowClass->style & CS_DBLCLKS) || !g_lastPress.valid)
        return false;
    return g_lastPress.hwnd == window->handle && g_lastPress.button == event.button &&
           sys::NowMs() - g_lastPress.time <= kDoubleClickTime &&
           std::abs(g_lastPress.screen.x - event.screen.x) <= kDoubleClickDistance / 2 &&
           std::abs(g_lastPress.screen.y - event.screen.y) <= kDoubleClickDistance / 2;
}

void ConvertMouse(const InputEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_cursor = event.screen;
    }
    if (event.kind == InputKind::ButtonDown)
        g_keyDown[ButtonKey(event.button)] = true;
    if (event.kind == InputKind::ButtonUp)
        g_keyDown[ButtonKey(event.button)] = false;

    if (Window* capture = WindowOf(CaptureWindow())) {
        if (capture->trackedCaptionButton) {
            if (event.kind == InputKind::Move)
                MoveOverCaptionButton(capture, event.screen);
            else if (event.kind == InputKind::ButtonUp && event.button == MouseButton::Left)
                Emit(capture, WM_NCLBUTTONUP, static_cast<WPARAM>(HitTestWindow(capture, event.screen)),
                     MAKELPARAM(event.screen.x, event.screen.y));
            return;
        }
        POINT origin = ClientOriginOnScreen(capture);
        Emit(capture, ClientMessageFor(event.kind, event.button, false), MouseKeyFlags(),
             MAKELPARAM(event.screen.x - origin.x, event.screen.y - origin.y));
        return;
    }

    LRESULT hit = HTNOWHERE;
    Window* window = WindowUnderPoint(event.screen, &hit);
    if (!window || hit == HTNOWHERE || hit == HTERROR)
        return;
    Window* topLevel = TopLevelOf(window);
    if (!topLevel || topLevel->IsDisabledFlag() || window->IsDisabledFlag())
        return;  // the owner of a modal dialog, for example
    if (event.kind == InputKind::ButtonDown && topLevel->handle != ActiveWindow())
        ActivateWindow(topLevel, WA_CLICKACTIVE);
    if (window->destroyed)
        return;

    if (hit != HTCLIENT) {
        if (event.kind == InputKind::Move)
            Emit(window, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(event.screen.x, event.screen.y));
        else if (event.button == MouseButton::Left)
            Emit(window, event.kind == InputKind::ButtonDown ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, static_cast<WPARAM>(hit),
                 MAKELPARAM(event.screen.x, event.screen.y));
        return;
    }
    bool doubleClick = false;
    if (event.kind == InputKind::ButtonDown) {
        doubleClick = IsDoubleClick(window, event);
        g_lastPress = doubleClick ? Press{} : Press{window->handle, event.button, sys::NowMs(), event.screen, true};
    }
    POINT origin = ClientOriginOnScreen(window);
    Emit(window, ClientMessageFor(event.kind, event.button, doubleClick), MouseKeyFlags(),
         MAKELPARAM(event.screen.x - origin.x, event.screen.y - origin.y));
}

void ConvertKey(const InputEvent& event)
{
    Window* target = WindowOf(FocusWindow());
    if (!target)
        target = WindowOf(ActiveWindow());
    bool keyEvent = event.kind == InputKind::KeyDown || event.kind == InputKind::KeyUp;
    if (keyEvent)
        g_keyDown[event.virtualKey & 0xFF] = event.kind == InputKind::KeyDown;
    Window* topLevel = target ? TopLevelOf(target) : nullptr;
    if (!topLevel || topLevel->IsDisabledFlag()) {
        // No message will carry it: the key's state changes now (no key stays down for ever).
        if (keyEvent)
            g_keyState[event.virtualKey & 0xFF] = event.kind == InputKind::KeyDown;
        return;
    }
    switch (event.kind) {
    case InputKind::KeyDown:
        Emit(target, WM_KEYDOWN, event.virtualKey, 1);
        break;
    case InputKind::KeyUp:
        Emit(target, WM_KEYUP, event.virtualKey, static_cast<LPARAM>(0xC0000001u));
        break;
    case InputKind::Char:
        Emit(target, WM_CHAR, event.character, 1);
        break;
    default:
        break;
    }
}

// Converts the raw events at the front of the list that go to this thread's windows.
void ConvertRawEvents(std::thread::id thread)
{
    for (;;) {
        InputEvent event;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_raw.empty())
                return;
            event = g_raw.front();
        }
        Window* topLevel = TopLevelForEvent(event);
        if (topLevel && topLevel->thread != thread)
            return;  // another thread's turn
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_raw.pop_front();
        }
        if (event.kind == InputKind::KeyDown || event.kind == InputKind::KeyUp || event.kind == InputKind::Char)
            ConvertKey(event);
        else
            ConvertMouse(event);
    }
}

bool InRange(UINT message, UINT first, UINT last)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// The key state that a message taken from the queue leaves for GetKeyState.
void NoteTakenMessage(const MSG& message)
{
    if (message.message == WM_KEYDOWN || message.message == WM_KEYUP) {
        g_keyState[message.wParam & 0xFF] = message.message == WM_KEYDOWN;
        return;
    }
    // Each button's down, up and double click are three messages in a row.
    for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
        UINT down = ClientMessageFor(InputKind::ButtonDown, button, false);
        if (message.message >= down && message.message <= down + 2)
            g_keyState[ButtonKey(button)] = message.message != down + 1;
    }
}

}  // namespace

void PostInput(const InputEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_raw.push_back(event);
    }
    WakeAllQueues();
}

bool TakeInputMessage(std::thread::id thread, HWND filter, UINT first, UINT last, bool remove, MSG* out)
{
    ConvertRawEvents(thread);
    for (auto it = g_converted.begin(); it != g_converted.end();) {
        if (!WindowOf(it->message.hwnd)) {
            it = g_converted.erase(it);
            continue;
        }
        if (it->thread == thread && MatchesWindowFilter(it->message.hwnd, filter) && InRange(it->message.message, first, last)) {
            *out = it->message;
            if (remove) {
                NoteTakenMessage(it->message);
                g_converted.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

bool InputWaitingFor(std::thread::id thread)
{
    InputEvent event;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_raw.empty())
            return false;
        event = g_raw.front();
    }
    Window* topLevel = TopLevelForEvent(event);
    return !topLevel || topLevel->thread == thread;
}

POINT CursorPosition()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_cursor;
}

}  // namespace user

using namespace user;

SHORT WINAPI GetKeyState(int nVirtKey)
{
    UserLock lock;
    return g_keyState[nVirtKey & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}

UINT WINAPI GetDoubleClickTime(void)
{
    return kDoubleClickTime;
}
