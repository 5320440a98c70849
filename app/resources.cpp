// Finding the program's dialog templates among its resources.
#include "app/resources.h"

LPCDLGTEMPLATEW LoadDialogTemplate(HINSTANCE hInstance, int nId)
{
    HRSRC hResource = FindResourceW(hInstance, MAKEINTRESOURCE(nId), RT_DIALOG);
    if (hResource == NULL)
        return NULL;
    HGLOBAL hTemplate = LoadResource(hInstance, hResource);
    if (hTemplate == NULL)
        return NULL;
    // On desktop Windows the loaded resource is reached through LockResource; the call
    // merely hands back the same address where the loaded handle is already a pointer.
    return (LPCDLGTEMPLATEW)LockResource(hTemplate);
}
