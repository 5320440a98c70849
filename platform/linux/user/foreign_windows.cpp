// Other programs' windows: handles for the keys of the current source, and a switch per
// operation over the sources: the simulated system in tests, the X server on the X11 display
// (keys are X window ids). A handle value is never made twice; the handle of an X window that
// is gone is retired, so a reused X id gets a new one.
#include "foreign_windows.h"

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "../common/text.h"
#include "../display/display.h"
#include "../display/x11/foreign.h"
#include "../gdi/icon.h"
#include "../system/simulated.h"
#include "../include/w32/user.h"
#include "window.h"

namespace user {

namespace {

enum class Source { None, Simulated, X11 };

Source CurrentSource()
{
    if (sys::IsSimulated())
        return Source::Simulated;
    return display::Current() == display::Kind::X11 ? Source::X11 : Source::None;
}

struct Entry {
    uint64_t key = 0;
    HICON smallIcon = nullptr;  // made once, on the first WM_GETICON
};

std::mutex g_mutex;
std::map<uint64_t, HWND> g_handleOfKey;
std::map<HWND, Entry> g_entryOfHandle;
uintptr_t g_nextHandle = 0x40000010;

// The simulated system's window behind a handle; the caller holds its mutex.
sys::SimulatedWindow* SimulatedWindowOf(HWND hwnd)
{
    uint64_t key = ForeignKeyForHandle(hwnd);
    return key ? sys::Simulated().FindWindowByKey(key) : nullptr;
}

HICON SimulatedSmallIcon(HWND hwnd, sys::SimulatedWindow& window)
{
    ++window.getIconRequests;
    if (window.iconSize <= 0 ||
        window.iconPixels.size() < static_cast<size_t>(window.iconSize) * static_cast<size_t>(window.iconSize))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    Entry& entry = g_entryOfHandle[hwnd];
    if (!entry.smallIcon) {
        gdi::Icon icon;
        icon.width = window.iconSize;
        icon.height = window.iconSize;
        icon.pixels.assign(window.iconPixels.begin(),
                           window.iconPixels.begin() + static_cast<ptrdiff_t>(window.iconSize) * window.iconSize);
        entry.smallIcon = gdi::CreateIcon(std::move(icon));
    }
    return entry.smallIcon;
}

// The small icon of an X window, made from its _NET_WM_ICON once and kept for its handle.
HICON X11SmallIcon(HWND hwnd, uint64_t key)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_entryOfHandle.find(hwnd);
        if (it != g_entryOfHandle.end() && it->second.smallIcon)
            return it->second.smallIcon;
    }
    gdi::Icon icon;
    if (!display::x11::ForeignWindowIcon(key, GetSystemMetrics(SM_CXSMICON), &icon))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_entryOfHandle.find(hwnd);
    if (it == g_entryOfHandle.end())
        return nullptr;  // retired meanwhile
    if (!it->second.smallIcon)
        it->second.smallIcon = gdi::CreateIcon(std::move(icon));
    return it->second.smallIcon;
}

// Forgets a window that is gone: its handle names nothing from now on, and its key, when the
// source gives it to a new window, gets a new handle. The caller holds g_mutex.
void RetireKey(uint64_t key)
{
    auto it = g_handleOfKey.find(key);
    if (it == g_handleOfKey.end())
        return;
    auto entry = g_entryOfHandle.find(it->second);
    if (entry != g_entryOfHandle.end()) {
        if (entry->second.smallIcon)
            gdi::DestroyIconHandle(entry->second.smallIcon);
        g_entryOfHandle.erase(entry);
    }
    g_handleOfKey.erase(it);
}

// Mark and sweep over the X server's windows, each time they are listed: the handles of
// destroyed windows are retired (X ids are reused), as are those of windows no longer listed
// that are gone; a window that is only not listed now (withdrawn) keeps its handle but not its
// icon, which is made again when asked for.
void SweepX11Handles(const std::vector<uint64_t>& presentKeys, const std::vector<uint64_t>& destroyedKeys)
{
    std::set<uint64_t> present(presentKeys.begin(), presentKeys.end());
    std::vector<uint64_t> absent;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (uint64_t key : destroyedKeys)
            RetireKey(key);
        for (auto& [key, hwnd] : g_handleOfKey)
            if (!present.count(key))
                absent.push_back(key);
    }
    for (uint64_t key : absent) {
        bool alive = display::x11::ForeignWindowExists(key);
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!alive) {
            RetireKey(key);
            continue;
        }
        auto it = g_handleOfKey.find(key);
        if (it == g_handleOfKey.end())
            continue;
        Entry& entry = g_entryOfHandle[it->second];
        if (entry.smallIcon) {
            gdi::DestroyIconHandle(entry.smallIcon);
            entry.smallIcon = nullptr;
        }
    }
}

void CloseSimulatedWindow(uint64_t key)
{
    auto& windows = sys::Simulated().windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it->key == key) {
            windows.erase(it);
            return;
        }
    }
}

}  // namespace

