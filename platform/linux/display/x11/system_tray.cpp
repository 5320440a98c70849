// Tray icons in the X notification area: each icon the program adds is a small window with
// _XEMBED_INFO, docked with SYSTEM_TRAY_REQUEST_DOCK at the owner of _NET_SYSTEM_TRAY_S<n>.
// An icon added while no tray runs waits; a tray that appears (MANAGER on the root) gets every
// icon; one that goes away or drops an icon (reparents it to the root) gets it again. The
// picture is drawn whenever the window becomes visible or changes size, scaled to the size
// the tray gives it; presses and releases become the icon's callback message.
// Not done: tips and balloon messages.
#include "system_tray.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "../../include/w32/user.h"
#include "../../shell/tray.h"
#include "system_tray_picture.h"

namespace display::x11 {

namespace {

constexpr long kIconEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
constexpr int kStartSide = 22;
constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
constexpr int kDoubleClickDistance = 3;
// A tray that keeps dropping an icon is not asked again and again: this many requests per
// icon and tray.
constexpr int kMostDockRequests = 3;

struct Press {
    unsigned int button = 0;
    Time time = 0;
    int x = 0;
    int y = 0;
};

struct DockedIcon {
    HWND hwnd = nullptr;
    UINT id = 0;
    shell::TrayIcon record;
    IconWindow window;
    bool embedded = false;  // a child of the tray's window now
    int dockRequests = 0;   // sent to the current tray
    Press lastPress;
};

// Guarded by the connection's lock. g_manager is the tray the icons are docked with (0: none
// known); it is watched (StructureNotify) so that its end is seen.
std::vector<DockedIcon> g_icons;
Window g_manager = 0;

Window CurrentManager()
{
    return XGetSelectionOwner(Connection(), Names().systemTraySelection);
}

DockedIcon* FindIcon(HWND hwnd, UINT id)
{
    for (DockedIcon& icon : g_icons)
        if (icon.hwnd == hwnd && icon.id == id)
            return &icon;
    return nullptr;
}

DockedIcon* FindIconByWindow(Window xid)
{
    for (DockedIcon& icon : g_icons)
        if (icon.window.xid && icon.window.xid == xid)
            return &icon;
    return nullptr;
}

// The visual the tray asks its icons to use (_NET_SYSTEM_TRAY_VISUAL), when it is a 32-bit
// one with an alpha channel; otherwise the icon uses the tray's background through its own.
Visual* TrayArgbVisual(Window manager)
{
    unsigned long visualId = 0;
    if (!ReadCardinal(manager, Names().systemTrayVisual, XA_VISUALID, &visualId) || !visualId)
        return nullptr;
    XVisualInfo wanted{};
    wanted.visualid = visualId;
    wanted.screen = ScreenNumber();
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(Connection(), VisualIDMask | VisualScreenMask, &wanted, &count);
    Visual* visual = nullptr;
    if (found && count > 0 && found[0].depth == 32 && found[0].c_class == TrueColor)
        visual = found[0].visual;
    if (found)
        XFree(found);
    return visual;
}

void DestroyIconWindow(DockedIcon& icon)
{
    Display* display = Connection();
    if (icon.window.gc)
        XFreeGC(display, icon.window.gc);
    if (icon.window.xid)
        XDestroyWindow(display, icon.window.xid);
    if (icon.window.ownColormap)
        XFreeColormap(display, icon.window.colormap);
    icon.window = IconWindow{};
    icon.embedded = false;
    XFlush(display);
}

// The icon's window for a tray: unmapped, a child of the root, with the visual the tray asks
// for and the XEmbed information (version 0, "map me") set before any request is sent.
bool CreateIconWindow(DockedIcon& icon, Window manager)
{
    Display* display = Connection();
    IconWindow& window = icon.window;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kIconEvents;
    attributes.border_pixel = 0;
    unsigned long mask = CWEventMask | CWBorderPixel | CWColormap | CWBackPixel | CWBackPixmap;
    if (Visual* argb = TrayArgbVisual(manager)) {
        window.visual = argb;
        window.depth = 32;
        window.colormap = XCreateColormap(display, Root(), argb, AllocNone);
        window.ownColormap = true;
        attributes.background_pixel = 0;  // fully clear
        mask &= ~CWBackPixmap;
    } else {
        window.visual = DefaultVisual(display, ScreenNumber());
        window.depth = DefaultDepth(display, ScreenNumber());
        window.colormap = DefaultColormap(display, ScreenNumber());
        attributes.background_pixmap = ParentRelative;  // the tray's own background shows through
        mask &= ~CWBackPixel;
    }
    attributes.colormap = window.colormap;
    window.width = window.height = kStartSide;
    window.xid = XCreateWindow(display, Root(), 0, 0, kStartSide, kStartSide, 0, window.depth, InputOutput,
                               window.visual, mask, &attributes);
    if (!window.xid)
        return false;
    window.gc = XCreateGC(display, window.xid, 0, nullptr);

    const Atoms& atoms = Names();
    XClassHint classHint{};
    classHint.res_name = program_invocation_short_name;
    classHint.res_class = program_invocation_short_name;
    XSetClassHint(display, window.xid, &classHint);
    WriteCardinals(window.xid, atoms.netWmPid, XA_CARDINAL, {static_cast<unsigned long>(getpid())});
    WriteCardinals(window.xid, atoms.xembedInfo, atoms.xembedInfo, {0, kXembedMapped});
    // Trays that size icons by their hints (trayer) get a square of the usual size.
    XSizeHints hints{};
    hints.flags = PSize | PMinSize | PBaseSize;
    hints.width = hints.height = kStartSide;
    hints.min_width = hints.min_height = kStartSide;
    hints.base_width = hints.base_height = kStartSide;
    XSetWMNormalHints(display, window.xid, &hints);
    return true;
}

// Asks the tray to embed the icon's window (at most kMostDockRequests times per tray).
void RequestDock(DockedIcon& icon, Window manager)
{
    if (!icon.window.xid || icon.dockRequests >= kMostDockRequests)
        return;
    ++icon.dockRequests;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = manager;
    request.xclient.message_type = Names().systemTrayOpcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(LastEventTime());
    request.xclient.data.l[1] = kRequestDock;
    request.xclient.data.l[2] = static_cast<long>(icon.window.xid);
    XSendEvent(Connection(), manager, False, NoEventMask, &request);
    XFlush(Connection());
}

// A fresh window for the current tray (its visual may differ from the last one's), docked.
void Dock(DockedIcon& icon)
{
    DestroyIconWindow(icon);
    if (g_manager && icon.dockRequests < kMostDockRequests && CreateIconWindow(icon, g_manager))
        RequestDock(icon, g_manager);
}

// Takes the selection's owner now as the tray, watched so that its end is seen, and docks
// every icon there. The server is grabbed while the owner is read and watched: a tray that
// ends in between would otherwise never report its end.
void AdoptCurrentManager()
{
    Display* display = Connection();
    XGrabServer(display);
    Window manager = CurrentManager();
    if (manager)
        XSelectInput(display, manager, StructureNotifyMask);
    XUngrabServer(display);
    XFlush(display);
    g_manager = manager;
    for (DockedIcon& icon : g_icons) {
        icon.dockRequests = 0;
        Dock(icon);
    }
}

// The tray announced itself (MANAGER) or was seen to own the selection. An announcement of the
// tray the icons are already docked with changes nothing: docking again would destroy windows
// that the tray may be embedding right now, which it takes as an error and drops the icon.
void OnManagerSeen(Window announced)
{
    if (announced && announced == g_manager)
        return;
    AdoptCurrentManager();
}

// The tray's window is gone: its icons wait for the next tray. Their windows, which the
// server hands back to the root when the tray ends, go with it.
void OnManagerGone()
{
    g_manager = 0;
    for (DockedIcon& icon : g_icons)
        DestroyIconWindow(icon);
    // A tray that took over before the old one's window went has announced itself already.
    if (CurrentManager())
        AdoptCurrentManager();
}

// The icon's window got a new parent: the tray's (embedded) or the root's (dropped, by a tray
// that removed the icon or one that is ending). A dropped icon goes to the tray again in a
// fresh window: a tray may still hold the old one in its books until it has tidied up.
void OnReparent(DockedIcon& icon, Window parent)
{
    if (parent != Root()) {
        icon.embedded = true;
        PaintIconWindow(icon.window, icon.record);
        return;
    }
    icon.embedded = false;
    // Not left on the root as a window of its own while it waits.
    XUnmapWindow(Connection(), icon.window.xid);
    XFlush(Connection());
    if (g_manager && CurrentManager() == g_manager)
        Dock(icon);
}

void OnChange(shell::TrayChange change, const shell::TrayIcon& record)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    switch (change) {
    case shell::TrayChange::Added: {
        if (FindIcon(record.hwnd, record.id))
            return;
        g_icons.push_back(DockedIcon{});
        DockedIcon& icon = g_icons.back();
        icon.hwnd = record.hwnd;
        icon.id = record.id;
        icon.record = record;
        Window manager = CurrentManager();
        if (manager && manager == g_manager) {
            icon.dockRequests = 0;
            Dock(icon);
        }
        else if (manager)
            OnManagerSeen(manager);  // docks the new icon too
        // Without a tray the icon waits for one.
        break;
    }
    case shell::TrayChange::Modified:
        if (DockedIcon* icon = FindIcon(record.hwnd, record.id)) {
            icon->record = record;
            PaintIconWindow(icon->window, icon->record);
        }
        break;
    case shell::TrayChange::Removed:
        for (auto it = g_icons.begin(); it != g_icons.end(); ++it) {
            if (it->hwnd == record.hwnd && it->id == record.id) {
                DestroyIconWindow(*it);
                g_icons.erase(it);
                break;
            }
        }
        break;
    }
}

UINT MouseMessage(const XButtonEvent& button, Press* lastPress)
{
    UINT down = button.button == Button1 ? WM_LBUTTONDOWN : button.button == Button3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    if (button.type == ButtonRelease)
        return down + 1;
    // A second press of the same button, soon and near the first, is a double click.
    bool doubleClick = lastPress->button == button.button && button.time >= lastPress->time &&
                       button.time - lastPress->time <= GetDoubleClickTime() &&
                       std::abs(button.x - lastPress->x) <= kDoubleClickDistance &&
                       std::abs(button.y - lastPress->y) <= kDoubleClickDistance;
    if (doubleClick) {
        *lastPress = Press{};
        return down + 2;
    }
    *lastPress = Press{button.button, button.time, button.x, button.y};
    return down;
}

}  // namespace

