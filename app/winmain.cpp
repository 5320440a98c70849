// The process entry: one instance only, the "-m" switch, and the main dialog run modally.
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "resource.h"

// The window class of dialogs, by which a second start finds the first one's main window.
#ifdef _WIN32
#define DIALOG_CLASS_NAME TEXT("#32770")
#else
#define DIALOG_CLASS_NAME TEXT("Dialog")
#endif

// Held open for the life of the process: the named mutex marks the first instance.
static HANDLE g_hInstanceMutex = NULL;

// Brings the running first instance's main window up, if it has one yet.
static void ShowFirstInstance(void)
{
    HWND hwndFirst = FindWindowW(DIALOG_CLASS_NAME, TEXT("Pelltrix"));
    if (hwndFirst == NULL)
        return;
    ShowWindow(hwndFirst, SW_SHOWNORMAL);
    SetForegroundWindow(hwndFirst);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    INITCOMMONCONTROLSEX icc;
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES;
    InitCommonControlsEx(&icc);

    g_hInstance = hInstance;

    g_hInstanceMutex = CreateMutexW(NULL, FALSE, TEXT("Pelltrix"));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        ShowFirstInstance();
        return 0;
    }

    if (lpCmdLine != NULL && wcscmp(lpCmdLine, TEXT("-m")) == 0)
        g_bStartHidden = TRUE;

    LPCDLGTEMPLATEW pTemplate = LoadDialogTemplate(hInstance, IDD_MAIN);
    if (pTemplate != NULL)
        DialogBoxIndirectParamW(hInstance, pTemplate, NULL, MainDlgProc, 0);
    return 0;
}
