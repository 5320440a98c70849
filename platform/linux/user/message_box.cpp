// MessageBoxW: a modal dialog made from an in-memory template, with an icon the layer draws
// itself, the text in a static sized to fit the screen, and a row of push buttons.
// Not done: help buttons (MB_HELP), system-modal and service boxes, right-to-left layout,
// and the timeout of MessageBoxTimeout.
#include "controls.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "../common/text.h"
#include "../gdi/icon.h"
#include "../include/w32/gdi.h"
#include "../include/w32/kernel.h"
#include "../include/w32/user.h"

namespace user {

namespace {

// Ids of the box's own controls, as on Windows.
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

// Layout, in pixels.
constexpr int kMargin = 8;
constexpr int kIconTextGap = 8;
constexpr int kContentButtonGap = 10;
constexpr int kButtonGap = 6;
constexpr int kButtonTextPadding = 16;
constexpr int kMinimumButtonWidth = 56;
constexpr int kMinimumTextWidth = 40;
constexpr int kIconSize = 32;

constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

enum class BoxIcon { None, Hand, Question, Exclamation, Asterisk };

struct BoxButton {
    int id = 0;
    const WCHAR* label = nullptr;
};

// What one call of MessageBoxW asked for, handed to the dialog procedure.
struct BoxSetup {
    std::u16string text;
    BoxButton buttons[3];
    int buttonCount = 0;
    int defaultIndex = 0;
    int escapeAnswer = 0;  // what Escape and the close button answer; 0: they do nothing
    BoxIcon icon = BoxIcon::None;
};

std::mutex g_openBoxesMutex;
std::vector<HWND> g_openBoxes;

// The buttons of a box type; false for a type that is not one.
bool ChooseButtons(UINT type, BoxSetup* setup)
{
    const BoxButton ok{IDOK, u"OK"}, cancel{IDCANCEL, u"Cancel"}, yes{IDYES, u"Yes"}, no{IDNO, u"No"},
        abort{IDABORT, u"Abort"}, retry{IDRETRY, u"Retry"}, ignore{IDIGNORE, u"Ignore"};
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        setup->buttons[0] = ok;
        setup->buttonCount = 1;
        setup->escapeAnswer = IDOK;
        return true;
    case MB_OKCANCEL:
        setup->buttons[0] = ok;
        setup->buttons[1] = cancel;
        setup->buttonCount = 2;
        setup->escapeAnswer = IDCANCEL;
        return true;
    case MB_ABORTRETRYIGNORE:
        setup->buttons[0] = abort;
        setup->buttons[1] = retry;
        setup->buttons[2] = ignore;
        setup->buttonCount = 3;
        return true;
    case MB_YESNOCANCEL:
        setup->buttons[0] = yes;
        setup->buttons[1] = no;
        setup->buttons[2] = cancel;
        setup->buttonCount = 3;
        setup->escapeAnswer = IDCANCEL;
        return true;
    case MB_YESNO:
        setup->buttons[0] = yes;
        setup->buttons[1] = no;
        setup->buttonCount = 2;
        return true;
    case MB_RETRYCANCEL:
        setup->buttons[0] = retry;
        setup->buttons[1] = cancel;
        setup->buttonCount = 2;
        setup->escapeAnswer = IDCANCEL;
        return true;
    default:
        return false;
    }
}

BoxIcon ChooseIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return BoxIcon::Hand;
    case MB_ICONQUESTION:
        return BoxIcon::Question;
    case MB_ICONEXCLAMATION:
        return BoxIcon::Exclamation;
    case MB_ICONASTERISK:
        return BoxIcon::Asterisk;
    default:
        return BoxIcon::None;
    }
}

// ---- The icons: pictures computed from shapes, 32 x 32, smoothed by 4 x 4 samples per pixel.

constexpr uint32_t kTransparent = 0x00000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

double Distance(double x, double y, double centreX, double centreY)
{
    return std::hypot(x - centreX, y - centreY);
}

