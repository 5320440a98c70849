// Tray icons in the X notification area: each icon the program adds is a small window with
// _XEMBED_INFO, docked with SYSTEM_TRAY_REQUEST_DOCK at the owner of _NET_SYSTEM_TRAY_S<n>.
// Its picture is drawn scaled to the size the tray gives it; presses and releases become the
// icon's callback message. When the tray goes away the icons wait, and a tray that appears
// later (MANAGER on the root) gets them again.
// Not done: tips and balloon messages.
#include "system_tray.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "../../gdi/icon.h"
#include "../../include/w32/user.h"
#include "../../shell/tray.h"
#include "image.h"

namespace display::x11 {

namespace {

constexpr long kIconEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
constexpr int kStartSide = 22;
constexpr long kRequestDock = 0;
constexpr long kXembedMapped = 1;
constexpr int kDoubleClickDistance = 3;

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
    Window xid = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool ownColormap = false;
    int width = kStartSide;
    int height = kStartSide;
    Press lastPress;
};

// Guarded by the connection's lock.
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
        if (icon.xid && icon.xid == xid)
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
    if (icon.gc)
        XFreeGC(display, icon.gc);
    if (icon.xid)
        XDestroyWindow(display, icon.xid);
    if (icon.ownColormap)
        XFreeColormap(display, icon.colormap);
    icon.gc = nullptr;
    icon.xid = 0;
    icon.ownColormap = false;
    XFlush(display);
}

// Draws the picture scaled to the largest square that fits the window, centred.
void Paint(DockedIcon& icon)
{
    if (!icon.xid)
        return;
    Display* display = Connection();
    int width = std::max(icon.width, 1);
    int height = std::max(icon.height, 1);
    int side = std::min(width, height);
    int left = (width - side) / 2;
    int top = (height - side) / 2;
    gdi::Icon picture;
    if (icon.record.hasPicture && icon.record.picture.width > 0 && icon.record.picture.height > 0)
        picture = gdi::ScaleIcon(icon.record.picture, side, side);
    bool hasPicture = picture.pixels.size() == static_cast<size_t>(side) * static_cast<size_t>(side);
    bool argb = icon.depth == 32;

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Without an alpha channel, a 1-bit mask keeps the tray's background where the picture is clear.
    int stride = (width + 7) / 8;
    std::vector<char> mask(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (int y = 0; hasPicture && y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint32_t pixel = picture.pixels[static_cast<size_t>(y) * side + x];
            uint32_t alpha = pixel >> 24;
            size_t at = static_cast<size_t>(top + y) * width + left + x;
            if (argb) {
                auto premultiply = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
                pixels[at] = (alpha << 24) | (premultiply((pixel >> 16) & 0xFF) << 16) |
                             (premultiply((pixel >> 8) & 0xFF) << 8) | premultiply(pixel & 0xFF);
            } else {
                pixels[at] = pixel & 0xFFFFFF;
                if (alpha >= 128)
                    mask[static_cast<size_t>(top + y) * stride + (left + x) / 8] |= static_cast<char>(1 << ((left + x) % 8));
            }
        }
    }
    RECT all{0, 0, width, height};
    if (argb) {
        PutPixels(icon.xid, icon.gc, icon.visual, icon.depth, pixels.data(), width, width, height, all);
    } else {
        XClearWindow(display, icon.xid);
        Pixmap clip = XCreateBitmapFromData(display, icon.xid, mask.data(), static_cast<unsigned>(width),
                                            static_cast<unsigned>(height));
        XSetClipMask(display, icon.gc, clip);
        PutPixels(icon.xid, icon.gc, icon.visual, icon.depth, pixels.data(), width, width, height, all);
        XSetClipMask(display, icon.gc, None);
        XFreePixmap(display, clip);
    }
    XFlush(display);
}

