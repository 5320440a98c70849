// The process list: its columns, and the reconcile of its rows with a process snapshot (new
// processes on top, ended ones pruned, survivors untouched, row 0 selected when none is).
#pragma once

#include "platform/win32.h"

// At most this many processes are listed; seenPids has one slot more, so a zero slot always
// follows the last id.
#define MAX_LISTED_PROCESSES 255

// Inserts the three columns and sets their widths: 1, or 0 when hList is null or a column
// cannot be inserted (no width is set then).
int SetupProcessList(HWND hList);

// Reconciles the rows with a fresh process snapshot: 1 after a completed refresh; 0 with rows
// and selection untouched when hList is null or the snapshot or its first record fails. A
// snapshot that fails partway adds its rows but prunes none, and also gives 0.
int RefreshProcessList(HWND hList);

// Adds a row on top for the record's process unless one carries its id already: 1 when a row
// was added; 0 when hList is null, the row exists or the insertion fails.
int AddProcessRow(HWND hList, const PROCESSENTRY32* pRecord);

// Deletes every row whose id is not among seenPids: slot 0 always counts, later slots up to
// the first zero slot. Returns 1.
int PruneProcessRows(HWND hList, const DWORD* seenPids);
