// The X server connection: opened once, shared by the windows, the tray and the view of other
// programs' windows. Protocol errors are counted and ignored (a window may vanish at any
// time); losing the server ends the process with one line on stderr.
#include "connection.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace display::x11 {

namespace {

Display* g_display = nullptr;
int g_screen = 0;
Window g_root = 0;
Atoms g_atoms{};
Visual* g_visual = nullptr;
int g_depth = 0;
Colormap g_colormap = 0;
std::atomic<uint64_t> g_protocolErrors{0};
std::atomic<unsigned long> g_lastEventTime{CurrentTime};

int OnProtocolError(Display*, XErrorEvent*)
{
    ++g_protocolErrors;
    return 0;
}

[[noreturn]] int OnConnectionLost(Display* display)
{
    std::fprintf(stderr, "%s: lost the connection to the X server %s\n", program_invocation_short_name,
                 display ? DisplayString(display) : "");
    std::fflush(stderr);
    _exit(1);
}

void InternAtoms()
{
    std::string traySelection = "_NET_SYSTEM_TRAY_S" + std::to_string(g_screen);
    struct Named {
        const char* name;
        Atom* atom;
    } names[] = {
        {"WM_PROTOCOLS", &g_atoms.wmProtocols},
        {"WM_DELETE_WINDOW", &g_atoms.wmDeleteWindow},
        {"WM_STATE", &g_atoms.wmState},
        {"UTF8_STRING", &g_atoms.utf8String},
        {"_MOTIF_WM_HINTS", &g_atoms.motifWmHints},
        {"_NET_SUPPORTED", &g_atoms.netSupported},
        {"_NET_SUPPORTING_WM_CHECK", &g_atoms.netSupportingWmCheck},
        {"_NET_CLIENT_LIST", &g_atoms.netClientList},
        {"_NET_ACTIVE_WINDOW", &g_atoms.netActiveWindow},
        {"_NET_CLOSE_WINDOW", &g_atoms.netCloseWindow},
        {"_NET_CURRENT_DESKTOP", &g_atoms.netCurrentDesktop},
        {"_NET_WORKAREA", &g_atoms.netWorkarea},
        {"_NET_WM_NAME", &g_atoms.netWmName},
        {"_NET_WM_PID", &g_atoms.netWmPid},
        {"_NET_WM_ICON", &g_atoms.netWmIcon},
        {"_NET_WM_STATE", &g_atoms.netWmState},
        {"_NET_WM_STATE_HIDDEN", &g_atoms.netWmStateHidden},
        {"_NET_WM_WINDOW_TYPE", &g_atoms.netWmWindowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &g_atoms.netWmWindowTypeNormal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &g_atoms.netWmWindowTypeDialog},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &g_atoms.netWmWindowTypeDesktop},
        {"_NET_WM_WINDOW_TYPE_DOCK", &g_atoms.netWmWindowTypeDock},
        {"_NET_WM_STATE_SKIP_TASKBAR", &g_atoms.netWmStateSkipTaskbar},
        {"_NET_WM_STATE_SKIP_PAGER", &g_atoms.netWmStateSkipPager},
        {"_NET_WM_MOVERESIZE", &g_atoms.netWmMoveresize},
        {"MANAGER", &g_atoms.manager},
        {traySelection.c_str(), &g_atoms.systemTraySelection},
        {"_NET_SYSTEM_TRAY_OPCODE", &g_atoms.systemTrayOpcode},
        {"_NET_SYSTEM_TRAY_VISUAL", &g_atoms.systemTrayVisual},
        {"_XEMBED", &g_atoms.xembed},
        {"_XEMBED_INFO", &g_atoms.xembedInfo},
        {"_W32_LAYER_WINDOW", &g_atoms.layerWindow},
        {"_W32_SHOW_WINDOW", &g_atoms.layerShowWindow},
        {"_W32_SET_FOREGROUND", &g_atoms.layerSetForeground},
    };
    constexpr int count = sizeof names / sizeof names[0];
    char* list[count];
    Atom atoms[count];
    for (int i = 0; i < count; ++i)
        list[i] = const_cast<char*>(names[i].name);
    XInternAtoms(g_display, list, count, False, atoms);
    for (int i = 0; i < count; ++i)
        *names[i].atom = atoms[i];
}

// A TrueColor visual of depth 24 (or the default one when the server has none): the
// program's surfaces are 0x00RRGGBB, which such a visual takes as they are.
void ChooseVisual()
{
    XVisualInfo wanted{};
    if (XMatchVisualInfo(g_display, g_screen, 24, TrueColor, &wanted)) {
        g_visual = wanted.visual;
        g_depth = 24;
    } else {
        g_visual = DefaultVisual(g_display, g_screen);
        g_depth = DefaultDepth(g_display, g_screen);
    }
    if (g_visual == DefaultVisual(g_display, g_screen))
        g_colormap = DefaultColormap(g_display, g_screen);
    else
        g_colormap = XCreateColormap(g_display, g_root, g_visual, AllocNone);
}

}  // namespace

