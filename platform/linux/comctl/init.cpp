// InitCommonControlsEx: registers the common controls' classes that the flags ask for.
#include "classes.h"

#include "../include/w32/comctl.h"

// The list view is not built yet: ICC_LISTVIEW_CLASSES is accepted and registers nothing, so
// creating a "SysListView32" window still fails.
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce)
{
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    if (picce->dwICC & ICC_TAB_CLASSES)
        comctl::RegisterTabControlClass();
    return TRUE;
}
