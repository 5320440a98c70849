// The program's top-level windows as X windows: made without the window manager's frame (the
// layer draws the caption), placed where the program asks, named and marked for the window
// manager, pagers and other processes of this layer, and painted from their surfaces. A move
// or resize the window manager makes reaches the program as a placement of its own
// (window_events.cpp); reports older than the layer's last move of the window are ignored.
// Not followed: the window manager's iconify and maximize.
#include "top_level.h"

#include <algorithm>
#include <map>
#include <unistd.h>

#include "../../common/text.h"
#include "../../user/screen.h"
#include "../../user/window.h"
#include "icons.h"
#include "image.h"
#include "x11.h"

namespace display::x11 {

namespace {

constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                               KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

struct TopLevel {
    Window xid = 0;
    GC gc = nullptr;
    bool shown = false;   // as the program has it
    bool mapped = false;  // as the X server has it
    RECT placed{};        // the place last asked of the server or reported by it
    unsigned long moveSerial = 0;  // the request number of the layer's last move of it
};

// Guarded by the connection's lock.
std::map<HWND, TopLevel> g_byHandle;
std::map<Window, HWND> g_byXid;

TopLevel* Find(HWND hwnd)
{
    auto it = g_byHandle.find(hwnd);
    return it == g_byHandle.end() ? nullptr : &it->second;
}

bool IsResizable(const user::Window& window)
{
    return (window.style & WS_THICKFRAME) != 0;
}

// Position and size as the program asked (USPosition, so the window manager does not place
// it); a window without a sizing frame has its minimum equal to its maximum.
void WriteSizeHints(Window xid, const user::Window& window)
{
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints.x = window.rect.left;
    hints.y = window.rect.top;
    hints.width = std::max(window.Width(), 1);
    hints.height = std::max(window.Height(), 1);
    hints.win_gravity = StaticGravity;
    if (!IsResizable(window)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = hints.width;
        hints.min_height = hints.max_height = hints.height;
    }
    XSetWMNormalHints(Connection(), xid, &hints);
}

void WriteTitle(Window xid, const std::u16string& text)
{
    std::string utf8 = common::ToUtf8(text);
    WriteUtf8(xid, Names().netWmName, utf8);
    bool latin1 = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
    if (latin1) {
        std::string bytes(text.begin(), text.end());
        XChangeProperty(Connection(), xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    } else {
        WriteUtf8(xid, XA_WM_NAME, utf8);
    }
}

void WriteIdentity(Window xid, const user::Window& window)
{
    Display* display = Connection();
    const Atoms& atoms = Names();

    std::string className = common::ToUtf8(window.windowClass ? window.windowClass->name : std::u16string());
    XClassHint classHint{};
    classHint.res_name = program_invocation_short_name;
    classHint.res_class = className.data();
    XSetClassHint(display, xid, &classHint);

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine{};
        machine.value = reinterpret_cast<unsigned char*>(host);
        machine.encoding = XA_STRING;
        machine.format = 8;
        machine.nitems = std::char_traits<char>::length(host);
        XSetWMClientMachine(display, xid, &machine);
    }
    unsigned long pid = static_cast<unsigned long>(getpid());
    WriteCardinals(xid, atoms.netWmPid, XA_CARDINAL, {pid});
    WriteCardinals(xid, atoms.layerWindow, XA_CARDINAL, {pid});

    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display, xid, &wmHints);

    // No decorations: flags MWM_HINTS_DECORATIONS, decorations none.
    WriteCardinals(xid, atoms.motifWmHints, atoms.motifWmHints, {2, 0, 0, 0, 0});
    Atom protocols[] = {atoms.wmDeleteWindow};
    XSetWMProtocols(display, xid, protocols, 1);

    Window ownerXid = XWindowOf(window.owner);
    WriteCardinals(xid, atoms.netWmWindowType, XA_ATOM,
                   {ownerXid ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal});
    if (ownerXid)
        XSetTransientForHint(display, xid, ownerXid);

