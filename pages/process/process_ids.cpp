// A growing set of process ids: appended in any order, sorted once, then looked up by halves.
#include "pages/process/process_ids.h"

#include <stdlib.h>

#define PROCESS_IDS_FIRST_CAPACITY 256

BOOL AddProcessId(PROCESSIDS* pSet, DWORD dwProcessId)
{
    if (pSet->nCount == pSet->nCapacity) {
        int nCapacity = pSet->nCapacity == 0 ? PROCESS_IDS_FIRST_CAPACITY : pSet->nCapacity * 2;
        SIZE_T cbGrown = (SIZE_T)nCapacity * sizeof(DWORD);
        // A block that cannot grow stays as it was, to be freed with the set.
        HLOCAL hGrown = pSet->pIds == NULL ? LocalAlloc(LMEM_FIXED, cbGrown)
                                           : LocalReAlloc((HLOCAL)pSet->pIds, cbGrown, LMEM_MOVEABLE);
        if (hGrown == NULL)
            return FALSE;
        pSet->pIds = (DWORD*)hGrown;
        pSet->nCapacity = nCapacity;
    }
    pSet->pIds[pSet->nCount++] = dwProcessId;
    return TRUE;
}

static int CompareProcessIds(const void* pLeft, const void* pRight)
{
    DWORD dwLeft = *(const DWORD*)pLeft;
    DWORD dwRight = *(const DWORD*)pRight;
    return dwLeft < dwRight ? -1 : dwLeft > dwRight ? 1 : 0;
}

void SortProcessIds(PROCESSIDS* pSet)
{
    // Ids often come in order already (a snapshot in ascending order, rows in the reverse of
    // it): those are kept or turned round instead of sorted.
    BOOL bAscending = TRUE;
    BOOL bDescending = TRUE;
    for (int nIndex = 1; nIndex < pSet->nCount; ++nIndex) {
        bAscending = bAscending && pSet->pIds[nIndex - 1] <= pSet->pIds[nIndex];
        bDescending = bDescending && pSet->pIds[nIndex - 1] >= pSet->pIds[nIndex];
    }
    if (bAscending)
        return;
    if (bDescending) {
        for (int nLow = 0, nHigh = pSet->nCount - 1; nLow < nHigh; ++nLow, --nHigh) {
            DWORD dwId = pSet->pIds[nLow];
            pSet->pIds[nLow] = pSet->pIds[nHigh];
            pSet->pIds[nHigh] = dwId;
        }
        return;
    }
    qsort(pSet->pIds, (size_t)pSet->nCount, sizeof(DWORD), CompareProcessIds);
}

BOOL IsProcessIdAmong(LPARAM processId, const DWORD* pIds, int nCount)
{
    // Item data past 32 bits is no process id.
    if (nCount <= 0 || processId < 0 || (ULONG_PTR)processId > 0xFFFFFFFF)
        return FALSE;
    DWORD dwProcessId = (DWORD)processId;
    return bsearch(&dwProcessId, pIds, (size_t)nCount, sizeof(DWORD), CompareProcessIds) != NULL;
}

void FreeProcessIds(PROCESSIDS* pSet)
{
    if (pSet->pIds != NULL)
        LocalFree((HLOCAL)pSet->pIds);
    pSet->pIds = NULL;
    pSet->nCount = 0;
    pSet->nCapacity = 0;
}
