// The one application state block that the main window, the sampler and the pages share,
// the messages that pass it around, and the module globals that several files read.
#pragma once

#include "platform/win32.h"
#include "sampler/load_math.h"

#define LOAD_ICON_COUNT 12

// Sent once to each page right after it is created: wParam is the APPSTATE address.
#define WM_ATTACHSTATE (WM_USER + 1001)
// The tray icon's callback message: lParam is the mouse message that happened on the icon.
#define WM_TRAYNOTIFY (WM_APP + 1000)

// Page indexes: the tab order and the values of nCurPage.
#define PAGE_CPU 0
#define PAGE_PROCESS 1
#define PAGE_TASK 2
#define PAGE_COUNT 3

#define SAMPLE_INTERVAL_MS 2000

typedef struct tagAPPSTATE {
    HINSTANCE hInstance;
    HWND hwndMain;
    int nCurPage;
    HANDLE hIdleThread;
    HWND hwndTab;
    HWND hwndProcessPage;
    HWND hwndCpuPage;
    HWND hwndTaskPage;
    UINT uInterval;
    HICON hLoadIcon[LOAD_ICON_COUNT];
    NOTIFYICONDATA nid;
    signed char cpuHistory[HISTORY_LENGTH]; // newest first; -1 marks an entry without a sample
    signed char memHistory[HISTORY_LENGTH];
} APPSTATE;

extern HINSTANCE g_hInstance;
extern BOOL g_bStartHidden;

// Gives a freshly zeroed block its start values: the main window, the sampling period, the
// instance and both histories empty but for a 0 at entry 0.
void SetUpAppState(APPSTATE* pState, HWND hwndMain);