    const std::vector<unsigned long>& icon = ExecutableIconProperty();
    if (!icon.empty())
        WriteCardinals(xid, atoms.netWmIcon, XA_CARDINAL, icon);
}

bool OnScreen(const RECT& rc)
{
    RECT screen = ScreenRect();
    return rc.right > screen.left && rc.left < screen.right && rc.bottom > screen.top && rc.top < screen.bottom;
}

// Owned windows and tool windows have no task bar button on Windows: the desktop is asked to
// keep them off its task bar and pager.
bool KeptOffTaskBar(const user::Window& window)
{
    return window.owner || (window.exStyle & WS_EX_TOOLWINDOW);
}

// The window manager reads the state when it maps the window and drops it when the window is
// withdrawn, so it is stated before every mapping.
void WriteInitialState(Window xid, const user::Window& window)
{
    const Atoms& atoms = Names();
    if (KeptOffTaskBar(window))
        WriteCardinals(xid, atoms.netWmState, XA_ATOM, {atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager});
    else
        XDeleteProperty(Connection(), xid, atoms.netWmState);
}

void Map(TopLevel& topLevel, const user::Window& window)
{
    // The window manager reads the place and the state when it maps the window: state them again.
    WriteSizeHints(topLevel.xid, window);
    WriteInitialState(topLevel.xid, window);
    XMapRaised(Connection(), topLevel.xid);
    topLevel.mapped = true;
    // A window manager still forgetting the window's last mapping may drop the state just
    // written; asked once it manages the window again, it keeps it.
    if (KeptOffTaskBar(window) && WindowManagerPresent()) {
        const Atoms& atoms = Names();
        constexpr long kAddState = 1;
        constexpr long kFromApplication = 1;
        SendRootMessage(topLevel.xid, atoms.netWmState, kAddState, static_cast<long>(atoms.netWmStateSkipTaskbar),
                        static_cast<long>(atoms.netWmStateSkipPager), kFromApplication);
    }
}

void Unmap(TopLevel& topLevel)
{
    XWithdrawWindow(Connection(), topLevel.xid, ScreenNumber());
    topLevel.mapped = false;
}

// A shown window is mapped only while some of it lies on the screen: one the program puts
// wholly off the screen (the hidden start parks its window at x = -2000) shows nothing, and
// left unmapped no window manager pulls it back into view.
bool WantsMapping(const TopLevel& topLevel, const user::Window& window)
{
    return topLevel.shown && OnScreen(window.rect);
}

}  // namespace

Window XWindowOf(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    return topLevel ? topLevel->xid : 0;
}

HWND HandleOfXWindow(Window xid)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    auto it = g_byXid.find(xid);
    return it == g_byXid.end() ? nullptr : it->second;
}

void PutSurface(HWND hwnd, RECT area)
{
    user::Window* window = user::WindowOf(hwnd);
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (!window || !window->surface || !topLevel)
        return;
    const gdi::Surface& surface = *window->surface;
    if (surface.pixels.size() < static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height))
        return;
    PutPixels(topLevel->xid, topLevel->gc, WindowVisual(), WindowDepth(), surface.pixels.data(), surface.width,
              surface.width, surface.height, area);
}

void TopLevelCreated(HWND hwnd)
{
    user::Window* window = user::WindowOf(hwnd);
    if (!window)
        return;
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    Display* display = Connection();
    XSetWindowAttributes attributes{};
    attributes.colormap = WindowColormap();
    attributes.border_pixel = 0;
    attributes.background_pixmap = None;  // the surface paints everything; no flash of a background
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kWindowEvents;
    Window xid = XCreateWindow(display, Root(), window->rect.left, window->rect.top,
                               static_cast<unsigned>(std::max(window->Width(), 1)),
                               static_cast<unsigned>(std::max(window->Height(), 1)), 0, WindowDepth(), InputOutput,
                               WindowVisual(), CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask,
                               &attributes);
    if (!xid)
        return;
    TopLevel topLevel;
    topLevel.xid = xid;
    topLevel.gc = XCreateGC(display, xid, 0, nullptr);
    topLevel.placed = window->rect;
    g_byHandle[hwnd] = topLevel;
    g_byXid[xid] = hwnd;
    WriteIdentity(xid, *window);
    WriteSizeHints(xid, *window);
    WriteTitle(xid, window->text);
}

