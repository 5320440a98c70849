// The module globals shared across the program's files and the set-up of the state block.
#include "app/app_state.h"
#include "sampler/sampler.h"

HINSTANCE g_hInstance = NULL;
BOOL g_bStartHidden = FALSE;

void SetUpAppState(APPSTATE* pState, HWND hwndMain)
{
    pState->hwndMain = hwndMain;
    __atomic_store_n(&g_bStopIdle, FALSE, __ATOMIC_SEQ_CST);
    pState->uInterval = SAMPLE_INTERVAL_MS;
    pState->hInstance = g_hInstance;
    ResetHistory(pState->cpuHistory);
    ResetHistory(pState->memHistory);
}
