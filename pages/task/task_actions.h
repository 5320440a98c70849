// The actions on the window of the selected task row: Switch, Close, and the double-click that
// jumps to the window's process on the Process page.
#pragma once

#include "app/app_state.h"

// Hides the main window and brings the selected row's window to the front; nothing when no
// row is selected. Without the state block only the window is brought forward.
void SwitchToSelectedTask(const APPSTATE* pState, HWND hList);

// Asks the selected row's window to close (a posted WM_CLOSE); nothing when no row is selected.
void CloseSelectedTask(HWND hList);

// Selects the process that owns the selected row's window in the process list, switches to the
// Process tab through the main window's own page switch and gives the process list the focus.
// No row selected, or a window that has gone, gives process id 0, which no row carries.
void ShowProcessOfSelectedTask(const APPSTATE* pState, HWND hList);