bool InBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

// A disc with a darker rim, the ground of the stop, question and information icons.
uint32_t Disc(double x, double y, uint32_t fill, uint32_t rim)
{
    double d = Distance(x, y, 16, 16);
    if (d <= 13.5)
        return fill;
    return d <= 15 ? rim : kTransparent;
}

uint32_t HandAt(double x, double y)
{
    double dx = x - 16, dy = y - 16;
    bool cross = std::max(std::fabs(dx), std::fabs(dy)) < 7 &&
                 (std::fabs(dx - dy) / std::sqrt(2.0) < 2.2 || std::fabs(dx + dy) / std::sqrt(2.0) < 2.2);
    return cross ? kWhite : Disc(x, y, 0xFFD01010, 0xFF700000);
}

uint32_t QuestionAt(double x, double y)
{
    double ring = Distance(x, y, 16, 12);
    bool hook = ring >= 3.5 && ring <= 6.5 && (y < 12 || x > 16);
    bool stem = InBox(x, y, 14.5, 15.5, 17.5, 21);
    bool dot = Distance(x, y, 16, 25) < 2;
    return hook || stem || dot ? kWhite : Disc(x, y, 0xFF1050D0, 0xFF002870);
}

uint32_t AsteriskAt(double x, double y)
{
    bool dot = Distance(x, y, 16, 9.5) < 2.2;
    bool stem = InBox(x, y, 14.5, 13, 17.5, 24);
    return dot || stem ? kWhite : Disc(x, y, 0xFF1050D0, 0xFF002870);
}

// Signed distance from the edge a->b, positive on the side of the triangle's inside.
double EdgeDistance(double x, double y, double ax, double ay, double bx, double by)
{
    return ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / std::hypot(bx - ax, by - ay);
}

uint32_t ExclamationAt(double x, double y)
{
    // Corners clockwise on screen (y grows downwards), so the inside is on the positive side.
    double inside = std::min({EdgeDistance(x, y, 16, 2.5, 30.5, 29), EdgeDistance(x, y, 30.5, 29, 1.5, 29),
                              EdgeDistance(x, y, 1.5, 29, 16, 2.5)});
    if (inside < 0)
        return kTransparent;
    if (inside < 1.5)
        return kBlack;
    bool stem = InBox(x, y, 14.5, 10, 17.5, 21);
    bool dot = Distance(x, y, 16, 25) < 1.8;
    return stem || dot ? kBlack : 0xFFFFD800;
}

uint32_t IconColourAt(BoxIcon icon, double x, double y)
{
    switch (icon) {
    case BoxIcon::Hand:
        return HandAt(x, y);
    case BoxIcon::Question:
        return QuestionAt(x, y);
    case BoxIcon::Exclamation:
        return ExclamationAt(x, y);
    case BoxIcon::Asterisk:
        return AsteriskAt(x, y);
    default:
        return kTransparent;
    }
}

gdi::Icon PaintIcon(BoxIcon icon)
{
    constexpr int samples = 4;
    gdi::Icon picture;
    picture.width = kIconSize;
    picture.height = kIconSize;
    picture.pixels.resize(kIconSize * kIconSize);
    for (int py = 0; py < kIconSize; ++py) {
        for (int px = 0; px < kIconSize; ++px) {
            // Averages colour weighted by coverage, so edges blend into transparency.
            double red = 0, green = 0, blue = 0, alpha = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    uint32_t colour =
                        IconColourAt(icon, px + (sx + 0.5) / samples, py + (sy + 0.5) / samples);
                    double a = (colour >> 24) / 255.0;
                    red += a * ((colour >> 16) & 0xFF);
                    green += a * ((colour >> 8) & 0xFF);
                    blue += a * (colour & 0xFF);
                    alpha += a;
                }
            }
            uint32_t pixel = 0;
            if (alpha > 0) {
                auto channel = [alpha](double sum) { return static_cast<uint32_t>(std::lround(sum / alpha)); };
                pixel = (static_cast<uint32_t>(std::lround(alpha * 255 / (samples * samples))) << 24) |
                        (channel(red) << 16) | (channel(green) << 8) | channel(blue);
            }
            picture.pixels[py * kIconSize + px] = pixel;
        }
    }
    return picture;
}

