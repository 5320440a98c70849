// The selected process's heap memory and its termination: the heap walk behind the memory
// line, and the Terminate button's warning and kill.
#pragma once

#include "platform/win32.h"

// The bytes in use in every heap of the process (free blocks left out); 0 for id 0 and on any
// failure of the walk, never a partial sum. SIZE_T: a process may hold more than 4 GiB.
SIZE_T GetProcessHeapBytes(DWORD dwProcessId);

// Sets the memory line of the page to the heap memory of the list's selected process, in KB,
// or in MB or GB where the KB text would not fit on the line.
void UpdateProcessMemoryText(HWND hDlg);

// Ends the selected process after the warning box, when the user chooses OK. The process is
// opened before the box shows: OK ends the one selected when this is called, whatever happens
// to the rows while the box is open, and nothing when that process has ended meanwhile.
void TerminateSelectedProcess(HWND hList);
