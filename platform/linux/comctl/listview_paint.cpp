// Painting the list view: white rows under the header, each cell's text clipped to its column,
// the small icon before the first column's text, the selection in the highlight colours (the
// whole row with LVS_EX_FULLROWSELECT, else the first label), a focus rectangle on the focused
// row, and the scroll bar beside the client area.
#include <algorithm>

#include "../common/text.h"
#include "../gdi/device_context.h"
#include "../gdi/device_state.h"
#include "../gdi/edge.h"
#include "listview.h"

namespace comctl {

namespace {

// Limits drawing on a device context to a rectangle (logical coordinates) for as long as it
// lives; the context's own clip comes back afterwards.
class ClipScope {
public:
    ClipScope(HDC hdc, const RECT& area) : hdc_(hdc)
    {
        std::shared_ptr<gdi::DeviceContextState> dc = gdi::FindDeviceContext(hdc);
        if (!dc)
            return;
        origin_ = dc->origin;
        clip_ = dc->clip;
        active_ = gdi::SetDeviceContextArea(hdc, origin_, gdi::IntersectRects(clip_, gdi::ToSurface(*dc, area)));
    }
    ~ClipScope()
    {
        if (active_)
            gdi::SetDeviceContextArea(hdc_, origin_, clip_);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    HDC hdc_;
    POINT origin_{0, 0};
    RECT clip_{0, 0, 0, 0};
    bool active_ = false;
};

struct RowColours {
    bool highlighted = false;  // the selection shows on this row
    HBRUSH background = nullptr;
    COLORREF text = 0;
};

// Selected rows show in the highlight colours while the list has the focus; without it, in the
// face colour with LVS_SHOWSELALWAYS, and not at all otherwise.
RowColours ColoursOf(const ListViewInfo* info, const ListRow& row)
{
    RowColours colours;
    if (!(row.state & LVIS_SELECTED))
        return colours;
    if (info->hasFocus) {
        colours = {true, GetSysColorBrush(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
    } else if (StyleOf(info) & LVS_SHOWSELALWAYS) {
        colours = {true, GetSysColorBrush(COLOR_3DFACE), GetSysColor(COLOR_WINDOWTEXT)};
    }
    return colours;
}

void PaintCellText(HDC hdc, const std::string& text, RECT area, UINT alignment, COLORREF colour)
{
    area.left += kCellPadding;
    area.right -= kCellPadding;
    if (text.empty() || area.right <= area.left)
        return;
    std::u16string wide = common::ToUtf16(text);
    SetTextColor(hdc, colour);
    DrawTextW(hdc, wide.data(), static_cast<int>(wide.size()), &area,
              alignment | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void PaintRow(HDC hdc, HWND hwnd, const ListViewInfo* info, int index)
{
    const ListRow& row = info->rows[static_cast<size_t>(index)];
    RECT bounds = RowBounds(info, index);
    RowColours colours = ColoursOf(info, row);
    bool fullRow = (info->extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    if (colours.highlighted && fullRow)
        FillRect(hdc, &bounds, colours.background);

    RECT label = info->columns.empty() ? RECT{0, bounds.top, 0, bounds.bottom} : RowLabel(hwnd, info, index, true);
    int left = 0;
    for (size_t column = 0; column < info->columns.size(); ++column) {
        const ListColumn& header = info->columns[column];
        RECT cell{left, bounds.top, left + header.width, bounds.bottom};
        left = cell.right;
        if (cell.right <= cell.left)
            continue;
        ClipScope clip(hdc, cell);
        COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        if (column == 0) {
            SIZE icon{0, 0};
            if (SmallImageSize(info, &icon))
                ImageList_Draw(info->smallImages, row.image, hdc, cell.left + kIconMargin,
                               cell.top + (cell.bottom - cell.top - icon.cy) / 2, ILD_NORMAL);
            cell.left += IconLead(info);
            if (colours.highlighted && !fullRow)
                FillRect(hdc, &label, colours.background);
        }
        if (colours.highlighted && (fullRow || column == 0))
            ink = colours.text;
        size_t subItem = static_cast<size_t>(header.subItem);
        if (subItem < row.texts.size())
            PaintCellText(hdc, row.texts[subItem], cell, CellAlignment(info, column), ink);
    }
    if (info->hasFocus && (row.state & LVIS_FOCUSED)) {
        RECT focus = fullRow ? bounds : label;
        DrawFocusRect(hdc, &focus);
    }
}

// An arrow of the scroll bar: a small solid triangle pointing up or down in the button's middle.
void PaintArrowGlyph(HDC hdc, const RECT& button, bool up)
{
    constexpr int kRows = 4;
    int centreX = (button.left + button.right) / 2;
    int top = (button.top + button.bottom - kRows) / 2;
    HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
    for (int step = 0; step < kRows; ++step) {
        int half = up ? step : kRows - 1 - step;
        RECT line{centreX - half, top + step, centreX + half + 1, top + step + 1};
        FillRect(hdc, &line, ink);
    }
}

// The classic track: a fine checkerboard of the highlight and face colours.
void PaintTrack(HDC hdc, const RECT& track)
{
    FillRect(hdc, &track, GetSysColorBrush(COLOR_3DFACE));
    COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT);
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left + ((y + track.left) & 1); x < track.right; x += 2)
            SetPixel(hdc, x, y, light);
}

}  // namespace

void OnPaint(HWND hwnd, ListViewInfo* info)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(hdc, FontOf(info));
    SetBkMode(hdc, TRANSPARENT);
    int header = HeaderHeight(info);
    {
        ClipScope rowsOnly(hdc, RECT{client.left, header, client.right, client.bottom});
        for (int row = info->topIndex; row < RowCount(info); ++row) {
            if (RowBounds(info, row).top >= client.bottom)
                break;
            PaintRow(hdc, hwnd, info, row);
        }
    }
    PaintHeader(hdc, hwnd, info);
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

void PaintScrollBar(HWND hwnd, const ListViewInfo* info)
{
    ScrollBarParts parts;
    if (!ScrollBarGeometry(hwnd, info, &parts))
        return;
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    PaintTrack(hdc, parts.track);
    for (bool up : {true, false}) {
        RECT button = up ? parts.upArrow : parts.downArrow;
        if (button.bottom <= button.top)
            continue;
        gdi::PaintEdge(hdc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        PaintArrowGlyph(hdc, up ? parts.upArrow : parts.downArrow, up);
    }
    if (parts.thumb.bottom > parts.thumb.top) {
        RECT thumb = parts.thumb;
        gdi::PaintEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    ReleaseDC(hwnd, hdc);
}

}  // namespace comctl