// The icons live as long as the process, one per kind, made on first use (UI thread only).
HICON IconHandle(BoxIcon icon)
{
    static HICON icons[5] = {};
    int index = static_cast<int>(icon);
    if (icon == BoxIcon::None)
        return nullptr;
    if (!icons[index])
        icons[index] = gdi::CreateIcon(PaintIcon(icon));
    return icons[index];
}

// ---- The template: a popup with a caption and no controls; the procedure adds them.

std::vector<DWORD> BuildTemplate(const std::u16string& caption, bool closable)
{
    std::vector<WORD> words;
    DLGTEMPLATE header{};
    header.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | (closable ? WS_SYSMENU : 0);
    header.cdit = 0;
    header.cx = 100;  // replaced once the text is measured
    header.cy = 50;
    const WORD* headerWords = reinterpret_cast<const WORD*>(&header);
    words.assign(headerWords, headerWords + sizeof(header) / sizeof(WORD));
    words.push_back(0);  // no menu
    words.push_back(0);  // the standard dialog class
    words.insert(words.end(), caption.begin(), caption.end());
    words.push_back(0);
    std::vector<DWORD> aligned((words.size() + 1) / 2, 0);
    std::copy(words.begin(), words.end(), reinterpret_cast<WORD*>(aligned.data()));
    return aligned;
}

// ---- The dialog.

struct BoxLayout {
    RECT icon{0, 0, 0, 0};
    RECT text{0, 0, 0, 0};
    RECT buttons[3];
    int clientWidth = 0;
    int clientHeight = 0;
};

// Places icon, text and buttons from measured sizes; the text is already wrapped to fit.
BoxLayout PlaceParts(const BoxSetup& setup, SIZE textSize, const int* buttonWidths, int buttonHeight)
{
    BoxLayout layout;
    int iconSpace = setup.icon == BoxIcon::None ? 0 : kIconSize + kIconTextGap;
    int contentHeight = std::max(static_cast<int>(textSize.cy), iconSpace ? kIconSize : 0);
    if (iconSpace)
        layout.icon = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    int textTop = kMargin + (contentHeight - textSize.cy) / 2;  // centred beside the icon
    layout.text = RECT{kMargin + iconSpace, textTop, kMargin + iconSpace + textSize.cx, textTop + textSize.cy};

    int rowWidth = 0;
    for (int i = 0; i < setup.buttonCount; ++i)
        rowWidth += buttonWidths[i] + (i ? kButtonGap : 0);
    layout.clientWidth = std::max(static_cast<int>(layout.text.right) + kMargin, rowWidth + 2 * kMargin);
    int buttonTop = kMargin + contentHeight + kContentButtonGap;
    int x = (layout.clientWidth - rowWidth) / 2;
    for (int i = 0; i < setup.buttonCount; ++i) {
        layout.buttons[i] = RECT{x, buttonTop, x + buttonWidths[i], buttonTop + buttonHeight};
        x += buttonWidths[i] + kButtonGap;
    }
    layout.clientHeight = buttonTop + buttonHeight + kMargin;
    return layout;
}

// A text taller than the screen is cut at the bottom, so the buttons stay on view.
void FitHeight(BoxLayout* layout, int buttonCount, int availableHeight)
{
    int excess = layout->clientHeight - availableHeight;
    if (excess <= 0)
        return;
    excess = std::min(excess, static_cast<int>(layout->text.bottom - layout->text.top));
    layout->text.bottom -= excess;
    for (int i = 0; i < buttonCount; ++i)
        OffsetRect(&layout->buttons[i], 0, -excess);
    layout->clientHeight -= excess;
}

