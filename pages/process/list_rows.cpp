// List-view row helpers: walk the rows in index order, read their item data, select by key.
#include "pages/process/list_rows.h"

int GetNextListRow(HWND hList, int iRow)
{
    if (hList == NULL)
        return -1;
    int iNext = (int)SendMessageW(hList, LVM_GETNEXTITEM, (WPARAM)iRow, MAKELPARAM(LVNI_ALL, 0));
    // A vanished window answers 0 to everything: only a row further on continues the walk.
    if (iNext <= iRow)
        return -1;
    return iNext;
}

LPARAM GetListRowParam(HWND hList, int iRow)
{
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.mask = LVIF_PARAM;
    item.iItem = iRow;
    if (!SendMessageW(hList, LVM_GETITEMW, 0, (LPARAM)&item))
        return 0;
    return item.lParam;
}

void SelectListRow(HWND hList, int iRow)
{
    LVITEMW item;
    memset(&item, 0, sizeof(item));
    item.state = LVIS_SELECTED;
    item.stateMask = LVIS_SELECTED;
    SendMessageW(hList, LVM_SETITEMSTATE, (WPARAM)iRow, (LPARAM)&item);
}

LPARAM GetSelectedItemParam(HWND hList)
{
    for (int iRow = GetNextListRow(hList, -1); iRow != -1; iRow = GetNextListRow(hList, iRow)) {
        if (SendMessageW(hList, LVM_GETITEMSTATE, (WPARAM)iRow, LVIS_SELECTED) != 0)
            return GetListRowParam(hList, iRow);
    }
    return 0;
}

void SelectItemByParam(HWND hList, LPARAM key)
{
    for (int iRow = GetNextListRow(hList, -1); iRow != -1; iRow = GetNextListRow(hList, iRow)) {
        if (GetListRowParam(hList, iRow) == key)
            SelectListRow(hList, iRow);
    }
}
