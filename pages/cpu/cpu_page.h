// The CPU page: the load graph and the two-line text with the CPU load and the memory in use.
#pragma once

#include "app/app_state.h"

INT_PTR CALLBACK CpuPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Rewrites the text control with the newest CPU load and the memory status; 0 and no change
// without a state block, without the page's window in it, or without the text control.
BOOL UpdateCpuText(APPSTATE* pState);