RECT WorkAreaOrScreen()
{
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT workArea;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0) && !IsRectEmpty(&workArea))
        area = workArea;
    return area;
}

// Measures the text wrapped to `maxWidth` and the buttons' labels with the box's font.
BoxLayout MeasureAndPlace(HWND hDlg, const BoxSetup& setup, HFONT font, int maxWidth)
{
    HDC hdc = GetDC(hDlg);
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(hdc, &metrics);
    RECT textRect{0, 0, maxWidth, 0};
    if (!setup.text.empty())
        DrawTextW(hdc, setup.text.data(), static_cast<int>(setup.text.size()), &textRect, kTextFormat | DT_CALCRECT);
    int buttonWidths[3] = {};
    for (int i = 0; i < setup.buttonCount; ++i) {
        SIZE label{0, 0};
        GetTextExtentPoint32W(hdc, setup.buttons[i].label, static_cast<int>(common::Length(setup.buttons[i].label)),
                              &label);
        buttonWidths[i] = std::max(static_cast<int>(label.cx) + kButtonTextPadding, kMinimumButtonWidth);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    ReleaseDC(hDlg, hdc);
    SIZE textSize{textRect.right - textRect.left, textRect.bottom - textRect.top};
    return PlaceParts(setup, textSize, buttonWidths, std::max(static_cast<int>(metrics.tmHeight) + 9, 22));
}

// The window width that shows the whole caption: its text in the system font, the gaps
// around it and the close button, which is about as wide as the caption is high.
int CaptionWidth(HWND hDlg)
{
    int length = GetWindowTextLengthW(hDlg);
    if (length <= 0)
        return 0;
    std::u16string caption(static_cast<size_t>(length) + 1, u'\0');
    length = GetWindowTextW(hDlg, caption.data(), length + 1);
    HDC hdc = GetDC(hDlg);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SIZE extent{0, 0};
    GetTextExtentPoint32W(hdc, caption.data(), length, &extent);
    SelectObject(hdc, oldFont);
    ReleaseDC(hDlg, hdc);
    return extent.cx + 3 * kMargin + GetSystemMetrics(SM_CYCAPTION);
}

HWND AddControl(HWND hDlg, const WCHAR* className, const WCHAR* text, DWORD style, const RECT& rc, int id,
                HFONT font)
{
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rc.left, rc.top,
                                   rc.right - rc.left, rc.bottom - rc.top, hDlg,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (control && font)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// Centres the window on its owner when the owner is on view, otherwise on the work area,
// and keeps it inside the work area.
void PlaceWindow(HWND hDlg, int width, int height)
{
    RECT area = WorkAreaOrScreen();
    RECT around = area;
    HWND owner = GetWindow(hDlg, GW_OWNER);
    if (owner && IsWindowVisible(owner))
        GetWindowRect(owner, &around);
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    MoveWindow(hDlg, x, y, width, height, FALSE);
}

void OnInitDialog(HWND hDlg, BoxSetup* setup)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, reinterpret_cast<LONG_PTR>(setup));
    {
        std::lock_guard<std::mutex> lock(g_openBoxesMutex);
        g_openBoxes.push_back(hDlg);
    }
    RECT window, client;
    GetWindowRect(hDlg, &window);
    GetClientRect(hDlg, &client);
    int frameWidth = (window.right - window.left) - client.right;
    int frameHeight = (window.bottom - window.top) - client.bottom;

    RECT area = WorkAreaOrScreen();
    int iconSpace = setup->icon == BoxIcon::None ? 0 : kIconSize + kIconTextGap;
    int maxTextWidth = std::max(kMinimumTextWidth, static_cast<int>(area.right - area.left) - frameWidth -
                                                       2 * kMargin - iconSpace);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hDlg, WM_GETFONT, 0, 0));
    BoxLayout layout = MeasureAndPlace(hDlg, *setup, font, maxTextWidth);
    FitHeight(&layout, setup->buttonCount, static_cast<int>(area.bottom - area.top) - frameHeight);

    if (setup->icon != BoxIcon::None) {
        HWND icon = AddControl(hDlg, u"Static", u"", SS_ICON, layout.icon, kIconId, nullptr);
        if (icon)
            SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(IconHandle(setup->icon)), 0);
    }
    AddControl(hDlg, u"Static", setup->text.c_str(), SS_LEFT | SS_NOPREFIX, layout.text, kTextId, font);
    HWND focus = nullptr;
    for (int i = 0; i < setup->buttonCount; ++i) {
        bool isDefault = i == setup->defaultIndex;
        HWND button = AddControl(hDlg, u"Button", setup->buttons[i].label,
                                 WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                 layout.buttons[i], setup->buttons[i].id, font);
        if (isDefault)
            focus = button;
    }
    int width = std::max(layout.clientWidth + frameWidth, CaptionWidth(hDlg));
    width = std::min(width, static_cast<int>(area.right - area.left));
    PlaceWindow(hDlg, width, layout.clientHeight + frameHeight);
    if (focus)
        SetFocus(focus);
}