bool OpenConnection(std::string* why)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    if (g_display)
        return true;
    XInitThreads();
    const char* name = std::getenv("DISPLAY");
    g_display = XOpenDisplay(name);
    if (!g_display) {
        if (why)
            *why = std::string("cannot open the X display \"") + (name ? name : "") +
                   "\"; set DISPLAY to a running X server, or W32_DISPLAY=headless to run without a screen";
        return false;
    }
    XSetErrorHandler(OnProtocolError);
    XSetIOErrorHandler(OnConnectionLost);
    g_screen = DefaultScreen(g_display);
    g_root = RootWindow(g_display, g_screen);
    InternAtoms();
    ChooseVisual();
    // The root tells of a tray manager that appears (the MANAGER message).
    XSelectInput(g_display, g_root, StructureNotifyMask);
    return true;
}

bool IsOpen()
{
    return g_display != nullptr;
}

Display* Connection()
{
    return g_display;
}

int ScreenNumber()
{
    return g_screen;
}

Window Root()
{
    return g_root;
}

const Atoms& Names()
{
    return g_atoms;
}

std::recursive_mutex& ConnectionMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

Visual* WindowVisual()
{
    return g_visual;
}

int WindowDepth()
{
    return g_depth;
}

Colormap WindowColormap()
{
    return g_colormap;
}

uint64_t ProtocolErrorCount()
{
    return g_protocolErrors.load();
}

Time LastEventTime()
{
    return g_lastEventTime.load();
}

void NoteEventTime(Time time)
{
    if (time != CurrentTime)
        g_lastEventTime.store(time);
}

bool ReadCardinals(Window window, Atom property, Atom type, std::vector<unsigned long>* values, long maxItems)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    values->clear();
    if (!window)
        return false;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_display, window, property, 0, maxItems, False, type, &actualType, &format, &count,
                           &remaining, &data) != Success)
        return false;
    bool ok = data && format == 32 && (type == AnyPropertyType || actualType == type);
    if (ok) {
        // Format-32 data arrive as longs, whatever the size of long.
        auto* items = reinterpret_cast<unsigned long*>(data);
        values->assign(items, items + count);
    }
    if (data)
        XFree(data);
    return ok;
}

bool ReadCardinal(Window window, Atom property, Atom type, unsigned long* value)
{
    std::vector<unsigned long> values;
    if (!ReadCardinals(window, property, type, &values, 1) || values.empty())
        return false;
    *value = values[0];
    return true;
}

bool ReadText(Window window, Atom property, std::string* utf8)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    utf8->clear();
    if (!window)
        return false;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_display, window, property, 0, 4096, False, AnyPropertyType, &actualType, &format, &count,
                           &remaining, &data) != Success)
        return false;
    bool ok = data && format == 8 && actualType != None;
    if (ok) {
        if (actualType == g_atoms.utf8String) {
            utf8->assign(reinterpret_cast<char*>(data), count);
        } else {
            // STRING is Latin-1; other encodings (COMPOUND_TEXT) are read the same way, which
            // is right for their ASCII part.
            for (unsigned long i = 0; i < count; ++i) {
                unsigned char byte = data[i];
                if (byte < 0x80) {
                    utf8->push_back(static_cast<char>(byte));
                } else {
                    utf8->push_back(static_cast<char>(0xC0 | (byte >> 6)));
                    utf8->push_back(static_cast<char>(0x80 | (byte & 0x3F)));
                }
            }
        }
    }
    if (data)
        XFree(data);
    return ok;
}

void WriteCardinals(Window window, Atom property, Atom type, const std::vector<unsigned long>& values)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XChangeProperty(g_display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void WriteUtf8(Window window, Atom property, const std::string& utf8)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XChangeProperty(g_display, window, property, g_atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

bool WindowManagerPresent()
{
    unsigned long check = 0;
    if (!ReadCardinal(g_root, g_atoms.netSupportingWmCheck, XA_WINDOW, &check) || !check)
        return false;
    // A stale check window (the manager died) no longer names itself.
    unsigned long self = 0;
    return ReadCardinal(check, g_atoms.netSupportingWmCheck, XA_WINDOW, &self) && self == check;
}

void SendRootMessage(Window window, Atom type, long d0, long d1, long d2, long d3, long d4)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    event.xclient.data.l[4] = d4;
    XSendEvent(g_display, g_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(g_display);
}

bool WindowAttributes(Window window, XWindowAttributes* attributes)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    return window && XGetWindowAttributes(g_display, window, attributes) != 0;
}

}  // namespace display::x11
