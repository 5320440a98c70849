// The tab control ("SysTabControl32"): one row of text tabs on top of a raised body whose
// display area holds the pages, which are the control's children.
// Not done: several rows, scroll arrows when the tabs overflow, images, buttons style,
// tooltips, TCN_KEYDOWN and the item-extra-bytes messages.
#include "classes.h"

#include <string>
#include <vector>

#include "../common/text.h"
#include "../gdi/edge.h"
#include "../gdi/font.h"
#include "../include/w32/comctl.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"
#include "../user/control_record.h"

namespace comctl {

namespace {

// Geometry of the classic look, in pixels.
constexpr int kSelectedRaise = 2;   // the selected tab stands this much higher and wider
constexpr int kTextPaddingX = 6;    // between a tab's sides and its text
constexpr int kTextPaddingY = 3;    // above and below the text
constexpr int kMinimumTabWidth = 24;
constexpr int kDisplayMargin = 4;   // body edge (2) and a gap (2) around the display area

struct TabItem {
    std::string text;  // UTF-8
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct TabInfo {
    std::vector<TabItem> items;
    int selected = -1;
    int focusedItem = -1;
    bool hasFocus = false;
    HFONT font = nullptr;
};

TabInfo* InfoOf(HWND hwnd)
{
    return user::ControlRecord<TabInfo>(hwnd);
}

int ItemCount(const TabInfo* info)
{
    return static_cast<int>(info->items.size());
}

// An index passed in wParam: a negative int arrives as a huge unsigned value.
bool ValidIndex(const TabInfo* info, WPARAM index)
{
    return index < info->items.size();
}

HFONT FontOf(const TabInfo* info)
{
    return info->font ? info->font : gdi::SystemFont();
}

int ItemHeight(const TabInfo* info)
{
    gdi::FontMetrics metrics;
    int textHeight = gdi::GetFontMetrics(FontOf(info), &metrics) ? metrics.height : 16;
    return textHeight + 2 * kTextPaddingY;
}

// The top of the body: below the row of tabs.
int BodyTop(const TabInfo* info)
{
    return kSelectedRaise + ItemHeight(info);
}

// The rectangles of every tab in the row, unselected size, left to right.
std::vector<RECT> ItemRects(HWND hwnd, const TabInfo* info)
{
    std::vector<RECT> rects;
    if (info->items.empty())
        return rects;
    HDC hdc = GetDC(hwnd);
    HGDIOBJ oldFont = hdc ? SelectObject(hdc, FontOf(info)) : nullptr;
    int x = kSelectedRaise;
    int height = ItemHeight(info);
    for (const TabItem& item : info->items) {
        std::u16string text = common::ToUtf16(item.text);
        SIZE extent{0, 0};
        if (hdc)
            GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &extent);
        int width = extent.cx + 2 * kTextPaddingX;
        if (width < kMinimumTabWidth)
            width = kMinimumTabWidth;
        rects.push_back(RECT{x, kSelectedRaise, x + width, kSelectedRaise + height});
        x += width;
    }
    if (hdc) {
        SelectObject(hdc, oldFont);
        ReleaseDC(hwnd, hdc);
    }
    return rects;
}

// The selected tab drawn raised: wider, taller, and reaching over the body's top edge.
RECT RaisedRect(RECT rc)
{
    rc.left -= kSelectedRaise;
    rc.right += kSelectedRaise;
    rc.top -= kSelectedRaise;
    rc.bottom += kSelectedRaise;
    return rc;
}

int HitTest(HWND hwnd, const TabInfo* info, POINT point)
{
    std::vector<RECT> rects = ItemRects(hwnd, info);
    if (info->selected >= 0 && info->selected < static_cast<int>(rects.size())) {
        RECT raised = RaisedRect(rects[info->selected]);
        if (PtInRect(&raised, point))
            return info->selected;
    }
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], point))
            return static_cast<int>(i);
    return -1;
}

