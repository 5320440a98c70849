// The list view ("SysListView32") in report mode: a header row of columns over rows of items
// with sub-item texts, a small icon per row, selection, focus, a vertical scroll bar of its own
// and notifications to the parent. This file holds the window procedure and what every part uses.
// Not done: icon, small-icon and list modes (all draw as a report), header clicks, sorting and
// column resizing, horizontal scrolling, label editing, callback texts, state images, grid
// lines, Shift and Ctrl selection, type-ahead search, LVN_ITEMCHANGING, LVN_INSERTITEM and
// LVN_DELETEITEM, and auto-repeat of the scroll arrows.
#include "listview.h"

#include "../common/text.h"
#include "../gdi/font.h"
#include "../user/control_record.h"

namespace comctl {

ListViewInfo* InfoOf(HWND hwnd)
{
    return user::ControlRecord<ListViewInfo>(hwnd);
}

DWORD StyleOf(const ListViewInfo* info)
{
    return static_cast<DWORD>(GetWindowLongW(info->hwnd, GWL_STYLE));
}

int RowCount(const ListViewInfo* info)
{
    return static_cast<int>(info->rows.size());
}

// A row index passed in wParam: a negative int arrives as a huge unsigned value.
bool ValidRow(const ListViewInfo* info, WPARAM row)
{
    return row < info->rows.size();
}

HFONT FontOf(const ListViewInfo* info)
{
    return info->font ? info->font : gdi::SystemFont();
}

bool SmallImageSize(const ListViewInfo* info, SIZE* size)
{
    int width = 0;
    int height = 0;
    if (!info->smallImages || !ImageList_GetIconSize(info->smallImages, &width, &height))
        return false;
    size->cx = width;
    size->cy = height;
    return true;
}

std::string TextFromCaller(LPCWSTR text)
{
    if (!text || text == reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(-1)))
        return std::string();
    return common::ToUtf8(common::View(text));
}

int TextWidth(HWND hwnd, const ListViewInfo* info, const std::string& text)
{
    if (text.empty())
        return 0;
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return 0;
    HGDIOBJ oldFont = SelectObject(hdc, FontOf(info));
    std::u16string wide = common::ToUtf16(text);
    SIZE extent{0, 0};
    GetTextExtentPoint32W(hdc, wide.data(), static_cast<int>(wide.size()), &extent);
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    return extent.cx;
}

namespace {

// Sends a notification record whose first member is an NMHDR that this function fills.
bool SendNotification(HWND hwnd, NMHDR* header, UINT code)
{
    header->hwndFrom = hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header->code = code;
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    return InfoOf(hwnd) != nullptr;
}

}  // namespace

bool NotifyParent(HWND hwnd, UINT code)
{
    NMHDR header{};
    return SendNotification(hwnd, &header, code);
}

bool NotifyItemActivate(HWND hwnd, UINT code, int row, POINT point)
{
    ListViewInfo* info = InfoOf(hwnd);
    if (!info)
        return false;
    NMITEMACTIVATE activate{};
    activate.iItem = row;
    activate.ptAction = point;
    if (ValidRow(info, static_cast<WPARAM>(row)))
        activate.lParam = info->rows[static_cast<size_t>(row)].param;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        activate.uKeyFlags |= 0x0004;  // LVKF_SHIFT
    if (GetKeyState(VK_CONTROL) & 0x8000)
        activate.uKeyFlags |= 0x0002;  // LVKF_CONTROL
    return SendNotification(hwnd, &activate.hdr, code);
}

namespace {

// One row's state change, told to the parent. Returns false when the list went away.
bool ApplyRowState(HWND hwnd, uint64_t serial, UINT state, UINT mask)
{
    ListViewInfo* info = InfoOf(hwnd);
    if (!info)
        return false;
    for (size_t index = 0; index < info->rows.size(); ++index) {
        ListRow& row = info->rows[index];
        if (row.serial != serial)
            continue;
        UINT oldState = row.state;
        UINT newState = (oldState & ~mask) | (state & mask);
        if (newState == oldState)
            return true;
        row.state = newState;
        RECT bounds = RowBounds(info, static_cast<int>(index));
        bounds.right = 0x7FFF;  // a label highlight may reach past the columns' total width
        InvalidateRect(hwnd, &bounds, FALSE);
        NMLISTVIEW change{};
        change.iItem = static_cast<int>(index);
        change.uNewState = newState;
        change.uOldState = oldState;
        change.uChanged = LVIF_STATE;
        change.lParam = row.param;
        return SendNotification(hwnd, &change.hdr, LVN_ITEMCHANGED);
    }
    return true;  // the row went meanwhile
}

std::vector<uint64_t> SerialsWithState(const ListViewInfo* info, UINT bits, uint64_t except)
{
    std::vector<uint64_t> serials;
    for (const ListRow& row : info->rows)
        if ((row.state & bits) && row.serial != except)
            serials.push_back(row.serial);
    return serials;
}

}  // namespace