HWND ForeignHandleForKey(uint64_t key)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handleOfKey.find(key);
    if (it != g_handleOfKey.end())
        return it->second;
    HWND hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 0x10;
    g_handleOfKey[key] = hwnd;
    g_entryOfHandle[hwnd] = Entry{key, nullptr};
    return hwnd;
}

uint64_t ForeignKeyForHandle(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_entryOfHandle.find(hwnd);
    return it == g_entryOfHandle.end() ? 0 : it->second.key;
}

bool IsForeignWindow(HWND hwnd)
{
    if (CurrentSource() == Source::X11) {
        uint64_t key = ForeignKeyForHandle(hwnd);
        return key && display::x11::ForeignWindowExists(key);
    }
    ForeignWindowFacts facts;
    return DescribeForeignWindow(hwnd, &facts);
}

std::vector<HWND> ForeignTopLevels()
{
    std::vector<HWND> result;
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::vector<uint64_t> keys;
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            for (auto& window : sys::Simulated().windows)
                keys.push_back(window.key);
        }
        for (uint64_t key : keys)
            result.push_back(ForeignHandleForKey(key));
        break;
    }
    case Source::X11: {
        std::vector<uint64_t> destroyed;
        std::vector<uint64_t> keys = display::x11::ForeignWindowIds(&destroyed);
        SweepX11Handles(keys, destroyed);
        for (uint64_t key : keys)
            result.push_back(ForeignHandleForKey(key));
        break;
    }
    case Source::None:
        break;
    }
    return result;
}

bool DescribeForeignWindow(HWND hwnd, ForeignWindowFacts* facts)
{
    if (!hwnd)
        return false;
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        if (!window)
            return false;
        facts->title = window->title;
        facts->className = window->className;
        facts->visible = window->visible;
        facts->processId = window->processId;
        return true;
    }
    case Source::X11: {
        uint64_t key = ForeignKeyForHandle(hwnd);
        return key && display::x11::DescribeForeignWindow(key, facts);
    }
    case Source::None:
        break;
    }
    return false;
}

bool ShowForeignWindow(HWND hwnd, int command)
{
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        if (!window)
            return false;
        bool wasVisible = window->visible;
        window->lastShowCommand = command;
        ++window->showCalls;
        window->visible = command != SW_HIDE;  // a minimised window stays visible
        return wasVisible;
    }
    case Source::X11: {
        uint64_t key = ForeignKeyForHandle(hwnd);
        bool wasVisible = false;
        return key && display::x11::ShowForeignWindow(key, command, &wasVisible) && wasVisible;
    }
    case Source::None:
        break;
    }
    return false;
}

bool ActivateForeignWindow(HWND hwnd)
{
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        if (!window)
            return false;
        sys::Simulated().foregroundKey = window->key;
        return true;
    }
    case Source::X11: {
        uint64_t key = ForeignKeyForHandle(hwnd);
        return key && display::x11::ActivateForeignWindow(key);
    }
    case Source::None:
        break;
    }
    return false;
}

// The small icon another program's window answers, made once and kept for its handle.
static HICON ForeignSmallIcon(HWND hwnd)
{
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        return window ? SimulatedSmallIcon(hwnd, *window) : nullptr;
    }
    case Source::X11: {
        uint64_t key = ForeignKeyForHandle(hwnd);
        return key ? X11SmallIcon(hwnd, key) : nullptr;
    }
    case Source::None:
        break;
    }
    return nullptr;
}

bool WaitForForeignAnswer(HWND hwnd, int timeoutMs, bool abortIfHung)
{
    if (CurrentSource() != Source::Simulated)
        return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
            // A window that is gone answers at once: the send then fails cleanly.
            if (!window || window->answers)
                return true;
        }
        if (abortIfHung || (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline))
            return false;
        // The simulation changes under its own lock and signals nothing: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LRESULT SendToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETICON:
        return wParam == ICON_SMALL ? reinterpret_cast<LRESULT>(ForeignSmallIcon(hwnd)) : 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        ForeignWindowFacts facts;
        if (!DescribeForeignWindow(hwnd, &facts))
            return 0;
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(facts.title.size());
        return common::CopyToBuffer(facts.title, reinterpret_cast<WCHAR*>(lParam), static_cast<int>(wParam));
    }
    case WM_CLOSE:
        PostToForeignWindow(hwnd, message, wParam, lParam);
        return 0;
    default:
        return 0;  // other programs answer nothing else that this layer can carry
    }
}

bool PostToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        if (!window)
            return false;
        if (message == WM_CLOSE) {
            ++window->closeRequests;
            if (window->closesOnRequest)
                CloseSimulatedWindow(window->key);
        }
        return true;
    }
    case Source::X11: {
        uint64_t key = ForeignKeyForHandle(hwnd);
        if (!key || !display::x11::ForeignWindowExists(key))
            return false;
        // Only a close request means something to another program's window.
        return message != WM_CLOSE || display::x11::CloseForeignWindow(key);
    }
    case Source::None:
        break;
    }
    return false;
}

}  // namespace user