void InstallSystemTray()
{
    shell::TrayBackend backend;
    backend.changed = OnChange;
    shell::SetTrayBackend(std::move(backend));
}

bool HandleSystemTrayEvent(XEvent& event)
{
    const Atoms& atoms = Names();
    if (event.type == ClientMessage && event.xclient.window == Root() && event.xclient.message_type == atoms.manager) {
        if (static_cast<Atom>(event.xclient.data.l[1]) != atoms.systemTraySelection)
            return true;
        std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
        OnManagerSeen(static_cast<Window>(event.xclient.data.l[2]));
        return true;
    }
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT message = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
        if (event.type == DestroyNotify && g_manager && event.xdestroywindow.window == g_manager) {
            OnManagerGone();
            return true;
        }
        DockedIcon* icon = FindIconByWindow(event.xany.window);
        if (!icon)
            return false;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                PaintIconWindow(icon->window, icon->record);
            return true;
        case MapNotify:
            PaintIconWindow(icon->window, icon->record);
            return true;
        case ReparentNotify:
            if (event.xreparent.window == icon->window.xid)
                OnReparent(*icon, event.xreparent.parent);
            return true;
        case ConfigureNotify:
            if (event.xconfigure.width != icon->window.width || event.xconfigure.height != icon->window.height) {
                icon->window.width = event.xconfigure.width;
                icon->window.height = event.xconfigure.height;
                PaintIconWindow(icon->window, icon->record);
            }
            return true;
        case ButtonPress:
        case ButtonRelease:
            NoteEventTime(event.xbutton.time);
            if (event.xbutton.button < Button1 || event.xbutton.button > Button3)
                return true;
            hwnd = icon->hwnd;
            id = icon->id;
            message = MouseMessage(event.xbutton, &icon->lastPress);
            break;
        default:
            return true;
        }
    }
    // Outside the connection's lock: posting takes the window manager's.
    shell::TrayMouseMessage(hwnd, id, message);
    return true;
}

}  // namespace display::x11