LRESULT Notify(HWND hwnd, UINT code)
{
    NMHDR header{};
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header.code = code;
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A selection the user makes: the parent may refuse it in TCN_SELCHANGING and learns of it
// in TCN_SELCHANGE.
void SelectByUser(HWND hwnd, int index)
{
    TabInfo* info = InfoOf(hwnd);
    if (!info || index == info->selected)
        return;
    if (Notify(hwnd, TCN_SELCHANGING))
        return;
    info = InfoOf(hwnd);  // the parent may have destroyed the control
    if (!info || index >= ItemCount(info))
        return;
    info->selected = index;
    info->focusedItem = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, TCN_SELCHANGE);
}

void PaintItemText(HDC hdc, const TabItem& item, RECT rc)
{
    std::u16string text = common::ToUtf16(item.text);
    DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void OnPaint(HWND hwnd, TabInfo* info)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_3DFACE));

    RECT body{client.left, BodyTop(info), client.right, client.bottom};
    gdi::PaintEdge(hdc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);

    HGDIOBJ oldFont = SelectObject(hdc, FontOf(info));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    std::vector<RECT> rects = ItemRects(hwnd, info);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (static_cast<int>(i) == info->selected)
            continue;
        RECT tab = rects[i];
        gdi::PaintEdge(hdc, &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        PaintItemText(hdc, info->items[i], rects[i]);
    }
    if (info->selected >= 0 && info->selected < static_cast<int>(rects.size())) {
        // Drawn last so it covers its neighbours' sides and opens the body's top edge.
        RECT tab = RaisedRect(rects[info->selected]);
        FillRect(hdc, &tab, GetSysColorBrush(COLOR_3DFACE));
        gdi::PaintEdge(hdc, &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        RECT textArea = rects[info->selected];
        OffsetRect(&textArea, 0, -kSelectedRaise / 2);
        PaintItemText(hdc, info->items[info->selected], textArea);
        if (info->hasFocus) {
            RECT focus = RaisedRect(rects[info->selected]);
            InflateRect(&focus, -3, -3);
            focus.bottom -= kSelectedRaise;
            DrawFocusRect(hdc, &focus);
        }
    }
    SelectObject(hdc, oldFont);
    EndPaint(hwnd, &paint);
}

// Reads a TCITEMW from the caller into an item, honouring its mask.
void ApplyItem(TabItem* item, const TCITEMW* source)
{
    if (source->mask & TCIF_TEXT)
        item->text = common::ToUtf8(common::View(source->pszText));
    if (source->mask & TCIF_IMAGE)
        item->image = source->iImage;
    if (source->mask & TCIF_PARAM)
        item->param = source->lParam;
    if (source->mask & TCIF_STATE)
        item->state = (item->state & ~source->dwStateMask) | (source->dwState & source->dwStateMask);
}

LRESULT OnInsertItem(HWND hwnd, TabInfo* info, WPARAM index, const TCITEMW* source)
{
    if (!source || static_cast<INT_PTR>(index) < 0)
        return -1;
    int position = index > info->items.size() ? ItemCount(info) : static_cast<int>(index);
    TabItem item;
    ApplyItem(&item, source);
    bool wasEmpty = info->items.empty();
    info->items.insert(info->items.begin() + position, item);
    if (wasEmpty)
        info->selected = 0;  // the first item becomes the selected one
    else if (info->selected >= 0 && position <= info->selected)
        ++info->selected;
    if (info->focusedItem < 0)
        info->focusedItem = info->selected;
    else if (position <= info->focusedItem)
        ++info->focusedItem;
    InvalidateRect(hwnd, nullptr, TRUE);
    return position;
}

LRESULT OnGetItem(const TabInfo* info, WPARAM index, TCITEMW* target)
{
    if (!target || !ValidIndex(info, index))
        return FALSE;
    const TabItem& item = info->items[index];
    if (target->mask & TCIF_TEXT) {
        if (!target->pszText || target->cchTextMax <= 0)
            return FALSE;
        common::CopyToBuffer(common::ToUtf16(item.text), target->pszText, target->cchTextMax);
    }
    if (target->mask & TCIF_IMAGE)
        target->iImage = item.image;
    if (target->mask & TCIF_PARAM)
        target->lParam = item.param;
    if (target->mask & TCIF_STATE)
        target->dwState = item.state & target->dwStateMask;
    return TRUE;
}

