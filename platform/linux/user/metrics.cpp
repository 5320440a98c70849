// System metrics of a handheld screen and the work area, from the display.
#include "../display/display.h"
#include "../include/w32/kernel.h"
#include "nonclient.h"
#include "window.h"

using namespace user;

int WINAPI GetSystemMetrics(int nIndex)
{
    RECT screen = display::ScreenRect();
    switch (nIndex) {
    case SM_CXSCREEN:
        return screen.right - screen.left;
    case SM_CYSCREEN:
        return screen.bottom - screen.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 13;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kBorderWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrameWidth;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 6;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdgeWidth;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 16;
    default:
        return 0;
    }
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    switch (uiAction) {
    case SPI_GETWORKAREA: {
        RECT workArea{};
        if (!pvParam || !display::WorkArea(&workArea)) {
            Fail(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        *static_cast<RECT*>(pvParam) = workArea;
        return TRUE;
    }
    default:
        Fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
