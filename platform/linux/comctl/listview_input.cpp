// The list view's input: a click selects the row under the mouse and focuses the list (NM_CLICK
// when the button comes up), a double click sends NM_DBLCLK, the arrow, Home, End and page keys
// move the selection and keep it in view, the wheel and the scroll bar scroll.
#include <algorithm>

#include "listview.h"

namespace comctl {

namespace {

constexpr int kWheelDelta = 120;    // one notch of the wheel
constexpr int kRowsPerNotch = 3;

POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Gives the list the focus; false when the list went away meanwhile.
bool TakeFocus(HWND hwnd)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    return InfoOf(hwnd) != nullptr;
}

// Selects the row a gesture or a key chose and brings it into view.
bool SelectAndShow(HWND hwnd, int row)
{
    if (!SelectOnly(hwnd, row))
        return false;
    ListViewInfo* info = InfoOf(hwnd);
    if (!info)
        return false;
    if (row >= 0)
        EnsureRowVisible(hwnd, info, row);
    return true;
}

void EndScrollPress(ListViewInfo* info)
{
    info->scrollPress = ScrollPress::None;
}

}  // namespace

// A press on the header does nothing: its titles do not click.
void OnLeftButtonDown(HWND hwnd, ListViewInfo* info, LPARAM lParam)
{
    POINT point = PointOf(lParam);
    if (point.y < HeaderHeight(info))
        return;
    if (!TakeFocus(hwnd))
        return;
    info = InfoOf(hwnd);
    int row = RowAt(info, point);
    if (!SelectAndShow(hwnd, row))
        return;
    info = InfoOf(hwnd);
    if (!info)
        return;
    info->clickPending = true;
    info->clickPoint = point;
    info->clickRow = row;
    SetCapture(hwnd);
}

void OnLeftButtonUp(HWND hwnd, ListViewInfo* info, LPARAM lParam)
{
    (void)lParam;
    if (info->scrollPress != ScrollPress::None) {
        EndScrollPress(info);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return;
    }
    if (!info->clickPending)
        return;
    info->clickPending = false;
    int row = info->clickRow;
    POINT point = info->clickPoint;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    NotifyItemActivate(hwnd, NM_CLICK, row, point);
}

// The first click of the pair has selected the row already; the second makes sure of it, in
// case the parent changed the selection in between, then tells the parent.
void OnLeftButtonDoubleClick(HWND hwnd, ListViewInfo* info, LPARAM lParam)
{
    POINT point = PointOf(lParam);
    if (point.y < HeaderHeight(info))
        return;
    if (!TakeFocus(hwnd))
        return;
    int row = RowAt(InfoOf(hwnd), point);
    if (!SelectAndShow(hwnd, row))
        return;
    NotifyItemActivate(hwnd, NM_DBLCLK, row, point);
}

// Dragging the thumb: the pointer arrives in client coordinates while the list holds the capture.
void OnMouseMove(HWND hwnd, ListViewInfo* info, LPARAM lParam)
{
    if (info->scrollPress != ScrollPress::Thumb)
        return;
    ScrollBarParts parts;
    if (!ScrollBarGeometry(hwnd, info, &parts)) {
        EndScrollPress(info);
        return;
    }
    POINT origin = ClientOriginInWindow(hwnd);
    int pointerY = PointOf(lParam).y + origin.y;
    ScrollTo(hwnd, info, TopIndexForThumb(info, parts, pointerY - info->thumbGrabOffset));
}

void OnCaptureLost(ListViewInfo* info)
{
    info->clickPending = false;
    EndScrollPress(info);
}

// lParam holds the screen point of the press on the bar.
void OnScrollBarPress(HWND hwnd, ListViewInfo* info, LPARAM screenPoint)
{
    ScrollBarParts parts;
    if (!ScrollBarGeometry(hwnd, info, &parts))
        return;
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT point{GET_X_LPARAM(screenPoint) - window.left, GET_Y_LPARAM(screenPoint) - window.top};
    int page = std::max(1, CountPerPage(info));
    if (PtInRect(&parts.upArrow, point)) {
        ScrollTo(hwnd, info, info->topIndex - 1);
    } else if (PtInRect(&parts.downArrow, point)) {
        ScrollTo(hwnd, info, info->topIndex + 1);
    } else if (PtInRect(&parts.thumb, point)) {
        info->scrollPress = ScrollPress::Thumb;
        info->thumbGrabOffset = point.y - parts.thumb.top;
        SetCapture(hwnd);
    } else if (PtInRect(&parts.track, point)) {
        ScrollTo(hwnd, info, info->topIndex + (point.y < parts.thumb.top ? -page : page));
    }
}

// Whole notches scroll three rows each; what is left of a notch waits for the next turn.
void OnMouseWheel(HWND hwnd, ListViewInfo* info, WPARAM wParam)
{
    info->wheelRemainder += static_cast<short>(HIWORD(wParam));
    int notches = info->wheelRemainder / kWheelDelta;
    info->wheelRemainder -= notches * kWheelDelta;
    if (notches)
        ScrollTo(hwnd, info, info->topIndex - notches * kRowsPerNotch);
}

// The keys move from the focused row (else the first selected one). Page keys go to the edge
// of the visible page first, then a page further.
void OnKeyDown(HWND hwnd, ListViewInfo* info, WPARAM key)
{
    int count = RowCount(info);
    if (count == 0)
        return;
    int current = FocusedRow(info);
    if (current < 0)
        current = FirstSelectedRow(info);
    int perPage = std::max(1, CountPerPage(info));
    int step = std::max(1, perPage - 1);
    int firstVisible = info->topIndex;
    int lastVisible = std::min(count - 1, info->topIndex + perPage - 1);
    int target = current;
    switch (key) {
    case VK_UP:
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : std::min(count - 1, current + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        if (current < 0)
            target = 0;
        else if (current > firstVisible && current <= lastVisible)
            target = firstVisible;
        else
            target = std::max(0, current - step);
        break;
    case VK_NEXT:
        if (current < 0)
            target = 0;
        else if (current >= firstVisible && current < lastVisible)
            target = lastVisible;
        else
            target = std::min(count - 1, current + step);
        break;
    case VK_SPACE:
        if (current < 0)
            return;
        break;
    default:
        return;
    }
    SelectAndShow(hwnd, target);
}

}  // namespace comctl
