// The one connection to the X server: opening it, the atoms the backend speaks, error
// handling, and small helpers for properties and EWMH client messages that every part of the
// X11 backend shares. Include this after the layer's own headers (Xlib defines None, Bool).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, utf8String, motifWmHints;
    Atom netSupported, netSupportingWmCheck, netClientList, netActiveWindow, netCloseWindow;
    Atom netCurrentDesktop, netWorkarea, netWmName, netWmPid, netWmIcon, netWmState, netWmStateHidden;
    Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypeDesktop, netWmWindowTypeDock;
    Atom netWmStateSkipTaskbar, netWmStateSkipPager, netWmMoveresize;
    Atom manager, systemTraySelection, systemTrayOpcode, systemTrayVisual, xembed, xembedInfo;
    // The layer's own: a mark on every top-level window a process of this layer makes (its
    // value is the owning process id), and the requests another process of the layer sends to it.
    Atom layerWindow, layerShowWindow, layerSetForeground;
};

// Opens the server that DISPLAY names (once per process). False, with the reason, on failure.
bool OpenConnection(std::string* why);
bool IsOpen();

Display* Connection();
int ScreenNumber();
Window Root();
const Atoms& Names();

// Every use of the connection holds this lock (recursive); the layer's own lock, when needed,
// is always taken first.
std::recursive_mutex& ConnectionMutex();

// The visual of the program's windows and how its pixels are laid out.
Visual* WindowVisual();
int WindowDepth();
Colormap WindowColormap();

// Protocol errors the server reported since the start (they never end the program).
uint64_t ProtocolErrorCount();

// The server time of the newest event seen, for requests that carry a timestamp.
Time LastEventTime();
void NoteEventTime(Time time);

// Properties. Reads fail (false) when the window is gone or the property is absent or of
// another type; AnyPropertyType accepts any.
bool ReadCardinals(Window window, Atom property, Atom type, std::vector<unsigned long>* values, long maxItems = 1 << 20);
bool ReadCardinal(Window window, Atom property, Atom type, unsigned long* value);
// Text of a property of type UTF8_STRING or STRING (Latin-1), as UTF-8.
bool ReadText(Window window, Atom property, std::string* utf8);
void WriteCardinals(Window window, Atom property, Atom type, const std::vector<unsigned long>& values);
void WriteUtf8(Window window, Atom property, const std::string& utf8);

// A window manager that speaks EWMH runs (its check window exists).
bool WindowManagerPresent();

// Sends an EWMH request about `window` to the root window, as pagers and programs do.
void SendRootMessage(Window window, Atom type, long d0, long d1 = 0, long d2 = 0, long d3 = 0, long d4 = 0);

// Whether the window still exists, and if so whether it is viewable (mapped with all its
// ancestors).
bool WindowAttributes(Window window, XWindowAttributes* attributes);

}  // namespace display::x11
