// The sampler's arithmetic, kept apart from the platform so that it can be checked alone.
#include "sampler/load_math.h"

DWORD FileTimesToMs(const FILETIME* pKernel, const FILETIME* pUser)
{
    ULONGLONG kernel = ((ULONGLONG)pKernel->dwHighDateTime << 32) | pKernel->dwLowDateTime;
    ULONGLONG user = ((ULONGLONG)pUser->dwHighDateTime << 32) | pUser->dwLowDateTime;
    return (DWORD)((kernel + user) / 10000);
}

int ComputeCpuLoad(DWORD dwLastTick, DWORD dwLastIdleMs, DWORD dwTick, DWORD dwIdleMs)
{
    if (dwLastTick == 0 && dwLastIdleMs == 0)
        return 0;
    if (dwTick == dwLastTick)
        return 0;
    DWORD dwIdleShare = (dwIdleMs * 100 - dwLastIdleMs * 100) / (dwTick - dwLastTick);
    return (int)(100 - dwIdleShare);
}

int LoadIconLevel(int nLoad)
{
    // The unsigned product sends most negative loads above 11, but a few far below zero wrap
    // back into 0..11; the explicit test keeps every negative load on the empty icon.
    if (nLoad < 0)
        return 0;
    DWORD dwLevel = (DWORD)nLoad * 11 / 100;
    return dwLevel > 11 ? 0 : (int)dwLevel;
}

void ResetHistory(signed char* pHistory)
{
    memset(pHistory, HISTORY_EMPTY & 0xFF, HISTORY_LENGTH);
    pHistory[0] = 0;
}

void PushHistory(signed char* pHistory, int nValue)
{
    memmove(pHistory + 1, pHistory, HISTORY_LENGTH - 1);
    pHistory[0] = (signed char)(nValue & 0xFF);
}
