// The Task page's layout, as plain arithmetic.
#include "pages/task/task_layout.h"

void ComputeTaskPageLayout(int cxPage, int cyPage, int cxSwitch, int cySwitch, int cxClose, PLACE* pList,
                           PLACE* pSwitch, PLACE* pClose)
{
    pList->x = TASK_PAGE_MARGIN;
    pList->y = TASK_PAGE_MARGIN;
    pList->cx = cxPage - 2 * TASK_PAGE_MARGIN;
    pList->cy = cyPage - cySwitch - 2 * TASK_PAGE_MARGIN;

    pSwitch->x = cxPage - cxSwitch - TASK_PAGE_MARGIN;
    pSwitch->y = cyPage - cySwitch;
    pSwitch->cx = cxSwitch;
    pSwitch->cy = cySwitch;

    // Close keeps its width but takes Switch's height, one margin to Switch's left.
    pClose->x = cxPage - cxClose - cxSwitch - 2 * TASK_PAGE_MARGIN;
    pClose->y = cyPage - cySwitch;
    pClose->cx = cxClose;
    pClose->cy = cySwitch;
}