// Makes the icon's window for the current tray and asks the tray to embed it.
void Dock(DockedIcon& icon, Window manager)
{
    DestroyIconWindow(icon);
    Display* display = Connection();
    const Atoms& atoms = Names();
    XSetWindowAttributes attributes{};
    attributes.event_mask = kIconEvents;
    attributes.border_pixel = 0;
    unsigned long mask = CWEventMask | CWBorderPixel | CWColormap | CWBackPixel | CWBackPixmap;
    if (Visual* argb = TrayArgbVisual(manager)) {
        icon.visual = argb;
        icon.depth = 32;
        icon.colormap = XCreateColormap(display, Root(), argb, AllocNone);
        icon.ownColormap = true;
        attributes.background_pixel = 0;  // fully clear
        attributes.background_pixmap = None;
        mask &= ~CWBackPixmap;
    } else {
        icon.visual = DefaultVisual(display, ScreenNumber());
        icon.depth = DefaultDepth(display, ScreenNumber());
        icon.colormap = DefaultColormap(display, ScreenNumber());
        attributes.background_pixmap = ParentRelative;  // the tray's own background shows through
        mask &= ~CWBackPixel;
    }
    attributes.colormap = icon.colormap;
    icon.width = icon.height = kStartSide;
    icon.xid = XCreateWindow(display, Root(), 0, 0, kStartSide, kStartSide, 0, icon.depth, InputOutput, icon.visual,
                             mask, &attributes);
    if (!icon.xid)
        return;
    icon.gc = XCreateGC(display, icon.xid, 0, nullptr);

    XClassHint classHint{};
    classHint.res_name = program_invocation_short_name;
    classHint.res_class = program_invocation_short_name;
    XSetClassHint(display, icon.xid, &classHint);
    WriteCardinals(icon.xid, atoms.netWmPid, XA_CARDINAL, {static_cast<unsigned long>(getpid())});
    WriteCardinals(icon.xid, atoms.xembedInfo, atoms.xembedInfo, {0, kXembedMapped});
    // Trays that size icons by their hints (trayer) get a square of the usual size.
    XSizeHints hints{};
    hints.flags = PSize | PMinSize | PBaseSize;
    hints.width = hints.height = kStartSide;
    hints.min_width = hints.min_height = kStartSide;
    hints.base_width = hints.base_height = kStartSide;
    XSetWMNormalHints(display, icon.xid, &hints);

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = manager;
    request.xclient.message_type = atoms.systemTrayOpcode;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(LastEventTime());
    request.xclient.data.l[1] = kRequestDock;
    request.xclient.data.l[2] = static_cast<long>(icon.xid);
    XSendEvent(display, manager, False, NoEventMask, &request);
    XFlush(display);
}

// Watches the tray manager so that its end is seen, and docks every icon there.
void AdoptManager(Window manager)
{
    g_manager = manager;
    if (!manager)
        return;
    XSelectInput(Connection(), manager, StructureNotifyMask);
    for (DockedIcon& icon : g_icons)
        Dock(icon, manager);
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
        if (manager != g_manager)
            AdoptManager(manager);  // docks the new icon too
        else if (manager)
            Dock(icon, manager);
        break;
    }
    case shell::TrayChange::Modified:
        if (DockedIcon* icon = FindIcon(record.hwnd, record.id)) {
            icon->record = record;
            Paint(*icon);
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

bool TrayPresent()
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    return CurrentManager() != 0;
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
    backend.present = TrayPresent;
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
        AdoptManager(static_cast<Window>(event.xclient.data.l[2]));
        return true;
    }
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT message = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
        if (event.type == DestroyNotify && g_manager && event.xdestroywindow.window == g_manager) {
            // The tray went away; its icons come back when another one appears.
            g_manager = 0;
            for (DockedIcon& icon : g_icons)
                DestroyIconWindow(icon);
            return true;
        }
        DockedIcon* icon = FindIconByWindow(event.xany.window);
        if (!icon)
            return false;
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                Paint(*icon);
            return true;
        case ConfigureNotify:
            if (event.xconfigure.width != icon->width || event.xconfigure.height != icon->height) {
                icon->width = event.xconfigure.width;
                icon->height = event.xconfigure.height;
                Paint(*icon);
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
