// The task list: one row per visible, titled top-level window, with the window's small icon
// and title, reconciled with the enumerated windows on every refresh. The page's image list
// lives here too.
#pragma once

#include "pages/task/task_rows_math.h"

// Creates the image list at the small-icon size and adds the default task icon as its first
// image. FALSE at the first step that fails: the list cannot be made, the icon cannot be
// loaded, or the list does not take it.
BOOL CreateTaskImages(void);

// Takes the image list back from the task list and destroys it, so it is destroyed once only
// (the list view would destroy an image list it still holds when it goes).
void DestroyTaskImages(HWND hList);

// Gives the list its small-image list and its one column "Task", 20 pixels narrower than the
// list's client area. 1; 0 when hList or the image list is missing or the column is refused.
int SetupTaskList(HWND hList);

// Reconciles the rows with the top-level windows enumerated now: rows for new windows are
// added at the end, rows of windows that are gone go with their own images, and row 0 is
// selected when no row is. 1.
int RefreshTaskList(HWND hList);

// The enumeration's procedure: records a visible, titled window whose class is not
// "DesktopExplorerWindow" in the first free slot of the HWND array at lParam. TRUE always.
BOOL CALLBACK EnumTaskWindowsProc(HWND window, LPARAM lParam);

// Adds a row for window unless one exists: its title, its small icon (or the default one) and
// the window as item data. 1 when a row was added.
int AddTaskRow(HWND hList, HWND window);

// Deletes the rows whose window is not in the slots, removes each deleted row's own image and
// moves the image indices above it down. 1.
int PruneTaskRows(HWND hList, const HWND* pSeenWindows);
