// The Process page's layout, as plain arithmetic.
#include "pages/process/process_layout.h"

void ComputeProcessPageLayout(int cxPage, int cyPage, int cxButton, int cyButton, PLACE* pList, PLACE* pButton,
                              PLACE* pText)
{
    pList->x = PROCESS_PAGE_MARGIN;
    pList->y = PROCESS_PAGE_MARGIN;
    pList->cx = cxPage - 2 * PROCESS_PAGE_MARGIN;
    pList->cy = cyPage - cyButton - 2 * PROCESS_PAGE_MARGIN;

    pButton->x = cxPage - cxButton - PROCESS_PAGE_MARGIN;
    pButton->y = cyPage - cyButton;
    pButton->cx = cxButton;
    pButton->cy = cyButton;

    pText->x = PROCESS_PAGE_MARGIN;
    pText->y = cyPage - cyButton;
    pText->cx = cxPage - cxButton - 3 * PROCESS_PAGE_MARGIN;
    pText->cy = cyButton;
}