bool ChangeRowState(HWND hwnd, int row, UINT state, UINT mask)
{
    ListViewInfo* info = InfoOf(hwnd);
    if (!info || !ValidRow(info, static_cast<WPARAM>(row)))
        return info != nullptr;
    uint64_t serial = info->rows[static_cast<size_t>(row)].serial;
    // Others lose what only one row may have, before this row gains it.
    UINT exclusive = 0;
    if ((mask & state & LVIS_SELECTED) && (StyleOf(info) & LVS_SINGLESEL))
        exclusive |= LVIS_SELECTED;
    if (mask & state & LVIS_FOCUSED)
        exclusive |= LVIS_FOCUSED;
    for (UINT bit : {static_cast<UINT>(LVIS_SELECTED), static_cast<UINT>(LVIS_FOCUSED)}) {
        if (!(exclusive & bit))
            continue;
        info = InfoOf(hwnd);
        if (!info)
            return false;
        for (uint64_t other : SerialsWithState(info, bit, serial))
            if (!ApplyRowState(hwnd, other, 0, bit))
                return false;
    }
    return ApplyRowState(hwnd, serial, state, mask);
}

bool SelectOnly(HWND hwnd, int row)
{
    ListViewInfo* info = InfoOf(hwnd);
    if (!info)
        return false;
    constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
    uint64_t keep = ValidRow(info, static_cast<WPARAM>(row)) ? info->rows[static_cast<size_t>(row)].serial : 0;
    // Rows that had the selection or the focus lose both, one notice each; a click on no row
    // leaves the focus where it was.
    UINT losing = keep ? kBoth : static_cast<UINT>(LVIS_SELECTED);
    for (uint64_t other : SerialsWithState(info, losing, keep))
        if (!ApplyRowState(hwnd, other, 0, losing))
            return false;
    return keep ? ApplyRowState(hwnd, keep, kBoth, kBoth) : true;
}

int FocusedRow(const ListViewInfo* info)
{
    for (size_t index = 0; index < info->rows.size(); ++index)
        if (info->rows[index].state & LVIS_FOCUSED)
            return static_cast<int>(index);
    return -1;
}

int FirstSelectedRow(const ListViewInfo* info)
{
    for (size_t index = 0; index < info->rows.size(); ++index)
        if (info->rows[index].state & LVIS_SELECTED)
            return static_cast<int>(index);
    return -1;
}

