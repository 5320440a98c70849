// The main window's three pages: creating them in the tab control, laying them out, switching
// between them and finding the one of an index.
#pragma once

#include "app/app_state.h"

// Inserts the three tab items and creates and attaches each page; FALSE at the first failure.
BOOL CreatePages(APPSTATE* pState);

// WM_SIZE of the main window: the tab control takes the whole client area, the pages its
// display area; one batch of four moves. Does nothing before the tab control is known.
void LayOutPages(APPSTATE* pState, int cxClient, int cyClient);

// Shows the page of nPage and hides the other two; nothing when nPage is not a page index.
void ShowPageOfIndex(APPSTATE* pState, int nPage);

// The page window of an index, or NULL for any other value.
HWND PageOfIndex(const APPSTATE* pState, int nPage);
