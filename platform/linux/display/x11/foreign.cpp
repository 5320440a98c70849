// Other programs' windows from the X server: which top-level windows there are (the window
// manager's client list, plus the hidden windows of other processes of this layer, which a
// second instance must find), what they are called, whether they show, their icons and
// process ids, and the requests a program may make of them: activate, show or hide, close.
// A window that vanishes on the way makes the call fail; the error it causes is ignored.
// Every listed window is watched for its DestroyNotify, so that an id the server gives to a
// new window is never taken for the old one.
#include "foreign.h"

#include <algorithm>
#include <set>
#include <unistd.h>

#include "../../common/text.h"
#include "../../include/w32/user.h"
#include "icons.h"
#include "top_level.h"

namespace display::x11 {

namespace {

Window XidOf(uint64_t id)
{
    return static_cast<Window>(id);
}

bool IsOwnProcess(unsigned long pid)
{
    return pid == static_cast<unsigned long>(getpid());
}

// The id of the process of this layer that made the window, or 0 for another program's.
unsigned long LayerProcessOf(Window xid)
{
    unsigned long pid = 0;
    return ReadCardinal(xid, Names().layerWindow, XA_CARDINAL, &pid) ? pid : 0;
}

bool HasState(Window xid, Atom state)
{
    std::vector<unsigned long> states;
    if (!ReadCardinals(xid, Names().netWmState, XA_ATOM, &states, 64))
        return false;
    return std::find(states.begin(), states.end(), state) != states.end();
}

// ICCCM's WM_STATE, which the window manager keeps on the windows it manages.
constexpr unsigned long kIconicState = 3;

// Shown, or minimised: a minimised window stays visible on Windows, with its task bar button.
// A window on another desktop or withdrawn is not.
bool IsShowing(Window xid, const XWindowAttributes& attributes)
{
    if (attributes.map_state == IsViewable)
        return true;
    std::vector<unsigned long> state;
    return ReadCardinals(xid, Names().wmState, Names().wmState, &state, 2) && !state.empty() &&
           state[0] == kIconicState;
}

// The desktop's own windows and those it keeps off its task bar.
bool KeptOffTaskBar(Window xid)
{
    const Atoms& atoms = Names();
    std::vector<unsigned long> types;
    if (ReadCardinals(xid, atoms.netWmWindowType, XA_ATOM, &types, 32))
        for (unsigned long type : types)
            if (type == atoms.netWmWindowTypeDesktop || type == atoms.netWmWindowTypeDock)
                return true;
    return HasState(xid, atoms.netWmStateSkipTaskbar);
}

// Listed windows watched for their destruction, and the ids destroyed since the last listing.
// Guarded by the connection's lock.
std::set<Window> g_watched;
std::vector<uint64_t> g_destroyed;

void NoteDestroyed(Window xid)
{
    if (g_watched.erase(xid))
        g_destroyed.push_back(xid);
}

// Asks for the window's DestroyNotify. A window already gone counts as destroyed at once.
void Watch(Window xid)
{
    XSelectInput(Connection(), xid, StructureNotifyMask);
    g_watched.insert(xid);
    XWindowAttributes attributes{};
    if (!WindowAttributes(xid, &attributes))
        NoteDestroyed(xid);
}

Bool IsWatchedDestruction(Display*, XEvent* event, XPointer)
{
    return event->type == DestroyNotify && g_watched.count(event->xdestroywindow.window) ? True : False;
}

// Takes the destructions of watched windows out of the queue, leaving every other event.
void TakeQueuedDestructions()
{
    XEvent event;
    while (XCheckIfEvent(Connection(), &event, IsWatchedDestruction, nullptr))
        NoteDestroyed(event.xdestroywindow.window);
}

// The window behind a listed id, still the one that was listed: it exists, and no destruction
// of the id has come (the round trip of the attributes brings any that happened before it).
bool IsListedWindowAlive(Window xid, XWindowAttributes* attributes)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    if (HandleOfXWindow(xid) || !WindowAttributes(xid, attributes))
        return false;
    TakeQueuedDestructions();
    return std::find(g_destroyed.begin(), g_destroyed.end(), static_cast<uint64_t>(xid)) == g_destroyed.end();
}

bool Supports(Atom feature)
{
    std::vector<unsigned long> supported;
    if (!ReadCardinals(Root(), Names().netSupported, XA_ATOM, &supported))
        return false;
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

bool TakesProtocol(Window xid, Atom protocol)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(Connection(), xid, &protocols, &count))
        return false;
    bool found = std::find(protocols, protocols + count, protocol) != protocols + count;
    XFree(protocols);
    return found;
}

// A request to the process of this layer that made the window.
void SendLayerRequest(Window xid, Atom type, long value)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = value;
    // No event mask: the event goes to the client that made the window.
    XSendEvent(Connection(), xid, False, NoEventMask, &event);
    XFlush(Connection());
}

// Without a window manager: the root's children that look like top-level windows.
void AddRootChildren(bool withWindowManager, std::set<Window>* seen, std::vector<uint64_t>* ids)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(Connection(), Root(), &rootReturn, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        Window child = children[i];
        if (seen->count(child) || HandleOfXWindow(child))
            continue;
        unsigned long layerProcess = LayerProcessOf(child);
        if (layerProcess && IsOwnProcess(layerProcess))
            continue;
        bool take = layerProcess != 0;
        if (!take && !withWindowManager) {
            XWindowAttributes attributes{};
            take = WindowAttributes(child, &attributes) && !attributes.override_redirect &&
                   attributes.map_state == IsViewable && attributes.c_class == InputOutput;
        }
        if (take) {
            seen->insert(child);
            ids->push_back(child);
        }
    }
    if (children)
        XFree(children);
}

}  // namespace

