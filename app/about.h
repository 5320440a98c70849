// The About box, opened by the help button in the main window's caption.
#pragma once

#include "app/app_state.h"

// WM_HELP: runs the About box modally over the main window; does nothing visible when its
// template cannot be found.
void ShowAboutBox(APPSTATE* pState);

// The box closes only on WM_CLOSE; every other message, commands included, is left alone.
INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
