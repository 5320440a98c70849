// Where the list view's parts lie: the header's and the rows' heights from the font and the
// small icons, rows and their icon and label rectangles, hit testing, and vertical scrolling
// with the scroll bar that the list keeps beside its client area.
#include <algorithm>

#include "../gdi/font.h"
#include "listview.h"

namespace comctl {

namespace {

constexpr int kHeaderPaddingY = 3;  // above and below a title
constexpr int kRowPaddingY = 1;     // above and below a row's tallest part
constexpr int kMinimumThumb = 8;

int TextHeight(const ListViewInfo* info)
{
    gdi::FontMetrics metrics;
    return gdi::GetFontMetrics(FontOf(info), &metrics) ? metrics.height : 16;
}

int ClientHeight(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return client.bottom;
}

int RowTop(const ListViewInfo* info, int row)
{
    return HeaderHeight(info) + (row - info->topIndex) * RowHeight(info);
}

// Asks for the frame to be drawn again: the bar lives outside the client area.
void RedrawScrollBar(HWND hwnd)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME);
}

}  // namespace

UINT CellAlignment(const ListViewInfo* info, size_t column)
{
    if (column == 0 || column >= info->columns.size())
        return DT_LEFT;
    switch (info->columns[column].format & (LVCFMT_RIGHT | LVCFMT_CENTER)) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

POINT ClientOriginInWindow(HWND hwnd)
{
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return POINT{origin.x - window.left, origin.y - window.top};
}

int HeaderHeight(const ListViewInfo* info)
{
    if (StyleOf(info) & LVS_NOCOLUMNHEADER)
        return 0;
    return TextHeight(info) + 2 * kHeaderPaddingY;
}

int RowHeight(const ListViewInfo* info)
{
    int tallest = TextHeight(info);
    SIZE icon{0, 0};
    if (SmallImageSize(info, &icon))
        tallest = std::max<int>(tallest, icon.cy);
    return tallest + 2 * kRowPaddingY;
}

int CountPerPage(const ListViewInfo* info)
{
    int space = ClientHeight(info->hwnd) - HeaderHeight(info);
    return space > 0 ? space / RowHeight(info) : 0;
}

int TotalColumnWidth(const ListViewInfo* info)
{
    return ColumnLeft(info, static_cast<int>(info->columns.size()));
}

int ColumnLeft(const ListViewInfo* info, int column)
{
    int left = 0;
    for (int index = 0; index < column && index < static_cast<int>(info->columns.size()); ++index)
        left += info->columns[static_cast<size_t>(index)].width;
    return left;
}

int IconLead(const ListViewInfo* info)
{
    SIZE icon{0, 0};
    return SmallImageSize(info, &icon) ? kIconMargin + icon.cx : 0;
}

RECT RowBounds(const ListViewInfo* info, int row)
{
    int top = RowTop(info, row);
    return RECT{0, top, TotalColumnWidth(info), top + RowHeight(info)};
}

RECT RowIcon(const ListViewInfo* info, int row)
{
    int top = RowTop(info, row);
    SIZE icon{0, 0};
    if (!SmallImageSize(info, &icon))
        return RECT{0, top, 0, top + RowHeight(info)};
    return RECT{kIconMargin, top, kIconMargin + icon.cx, top + RowHeight(info)};
}

RECT RowLabel(HWND hwnd, const ListViewInfo* info, int row, bool textOnly)
{
    int top = RowTop(info, row);
    int left = IconLead(info);
    int columnRight = info->columns.empty() ? left : std::max(left, info->columns[0].width);
    RECT label{left, top, columnRight, top + RowHeight(info)};
    if (textOnly) {
        const ListRow& item = info->rows[static_cast<size_t>(row)];
        size_t subItem = info->columns.empty() ? 0 : static_cast<size_t>(info->columns[0].subItem);
        int width = subItem < item.texts.size() ? TextWidth(hwnd, info, item.texts[subItem]) : 0;
        label.right = std::min<LONG>(label.right, left + width + 2 * kCellPadding);
    }
    return label;
}

// With LVS_EX_FULLROWSELECT the whole width of the columns is the row; else only the first
// column (icon and label) is.
int RowAt(const ListViewInfo* info, POINT point)
{
    int header = HeaderHeight(info);
    if (point.y < header || point.x < 0)
        return -1;
    int row = info->topIndex + (point.y - header) / RowHeight(info);
    if (row >= RowCount(info))
        return -1;
    int right = (info->extendedStyle & LVS_EX_FULLROWSELECT) ? TotalColumnWidth(info)
                : info->columns.empty()                       ? 0
                                                              : info->columns[0].width;
    return point.x < right ? row : -1;
}

int MaxTopIndex(const ListViewInfo* info)
{
    return std::max(0, RowCount(info) - CountPerPage(info));
}

void ScrollTo(HWND hwnd, ListViewInfo* info, int top)
{
    top = std::clamp(top, 0, MaxTopIndex(info));
    if (top == info->topIndex)
        return;
    info->topIndex = top;
    InvalidateRect(hwnd, nullptr, TRUE);
    RedrawScrollBar(hwnd);
}

bool EnsureRowVisible(HWND hwnd, ListViewInfo* info, int row)
{
    if (row < 0 || row >= RowCount(info))
        return false;
    int perPage = std::max(1, CountPerPage(info));
    if (row < info->topIndex)
        ScrollTo(hwnd, info, row);
    else if (row >= info->topIndex + perPage)
        ScrollTo(hwnd, info, row - perPage + 1);
    return true;
}

void UpdateScrollBar(HWND hwnd, ListViewInfo* info)
{
    bool needed = RowCount(info) > CountPerPage(info);
    if (needed != info->scrollBarShown) {
        info->scrollBarShown = needed;
        DWORD style = StyleOf(info);
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(needed ? style | WS_VSCROLL : style & ~WS_VSCROLL));
        // The client area narrows or widens; WM_SIZE comes back here with the same answer.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        info = InfoOf(hwnd);
        if (!info)
            return;
    }
    if (info->topIndex > MaxTopIndex(info)) {
        info->topIndex = MaxTopIndex(info);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    RedrawScrollBar(hwnd);
}

bool ScrollBarGeometry(HWND hwnd, const ListViewInfo* info, ScrollBarParts* parts)
{
    if (!info->scrollBarShown)
        return false;
    RECT client;
    GetClientRect(hwnd, &client);
    POINT origin = ClientOriginInWindow(hwnd);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    RECT bar{origin.x + client.right, origin.y, origin.x + client.right + width, origin.y + client.bottom};
    int arrow = std::min<int>(width, (bar.bottom - bar.top) / 2);
    parts->bar = bar;
    parts->upArrow = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
    parts->downArrow = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    parts->track = RECT{bar.left, parts->upArrow.bottom, bar.right, parts->downArrow.top};
    parts->thumb = RECT{bar.left, parts->track.top, bar.right, parts->track.top};  // none
    int trackLength = parts->track.bottom - parts->track.top;
    int count = RowCount(info);
    int perPage = CountPerPage(info);
    if (count <= perPage || trackLength < kMinimumThumb)
        return true;
    int thumbLength = std::clamp(trackLength * perPage / count, kMinimumThumb, trackLength);
    int maxTop = MaxTopIndex(info);
    int offset = maxTop > 0 ? (trackLength - thumbLength) * info->topIndex / maxTop : 0;
    parts->thumb.top = parts->track.top + offset;
    parts->thumb.bottom = parts->thumb.top + thumbLength;
    return true;
}

int TopIndexForThumb(const ListViewInfo* info, const ScrollBarParts& parts, int thumbTop)
{
    int span = (parts.track.bottom - parts.track.top) - (parts.thumb.bottom - parts.thumb.top);
    if (span <= 0)
        return 0;
    int position = std::clamp<int>(thumbTop - parts.track.top, 0, span);
    return (position * MaxTopIndex(info) + span / 2) / span;
}

}  // namespace comctl
