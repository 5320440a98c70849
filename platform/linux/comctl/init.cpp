// InitCommonControlsEx: registers the common controls' classes that the flags ask for.
#include "classes.h"
#include "listview.h"

#include "../include/w32/comctl.h"

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    if (picce->dwICC & ICC_TAB_CLASSES)
        comctl::RegisterTabControlClass();
    if (picce->dwICC & ICC_LISTVIEW_CLASSES)
        comctl::RegisterListViewClass();
    return TRUE;
}
