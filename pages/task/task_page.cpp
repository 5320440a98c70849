// The Task page's dialog procedure. Its first step: the page exists in the tab control and
// takes the state block; the window list and its actions come next.
#include "pages/task/task_page.h"
#include "app/app_state.h"

INT_PTR CALLBACK TaskPageDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_ATTACHSTATE:
        return TRUE;
    }
    return FALSE;
}
