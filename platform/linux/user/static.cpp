// The "Static" window class: text labels (left, centred, right, or unwrapped with tabs and
// line breaks) and icons, painted in the colours the parent answers to WM_CTLCOLORSTATIC.
// Not done: bitmaps, metafiles, frames and rectangles (SS_BLACKRECT ...), SS_NOTIFY clicks,
// ellipsis styles, and icon names given as strings that are not resource names.
#include "controls.h"

#include <string>

#include "../gdi/icon.h"
#include "../include/w32/gdi.h"
#include "../include/w32/resource.h"
#include "../include/w32/user.h"
#include "control_record.h"

namespace user {

namespace {

const WCHAR kStaticClass[] = u"Static";

struct StaticInfo {
    HFONT font = nullptr;
    HICON icon = nullptr;
    bool ownsIcon = false;  // loaded by the control itself from the dialog's resources
};

StaticInfo* InfoOf(HWND hwnd)
{
    return user::ControlRecord<StaticInfo>(hwnd);
}

UINT StyleKind(HWND hwnd)
{
    return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// DrawTextW flags for a text style. Every text style expands tabs and breaks lines at line
// breaks; only SS_LEFTNOWORDWRAP keeps long lines whole.
UINT TextFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

void SizeToIcon(HWND hwnd, HICON icon)
{
    const gdi::Icon* picture = gdi::FindIcon(icon);
    if (!picture)
        return;
    SetWindowPos(hwnd, nullptr, 0, 0, picture->width, picture->height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The icon a dialog item names: its text is an ordinal (0xFFFF then the id, as templates
// store it, or a MAKEINTRESOURCE value) or a resource name.
HICON LoadNamedIcon(HINSTANCE instance, LPCWSTR name)
{
    if (!name)
        return nullptr;
    LPCWSTR resource = name;
    if (!IS_INTRESOURCE(name)) {
        if (name[0] == 0xFFFF)
            resource = MAKEINTRESOURCEW(name[1]);
        else if (name[0] == 0)
            return nullptr;
    }
    return static_cast<HICON>(LoadImageW(instance, resource, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                         GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
}

LRESULT OnNcCreate(HWND hwnd, CREATESTRUCTW* create)
{
    user::AttachControlRecord(hwnd, new StaticInfo);
    if ((static_cast<UINT>(create->style) & SS_TYPEMASK) != SS_ICON)
        return DefWindowProcW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(create));
    // An icon control's text names a resource; it is not a caption to keep.
    CREATESTRUCTW withoutText = *create;
    withoutText.lpszName = u"";
    return DefWindowProcW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&withoutText));
}

LRESULT OnCreate(HWND hwnd, StaticInfo* info, const CREATESTRUCTW* create)
{
    if ((static_cast<UINT>(create->style) & SS_TYPEMASK) != SS_ICON)
        return 0;
    info->icon = LoadNamedIcon(create->hInstance, create->lpszName);
    info->ownsIcon = info->icon != nullptr;
    if (info->icon)
        SizeToIcon(hwnd, info->icon);
    return 0;
}

void OnNcDestroy(HWND hwnd, StaticInfo* info)
{
    if (info && info->ownsIcon)
        DestroyIcon(info->icon);
    user::DetachControlRecord<StaticInfo>(hwnd);
}

// Asks the parent for the background brush and text colours; falls back to the dialog face.
HBRUSH PrepareColours(HWND hwnd, HDC hdc)
{
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(hwnd)));
    return brush ? brush : GetSysColorBrush(COLOR_3DFACE);
}

void PaintText(HWND hwnd, HDC hdc, StaticInfo* info, const RECT& client)
{
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0)
        return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    length = GetWindowTextW(hwnd, text.data(), length + 1);
    HGDIOBJ oldFont = info->font ? SelectObject(hdc, info->font) : nullptr;
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT area = client;
    DrawTextW(hdc, text.data(), length, &area, TextFormat(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE))));
    if (oldFont)
        SelectObject(hdc, oldFont);
}

void OnPaint(HWND hwnd, StaticInfo* info)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc)
        return;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, PrepareColours(hwnd, hdc));
    if (StyleKind(hwnd) == SS_ICON) {
        const gdi::Icon* picture = gdi::FindIcon(info->icon);
        if (picture)
            DrawIconEx(hdc, 0, 0, info->icon, picture->width, picture->height, 0, nullptr, DI_NORMAL);
    } else {
        PaintText(hwnd, hdc, info, client);
    }
    EndPaint(hwnd, &paint);
}

LRESULT OnSetIcon(HWND hwnd, StaticInfo* info, HICON icon)
{
    HICON previous = info->icon;
    if (info->ownsIcon && previous != icon)
        info->ownsIcon = false;  // the caller receives the old icon and now owns it
    info->icon = icon;
    if (icon && StyleKind(hwnd) == SS_ICON)
        SizeToIcon(hwnd, icon);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return OnNcCreate(hwnd, reinterpret_cast<CREATESTRUCTW*>(lParam));
    StaticInfo* info = InfoOf(hwnd);
    if (!info)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd, info, reinterpret_cast<const CREATESTRUCTW*>(lParam));
    case WM_NCDESTROY:
        OnNcDestroy(hwnd, info);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
        OnPaint(hwnd, info);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT fills the whole control with the parent's brush
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_SETFONT:
        info->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(info->font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;  // clicks go to the window underneath, as on Windows
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
        return OnSetIcon(hwnd, info, reinterpret_cast<HICON>(wParam));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(info->icon);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = StaticWindowProc;
    windowClass.cbWndExtra = sizeof(StaticInfo*);
    windowClass.lpszClassName = kStaticClass;
    RegisterClassW(&windowClass);
}

}  // namespace user
