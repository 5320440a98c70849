// Dialogs from templates: CreateDialogIndirectParamW, DialogBoxIndirectParamW with its modal
// loop, EndDialog, and dialog units through the dialog font's base units.
#include "dialog.h"

#include <cstdint>

#include "../display/display.h"
#include "../gdi/font.h"
#include "../include/w32/gdi.h"
#include "../include/w32/kernel.h"
#include "../resource/module.h"
#include "dialog_template.h"
#include "focus.h"
#include "message_queue.h"
#include "nonclient.h"
#include "window_class.h"

namespace user {

namespace {

// The window size whose client area is width x height for that style.
SIZE WindowSizeFor(DWORD style, DWORD exStyle, int width, int height)
{
    constexpr int probe = 1000;
    RECT client = ClientAreaFor(style, exStyle, probe, probe);
    return SIZE{width + client.left + (probe - client.right), height + client.top + (probe - client.bottom)};
}

std::u16string ItemClassName(const DialogItemTemplate& item)
{
    if (!item.className.empty())
        return item.className;
    return StandardClassName(item.classOrdinal);
}

void FreeDialogFont(DialogInfo* info)
{
    if (info && info->ownsFont && info->font) {
        DeleteObject(info->font);
        info->font = nullptr;
        info->ownsFont = false;
    }
}

}  // namespace

DialogInfo* DialogOf(Window* window)
{
    return window ? window->dialog.get() : nullptr;
}

int DialogUnitsToPixels(int value, int base, int divisor)
{
    int64_t product = static_cast<int64_t>(value) * base;
    int64_t half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC procedure,
                              LPARAM parameter, bool modal)
{
    if (!dialogTemplate) {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A template in a resource is read no further than the resource; other memory is the
    // caller's to vouch for.
    size_t available = SIZE_MAX;
    resource::ResourceBytesAt(dialogTemplate, &available);
    DialogTemplate parsed;
    if (!ParseDialogTemplate(dialogTemplate, available, &parsed)) {
        Fail(ERROR_INVALID_DATA);
        return nullptr;
    }

    UserLock lock;
    EnsureSystemClasses();
    DWORD style = parsed.style;
    DWORD exStyle = parsed.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTEXTHELP)
        exStyle |= WS_EX_CONTEXTHELP;

    HFONT font = nullptr;
    bool ownsFont = false;
    if ((style & DS_SETFONT) && parsed.hasFont) {
        font = gdi::CreateDialogFont(parsed.faceName, parsed.pointSize, parsed.weight ? parsed.weight : FW_NORMAL,
                                     parsed.italic);
        ownsFont = font != nullptr;
    }
    if (!font)
        font = gdi::SystemFont();
    int baseX = 0;
    int baseY = 0;
    if (!gdi::GetDialogBaseUnits(font, &baseX, &baseY) || baseX <= 0 || baseY <= 0) {
        baseX = 8;
        baseY = 16;
    }
    auto toX = [&](int units) { return DialogUnitsToPixels(units, baseX, 4); };
    auto toY = [&](int units) { return DialogUnitsToPixels(units, baseY, 8); };

    Window* parentWindow = WindowOf(parent);
    if (parent && !parentWindow) {
        if (ownsFont)
            DeleteObject(font);
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    SIZE size = WindowSizeFor(style, exStyle, toX(parsed.cx), toY(parsed.cy));
    int x = toX(parsed.x);
    int y = toY(parsed.y);
    if (!(style & WS_CHILD) && parentWindow && !(style & DS_ABSALIGN)) {
        POINT origin = ClientOriginOnScreen(TopLevelOf(parentWindow));
        x += origin.x;
        y += origin.y;
    }
    if (style & DS_CENTER) {
        RECT area{};
        if (!display::WorkArea(&area))
            area = display::ScreenRect();
        x = area.left + ((area.right - area.left) - size.cx) / 2;
        y = area.top + ((area.bottom - area.top) - size.cy) / 2;
    }

    std::u16string className = parsed.className.empty() ? std::u16string(kDialogClassName) : parsed.className;
    HWND hwnd = CreateWindowExW(exStyle, className.c_str(), parsed.title.c_str(), style & ~WS_VISIBLE, x, y, size.cx,
                                size.cy, parent, nullptr, instance, nullptr);
    Window* window = WindowOf(hwnd);
    if (!window) {
        if (ownsFont)
            DeleteObject(font);
        return nullptr;
    }
    auto keep = FindWindowRecord(hwnd);
    window->dialog = std::make_unique<DialogInfo>();
    DialogInfo* info = window->dialog.get();
    info->font = font;
    info->ownsFont = ownsFont;
    info->baseX = baseX;
    info->baseY = baseY;
    info->modal = modal;
    if (window->extraBytes.size() >= DWLP_USER)
        SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));