LRESULT OnSetItem(HWND hwnd, TabInfo* info, WPARAM index, const TCITEMW* source)
{
    if (!source || !ValidIndex(info, index))
        return FALSE;
    ApplyItem(&info->items[index], source);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Deleting the selected item leaves no selection; items after it move down by one.
LRESULT OnDeleteItem(HWND hwnd, TabInfo* info, WPARAM index)
{
    if (!ValidIndex(info, index))
        return FALSE;
    int removed = static_cast<int>(index);
    info->items.erase(info->items.begin() + removed);
    if (info->selected == removed)
        info->selected = -1;
    else if (info->selected > removed)
        --info->selected;
    if (info->focusedItem == removed)
        info->focusedItem = info->selected;
    else if (info->focusedItem > removed)
        --info->focusedItem;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Selects without telling the parent; returns the previous selection, or -1 for a bad index.
LRESULT OnSetCurSel(HWND hwnd, TabInfo* info, WPARAM index)
{
    if (!ValidIndex(info, index))
        return -1;
    int previous = info->selected;
    info->selected = static_cast<int>(index);
    info->focusedItem = info->selected;
    if (previous != info->selected)
        InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

LRESULT OnGetItemRect(HWND hwnd, const TabInfo* info, WPARAM index, RECT* rc)
{
    if (!rc || !ValidIndex(info, index))
        return FALSE;
    *rc = ItemRects(hwnd, info)[index];
    return TRUE;
}

// FALSE: a window rectangle becomes the display area inside it. TRUE: the reverse.
LRESULT OnAdjustRect(const TabInfo* info, BOOL larger, RECT* rc)
{
    if (!rc)
        return 0;
    int top = BodyTop(info) + kDisplayMargin;
    if (larger) {
        rc->left -= kDisplayMargin;
        rc->top -= top;
        rc->right += kDisplayMargin;
        rc->bottom += kDisplayMargin;
    } else {
        rc->left += kDisplayMargin;
        rc->top += top;
        rc->right -= kDisplayMargin;
        rc->bottom -= kDisplayMargin;
    }
    return 0;
}

void OnLeftButtonDown(HWND hwnd, TabInfo* info, LPARAM lParam)
{
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = HitTest(hwnd, info, point);
    if (index < 0)
        return;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    SelectByUser(hwnd, index);
}

void OnKeyDown(HWND hwnd, TabInfo* info, WPARAM key)
{
    int count = ItemCount(info);
    if (count == 0)
        return;
    int current = info->selected < 0 ? 0 : info->selected;
    int target = current;
    switch (key) {
    case VK_LEFT:
        target = current > 0 ? current - 1 : current;
        break;
    case VK_RIGHT:
        target = current < count - 1 ? current + 1 : current;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        return;
    }
    if (target != info->selected)
        SelectByUser(hwnd, target);
}

void OnFocusChanged(HWND hwnd, TabInfo* info, bool focused)
{
    info->hasFocus = focused;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK TabWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        user::AttachControlRecord(hwnd, new TabInfo);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TabInfo* info = InfoOf(hwnd);
    if (!info)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_NCDESTROY:
        user::DetachControlRecord<TabInfo>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
        OnPaint(hwnd, info);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers the whole control
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        OnLeftButtonDown(hwnd, info, lParam);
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
        info->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case TCM_GETITEMCOUNT:
        return ItemCount(info);
    case TCM_INSERTITEMW:
        return OnInsertItem(hwnd, info, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW:
        return OnGetItem(info, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
        return OnSetItem(hwnd, info, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM:
        return OnDeleteItem(hwnd, info, wParam);
    case TCM_GETCURSEL:
        return info->selected;
    case TCM_SETCURSEL:
        return OnSetCurSel(hwnd, info, wParam);
    case TCM_GETCURFOCUS:
        return info->focusedItem;
    case TCM_GETITEMRECT:
        return OnGetItemRect(hwnd, info, wParam, reinterpret_cast<RECT*>(lParam));
    case TCM_ADJUSTRECT:
        return OnAdjustRect(info, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterTabControlClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = TabWindowProc;
    windowClass.cbWndExtra = sizeof(TabInfo*);
    windowClass.lpszClassName = WC_TABCONTROLW;
    RegisterClassW(&windowClass);
}

}  // namespace comctl
