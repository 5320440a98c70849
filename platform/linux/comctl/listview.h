// The list view's per-window record and what its files share: the row and column model,
// geometry, state changes with their notifications, painting and input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../include/w32/comctl.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"

namespace comctl {

struct ListColumn {
    std::string text;  // UTF-8
    int format = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;  // the sub-item whose texts the column shows
};

struct ListRow {
    uint64_t serial = 0;             // identity that survives other rows moving
    std::vector<std::string> texts;  // by sub-item, UTF-8; missing ones are empty
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
};

// Pressing the scroll bar: what the press landed on, for a drag of the thumb.
enum class ScrollPress { None, Thumb };

struct ListViewInfo {
    HWND hwnd = nullptr;
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    uint64_t nextSerial = 1;
    DWORD extendedStyle = 0;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST normalImages = nullptr;
    HFONT font = nullptr;
    int topIndex = 0;            // the first row shown under the header
    bool hasFocus = false;
    bool scrollBarShown = false;
    bool clickPending = false;   // the left button went down in the client area
    POINT clickPoint{0, 0};
    int clickRow = -1;
    ScrollPress scrollPress = ScrollPress::None;
    int thumbGrabOffset = 0;     // from the thumb's top to the pointer, while dragging
    int wheelRemainder = 0;      // wheel movement below one notch
};

// Registers "SysListView32" as a global class; a second call changes nothing.
void RegisterListViewClass();

ListViewInfo* InfoOf(HWND hwnd);
DWORD StyleOf(const ListViewInfo* info);
int RowCount(const ListViewInfo* info);
bool ValidRow(const ListViewInfo* info, WPARAM row);
HFONT FontOf(const ListViewInfo* info);
// The size of the small images when the list has a live small image list.
bool SmallImageSize(const ListViewInfo* info, SIZE* size);
// The text a caller passes, as kept inside; null and the callback marker ((LPWSTR)-1) read as
// empty.
std::string TextFromCaller(LPCWSTR text);
// Text width in the list's font.
int TextWidth(HWND hwnd, const ListViewInfo* info, const std::string& text);

// Notifications to the parent. Each returns false when the list went away meanwhile, after
// which the caller touches nothing of it.
bool NotifyParent(HWND hwnd, UINT code);
bool NotifyItemActivate(HWND hwnd, UINT code, int row, POINT point);

// State changes. The one place that changes a row's state: LVS_SINGLESEL keeps one selected
// row and one row at most has the focus; every row that changes sends LVN_ITEMCHANGED.
// Returns false when the list went away meanwhile.
bool ChangeRowState(HWND hwnd, int row, UINT state, UINT mask);
// Selects and focuses one row alone, as a click or a key does; -1 clears the selection.
bool SelectOnly(HWND hwnd, int row);
int FocusedRow(const ListViewInfo* info);
int FirstSelectedRow(const ListViewInfo* info);

// Geometry (client coordinates).
inline constexpr int kCellPadding = 4;  // between a cell's sides and its text
inline constexpr int kIconMargin = 2;   // before a row's icon
// DT_LEFT, DT_RIGHT or DT_CENTER for a column's texts; the first column is always left-aligned.
UINT CellAlignment(const ListViewInfo* info, size_t column);
// Where the client area starts inside the window (past the border).
POINT ClientOriginInWindow(HWND hwnd);
int HeaderHeight(const ListViewInfo* info);
int RowHeight(const ListViewInfo* info);
int CountPerPage(const ListViewInfo* info);
int TotalColumnWidth(const ListViewInfo* info);
int ColumnLeft(const ListViewInfo* info, int column);
// The space before column 0's text: the icon and its margins when there is a small image list.
int IconLead(const ListViewInfo* info);
RECT RowBounds(const ListViewInfo* info, int row);
// Column 0's text area of a row, and its label (the text's own width, as a selection shows it).
RECT RowLabel(HWND hwnd, const ListViewInfo* info, int row, bool textOnly);
RECT RowIcon(const ListViewInfo* info, int row);
// The row under a client point, or -1 (header, empty space, outside the clickable part).
int RowAt(const ListViewInfo* info, POINT point);

// Scrolling.
int MaxTopIndex(const ListViewInfo* info);
void ScrollTo(HWND hwnd, ListViewInfo* info, int top);
bool EnsureRowVisible(HWND hwnd, ListViewInfo* info, int row);
// Shows or hides the scroll bar as the rows need, and keeps the top index in range.
void UpdateScrollBar(HWND hwnd, ListViewInfo* info);
// The bar's parts in window coordinates.
struct ScrollBarParts {
    RECT bar, upArrow, downArrow, track, thumb;
};
bool ScrollBarGeometry(HWND hwnd, const ListViewInfo* info, ScrollBarParts* parts);
// The top index for a thumb whose top edge is at `thumbTop` (window coordinates).
int TopIndexForThumb(const ListViewInfo* info, const ScrollBarParts& parts, int thumbTop);
inline constexpr LRESULT kHitVerticalScroll = 7;  // HTVSCROLL

// Messages, by concern.
LRESULT OnInsertColumn(HWND hwnd, ListViewInfo* info, WPARAM index, const LVCOLUMNW* column);
LRESULT OnGetColumn(const ListViewInfo* info, WPARAM index, LVCOLUMNW* column);
LRESULT OnSetColumnWidth(HWND hwnd, ListViewInfo* info, WPARAM index, LPARAM lParam);
LRESULT OnGetColumnWidth(const ListViewInfo* info, WPARAM index);

LRESULT OnInsertItem(HWND hwnd, ListViewInfo* info, const LVITEMW* item);
LRESULT OnSetItem(HWND hwnd, ListViewInfo* info, const LVITEMW* item);
LRESULT OnGetItem(const ListViewInfo* info, LVITEMW* item);
LRESULT OnSetItemText(HWND hwnd, ListViewInfo* info, WPARAM row, const LVITEMW* item);
LRESULT OnGetItemText(const ListViewInfo* info, WPARAM row, LVITEMW* item);
LRESULT OnDeleteItem(HWND hwnd, ListViewInfo* info, WPARAM row);
LRESULT OnDeleteAllItems(HWND hwnd, ListViewInfo* info);
LRESULT OnGetNextItem(const ListViewInfo* info, WPARAM start, LPARAM flags);
LRESULT OnGetItemState(const ListViewInfo* info, WPARAM row, LPARAM mask);
LRESULT OnSetItemState(HWND hwnd, WPARAM row, const LVITEMW* item);
LRESULT OnFindItem(const ListViewInfo* info, WPARAM start, const LVFINDINFOW* find);
LRESULT OnGetSelectedCount(const ListViewInfo* info);
LRESULT OnGetItemRect(HWND hwnd, const ListViewInfo* info, WPARAM row, RECT* rc);

void PaintHeader(HDC hdc, HWND hwnd, const ListViewInfo* info);
void OnPaint(HWND hwnd, ListViewInfo* info);
void PaintScrollBar(HWND hwnd, const ListViewInfo* info);

void OnLeftButtonDown(HWND hwnd, ListViewInfo* info, LPARAM lParam);
void OnLeftButtonUp(HWND hwnd, ListViewInfo* info, LPARAM lParam);
void OnLeftButtonDoubleClick(HWND hwnd, ListViewInfo* info, LPARAM lParam);
void OnMouseMove(HWND hwnd, ListViewInfo* info, LPARAM lParam);
void OnCaptureLost(ListViewInfo* info);
void OnScrollBarPress(HWND hwnd, ListViewInfo* info, LPARAM screenPoint);
void OnMouseWheel(HWND hwnd, ListViewInfo* info, WPARAM wParam);
void OnKeyDown(HWND hwnd, ListViewInfo* info, WPARAM key);

}  // namespace comctl
