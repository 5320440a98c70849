// The idle-priority measuring thread and the sampler that turns its CPU time into the load.
#include "sampler/sampler.h"

#define IDLE_STOP_WAIT_MS 3000

volatile LONG g_bStopIdle = 0;
static DWORD g_dwLastTick = 0;
static DWORD g_dwLastIdleMs = 0;

BOOL StartIdleThread(APPSTATE* pState)
{
    DWORD dwThreadId = 0;
    pState->hIdleThread = CreateThread(NULL, 0, IdleThreadProc, pState, CREATE_SUSPENDED, &dwThreadId);
    if (pState->hIdleThread == NULL)
        return FALSE;
    // The lowest priority before the first instruction runs, so the thread only ever takes
    // time that no other thread wants.
    SetThreadPriority(pState->hIdleThread, THREAD_PRIORITY_IDLE);
    ResumeThread(pState->hIdleThread);
    return TRUE;
}

DWORD WINAPI IdleThreadProc(LPVOID pParameter)
{
    // Never blocks and never yields: every slice it receives is time the system had spare.
    while (__atomic_load_n(&g_bStopIdle, __ATOMIC_ACQUIRE) == 0) {
    }
    return 0;
}

static void SetTrayPicture(APPSTATE* pState, int nLoad)
{
    pState->nid.hIcon = pState->hLoadIcon[LoadIconLevel(nLoad)];
    Shell_NotifyIcon(NIM_MODIFY, &pState->nid);
}

void SampleLoad(APPSTATE* pState)
{
    SuspendThread(pState->hIdleThread);
    DWORD dwTick = GetTickCount();

    FILETIME ftCreation = {0, 0};
    FILETIME ftExit = {0, 0};
    FILETIME ftKernel = {0, 0};
    FILETIME ftUser = {0, 0};
    int nLoad = 0;
    DWORD dwIdleMs = 0;
    BOOL bTimesRead = GetThreadTimes(pState->hIdleThread, &ftCreation, &ftExit, &ftKernel, &ftUser);
    if (bTimesRead) {
        dwIdleMs = FileTimesToMs(&ftKernel, &ftUser);
        nLoad = ComputeCpuLoad(g_dwLastTick, g_dwLastIdleMs, dwTick, dwIdleMs);
    }

    SetTrayPicture(pState, nLoad);

    MEMORYSTATUS memoryStatus;
    memset(&memoryStatus, 0, sizeof(memoryStatus));
    memoryStatus.dwLength = sizeof(memoryStatus);
    GlobalMemoryStatus(&memoryStatus);

    PushHistory(pState->cpuHistory, nLoad);
    PushHistory(pState->memHistory, (int)memoryStatus.dwMemoryLoad);

    // A fresh reading, taken while the idle thread is still suspended: the sampler's own time
    // counts neither as elapsed nor as idle time in the next interval. Without a reading of
    // the thread's times this sample stored 0 and the next one starts afresh, as the first
    // one does.
    if (bTimesRead) {
        g_dwLastTick = GetTickCount();
        g_dwLastIdleMs = dwIdleMs;
    } else {
        g_dwLastTick = 0;
        g_dwLastIdleMs = 0;
    }
    ResumeThread(pState->hIdleThread);
}

void StopIdleThread(APPSTATE* pState)
{
    __atomic_store_n(&g_bStopIdle, TRUE, __ATOMIC_RELEASE);
    if (pState->hIdleThread == NULL)
        return;
    ResumeThread(pState->hIdleThread);
    WaitForSingleObject(pState->hIdleThread, IDLE_STOP_WAIT_MS);
}
