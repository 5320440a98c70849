// The Process page: the running processes, the selected one's heap memory and its termination.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK ProcessPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Places the list, the Terminate button and the memory text for the page's new client size
// (the lParam of WM_SIZE), keeping the button's size.
void LayoutProcessPage(HWND hDlg, LPARAM lParam);
