// Process ids gathered during one refresh (those of a snapshot, those the rows carry), in a
// block of local memory that grows as they come, then sorted for look-ups.
#pragma once

#include "platform/win32.h"

typedef struct tagPROCESSIDS {
    DWORD* pIds;
    int nCount;
    int nCapacity;
} PROCESSIDS;

// Appends an id, growing the block when it is full: FALSE, with the ids as they were, when it
// cannot grow. The set starts zeroed.
BOOL AddProcessId(PROCESSIDS* pSet, DWORD dwProcessId);

// Puts the ids in ascending order, as IsProcessIdAmong needs them.
void SortProcessIds(PROCESSIDS* pSet);

// Whether item data holds one of nCount ids in ascending order.
BOOL IsProcessIdAmong(LPARAM processId, const DWORD* pIds, int nCount);

// Frees the block; the set is empty again.
void FreeProcessIds(PROCESSIDS* pSet);