std::vector<uint64_t> ForeignWindowIds(std::vector<uint64_t>* destroyed)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XSync(Connection(), False);  // every destruction until now is in the queue
    TakeQueuedDestructions();
    std::vector<uint64_t> ids;
    std::set<Window> seen;
    bool withWindowManager = WindowManagerPresent();
    std::vector<unsigned long> clients;
    if (withWindowManager && ReadCardinals(Root(), Names().netClientList, XA_WINDOW, &clients)) {
        for (unsigned long client : clients) {
            Window xid = static_cast<Window>(client);
            if (!xid || HandleOfXWindow(xid) || !seen.insert(xid).second)
                continue;
            ids.push_back(xid);
        }
    } else {
        withWindowManager = false;
    }
    AddRootChildren(withWindowManager, &seen, &ids);
    // A window destroyed from now on is noted in the next listing, before its id is read again.
    for (uint64_t id : ids)
        if (!g_watched.count(XidOf(id)))
            Watch(XidOf(id));
    destroyed->swap(g_destroyed);
    g_destroyed.clear();
    return ids;
}

bool ForeignWindowExists(uint64_t id)
{
    XWindowAttributes attributes{};
    return IsListedWindowAlive(XidOf(id), &attributes);
}

void NoteForeignWindowEvent(const XEvent& event)
{
    if (event.type != DestroyNotify)
        return;
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    NoteDestroyed(event.xdestroywindow.window);
}

bool DescribeForeignWindow(uint64_t id, user::ForeignWindowFacts* facts)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window xid = XidOf(id);
    XWindowAttributes attributes{};
    if (!IsListedWindowAlive(xid, &attributes))
        return false;
    std::string title;
    if (!ReadText(xid, Names().netWmName, &title))
        ReadText(xid, XA_WM_NAME, &title);
    facts->title = common::ToUtf16(title);
    facts->className.clear();
    XClassHint classHint{};
    if (XGetClassHint(Connection(), xid, &classHint)) {
        if (classHint.res_class)
            facts->className = common::ToUtf16(classHint.res_class);
        XFree(classHint.res_name);
        XFree(classHint.res_class);
    }
    if (KeptOffTaskBar(xid))
        facts->className = u"DesktopExplorerWindow";
    facts->visible = IsShowing(xid, attributes);
    unsigned long pid = 0;
    facts->processId = ReadCardinal(xid, Names().netWmPid, XA_CARDINAL, &pid) ? static_cast<uint32_t>(pid) : 0;
    // Gone while we read: nothing of it counts.
    return IsListedWindowAlive(xid, &attributes);
}

bool ForeignWindowIcon(uint64_t id, int size, gdi::Icon* icon)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    XWindowAttributes attributes{};
    if (!IsListedWindowAlive(XidOf(id), &attributes))
        return false;
    std::vector<unsigned long> values;
    // At most about 4 MB of images are read; larger sets are cut and their last image dropped.
    if (ReadCardinals(XidOf(id), Names().netWmIcon, XA_CARDINAL, &values, 1 << 20))
        return IconFromProperty(values, size, icon);
    XWMHints* hints = XGetWMHints(Connection(), XidOf(id));
    if (!hints)
        return false;
    bool made = (hints->flags & IconPixmapHint) &&
                IconFromPixmaps(hints->icon_pixmap, (hints->flags & IconMaskHint) ? hints->icon_mask : 0, size, icon);
    XFree(hints);
    return made;
}

bool ShowForeignWindow(uint64_t id, int command, bool* wasVisible)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window xid = XidOf(id);
    XWindowAttributes attributes{};
    if (!IsListedWindowAlive(xid, &attributes))
        return false;
    *wasVisible = IsShowing(xid, attributes);
    if (LayerProcessOf(xid)) {
        SendLayerRequest(xid, Names().layerShowWindow, command);
        return true;
    }
    Display* display = Connection();
    switch (command) {
    case SW_HIDE:
        XWithdrawWindow(display, xid, ScreenNumber());
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        XIconifyWindow(display, xid, ScreenNumber());
        break;
    default:
        XMapRaised(display, xid);
        break;
    }
    XFlush(display);
    return true;
}

bool ActivateForeignWindow(uint64_t id)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window xid = XidOf(id);
    XWindowAttributes attributes{};
    if (!IsListedWindowAlive(xid, &attributes))
        return false;
    if (LayerProcessOf(xid)) {
        SendLayerRequest(xid, Names().layerSetForeground, 0);
        return true;
    }
    if (WindowManagerPresent()) {
        SendRootMessage(xid, Names().netActiveWindow, 2, static_cast<long>(LastEventTime()), 0);
        return true;
    }
    XRaiseWindow(Connection(), xid);
    XSetInputFocus(Connection(), xid, RevertToParent, CurrentTime);
    XFlush(Connection());
    return true;
}

bool CloseForeignWindow(uint64_t id)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Window xid = XidOf(id);
    XWindowAttributes attributes{};
    if (!IsListedWindowAlive(xid, &attributes))
        return false;
    const Atoms& atoms = Names();
    if (WindowManagerPresent() && Supports(atoms.netCloseWindow)) {
        SendRootMessage(xid, atoms.netCloseWindow, static_cast<long>(LastEventTime()), 2);
        return true;
    }
    if (TakesProtocol(xid, atoms.wmDeleteWindow)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = atoms.wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atoms.wmDeleteWindow);
        event.xclient.data.l[1] = static_cast<long>(LastEventTime());
        XSendEvent(Connection(), xid, False, NoEventMask, &event);
        XFlush(Connection());
    }
    // A window that takes no close request keeps going, as one that ignores WM_CLOSE would.
    return true;
}

}  // namespace display::x11
