// The CPU page's layout, as plain arithmetic.
#include "pages/cpu/cpu_layout.h"

void ComputeCpuPageLayout(int cxPage, int cyPage, int cyText, PLACE* pGraph, PLACE* pText)
{
    pGraph->x = CPU_PAGE_MARGIN;
    pGraph->y = CPU_PAGE_MARGIN;
    pGraph->cx = cxPage - 2 * CPU_PAGE_MARGIN;
    pGraph->cy = cyPage - cyText - 2 * CPU_PAGE_MARGIN;

    pText->x = CPU_PAGE_MARGIN;
    pText->y = cyPage - cyText;
    pText->cx = cxPage - 2 * CPU_PAGE_MARGIN;
    pText->cy = cyText;
}
