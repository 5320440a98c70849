// The list view's columns: insertion, reading, widths (with the two automatic sizes) and the
// header row of raised cells that shows their titles.
#include <algorithm>

#include "../common/text.h"
#include "../gdi/edge.h"
#include "listview.h"

namespace comctl {

namespace {

bool ValidColumn(const ListViewInfo* info, WPARAM index)
{
    return index < info->columns.size();
}

// The widest of the column's cell texts, with the cell's padding and, for the first column,
// the icon in front of it.
int ContentWidth(HWND hwnd, const ListViewInfo* info, size_t index)
{
    const ListColumn& column = info->columns[index];
    size_t subItem = static_cast<size_t>(column.subItem);
    int widest = 0;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return 0;
    HGDIOBJ oldFont = SelectObject(hdc, FontOf(info));
    for (const ListRow& row : info->rows) {
        if (subItem >= row.texts.size() || row.texts[subItem].empty())
            continue;
        std::u16string text = common::ToUtf16(row.texts[subItem]);
        SIZE extent{0, 0};
        GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &extent);
        widest = std::max<int>(widest, extent.cx);
    }
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    int lead = index == 0 ? IconLead(info) : 0;
    return lead + widest + 2 * kCellPadding;
}

}  // namespace

LRESULT OnInsertColumn(HWND hwnd, ListViewInfo* info, WPARAM index, const LVCOLUMNW* source)
{
    if (!source || static_cast<INT_PTR>(index) < 0)
        return -1;
    size_t position = std::min<size_t>(index, info->columns.size());
    ListColumn column;
    column.subItem = static_cast<int>(position);
    if (source->mask & LVCF_FMT)
        column.format = source->fmt;
    if (source->mask & LVCF_WIDTH)
        column.width = std::max(source->cx, 0);
    if (source->mask & LVCF_TEXT)
        column.text = TextFromCaller(source->pszText);
    if (source->mask & LVCF_SUBITEM) {
        if (source->iSubItem < 0)
            return -1;
        column.subItem = source->iSubItem;
    }
    info->columns.insert(info->columns.begin() + static_cast<std::ptrdiff_t>(position), column);
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(position);
}

LRESULT OnGetColumn(const ListViewInfo* info, WPARAM index, LVCOLUMNW* target)
{
    if (!target || !ValidColumn(info, index))
        return FALSE;
    const ListColumn& column = info->columns[index];
    if (target->mask & LVCF_FMT)
        target->fmt = column.format;
    if (target->mask & LVCF_WIDTH)
        target->cx = column.width;
    if ((target->mask & LVCF_TEXT) && target->pszText && target->cchTextMax > 0)
        common::CopyToBuffer(common::ToUtf16(column.text), target->pszText, target->cchTextMax);
    if (target->mask & LVCF_SUBITEM)
        target->iSubItem = column.subItem;
    return TRUE;
}

// The width is the low 16 bits of lParam as a signed number: LVSCW_AUTOSIZE fits the cells,
// LVSCW_AUTOSIZE_USEHEADER fits the cells and the title, and on the last column also fills
// the rest of the list. Other negative widths are refused.
LRESULT OnSetColumnWidth(HWND hwnd, ListViewInfo* info, WPARAM index, LPARAM lParam)
{
    if (!ValidColumn(info, index))
        return FALSE;
    int requested = static_cast<short>(LOWORD(lParam));
    int width = requested;
    if (requested == LVSCW_AUTOSIZE) {
        width = ContentWidth(hwnd, info, index);
    } else if (requested == LVSCW_AUTOSIZE_USEHEADER) {
        int title = TextWidth(hwnd, info, info->columns[index].text) + 2 * kCellPadding;
        width = std::max(title, ContentWidth(hwnd, info, index));
        if (index + 1 == info->columns.size()) {
            RECT client;
            GetClientRect(hwnd, &client);
            width = std::max<int>(width, client.right - ColumnLeft(info, static_cast<int>(index)));
        }
    } else if (requested < 0) {
        return FALSE;
    }
    if (info->columns[index].width != width) {
        info->columns[index].width = width;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

LRESULT OnGetColumnWidth(const ListViewInfo* info, WPARAM index)
{
    return ValidColumn(info, index) ? info->columns[index].width : 0;
}

// Raised cells with the titles, then one empty cell over the rest of the width.
void PaintHeader(HDC hdc, HWND hwnd, const ListViewInfo* info)
{
    int height = HeaderHeight(info);
    if (height <= 0)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    int left = 0;
    for (size_t index = 0; index < info->columns.size(); ++index) {
        const ListColumn& column = info->columns[index];
        RECT cell{left, 0, left + column.width, height};
        left = cell.right;
        if (cell.right <= cell.left)
            continue;
        FillRect(hdc, &cell, GetSysColorBrush(COLOR_3DFACE));
        RECT edge = cell;
        gdi::PaintEdge(hdc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
        std::u16string text = common::ToUtf16(column.text);
        RECT area{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
        if (!text.empty() && area.right > area.left)
            DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &area,
                      CellAlignment(info, index) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (left < client.right) {
        RECT rest{left, 0, client.right, height};
        FillRect(hdc, &rest, GetSysColorBrush(COLOR_3DFACE));
        gdi::PaintEdge(hdc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
}

}  // namespace comctl
