// The Task page: the visible, titled top-level windows and the actions on the selected one.
#pragma once

#include "platform/win32.h"

INT_PTR CALLBACK TaskPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
