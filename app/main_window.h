// The main window: a modal dialog with the tab control, the program's only message loop.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK MainDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
