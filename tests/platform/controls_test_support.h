// Shared pieces of the controls' tests: a host window that keeps copies of the records its
// children hand it (NMHDR, DRAWITEMSTRUCT), opens message boxes on request, and helpers that
// read ink out of a window's pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testing/driver.h"

#include "../../platform/linux/include/w32/comctl.h"
#include "../../platform/linux/include/w32/gdi.h"
#include "../../platform/linux/include/w32/shell.h"
#include "../../platform/linux/include/w32/user.h"

namespace controlstest {

inline constexpr char16_t kHostClass[] = u"ControlsTestHost";
inline constexpr UINT kOpenMessageBox = WM_APP + 1;  // the host opens the requested box
inline constexpr UINT kTrayCallback = WM_APP + 2;    // the tray tests' callback message
inline constexpr int kNoAnswerYet = -100;

// What the host procedure saw and does; touched only on the UI thread.
struct HostState {
    std::vector<NMHDR> notifications;
    std::vector<DRAWITEMSTRUCT> drawItems;
    bool refuseSelectionChange = false;  // answer TCN_SELCHANGING with TRUE
    COLORREF drawItemColour = RGB(200, 30, 30);
    HBRUSH staticBrush = nullptr;        // answer to WM_CTLCOLORSTATIC, or the default
    // The box to open on kOpenMessageBox, and its answer.
    HWND boxOwner = nullptr;
    std::u16string boxText;
    std::u16string boxCaption;
    UINT boxType = MB_OK;
    int boxAnswer = kNoAnswerYet;
};

inline HostState& Host()
{
    static HostState state;
    return state;
}

inline LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HostState& host = Host();
    switch (message) {
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        host.notifications.push_back(*header);
        return header->code == TCN_SELCHANGING && host.refuseSelectionChange;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        host.drawItems.push_back(*item);
        HBRUSH brush = CreateSolidBrush(host.drawItemColour);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        if (host.staticBrush)
            return reinterpret_cast<LRESULT>(host.staticBrush);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case kOpenMessageBox:
        host.boxAnswer = MessageBoxW(host.boxOwner, host.boxText.c_str(),
                                     host.boxCaption.empty() ? nullptr : host.boxCaption.c_str(), host.boxType);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// An entry that runs a plain message loop until WM_QUIT; tests make windows through OnUi.
using w32test::MessageLoopEntry;

// A visible top-level host window of the given client-ish size at x, y. Call on the UI thread.
inline HWND MakeHost(int x = 0, int y = 0, int width = 240, int height = 300)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostProcedure;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    windowClass.lpszClassName = kHostClass;
    RegisterClassW(&windowClass);  // fails harmlessly when a previous run registered it
    return CreateWindowExW(0, kHostClass, u"Host", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           nullptr, nullptr);
}

inline HWND MakeChild(HWND parent, const char16_t* className, const char16_t* text, DWORD style, int x, int y,
                      int width, int height, int id, DWORD exStyle = 0)
{
    return CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

inline RECT ClientRectOf(HWND hwnd)
{
    RECT rc{0, 0, 0, 0};
    GetClientRect(hwnd, &rc);
    return rc;
}

inline TEXTMETRICW MetricsOf(HWND hwnd)
{
    TEXTMETRICW metrics{};
    HDC hdc = GetDC(hwnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
    GetTextMetricsW(hdc, &metrics);
    if (old)
        SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return metrics;
}

inline int TextWidth(HWND hwnd, const std::u16string& text)
{
    SIZE size{0, 0};
    HDC hdc = GetDC(hwnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
    GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
    if (old)
        SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return size.cx;
}

// The pixels of a window's client area, read once, and where they differ from a background.
struct ClientPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Bounding box of pixels unlike `background` inside `area`; empty when there is none.
    RECT Ink(COLORREF background, RECT area) const
    {
        RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(height, static_cast<int>(area.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(width, static_cast<int>(area.right));
                 ++x)
                if (At(x, y) != background) {
                    box.left = std::min(box.left, static_cast<LONG>(x));
                    box.top = std::min(box.top, static_cast<LONG>(y));
                    box.right = std::max(box.right, static_cast<LONG>(x + 1));
                    box.bottom = std::max(box.bottom, static_cast<LONG>(y + 1));
                }
        if (box.left == INT32_MAX)
            return RECT{0, 0, 0, 0};
        return box;
    }
    RECT Ink(COLORREF background) const { return Ink(background, RECT{0, 0, width, height}); }

    bool Contains(COLORREF colour, RECT area) const
    {
        for (int y = std::max(0, static_cast<int>(area.top)); y < std::min(height, static_cast<int>(area.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(area.left)); x < std::min(width, static_cast<int>(area.right));
                 ++x)
                if (At(x, y) == colour)
                    return true;
        return false;
    }
};

// Reads the whole client area in one visit to the UI thread, through the window's own DC.
inline ClientPixels ReadClient(w32test::ProgramRun& run, HWND hwnd)
{
    return run.OnUi([&] {
        ClientPixels result;
        RECT client = ClientRectOf(hwnd);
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

// A classic dialog template in memory (DLGTEMPLATE, then items on DWORD boundaries).
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short cx, short cy, const std::u16string& caption, WORD pointSize = 0,
                   const std::u16string& face = u"")
    {
        Dword(style | (pointSize ? DS_SETFONT : 0));
        Dword(0);
        Word(0);  // the item count, kept up to date by Item
        Word(0);
        Word(0);
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0);  // no menu
        Word(0);  // the standard dialog class
        String(caption);
        if (pointSize) {
            Word(pointSize);
            String(face);
        }
    }

    // A control of a class named by string or (className empty) by the standard ordinal, with
    // a text or (text empty and titleOrdinal set) a resource ordinal as its title.
    DialogTemplate& Item(const std::u16string& className, WORD classOrdinal, const std::u16string& text,
                         WORD titleOrdinal, DWORD style, short x, short y, short cx, short cy, WORD id)
    {
        while (words_.size() % 2)
            words_.push_back(0);
        Dword(style);
        Dword(0);
        for (short value : {x, y, cx, cy})
            Word(static_cast<WORD>(value));
        Word(id);
        if (className.empty()) {
            Word(0xFFFF);
            Word(classOrdinal);
        } else {
            String(className);
        }
        if (titleOrdinal) {
            Word(0xFFFF);
            Word(titleOrdinal);
        } else {
            String(text);
        }
        Word(0);  // no creation data
        ++words_[4];
        return *this;
    }

    LPCDLGTEMPLATEW Get()
    {
        storage_.assign((words_.size() + 1) / 2, 0);
        std::memcpy(storage_.data(), words_.data(), words_.size() * sizeof(WORD));
        return reinterpret_cast<LPCDLGTEMPLATEW>(storage_.data());
    }

private:
    void Word(WORD value) { words_.push_back(value); }
    void Dword(DWORD value)
    {
        Word(static_cast<WORD>(value & 0xFFFF));
        Word(static_cast<WORD>(value >> 16));
    }
    void String(const std::u16string& text)
    {
        words_.insert(words_.end(), text.begin(), text.end());
        Word(0);
    }

    std::vector<WORD> words_;
    std::vector<uint32_t> storage_;
};

// A dialog procedure that handles nothing.
inline INT_PTR CALLBACK PlainDialogProcedure(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

}  // namespace controlstest
