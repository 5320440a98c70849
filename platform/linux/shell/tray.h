// The notification area as the layer keeps it: the icons the program added with
// Shell_NotifyIconW, readable by tests and by a display backend that shows a real tray.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../gdi/icon.h"
#include "../include/w32/base.h"

namespace shell {

// One icon, keyed by (hwnd, id). The picture is a copy of the icon's pixels taken when it
// was set, so destroying the program's HICON later changes nothing here.
struct TrayIcon {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;  // 0: the program asked for no callback
    bool hasPicture = false;
    gdi::Icon picture;
    std::string tip;  // UTF-8
};

// The icons present now, in the order they were added.
std::vector<TrayIcon> TrayIcons();

// A mouse message on an icon (a test's tap, a display's click): posts the icon's callback
// message to its window with the id in wParam and `mouseMessage` in lParam. False when there
// is no such icon or it has no callback.
bool TrayMouseMessage(HWND hwnd, UINT id, UINT mouseMessage);

// What shows the icons on a real desktop: the X notification area (XEmbed, in display/x11),
// or another kind of tray beside it. An add succeeds whether or not such a tray exists now: the
// backend keeps the icon waiting and shows it when a tray appears, and shows it again when a
// tray drops it or is restarted. `changed` is called on the thread that changed the icon, after
// the change, with the icon as it now is (removed: its last state).
enum class TrayChange { Added, Modified, Removed };
struct TrayBackend {
    std::function<void(TrayChange, const TrayIcon&)> changed;
};
// Installs the backend; an empty one leaves the icons only in the layer's record (headless).
void SetTrayBackend(TrayBackend backend);

// Forgets every icon (between the tests of one process).
void ClearTrayIcons();

}  // namespace shell
