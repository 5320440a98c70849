// The process list: its columns, and the reconcile of its rows with a process snapshot (new
// processes on top, ended ones pruned, survivors untouched, row 0 selected when none is).
#pragma once

#include "platform/win32.h"

// Inserts the three columns and sets their widths: 1, or 0 when hList is null or a column
// cannot be inserted (no width is set then).
int SetupProcessList(HWND hList);

// Reconciles the rows with a fresh process snapshot, every process of it: 1 after a completed
// refresh; 0 with rows and selection untouched when hList is null or the snapshot or its first
// record fails. A snapshot that fails partway, or whose ids find no room, adds its rows but
// prunes none, and also gives 0.
int RefreshProcessList(HWND hList);

// Adds a row on top for the record's process unless one carries its id already: 1 when a row
// was added; 0 when hList is null, the row exists or the insertion fails.
int AddProcessRow(HWND hList, const PROCESSENTRY32* pRecord);

// Deletes every row whose id is not among the nSeen ids of seenPids, which are in ascending
// order; the other rows keep their order and state. Returns 1.
int PruneProcessRows(HWND hList, const DWORD* seenPids, int nSeen);
