// The notification-area icon: its twelve pictures, adding and removing it, and a tap on it.
#include "app/tray.h"
#include "resource.h"

#define TRAY_ICON_ID 1
#define TRAY_ICON_SIZE 16

BOOL LoadTrayIcons(APPSTATE* pState)
{
    for (int i = 0; i < LOAD_ICON_COUNT; ++i) {
        pState->hLoadIcon[i] = (HICON)LoadImageW(pState->hInstance, MAKEINTRESOURCE(IDI_LOAD0 + i), IMAGE_ICON,
                                                 TRAY_ICON_SIZE, TRAY_ICON_SIZE, 0);
        if (pState->hLoadIcon[i] == NULL)
            return FALSE;
    }
    return TRUE;
}

void AddTrayIcon(APPSTATE* pState)
{
    memset(&pState->nid, 0, sizeof(pState->nid));
    pState->nid.cbSize = sizeof(pState->nid);
    pState->nid.hWnd = pState->hwndMain;
    pState->nid.uID = TRAY_ICON_ID;
    pState->nid.uFlags = NIF_MESSAGE | NIF_ICON;
    pState->nid.uCallbackMessage = WM_TRAYNOTIFY;
    pState->nid.hIcon = pState->hLoadIcon[0];
    Shell_NotifyIcon(NIM_ADD, &pState->nid);
}

void RemoveTrayIcon(APPSTATE* pState)
{
    // The record is filled only when the icon is added; an empty one means it never was.
    if (pState->nid.cbSize == 0)
        return;
    Shell_NotifyIcon(NIM_DELETE, &pState->nid);
}

void OnTrayNotify(APPSTATE* pState, LPARAM lParam)
{
    if (lParam != WM_LBUTTONDOWN)
        return;
    if (IsWindowVisible(pState->hwndMain)) {
        ShowWindow(pState->hwndMain, SW_HIDE);
    } else {
        ShowWindow(pState->hwndMain, SW_SHOWNORMAL);
        SetForegroundWindow(pState->hwndMain);
    }
}
