// The Task page: the visible, titled top-level windows and the actions on the selected one.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK TaskPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// WM_SIZE of the page: the list above, Switch and Close under it at the right, and the list's
// column as wide as the list's client area.
void LayoutTaskPage(HWND hDlg, LPARAM lParam);
