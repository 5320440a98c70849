// List-view row helpers shared by the pages: each row carries its key (a process id, a window
// handle) in its pointer-sized item data.
#pragma once

#include "platform/win32.h"

// The item data of the first selected row in index order, or 0 when no row is selected, the
// list is empty or hList is no list.
LPARAM GetSelectedItemParam(HWND hList);

// Selects every row whose item data equals key. Clears no selection itself, sets no focus and
// does not scroll; a key that no row carries changes nothing.
void SelectItemByParam(HWND hList, LPARAM key);

// The row after iRow in index order (from -1: row 0), or -1 after the last row. A window that
// does not answer as a list view ends the walk instead of repeating a row.
int GetNextListRow(HWND hList, int iRow);

// The item data of row iRow, or 0 when the row cannot be read.
LPARAM GetListRowParam(HWND hList, int iRow);

// Sets the selected state of row iRow.
void SelectListRow(HWND hList, int iRow);
