// Reading the X server's state for the tests: properties and geometry as xprop and xwininfo
// show them, the window manager's and tray's windows, and screenshots saved with libpng.
#include "x_view.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace e2e {

namespace {

template <typename Use>
bool WithProperty(Display* display, Window window, const char* property, Atom type, Use use)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, AtomOf(display, property), 0, 1 << 20, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success)
        return false;
    bool found = data != nullptr && actualType != None;
    if (found)
        use(actualType, format, count, data);
    if (data)
        XFree(data);
    return found;
}

void Collect(Display* display, Window window, std::vector<Window>* out)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        out->push_back(children[i]);
        Collect(display, children[i], out);
    }
    if (children)
        XFree(children);
}

}  // namespace

Atom AtomOf(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

std::vector<Window> AllWindows(Display* display)
{
    std::vector<Window> windows;
    Collect(display, DefaultRootWindow(display), &windows);
    return windows;
}

std::optional<std::string> Text(Display* display, Window window, const char* property)
{
    std::optional<std::string> text;
    WithProperty(display, window, property, AnyPropertyType,
                 [&](Atom, int format, unsigned long count, unsigned char* data) {
                     if (format == 8)
                         text = std::string(reinterpret_cast<char*>(data), count);
                 });
    return text;
}

std::vector<unsigned long> Cardinals(Display* display, Window window, const char* property)
{
    std::vector<unsigned long> values;
    WithProperty(display, window, property, AnyPropertyType,
                 [&](Atom, int format, unsigned long count, unsigned char* data) {
                     if (format == 32) {
                         auto* items = reinterpret_cast<unsigned long*>(data);
                         values.assign(items, items + count);
                     }
                 });
    return values;
}

std::optional<unsigned long> Cardinal(Display* display, Window window, const char* property)
{
    std::vector<unsigned long> values = Cardinals(display, window, property);
    if (values.empty())
        return std::nullopt;
    return values[0];
}

std::string ClassName(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return {};
    std::string name = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

std::optional<XSizeHints> SizeHints(Display* display, Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied))
        return std::nullopt;
    return hints;
}

std::optional<Window> TransientFor(Display* display, Window window)
{
    Window owner = 0;
    if (!XGetTransientForHint(display, window, &owner))
        return std::nullopt;
    return owner;
}

bool Exists(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

bool Viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Geometry> AbsoluteGeometry(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Geometry{x, y, attributes.width, attributes.height};
}

std::vector<Window> WindowsTitled(Display* display, pid_t pid, const std::string& title)
{
    std::vector<Window> found;
    for (Window window : AllWindows(display)) {
        auto owner = Cardinal(display, window, "_NET_WM_PID");
        if (owner && *owner == static_cast<unsigned long>(pid) && Text(display, window, "_NET_WM_NAME") == title)
            found.push_back(window);
    }
    return found;
}

std::vector<Window> WindowsOfClassAndTitle(Display* display, const std::string& className, const std::string& title)
{
    std::vector<Window> found;
    for (Window window : AllWindows(display))
        if (ClassName(display, window) == className && Text(display, window, "WM_NAME") == title)
            found.push_back(window);
    return found;
}

Window ActiveWindow(Display* display)
{
    auto active = Cardinal(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    return active ? static_cast<Window>(*active) : 0;
}

std::vector<Window> ClientList(Display* display)
{
    std::vector<Window> clients;
    for (unsigned long value : Cardinals(display, DefaultRootWindow(display), "_NET_CLIENT_LIST"))
        clients.push_back(static_cast<Window>(value));
    return clients;
}

bool WindowManagerRunning(Display* display)
{
    auto check = Cardinal(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    return check && *check && Cardinal(display, static_cast<Window>(*check), "_NET_SUPPORTING_WM_CHECK") == check;
}

Window TrayManager(Display* display)
{
    return XGetSelectionOwner(display, AtomOf(display, "_NET_SYSTEM_TRAY_S0"));
}

Window TopAncestor(Display* display, Window window)
{
    Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

Window DockedIconOf(Display* display, pid_t pid)
{
    if (!TrayManager(display))
        return 0;
    for (Window window : AllWindows(display)) {
        auto owner = Cardinal(display, window, "_NET_WM_PID");
        if (!owner || *owner != static_cast<unsigned long>(pid) || Cardinals(display, window, "_XEMBED_INFO").empty())
            continue;
        // Embedded: shown inside a window that another process put on the root.
        Window top = TopAncestor(display, window);
        if (top == window || !Viewable(display, window))
            continue;
        auto topOwner = Cardinal(display, top, "_NET_WM_PID");
        if (!topOwner || *topOwner != static_cast<unsigned long>(pid))
            return window;
    }
    return 0;
}

uint32_t Screenshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

bool Screenshot::SavePng(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = At(x, y);
            row[x * 3] = static_cast<unsigned char>(Red(pixel));
            row[x * 3 + 1] = static_cast<unsigned char>(Green(pixel));
            row[x * 3 + 2] = static_cast<unsigned char>(Blue(pixel));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

Screenshot Capture(Display* display)
{
    Screenshot shot;
    int screen = DefaultScreen(display);
    shot.width = DisplayWidth(display, screen);
    shot.height = DisplayHeight(display, screen);
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(shot.width),
                              static_cast<unsigned>(shot.height), AllPlanes, ZPixmap);
    if (!image)
        return Screenshot{};
    Visual* visual = DefaultVisual(display, screen);
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        if (!mask)
            return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long maximum = mask >> shift;
        return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    };
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            shot.pixels[static_cast<size_t>(y) * shot.width + x] = (channel(pixel, visual->red_mask) << 16) |
                                                                   (channel(pixel, visual->green_mask) << 8) |
                                                                   channel(pixel, visual->blue_mask);
        }
    }
    XDestroyImage(image);
    return shot;
}

int Red(uint32_t pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF);
}

int Green(uint32_t pixel)
{
    return static_cast<int>((pixel >> 8) & 0xFF);
}

int Blue(uint32_t pixel)
{
    return static_cast<int>(pixel & 0xFF);
}

bool IsDark(uint32_t pixel)
{
    return Red(pixel) + Green(pixel) + Blue(pixel) < 3 * 96;
}

bool IsGrey(uint32_t pixel)
{
    auto near = [](int value) { return value >= 0xB0 && value <= 0xD8; };
    return near(Red(pixel)) && near(Green(pixel)) && near(Blue(pixel)) && std::abs(Red(pixel) - Blue(pixel)) < 12;
}

bool IsLight(uint32_t pixel)
{
    return Red(pixel) >= 0xF0 && Green(pixel) >= 0xF0 && Blue(pixel) >= 0xF0;
}

}  // namespace e2e
