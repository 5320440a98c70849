// The Process page: the running processes, the selected one's heap memory and its termination.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK ProcessPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
