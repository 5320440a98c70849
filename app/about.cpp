// The About box, opened by the help button in the main window's caption.
#include "app/about.h"
#include "app/resources.h"
#include "resource.h"

void ShowAboutBox(APPSTATE* pState)
{
    LPCDLGTEMPLATEW pTemplate = LoadDialogTemplate(pState->hInstance, IDD_ABOUT);
    if (pTemplate == NULL)
        return;
    DialogBoxIndirectParamW(pState->hInstance, pTemplate, pState->hwndMain, AboutDlgProc, 0);
}

INT_PTR CALLBACK AboutDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CLOSE:
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}
