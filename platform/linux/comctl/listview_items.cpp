// The list view's rows: insertion, reading and writing items and sub-item texts, deletion,
// walking by state, selection state, searching by item data or text, and item rectangles.
#include <algorithm>

#include "../common/text.h"
#include "listview.h"

namespace comctl {

namespace {

// A sub-item that can hold text: the item's own (0) or one that a column shows.
bool ValidSubItem(const ListViewInfo* info, int subItem)
{
    if (subItem == 0)
        return true;
    if (subItem < 0)
        return false;
    return std::any_of(info->columns.begin(), info->columns.end(),
                       [&](const ListColumn& column) { return column.subItem == subItem; });
}

const std::string& TextOf(const ListRow& row, int subItem)
{
    static const std::string empty;
    size_t index = static_cast<size_t>(subItem);
    return index < row.texts.size() ? row.texts[index] : empty;
}

void SetText(ListRow* row, int subItem, std::string text)
{
    size_t index = static_cast<size_t>(subItem);
    if (row->texts.size() <= index)
        row->texts.resize(index + 1);
    row->texts[index] = std::move(text);
}

int IndexOfSerial(const ListViewInfo* info, uint64_t serial)
{
    for (size_t index = 0; index < info->rows.size(); ++index)
        if (info->rows[index].serial == serial)
            return static_cast<int>(index);
    return -1;
}

// Repaints a row and everything below it (rows moved).
void InvalidateFrom(HWND hwnd, const ListViewInfo* info, int row)
{
    RECT client;
    GetClientRect(hwnd, &client);
    client.top = std::max<LONG>(HeaderHeight(info), RowBounds(info, row).top);
    InvalidateRect(hwnd, &client, TRUE);
}

void InvalidateRow(HWND hwnd, const ListViewInfo* info, int row)
{
    RECT bounds = RowBounds(info, row);
    bounds.right = 0x7FFF;
    InvalidateRect(hwnd, &bounds, TRUE);
}

// Case-insensitive for ASCII letters, as list searches compare.
char16_t Folded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool TextMatches(const std::string& itemText, std::u16string_view wanted, bool partial)
{
    std::u16string text = common::ToUtf16(itemText);
    if (partial ? text.size() < wanted.size() : text.size() != wanted.size())
        return false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (Folded(text[i]) != Folded(wanted[i]))
            return false;
    return true;
}

bool RowMatches(const ListRow& row, const LVFINDINFOW* find)
{
    if (find->flags & LVFI_PARAM)
        return row.param == find->lParam;
    if (!find->psz)
        return false;
    return TextMatches(TextOf(row, 0), common::View(find->psz), (find->flags & LVFI_PARTIAL) != 0);
}

}  // namespace

// An index past the end appends; the new row's state goes through the state change, so
// LVS_SINGLESEL and the single focus hold and the parent hears of it.
LRESULT OnInsertItem(HWND hwnd, ListViewInfo* info, const LVITEMW* source)
{
    if (!source || source->iItem < 0 || source->iSubItem != 0)
        return -1;
    int position = std::min(source->iItem, RowCount(info));
    ListRow row;
    row.serial = info->nextSerial++;
    if (source->mask & LVIF_TEXT)
        SetText(&row, 0, TextFromCaller(source->pszText));
    if (source->mask & LVIF_IMAGE)
        row.image = source->iImage;
    if (source->mask & LVIF_PARAM)
        row.param = source->lParam;
    uint64_t serial = row.serial;
    UINT state = (source->mask & LVIF_STATE) ? source->state & source->stateMask : 0;
    info->rows.insert(info->rows.begin() + position, std::move(row));
    UpdateScrollBar(hwnd, info);
    if (!(info = InfoOf(hwnd)))
        return position;
    InvalidateFrom(hwnd, info, position);
    if (state && !ChangeRowState(hwnd, position, state, state))
        return position;
    info = InfoOf(hwnd);
    int now = info ? IndexOfSerial(info, serial) : -1;
    return now >= 0 ? now : position;
}

LRESULT OnSetItem(HWND hwnd, ListViewInfo* info, const LVITEMW* source)
{
    if (!source || !ValidRow(info, static_cast<WPARAM>(static_cast<INT_PTR>(source->iItem))) ||
        !ValidSubItem(info, source->iSubItem))
        return FALSE;
    ListRow& row = info->rows[static_cast<size_t>(source->iItem)];
    if (source->mask & LVIF_TEXT)
        SetText(&row, source->iSubItem, TextFromCaller(source->pszText));
    if (source->iSubItem == 0) {
        // Image, item data and state belong to the item, not to its sub-items.
        if (source->mask & LVIF_IMAGE)
            row.image = source->iImage;
        if (source->mask & LVIF_PARAM)
            row.param = source->lParam;
    }
    InvalidateRow(hwnd, info, source->iItem);
    if (source->iSubItem == 0 && (source->mask & LVIF_STATE))
        ChangeRowState(hwnd, source->iItem, source->state, source->stateMask);
    return TRUE;
}

LRESULT OnGetItem(const ListViewInfo* info, LVITEMW* target)
{
    if (!target || !ValidRow(info, static_cast<WPARAM>(static_cast<INT_PTR>(target->iItem))) || target->iSubItem < 0)
        return FALSE;
    const ListRow& row = info->rows[static_cast<size_t>(target->iItem)];
    if ((target->mask & LVIF_TEXT) && target->pszText && target->cchTextMax > 0)
        common::CopyToBuffer(common::ToUtf16(TextOf(row, target->iSubItem)), target->pszText, target->cchTextMax);
    if (target->mask & LVIF_IMAGE)
        target->iImage = row.image;
    if (target->mask & LVIF_PARAM)
        target->lParam = row.param;
    if (target->mask & LVIF_STATE)
        target->state = row.state & target->stateMask;
    return TRUE;
}

LRESULT OnSetItemText(HWND hwnd, ListViewInfo* info, WPARAM index, const LVITEMW* source)
{
    if (!source || !ValidRow(info, index) || !ValidSubItem(info, source->iSubItem))
        return FALSE;
    SetText(&info->rows[index], source->iSubItem, TextFromCaller(source->pszText));
    InvalidateRow(hwnd, info, static_cast<int>(index));
    return TRUE;
}

// Returns the characters copied.
LRESULT OnGetItemText(const ListViewInfo* info, WPARAM index, LVITEMW* target)
{
    if (!target || !target->pszText || target->cchTextMax <= 0)
        return 0;
    if (!ValidRow(info, index) || target->iSubItem < 0) {
        target->pszText[0] = 0;
        return 0;
    }
    return common::CopyToBuffer(common::ToUtf16(TextOf(info->rows[index], target->iSubItem)), target->pszText,
                                target->cchTextMax);
}

// The rows behind move up by one; the deleted row's selection and focus go with it.
LRESULT OnDeleteItem(HWND hwnd, ListViewInfo* info, WPARAM index)
{
    if (!ValidRow(info, index))
        return FALSE;
    InvalidateFrom(hwnd, info, static_cast<int>(index));
    info->rows.erase(info->rows.begin() + static_cast<std::ptrdiff_t>(index));
    UpdateScrollBar(hwnd, info);
    return TRUE;
}

LRESULT OnDeleteAllItems(HWND hwnd, ListViewInfo* info)
{
    info->rows.clear();
    info->topIndex = 0;
    UpdateScrollBar(hwnd, info);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// From -1 the walk starts at row 0, from row i at i + 1; -1 after the last match.
LRESULT OnGetNextItem(const ListViewInfo* info, WPARAM start, LPARAM flags)
{
    int from = static_cast<int>(static_cast<INT_PTR>(start));
    if (from < -1)
        from = -1;
    UINT wanted = static_cast<UINT>(flags) & (LVNI_SELECTED | LVNI_FOCUSED);
    UINT wantedState = ((wanted & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((wanted & LVNI_FOCUSED) ? LVIS_FOCUSED : 0);
    for (int row = from + 1; row < RowCount(info); ++row)
        if ((info->rows[static_cast<size_t>(row)].state & wantedState) == wantedState)
            return row;
    return -1;
}

LRESULT OnGetItemState(const ListViewInfo* info, WPARAM index, LPARAM mask)
{
    if (!ValidRow(info, index))
        return 0;
    return static_cast<LRESULT>(info->rows[index].state & static_cast<UINT>(mask));
}

// wParam -1 applies the change to every row; there, selecting all rows of a single-selection
// list and focusing all rows are left out, since only one row may have either.
LRESULT OnSetItemState(HWND hwnd, WPARAM index, const LVITEMW* source)
{
    ListViewInfo* info = InfoOf(hwnd);
    if (!source || !info)
        return FALSE;
    if (static_cast<INT_PTR>(index) != -1) {
        if (!ValidRow(info, index))
            return FALSE;
        ChangeRowState(hwnd, static_cast<int>(index), source->state, source->stateMask);
        return TRUE;
    }
    UINT mask = source->stateMask;
    if ((source->state & LVIS_SELECTED) && (StyleOf(info) & LVS_SINGLESEL))
        mask &= ~LVIS_SELECTED;
    if (source->state & LVIS_FOCUSED)
        mask &= ~LVIS_FOCUSED;
    std::vector<uint64_t> serials;
    for (const ListRow& row : info->rows)
        serials.push_back(row.serial);
    for (uint64_t serial : serials) {
        info = InfoOf(hwnd);
        if (!info)
            break;
        int row = IndexOfSerial(info, serial);
        if (row >= 0 && !ChangeRowState(hwnd, row, source->state, mask))
            break;
    }
    return TRUE;
}

// wParam -1 searches from row 0, else from the row after it; LVFI_WRAP goes on from the top.
LRESULT OnFindItem(const ListViewInfo* info, WPARAM start, const LVFINDINFOW* find)
{
    if (!find || !(find->flags & (LVFI_PARAM | LVFI_STRING | LVFI_PARTIAL)))
        return -1;
    int count = RowCount(info);
    int first = static_cast<int>(static_cast<INT_PTR>(start)) + 1;
    if (first < 0)
        first = 0;
    for (int row = first; row < count; ++row)
        if (RowMatches(info->rows[static_cast<size_t>(row)], find))
            return row;
    if (find->flags & LVFI_WRAP)
        for (int row = 0; row < std::min(first, count); ++row)
            if (RowMatches(info->rows[static_cast<size_t>(row)], find))
                return row;
    return -1;
}

LRESULT OnGetSelectedCount(const ListViewInfo* info)
{
    return std::count_if(info->rows.begin(), info->rows.end(),
                         [](const ListRow& row) { return (row.state & LVIS_SELECTED) != 0; });
}

// rc->left chooses the part: LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS.
LRESULT OnGetItemRect(HWND hwnd, const ListViewInfo* info, WPARAM index, RECT* rc)
{
    if (!rc || !ValidRow(info, index))
        return FALSE;
    int row = static_cast<int>(index);
    switch (rc->left) {
    case LVIR_BOUNDS:
        *rc = RowBounds(info, row);
        return TRUE;
    case LVIR_ICON:
        *rc = RowIcon(info, row);
        return TRUE;
    case LVIR_LABEL:
        *rc = RowLabel(hwnd, info, row, false);
        return TRUE;
    case LVIR_SELECTBOUNDS: {
        if (info->extendedStyle & LVS_EX_FULLROWSELECT) {
            *rc = RowBounds(info, row);
            return TRUE;
        }
        RECT icon = RowIcon(info, row);
        RECT label = RowLabel(hwnd, info, row, false);
        *rc = RECT{icon.left, label.top, label.right, label.bottom};
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace comctl