void TopLevelDestroyed(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (!topLevel)
        return;
    if (topLevel->gc)
        XFreeGC(Connection(), topLevel->gc);
    XDestroyWindow(Connection(), topLevel->xid);
    XFlush(Connection());
    g_byXid.erase(topLevel->xid);
    g_byHandle.erase(hwnd);
}

void TopLevelMoved(HWND hwnd)
{
    user::Window* window = user::WindowOf(hwnd);
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (!window || !topLevel)
        return;
    bool wanted = WantsMapping(*topLevel, *window);
    if (topLevel->mapped && !wanted)
        Unmap(*topLevel);  // before the move, which the window manager could otherwise correct
    if (!EqualRect(&topLevel->placed, &window->rect)) {
        // The server already has a place the window manager reported: nothing to ask then.
        WriteSizeHints(topLevel->xid, *window);
        topLevel->moveSerial = NextRequest(Connection());
        XMoveResizeWindow(Connection(), topLevel->xid, window->rect.left, window->rect.top,
                          static_cast<unsigned>(std::max(window->Width(), 1)),
                          static_cast<unsigned>(std::max(window->Height(), 1)));
        topLevel->placed = window->rect;
    }
    if (!topLevel->mapped && wanted)
        Map(*topLevel, *window);
    XFlush(Connection());
}

void TopLevelShown(HWND hwnd, bool visible)
{
    user::Window* window = user::WindowOf(hwnd);
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (!window || !topLevel)
        return;
    topLevel->shown = visible;
    bool wanted = WantsMapping(*topLevel, *window);
    if (wanted == topLevel->mapped)
        return;
    if (wanted)
        Map(*topLevel, *window);
    else
        Unmap(*topLevel);
    XFlush(Connection());
}

bool TakeServerPlace(HWND hwnd, const XConfigureEvent& configure, RECT* place)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    // A hidden window's place is the program's; a report from before the layer's last move
    // tells of a place the window has already left.
    if (!topLevel || !topLevel->mapped || configure.serial < topLevel->moveSerial)
        return false;
    // The window manager's own reports (sent events) are in root coordinates, as ICCCM has
    // them; the server's are relative to the parent, which is the root only when no window
    // manager (which may have put the window in a frame) runs. Otherwise only the size counts.
    POINT origin{topLevel->placed.left, topLevel->placed.top};
    if (configure.send_event || !WindowManagerPresent())
        origin = POINT{configure.x, configure.y};
    topLevel->placed = RECT{origin.x, origin.y, origin.x + configure.width, origin.y + configure.height};
    *place = topLevel->placed;
    return true;
}

void TopLevelTitleChanged(HWND hwnd)
{
    user::Window* window = user::WindowOf(hwnd);
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (window && topLevel)
        WriteTitle(topLevel->xid, window->text);
}

void TopLevelActivated(HWND hwnd)
{
    std::lock_guard<std::recursive_mutex> lock(ConnectionMutex());
    TopLevel* topLevel = Find(hwnd);
    if (!topLevel || !topLevel->mapped)
        return;
    if (WindowManagerPresent()) {
        // Source 2, as a pager: the user asked for this window through the program.
        SendRootMessage(topLevel->xid, Names().netActiveWindow, 2, static_cast<long>(LastEventTime()), 0);
    } else {
        XRaiseWindow(Connection(), topLevel->xid);
        XSetInputFocus(Connection(), topLevel->xid, RevertToParent, CurrentTime);
        XFlush(Connection());
    }
}

void Present(HWND hwnd)
{
    RECT damage = user::TakeSurfaceDamage(hwnd);
    if (damage.right > damage.left && damage.bottom > damage.top)
        PutSurface(hwnd, damage);
}

}  // namespace display::x11