// The answer a command id gives: a button's own id, or Escape's answer for IDCANCEL; 0 when
// the command answers nothing (Escape in a box without Cancel, a stray id).
int AnswerFor(const BoxSetup* setup, int id)
{
    for (int i = 0; i < setup->buttonCount; ++i)
        if (setup->buttons[i].id == id)
            return id;
    return id == IDCANCEL ? setup->escapeAnswer : 0;
}

INT_PTR CALLBACK MessageBoxProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    BoxSetup* setup = reinterpret_cast<BoxSetup*>(GetWindowLongPtrW(hDlg, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(hDlg, reinterpret_cast<BoxSetup*>(lParam));
        return FALSE;  // the focus is already on the default button
    case WM_COMMAND: {
        // A click (BN_CLICKED is 0) or a key the dialog manager turned into a command.
        int answer = setup && HIWORD(wParam) == BN_CLICKED ? AnswerFor(setup, LOWORD(wParam)) : 0;
        if (answer)
            EndDialog(hDlg, answer);
        return TRUE;
    }
    case WM_CLOSE:
        if (setup && setup->escapeAnswer)
            EndDialog(hDlg, setup->escapeAnswer);
        return TRUE;
    case DM_GETDEFID:
        if (!setup)
            return FALSE;
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT,
                          MAKELONG(setup->buttons[setup->defaultIndex].id, DC_HASDEFID));
        return TRUE;
    case WM_DESTROY: {
        std::lock_guard<std::mutex> lock(g_openBoxesMutex);
        g_openBoxes.erase(std::remove(g_openBoxes.begin(), g_openBoxes.end(), hDlg), g_openBoxes.end());
        return FALSE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

bool IsMessageBoxWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_openBoxesMutex);
    return hwnd && std::find(g_openBoxes.begin(), g_openBoxes.end(), hwnd) != g_openBoxes.end();
}

}  // namespace user

// Shows the box modally over the owner's top-level window, which stays disabled until the
// box ends; returns the id of the chosen button, or 0 when the box could not be shown.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    using namespace user;
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    BoxSetup setup;
    if (!ChooseButtons(uType, &setup)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    setup.text = std::u16string(common::View(lpText));
    setup.icon = ChooseIcon(uType);
    int defaultIndex = static_cast<int>((uType & MB_DEFMASK) >> 8);
    setup.defaultIndex = defaultIndex < setup.buttonCount ? defaultIndex : 0;

    std::u16string caption = lpCaption ? std::u16string(common::View(lpCaption)) : u"Error";
    std::vector<DWORD> dialogTemplate = BuildTemplate(caption, setup.escapeAnswer != 0);
    HWND owner = hWnd ? GetAncestor(hWnd, GA_ROOT) : nullptr;
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                             owner, MessageBoxProc, reinterpret_cast<LPARAM>(&setup));
    return result > 0 ? static_cast<int>(result) : 0;
}
