// Finding the program's dialog templates among its resources.
#pragma once

#include "platform/win32.h"

// The dialog template with the given id, or NULL when it cannot be found or loaded.
LPCDLGTEMPLATEW LoadDialogTemplate(HINSTANCE hInstance, int nId);
