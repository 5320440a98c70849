// The layer tests' shared set-up: one X session per process, the layer's display opened on
// it, and the helpers of layer_test_support.h.
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "include/w32/gdi.h"
#include "include/w32/kernel.h"
#include "include/w32/resource.h"
#include "layer_test_support.h"

namespace e2e {

namespace {

XSession* g_session = nullptr;
std::vector<RecordedMessage> g_recorded;
const char16_t kRecordingClass[] = u"E2ERecorder";

// A set-up that fails ends the process with an error: GoogleTest would report its tests as
// skipped, which CTest counts as neither passed nor failed.
[[noreturn]] void Abandon(const std::string& why)
{
    std::fprintf(stderr, "e2e: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

class LayerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_session = new XSession();
        if (!g_session->Ready())
            Abandon("the X session did not come up: " + g_session->Failure());
        setenv("DISPLAY", g_session->DisplayName().c_str(), 1);
        unsetenv("W32_DISPLAY");
        std::string why;
        if (!display::Open(&why) || display::Current() != display::Kind::X11)
            Abandon("the layer did not open the X display: " + why);
    }
    // Nothing uses the layer's connection once the tests are done, so its server may go.
    void TearDown() override
    {
        delete g_session;
        g_session = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new LayerEnvironment);

LRESULT CALLBACK RecordingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_recorded.push_back(RecordedMessage{hwnd, message, wParam, lParam});
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_CLOSE)
        return 0;  // recorded; the test decides what a close does
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterRecordingClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kRecordingClass;
    windowClass.style = CS_DBLCLKS;
    registered = RegisterClassW(&windowClass) != 0;
}

}  // namespace

XSession& LayerSession()
{
    return *g_session;
}

Display* TestConnection()
{
    return g_session->Connection();
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);  // wakes the loop to look again
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        met = condition();
    }
    KillTimer(nullptr, timer);
    return met;
}

std::vector<RecordedMessage>& Recorded()
{
    return g_recorded;
}

bool WasRecorded(HWND hwnd, UINT message)
{
    for (const RecordedMessage& recorded : g_recorded)
        if (recorded.hwnd == hwnd && recorded.message == message)
            return true;
    return false;
}

HWND CreateRecordingWindow(const std::u16string& title, int x, int y, int width, int height, DWORD style,
                           COLORREF color, HWND owner)
{
    RegisterRecordingClass();
    HWND hwnd = CreateWindowExW(0, kRecordingClass, title.c_str(), style & ~WS_VISIBLE, x, y, width, height, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

Window XWindowTitled(const std::string& title)
{
    std::vector<Window> found = WindowsTitled(TestConnection(), getpid(), title);
    return found.empty() ? 0 : found.front();
}

RawWindowDescription NamedWindow(const std::string& netName)
{
    RawWindowDescription description;
    description.netName = netName;
    return description;
}

Window CreateRawWindow(const RawWindowDescription& description)
{
    Display* display = TestConnection();
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), description.x, description.y,
                                        static_cast<unsigned>(description.width), static_cast<unsigned>(description.height), 0, 0,
                                        0x336699);
    if (!description.netName.empty())
        XChangeProperty(display, window, AtomOf(display, "_NET_WM_NAME"), AtomOf(display, "UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(description.netName.data()),
                        static_cast<int>(description.netName.size()));
    if (!description.wmName.empty())
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(description.wmName.data()), static_cast<int>(description.wmName.size()));
    std::string resName = "e2eraw";
    XClassHint hint{resName.data(), const_cast<char*>(description.className.c_str())};
    XSetClassHint(display, window, &hint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    if (description.iconPixmap) {
        hints.flags |= IconPixmapHint;
        hints.icon_pixmap = description.iconPixmap;
    }
    if (description.iconMask) {
        hints.flags |= IconMaskHint;
        hints.icon_mask = description.iconMask;
    }
    XSetWMHints(display, window, &hints);
    auto setAtoms = [&](const char* property, const std::vector<std::string>& names) {
        if (names.empty())
            return;
        std::vector<Atom> atoms;
        for (const std::string& name : names)
            atoms.push_back(AtomOf(display, name.c_str()));
        XChangeProperty(display, window, AtomOf(display, property), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    };
    setAtoms("_NET_WM_WINDOW_TYPE", description.windowTypes);
    setAtoms("_NET_WM_STATE", description.states);
    unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, AtomOf(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (!description.icon.empty())
        XChangeProperty(display, window, AtomOf(display, "_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(description.icon.data()), static_cast<int>(description.icon.size()));
    if (description.map)
        XMapWindow(display, window);
    XSync(display, False);
    return window;
}

bool WaitManaged(Window window)
{
    return WaitUntil([window] {
        std::vector<Window> clients = ClientList(TestConnection());
        return std::find(clients.begin(), clients.end(), window) != clients.end() && Viewable(TestConnection(), window);
    });
}

HWND EnumeratedWindowTitled(const std::u16string& title, int* count)
{
    struct Search {
        std::u16string title;
        HWND found = nullptr;
        int count = 0;
    } search{title};
    EnumWindows(
        [](HWND hwnd, LPARAM parameter) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(parameter);
            WCHAR text[256] = {};
            GetWindowTextW(hwnd, text, 256);
            if (std::u16string(text) == wanted->title) {
                if (!wanted->found)
                    wanted->found = hwnd;
                ++wanted->count;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (count)
        *count = search.count;
    return search.found;
}

}  // namespace e2e
