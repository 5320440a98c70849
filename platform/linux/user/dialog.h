// Dialogs built from binary templates: the per-dialog record, creation, and the helpers that
// DefDlgProcW and the modal loop share.
#pragma once

#include "window.h"

namespace user {

struct DialogInfo {
    HFONT font = nullptr;
    bool ownsFont = false;  // made for the template's DS_SETFONT, deleted with the dialog
    int baseX = 0;          // dialog base units of the font
    int baseY = 0;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND savedFocus = nullptr;  // the control that gets the focus back when the dialog is activated
};

// The dialog record of a window, or null for a window that is no dialog.
DialogInfo* DialogOf(Window* window);

// Creates the dialog and its controls and sends WM_INITDIALOG; shows it when the template
// says WS_VISIBLE. Null (and nothing left behind) when the template does not parse or a
// control cannot be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                              LPARAM parameter, bool modal);

// Frees what the dialog record holds (its font) when the dialog goes.
void ReleaseDialogResources(Window* window);

// The next message of a modal loop (a modal dialog's, a move's): false when the loop is to
// end, on WM_QUIT (posted again for the loop outside) or on an error.
bool GetModalLoopMessage(MSG* msg);

// MulDiv's rounding of dialog units to pixels: value * base / divisor, halves away from zero.
int DialogUnitsToPixels(int value, int base, int divisor);

}  // namespace user
