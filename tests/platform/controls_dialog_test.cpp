// A dialog built from a template with the controls together (caption, a tab control with three
// tabs, a default push button, an unwrapped static with a tab and a line break), rendered on
// the headless display, probed, and kept as a PNG artefact.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "controls_test_support.h"

namespace {

using controlstest::ClientPixels;
using controlstest::ReadClient;

constexpr WORD kTabId = 1007;
constexpr WORD kTextId = 1012;

INT_PTR CALLBACK TabbedDialogProcedure(HWND hDlg, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    const char16_t* names[] = {u"CPU", u"Process", u"Task"};
    for (int i = 0; i < 3; ++i) {
        std::u16string text = names[i];
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text.data();
        item.iImage = -1;
        SendDlgItemMessageW(hDlg, kTabId, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    return TRUE;
}

TEST(ControlsDialogTest, TemplateDialogRendersCaptionTabsButtonAndText)
{
    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    controlstest::DialogTemplate dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 115,
                                                100, u"Pelltrix", 9, u"System");
    dialogTemplate
        .Item(WC_TABCONTROLW, 0, u"Tab1", 0, WS_CHILD | WS_VISIBLE, 0, 0, 115, 62, kTabId)
        .Item(u"", 0x0080, u"OK", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 72, 36, 14, IDOK)
        .Item(u"", 0x0082, u"CPU\t0%\r\nMemory\t1KB", 0, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 46, 70, 68, 20,
              kTextId);
    HWND dialog = run.OnUi([&] {
        INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&init);
        return CreateDialogIndirectParamW(nullptr, dialogTemplate.Get(), nullptr, TabbedDialogProcedure, 0);
    });
    ASSERT_NE(dialog, nullptr);
    HWND tab = run.OnUi([&] { return GetDlgItem(dialog, kTabId); });
    HWND button = run.OnUi([&] { return GetDlgItem(dialog, IDOK); });
    HWND text = run.OnUi([&] { return GetDlgItem(dialog, kTextId); });
    ASSERT_TRUE(tab && button && text);
    COLORREF face = GetSysColor(COLOR_3DFACE);

    // The caption: a frame above the client area, drawn in the active caption colour.
    RECT window = run.OnUi([&] {
        RECT rc;
        GetWindowRect(dialog, &rc);
        return rc;
    });
    POINT clientOrigin = run.OnUi([&] {
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        return origin;
    });
    EXPECT_GE(clientOrigin.y - window.top, GetSystemMetrics(SM_CYCAPTION));
    COLORREF captionPixel = run.OnUi([&] {
        HDC hdc = GetWindowDC(dialog);
        COLORREF colour = GetPixel(hdc, (window.right - window.left) / 2, (clientOrigin.y - window.top) / 2);
        ReleaseDC(dialog, hdc);
        return colour;
    });
    EXPECT_EQ(captionPixel, GetSysColor(COLOR_ACTIVECAPTION));

    // The tab control: three tabs with text, the first selected and raised.
    ASSERT_EQ(run.OnUi([&] { return SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0); }), 3);
    ClientPixels tabPixels = ReadClient(run, tab);
    for (int index = 0; index < 3; ++index) {
        RECT rc = run.OnUi([&] {
            RECT item{0, 0, 0, 0};
            SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            return item;
        });
        RECT ink = tabPixels.Ink(face, RECT{rc.left + 3, rc.top + 2, rc.right - 3, rc.bottom - 1});
        EXPECT_FALSE(IsRectEmpty(&ink)) << "tab " << index << " has no text";
        EXPECT_EQ(tabPixels.At((rc.left + rc.right) / 2, 0) == GetSysColor(COLOR_BTNHIGHLIGHT), index == 0);
    }

    // The default button: black frame, text in the middle.
    ClientPixels buttonPixels = ReadClient(run, button);
    EXPECT_EQ(buttonPixels.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    RECT buttonInk = buttonPixels.Ink(face, RECT{4, 4, buttonPixels.width - 4, buttonPixels.height - 4});
    ASSERT_FALSE(IsRectEmpty(&buttonInk));
    EXPECT_NEAR((buttonInk.left + buttonInk.right) / 2.0, buttonPixels.width / 2.0, 2.0);

    // The static: "0%" at the first tab stop, "Memory" on a second line at the left edge.
    TEXTMETRICW metrics = run.OnUi([&] { return controlstest::MetricsOf(text); });
    ClientPixels textPixels = ReadClient(run, text);
    int tabStop = 8 * metrics.tmAveCharWidth;
    RECT column = textPixels.Ink(face, RECT{tabStop, 0, textPixels.width, metrics.tmHeight});
    ASSERT_FALSE(IsRectEmpty(&column));
    EXPECT_GE(column.left, tabStop);
    EXPECT_LT(column.left, tabStop + metrics.tmAveCharWidth);
    RECT secondLine = textPixels.Ink(face, RECT{0, metrics.tmHeight, textPixels.width, 2 * metrics.tmHeight});
    ASSERT_FALSE(IsRectEmpty(&secondLine));
    EXPECT_LT(secondLine.left, metrics.tmAveCharWidth);

    std::string path = run.SaveWindowPng(dialog, "controls_dialog.png");
    ASSERT_FALSE(path.empty());
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 0);
}

}  // namespace
