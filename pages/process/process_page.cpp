// The Process page's dialog procedure. Its first step: the page exists in the tab control and
// takes the state block; the list, the memory line and termination come next.
#include "pages/process/process_page.h"
#include "app/app_state.h"

INT_PTR CALLBACK ProcessPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_ATTACHSTATE:
        return TRUE;
    }
    return FALSE;
}