    if (style & DS_SETFONT)
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    for (const DialogItemTemplate& item : parsed.items) {
        std::u16string itemClass = ItemClassName(item);
        std::u16string text = item.title;
        if (item.titleIsOrdinal)
            text = std::u16string{char16_t(0xFFFF), char16_t(item.titleOrdinal)};
        HWND control = itemClass.empty()
                           ? nullptr
                           : CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), text.c_str(),
                                             item.style | WS_CHILD, toX(item.x), toY(item.y), toX(item.cx), toY(item.cy),
                                             hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance,
                                             item.creationData.empty() ? nullptr
                                                                       : const_cast<uint8_t*>(item.creationData.data()));
        if (!control) {
            if (style & DS_NOFAILCREATE)
                continue;
            if (WindowOf(hwnd))
                DestroyWindow(hwnd);
            Fail(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (style & DS_SETFONT)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (window->destroyed)
            return nullptr;
    }

    HWND firstTabStop = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT setFocus = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), parameter);
    if (window->destroyed)
        return nullptr;
    if (setFocus && firstTabStop && WindowOf(firstTabStop)) {
        info->savedFocus = firstTabStop;
        if (TopLevelOf(window)->handle == ActiveWindow())
            SetFocus(firstTabStop);
    }
    if ((style & WS_VISIBLE) && !info->ended)
        ShowWindow(hwnd, (style & WS_CHILD) ? SW_SHOW : SW_SHOWNORMAL);
    if (window->destroyed)
        return nullptr;
    return hwnd;
}

bool GetModalLoopMessage(MSG* msg)
{
    BOOL got = GetMessageW(msg, nullptr, 0, 0);
    if (got == 0)
        PostQuitMessage(static_cast<int>(msg->wParam));  // for the loop outside
    return got > 0;
}

void ReleaseDialogResources(Window* window)
{
    FreeDialogFont(DialogOf(window));
}

}  // namespace user

using namespace user;

HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return CreateDialogFromTemplate(hInstance, lpTemplate, hWndParent, lpDialogFunc, dwInitParam, false);
}

INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    UserLock lock;
    HWND owner = nullptr;
    if (hWndParent) {
        Window* ownerWindow = WindowOf(hWndParent);
        if (!ownerWindow) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        owner = TopLevelOf(ownerWindow)->handle;
    }
    HWND hwnd = CreateDialogFromTemplate(hInstance, hDialogTemplate, owner, lpDialogFunc, dwInitParam, true);
    auto window = FindWindowRecord(hwnd);
    if (!window)
        return -1;
    DialogInfo* info = DialogOf(window.get());

    // The owner takes no input while the dialog runs.
    bool ownerDisabled = false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    if (!info->ended && !window->destroyed)
        ShowWindow(hwnd, SW_SHOWNORMAL);

    // The dialog's own loop serves every window of the thread, until EndDialog.
    MSG msg;
    while (!info->ended && !window->destroyed && GetModalLoopMessage(&msg)) {
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = info->result;

    if (ownerDisabled && WindowOf(owner))
        EnableWindow(owner, TRUE);
    if (!window->destroyed) {
        if (Window* ownerWindow = WindowOf(owner); ownerWindow && ownerWindow->IsVisibleFlag() && ActiveWindow() == hwnd)
            ActivateWindow(ownerWindow, WA_ACTIVE);
        DestroyWindow(hwnd);
    }
    return result;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    UserLock lock;
    Window* window = WindowOf(hDlg);
    DialogInfo* info = DialogOf(window);
    if (!info) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    info->ended = true;
    info->result = nResult;
    if (window->thread != std::this_thread::get_id())
        WakeThread(window->thread);
    return TRUE;
}

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    UserLock lock;
    DialogInfo* info = DialogOf(WindowOf(hDlg));
    if (!info || !lpRect) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpRect->left = DialogUnitsToPixels(lpRect->left, info->baseX, 4);
    lpRect->right = DialogUnitsToPixels(lpRect->right, info->baseX, 4);
    lpRect->top = DialogUnitsToPixels(lpRect->top, info->baseY, 8);
    lpRect->bottom = DialogUnitsToPixels(lpRect->bottom, info->baseY, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void)
{
    int baseX = 8;
    int baseY = 16;
    gdi::GetDialogBaseUnits(gdi::SystemFont(), &baseX, &baseY);
    return MAKELONG(baseX, baseY);
}
