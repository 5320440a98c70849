// The second probe of the Wine smoke test: a program whose window stops answering. It shows a
// titled window, takes its messages for a moment, then sleeps without looking at them again
// until the probe ends it (or ten minutes pass).
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    WNDCLASSW windowClass;
    ZeroMemory(&windowClass, sizeof(windowClass));
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = hInstance;
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"PelltrixProbeNotAnswering";
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND hwnd = CreateWindowExW(0, L"PelltrixProbeNotAnswering", L"Not answering", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                445, 260, 190, 80, NULL, NULL, hInstance, NULL);
    if (hwnd == NULL)
        return 1;
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < 500) {
        MSG msg;
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(20);
    }
    Sleep(10 * 60 * 1000);
    return 0;
}
