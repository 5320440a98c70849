// The CPU page's layout: the graph fills the page above the text with 5-pixel margins, the
// text keeps its height and sits flush with the page's bottom edge.
#pragma once

#include "app/place.h"

#define CPU_PAGE_MARGIN 5

// From the page's client size and the text control's current height. Pages too small for
// the margins give negative sizes, passed on as computed.
void ComputeCpuPageLayout(int cxPage, int cyPage, int cyText, PLACE* pGraph, PLACE* pText);
