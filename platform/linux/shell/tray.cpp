// Shell_NotifyIconW and the layer's record of the notification area: icons keyed by window
// and id, with copies of their pictures, and the callback a tap on an icon posts. An icon is
// kept from its add to its delete whether or not a tray shows it meanwhile.
// Not done: balloon tips, NIM_SETFOCUS and NIM_SETVERSION, hidden and shared icons.
#include "tray.h"

#include <cstddef>
#include <mutex>

#include "../common/text.h"
#include "../include/w32/shell.h"
#include "../include/w32/user.h"
#include "../system/simulated.h"

namespace shell {

namespace {

std::mutex g_mutex;
std::vector<TrayIcon> g_icons;
TrayBackend g_backend;

// The part of the record every version of it has: up to and including hIcon.
constexpr DWORD kSmallestRecord = offsetof(NOTIFYICONDATAW, szTip);

void Report(TrayChange change, const TrayIcon& icon)
{
    std::function<void(TrayChange, const TrayIcon&)> changed;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        changed = g_backend.changed;
    }
    if (changed)
        changed(change, icon);
}

// Index of the icon of (hwnd, id), or -1. Called with g_mutex held.
int FindIndex(HWND hwnd, UINT id)
{
    for (size_t i = 0; i < g_icons.size(); ++i)
        if (g_icons[i].hwnd == hwnd && g_icons[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Copies the members the flags name from the caller's record into the icon.
void ApplyRecord(TrayIcon* icon, const NOTIFYICONDATAW* data)
{
    if (data->uFlags & NIF_MESSAGE)
        icon->callbackMessage = data->uCallbackMessage;
    if (data->uFlags & NIF_ICON) {
        const gdi::Icon* picture = gdi::FindIcon(data->hIcon);
        icon->hasPicture = picture != nullptr;
        icon->picture = picture ? *picture : gdi::Icon{};
    }
    if ((data->uFlags & NIF_TIP) && data->cbSize >= sizeof(NOTIFYICONDATAW)) {
        size_t length = 0;
        while (length < sizeof(data->szTip) / sizeof(data->szTip[0]) && data->szTip[length])
            ++length;
        icon->tip = common::ToUtf8(std::u16string_view(data->szTip, length));
    }
}

BOOL AddIcon(const NOTIFYICONDATAW* data)
{
    if (!IsWindow(data->hWnd))
        return FALSE;
    TrayIcon added;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (FindIndex(data->hWnd, data->uID) >= 0)
            return FALSE;
        added.hwnd = data->hWnd;
        added.id = data->uID;
        ApplyRecord(&added, data);
        g_icons.push_back(added);
    }
    Report(TrayChange::Added, added);
    return TRUE;
}

BOOL ModifyIcon(const NOTIFYICONDATAW* data)
{
    TrayIcon modified;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int index = FindIndex(data->hWnd, data->uID);
        if (index < 0)
            return FALSE;
        ApplyRecord(&g_icons[index], data);
        modified = g_icons[index];
    }
    Report(TrayChange::Modified, modified);
    return TRUE;
}

BOOL DeleteIcon(const NOTIFYICONDATAW* data)
{
    TrayIcon removed;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int index = FindIndex(data->hWnd, data->uID);
        if (index < 0)
            return FALSE;
        removed = g_icons[index];
        g_icons.erase(g_icons.begin() + index);
    }
    Report(TrayChange::Removed, removed);
    return TRUE;
}

}  // namespace

std::vector<TrayIcon> TrayIcons()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_icons;
}

bool TrayMouseMessage(HWND hwnd, UINT id, UINT mouseMessage)
{
    UINT callback = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int index = FindIndex(hwnd, id);
        if (index < 0)
            return false;
        callback = g_icons[index].callbackMessage;
    }
    if (callback == 0)
        return false;
    return PostMessageW(hwnd, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

void SetTrayBackend(TrayBackend backend)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_backend = std::move(backend);
}

void ClearTrayIcons()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_icons.clear();
}

}  // namespace shell

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData)
{
    if (!lpData || lpData->cbSize < shell::kSmallestRecord || sys::ShouldFail("Shell_NotifyIconW", dwMessage))
        return FALSE;
    switch (dwMessage) {
    case NIM_ADD:
        return shell::AddIcon(lpData);
    case NIM_MODIFY:
        return shell::ModifyIcon(lpData);
    case NIM_DELETE:
        return shell::DeleteIcon(lpData);
    default:
        return FALSE;
    }
}
