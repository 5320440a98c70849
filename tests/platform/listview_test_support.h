// Shared pieces of the list view and image list tests: a host window that records what its
// list tells it (whole NMLISTVIEW and NMITEMACTIVATE records, with the selection seen at that
// moment), a fixture that makes a list inside it, and small readers of rows and pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/driver.h"

#include "../../platform/linux/include/w32/comctl.h"
#include "../../platform/linux/include/w32/gdi.h"
#include "../../platform/linux/include/w32/user.h"

namespace listviewtest {

inline constexpr char16_t kHostClass[] = u"ListViewTestHost";
inline constexpr int kListId = 1001;

// One WM_NOTIFY as the host saw it.
struct Notice {
    HWND from = nullptr;
    UINT_PTR id = 0;
    UINT code = 0;
    int item = -1;
    UINT newState = 0;
    UINT oldState = 0;
    LPARAM param = 0;
    POINT point{0, 0};
    int selectedThen = -1;  // the list's first selected row when the notice arrived
};

inline std::vector<Notice>& Notices()
{
    static std::vector<Notice> notices;
    return notices;
}

// A notification code on which the host destroys the list that sent it (0: none).
inline UINT& DestroyListOnCode()
{
    static UINT code = 0;
    return code;
}

inline LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    Notice notice;
    notice.from = header->hwndFrom;
    notice.id = header->idFrom;
    notice.code = header->code;
    if (header->code == LVN_ITEMCHANGED) {
        const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        notice.item = change->iItem;
        notice.newState = change->uNewState;
        notice.oldState = change->uOldState;
        notice.param = change->lParam;
    } else if (header->code == NM_CLICK || header->code == NM_DBLCLK) {
        const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        notice.item = activate->iItem;
        notice.point = activate->ptAction;
        notice.param = activate->lParam;
    }
    notice.selectedThen = static_cast<int>(SendMessageW(header->hwndFrom, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                        LVNI_SELECTED));
    Notices().push_back(notice);
    if (DestroyListOnCode() && header->code == DestroyListOnCode())
        DestroyWindow(header->hwndFrom);
    return 0;
}

// An entry that runs a plain message loop; the tests make their windows through OnUi.
using w32test::MessageLoopEntry;

// Call on the UI thread.
inline HWND MakeHost(int width = 240, int height = 300)
{
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostProcedure;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    windowClass.lpszClassName = kHostClass;
    RegisterClassW(&windowClass);  // fails harmlessly when an earlier test registered it
    return CreateWindowExW(0, kHostClass, u"Host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           nullptr, nullptr);
}

// A host with a report list of the given style and size at (10, 10), and helpers to drive it.
class ListFixture : public ::testing::Test {
protected:
    static constexpr DWORD kPageStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;

    void MakeList(DWORD style = kPageStyle, int width = 200, int height = 160)
    {
        list = run.OnUi([&] {
            Notices().clear();
            DestroyListOnCode() = 0;
            host = MakeHost();
            return CreateWindowExW(0, WC_LISTVIEWW, u"List1", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, width,
                                   height, host, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), nullptr,
                                   nullptr);
        });
        ASSERT_NE(list, nullptr);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return run.OnUi([&] { return SendMessageW(list, message, wParam, lParam); });
    }

    LRESULT InsertColumn(int index, const std::u16string& title, int width, int format = LVCFMT_LEFT)
    {
        std::u16string text = title;
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = format;
        column.cx = width;
        column.pszText = text.data();
        column.iSubItem = index;
        return Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }

    LRESULT InsertRow(int index, const std::u16string& title, LPARAM param, int image = 0, UINT state = 0)
    {
        std::u16string text = title;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | (state ? LVIF_STATE : 0);
        item.iItem = index;
        item.pszText = text.data();
        item.lParam = param;
        item.iImage = image;
        item.state = state;
        item.stateMask = state;
        return Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }

    bool SetSubItemText(int row, int subItem, const std::u16string& value)
    {
        std::u16string text = value;
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = text.data();
        return Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
    }

    std::u16string TextOf(int row, int subItem = 0)
    {
        char16_t buffer[128] = {};
        LVITEMW item{};
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = 128;
        Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    LPARAM ParamOf(int row)
    {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : -12345;
    }

    LRESULT SetState(WPARAM row, UINT state, UINT mask)
    {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        return Send(LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }

    // Rows whose state has any of the bits, in order.
    std::vector<int> RowsWithState(UINT bits)
    {
        std::vector<int> rows;
        int count = static_cast<int>(Send(LVM_GETITEMCOUNT));
        for (int row = 0; row < count; ++row)
            if (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), bits))
                rows.push_back(row);
        return rows;
    }

    RECT ItemRect(int row, int part = LVIR_BOUNDS)
    {
        RECT rc{part, 0, 0, 0};
        if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rc)))
            return RECT{0, 0, 0, 0};
        return rc;
    }

    RECT Client()
    {
        return run.OnUi([&] {
            RECT rc{0, 0, 0, 0};
            GetClientRect(list, &rc);
            return rc;
        });
    }

    std::vector<Notice> TakeNotices()
    {
        return run.OnUi([] {
            std::vector<Notice> taken = Notices();
            Notices().clear();
            return taken;
        });
    }

    // Notices of one code only.
    static std::vector<Notice> OfCode(const std::vector<Notice>& notices, UINT code)
    {
        std::vector<Notice> chosen;
        for (const Notice& notice : notices)
            if (notice.code == code)
                chosen.push_back(notice);
        return chosen;
    }

    // Width of a text in the list's font, as the list measures it.
    int TextWidth(const std::u16string& text)
    {
        return run.OnUi([&] {
            SIZE size{0, 0};
            HDC hdc = GetDC(list);
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
            HGDIOBJ old = SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
            GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
            SelectObject(hdc, old);
            ReleaseDC(list, hdc);
            return static_cast<int>(size.cx);
        });
    }

    // Lets the double-click time run out, so the next click is a click of its own.
    void Pause() { run.Advance(1000); }

    w32test::ProgramRun run{u"", nullptr, MessageLoopEntry};
    HWND host = nullptr;
    HWND list = nullptr;
};

// The pixels of a window's client area, read in one visit to the UI thread.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // How many pixels of `area` have the colour.
    int Count(COLORREF colour, RECT area) const
    {
        int found = 0;
        for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
            for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x)
                found += At(x, y) == colour ? 1 : 0;
        return found;
    }

    // Bounding box of the pixels of `area` unlike `background`; empty when there are none.
    RECT Ink(COLORREF background, RECT area) const
    {
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = std::max<int>(0, area.top); y < std::min<int>(height, area.bottom); ++y)
            for (int x = std::max<int>(0, area.left); x < std::min<int>(width, area.right); ++x)
                if (At(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.left == INT32_MAX ? RECT{0, 0, 0, 0} : box;
    }
};

inline ClientPixels ReadClient(w32test::ProgramRun& run, HWND hwnd)
{
    return run.OnUi([&] {
        ClientPixels result;
        RECT client{0, 0, 0, 0};
        GetClientRect(hwnd, &client);
        result.width = client.right;
        result.height = client.bottom;
        HDC hdc = GetDC(hwnd);
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x)
                result.pixels.push_back(GetPixel(hdc, x, y));
        ReleaseDC(hwnd, hdc);
        return result;
    });
}

}  // namespace listviewtest
