// The Task page's layout: the list fills the page above a row of two buttons, Switch at the
// right and Close to its left, both as tall as Switch and flush with the page's bottom edge.
#pragma once

#include "app/place.h"

#define TASK_PAGE_MARGIN 5

// From the page's client size, the Switch button's current width and height and the Close
// button's current width. Pages too small for the margins give negative sizes, passed on as
// computed.
void ComputeTaskPageLayout(int cxPage, int cyPage, int cxSwitch, int cySwitch, int cxClose, PLACE* pList,
                           PLACE* pSwitch, PLACE* pClose);
