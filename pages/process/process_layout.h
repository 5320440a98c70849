// The Process page's layout: the list fills the page above a bottom row of the memory text and
// the Terminate button, with 5-pixel margins and gaps and no margin under the bottom row.
#pragma once

#include "app/place.h"

#define PROCESS_PAGE_MARGIN 5

// From the page's client size and the Terminate button's current size. Pages too small for
// the bottom row give negative sizes, passed on as computed.
void ComputeProcessPageLayout(int cxPage, int cyPage, int cxButton, int cyButton, PLACE* pList, PLACE* pButton,
                              PLACE* pText);