namespace {

// Returns the previous list of that kind; a new small list changes the rows' height.
LRESULT OnSetImageList(HWND hwnd, ListViewInfo* info, WPARAM kind, HIMAGELIST list)
{
    HIMAGELIST* slot = kind == LVSIL_SMALL ? &info->smallImages : kind == LVSIL_NORMAL ? &info->normalImages : nullptr;
    if (!slot)
        return 0;
    HIMAGELIST previous = *slot;
    *slot = list;
    if (kind == LVSIL_SMALL) {
        UpdateScrollBar(hwnd, info);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return reinterpret_cast<LRESULT>(previous);
}

// wParam chooses the bits that change (0: all of them); returns the previous styles.
LRESULT OnSetExtendedStyle(HWND hwnd, ListViewInfo* info, WPARAM mask, LPARAM styles)
{
    DWORD previous = info->extendedStyle;
    DWORD bits = mask ? static_cast<DWORD>(mask) : 0xFFFFFFFFu;
    info->extendedStyle = (previous & ~bits) | (static_cast<DWORD>(styles) & bits);
    if (info->extendedStyle != previous)
        InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(previous);
}

void OnSetFont(HWND hwnd, ListViewInfo* info, HFONT font, BOOL redraw)
{
    info->font = font;
    UpdateScrollBar(hwnd, info);
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void OnFocusChanged(HWND hwnd, ListViewInfo* info, bool focused)
{
    info->hasFocus = focused;
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyParent(hwnd, focused ? NM_SETFOCUS : NM_KILLFOCUS);
}

// Without LVS_SHAREIMAGELISTS the list owns the image lists it was given, as on Windows.
void OnNonClientDestroy(HWND hwnd, ListViewInfo* info)
{
    if (!(StyleOf(info) & LVS_SHAREIMAGELISTS)) {
        if (info->smallImages)
            ImageList_Destroy(info->smallImages);
        if (info->normalImages && info->normalImages != info->smallImages)
            ImageList_Destroy(info->normalImages);
    }
    user::DetachControlRecord<ListViewInfo>(hwnd);
}

LRESULT OnNonClientCalcSize(HWND hwnd, ListViewInfo* info, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = DefWindowProcW(hwnd, WM_NCCALCSIZE, wParam, lParam);
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (rect && info->scrollBarShown) {
        rect->right -= GetSystemMetrics(SM_CXVSCROLL);
        if (rect->right < rect->left)
            rect->right = rect->left;
    }
    return result;
}

LRESULT OnNonClientHitTest(HWND hwnd, ListViewInfo* info, LPARAM lParam)
{
    ScrollBarParts parts;
    if (ScrollBarGeometry(hwnd, info, &parts)) {
        RECT window;
        GetWindowRect(hwnd, &window);
        POINT point{GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top};
        if (PtInRect(&parts.bar, point))
            return kHitVerticalScroll;
    }
    return DefWindowProcW(hwnd, WM_NCHITTEST, 0, lParam);
}

LRESULT CALLBACK ListViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* info = new ListViewInfo;
        info->hwnd = hwnd;
        user::AttachControlRecord(hwnd, info);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ListViewInfo* info = InfoOf(hwnd);
    if (!info)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_NCDESTROY:
        OnNonClientDestroy(hwnd, info);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCCALCSIZE:
        return OnNonClientCalcSize(hwnd, info, wParam, lParam);
    case WM_NCHITTEST:
        return OnNonClientHitTest(hwnd, info, lParam);
    case WM_NCPAINT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        PaintScrollBar(hwnd, info);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (static_cast<LRESULT>(wParam) != kHitVerticalScroll)
            return DefWindowProcW(hwnd, message, wParam, lParam);
        OnScrollBarPress(hwnd, info, lParam);
        return 0;
    case WM_PAINT:
        OnPaint(hwnd, info);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers the whole client area
    case WM_SIZE:
        UpdateScrollBar(hwnd, info);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hwnd, info, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnLeftButtonUp(hwnd, info, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLeftButtonDoubleClick(hwnd, info, lParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(hwnd, info, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureLost(info);
        return 0;
    case WM_MOUSEWHEEL:
        OnMouseWheel(hwnd, info, wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, info, wParam);
        return 0;
    case WM_SETFOCUS:
        OnFocusChanged(hwnd, info, true);
        return 0;
    case WM_KILLFOCUS:
        OnFocusChanged(hwnd, info, false);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        OnSetFont(hwnd, info, reinterpret_cast<HFONT>(wParam), LOWORD(lParam));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? info->smallImages
                                         : wParam == LVSIL_NORMAL ? info->normalImages
                                                                  : nullptr);
    case LVM_SETIMAGELIST:
        return OnSetImageList(hwnd, info, wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_GETITEMCOUNT:
        return RowCount(info);
    case LVM_INSERTCOLUMNW:
        return OnInsertColumn(hwnd, info, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return OnGetColumn(info, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNWIDTH:
        return OnSetColumnWidth(hwnd, info, wParam, lParam);
    case LVM_GETCOLUMNWIDTH:
        return OnGetColumnWidth(info, wParam);
    case LVM_INSERTITEMW:
        return OnInsertItem(hwnd, info, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
        return OnSetItem(hwnd, info, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return OnGetItem(info, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW:
        return OnSetItemText(hwnd, info, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
        return OnGetItemText(info, wParam, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_DELETEITEM:
        return OnDeleteItem(hwnd, info, wParam);
    case LVM_DELETEALLITEMS:
        return OnDeleteAllItems(hwnd, info);
    case LVM_GETNEXTITEM:
        return OnGetNextItem(info, wParam, lParam);
    case LVM_GETITEMSTATE:
        return OnGetItemState(info, wParam, lParam);
    case LVM_SETITEMSTATE:
        return OnSetItemState(hwnd, wParam, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_FINDITEMW:
        return OnFindItem(info, wParam, reinterpret_cast<const LVFINDINFOW*>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return OnGetSelectedCount(info);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnSetExtendedStyle(hwnd, info, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(info->extendedStyle);
    case LVM_GETITEMRECT:
        return OnGetItemRect(hwnd, info, wParam, reinterpret_cast<RECT*>(lParam));
    case LVM_ENSUREVISIBLE:
        return ValidRow(info, wParam) ? EnsureRowVisible(hwnd, info, static_cast<int>(wParam)) : FALSE;
    case LVM_GETTOPINDEX:
        return info->topIndex;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(info);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListViewClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
    windowClass.lpfnWndProc = ListViewWindowProc;
    windowClass.cbWndExtra = sizeof(ListViewInfo*);
    windowClass.lpszClassName = WC_LISTVIEWW;
    RegisterClassW(&windowClass);
}

}  // namespace comctl
