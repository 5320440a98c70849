// Other programs' windows: handles for the keys of the current source, and a switch per
// operation over the sources. Only the simulated system is a source so far.
#include "foreign_windows.h"

#include <map>
#include <mutex>

#include "../common/text.h"
#include "../gdi/icon.h"
#include "../system/simulated.h"
#include "window.h"

namespace user {

namespace {

enum class Source { None, Simulated };

Source CurrentSource()
{
    return sys::IsSimulated() ? Source::Simulated : Source::None;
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
        window->visible = command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED &&
                          command != SW_SHOWMINNOACTIVE;
        return wasVisible;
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
    case Source::None:
        break;
    }
    return false;
}

LRESULT SendToForeignWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (CurrentSource()) {
    case Source::Simulated: {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        sys::SimulatedWindow* window = SimulatedWindowOf(hwnd);
        if (!window)
            return 0;
        switch (message) {
        case WM_GETICON:
            return wParam == ICON_SMALL ? reinterpret_cast<LRESULT>(SimulatedSmallIcon(hwnd, *window)) : 0;
        case WM_GETTEXT:
            return common::CopyToBuffer(window->title, reinterpret_cast<WCHAR*>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->title.size());
        case WM_CLOSE:
            PostToForeignWindow(hwnd, message, wParam, lParam);
            return 0;
        default:
            return 0;
        }
    }
    case Source::None:
        break;
    }
    return 0;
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
    case Source::None:
        break;
    }
    return false;
}

}  // namespace user
