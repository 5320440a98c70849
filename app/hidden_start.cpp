// The hidden start ("-m"): the window is shown off the screen, then hidden and put back
// in its place about 100 ms later, so that only the tray icon shows.
#include "app/hidden_start.h"
#include "resource.h"

static RECT g_rcSaved = {0, 0, 0, 0};

void BeginHiddenStart(HWND hwndMain)
{
    if (!GetWindowRect(hwndMain, &g_rcSaved))
        return;
    MoveWindow(hwndMain, HIDDEN_START_OFFSCREEN_X, 0, g_rcSaved.right - g_rcSaved.left,
               g_rcSaved.bottom - g_rcSaved.top, FALSE);
    SetTimer(hwndMain, IDT_HIDDENSTART, HIDDEN_START_DELAY_MS, HiddenStartTimerProc);
}

VOID CALLBACK HiddenStartTimerProc(HWND hwnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime)
{
    KillTimer(hwnd, IDT_HIDDENSTART);
    ShowWindow(hwnd, SW_HIDE);
    MoveWindow(hwnd, g_rcSaved.left, g_rcSaved.top, g_rcSaved.right - g_rcSaved.left,
               g_rcSaved.bottom - g_rcSaved.top, TRUE);
}
