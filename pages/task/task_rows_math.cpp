// The arithmetic of the task list's reconcile, on plain values.
#include "pages/task/task_rows_math.h"

BOOL IsTaskWindowSeen(const HWND* pSeenWindows, HWND window)
{
    if (window == NULL)
        return FALSE;
    for (int iSlot = 0; iSlot < TASK_WINDOW_SLOTS && pSeenWindows[iSlot] != NULL; ++iSlot) {
        if (pSeenWindows[iSlot] == window)
            return TRUE;
    }
    return FALSE;
}

BOOL IsOwnTaskImage(int iImage, int iDefaultImage)
{
    return iImage != iDefaultImage && iImage >= 0;
}

int ImageIndexAfterRemoval(int iImage, int iRemoved)
{
    return iImage >= iRemoved ? iImage - 1 : iImage;
}
