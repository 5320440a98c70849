// Push buttons and owner-drawn buttons: which gestures send BN_CLICKED to the parent, how the
// face looks raised, pressed, default, focused and disabled, and what WM_DRAWITEM carries.
#include <gtest/gtest.h>

#include "controls_test_support.h"

namespace {

using controlstest::ClientPixels;
using controlstest::Host;
using controlstest::ReadClient;

constexpr int kButtonId = 101;

class ButtonTest : public ::testing::Test {
protected:
    HWND MakeButton(DWORD style, const char16_t* text = u"OK", int width = 80, int height = 30, DWORD exStyle = 0)
    {
        return run.OnUi([&] {
            if (!host)
                host = controlstest::MakeHost();
            return controlstest::MakeChild(host, u"Button", text, style, 20, 20, width, height, kButtonId, exStyle);
        });
    }

    int ClicksFrom(HWND button)
    {
        int clicks = 0;
        for (const auto& entry : run.MessagesTo(host))
            if (entry.message == WM_COMMAND && entry.wParam == MAKEWPARAM(kButtonId, BN_CLICKED) &&
                entry.lParam == reinterpret_cast<LPARAM>(button))
                ++clicks;
        return clicks;
    }

    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    HWND host = nullptr;
};

struct Gesture {
    const char* name;
    bool disabled;
    std::function<void(w32test::ProgramRun&, HWND)> perform;
    int expectedClicks;
};

TEST_F(ButtonTest, OnlyACompletedPressOnAnEnabledButtonClicks)
{
    const Gesture gestures[] = {
        {"click inside", false, [](auto& run, HWND b) { run.Click(b, 40, 15); }, 1},
        {"press inside, release outside", false,
         [](auto& run, HWND b) {
             run.PressMouse(b, 40, 15);
             run.ReleaseMouse(b, 120, 15);
         },
         0},
        {"click while disabled", true, [](auto& run, HWND b) { run.Click(b, 40, 15); }, 0},
        {"space bar with the focus", false,
         [](auto& run, HWND b) {
             run.OnUi([&] { SetFocus(b); });
             run.Key(VK_SPACE);
         },
         1},
        {"enter with the focus", false,
         [](auto& run, HWND b) {
             run.OnUi([&] { SetFocus(b); });
             run.Key(VK_RETURN);
         },
         1},
        {"BM_CLICK", false, [](auto& run, HWND b) { run.OnUi([&] { SendMessageW(b, BM_CLICK, 0, 0); }); }, 1},
        {"BM_CLICK while disabled", true,
         [](auto& run, HWND b) { run.OnUi([&] { SendMessageW(b, BM_CLICK, 0, 0); }); }, 0},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        HWND button = MakeButton(BS_PUSHBUTTON | (gesture.disabled ? WS_DISABLED : 0));
        ASSERT_NE(button, nullptr);
        run.ClearMessages();
        gesture.perform(run, button);
        EXPECT_EQ(ClicksFrom(button), gesture.expectedClicks);
        run.OnUi([&] { DestroyWindow(button); });
    }
}

TEST_F(ButtonTest, FaceIsSunkenOnlyWhileThePressLastsAndPressedStateFollows)
{
    HWND button = MakeButton(BS_PUSHBUTTON);
    COLORREF raisedCorner = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF sunkenCorner = GetSysColor(COLOR_3DDKSHADOW);
    auto state = [&] { return run.OnUi([&] { return SendMessageW(button, BM_GETSTATE, 0, 0); }); };

    EXPECT_EQ(run.Pixel(button, 0, 0), raisedCorner);
    EXPECT_FALSE(state() & BST_PUSHED);

    run.PressMouse(button, 40, 15);
    EXPECT_EQ(run.Pixel(button, 0, 0), sunkenCorner);
    EXPECT_TRUE(state() & BST_PUSHED);
    EXPECT_EQ(run.OnUi([] { return GetCapture(); }), button);

    run.ReleaseMouse(button, 200, 100);
    EXPECT_EQ(run.Pixel(button, 0, 0), raisedCorner);
    EXPECT_FALSE(state() & BST_PUSHED);
    EXPECT_EQ(run.OnUi([] { return GetCapture(); }), nullptr);

    // BM_SETSTATE draws the same pressed face without any click.
    run.OnUi([&] { SendMessageW(button, BM_SETSTATE, TRUE, 0); });
    EXPECT_EQ(run.Pixel(button, 0, 0), sunkenCorner);
    EXPECT_TRUE(state() & BST_PUSHED);
    EXPECT_EQ(ClicksFrom(button), 0);
}

TEST_F(ButtonTest, DefaultButtonHasTheBlackFrameAndSaysSoToTheDialogManager)
{
    struct Case {
        DWORD style;
        LRESULT dialogCode;
        int corner;  // system colour of the outermost pixel
    };
    const Case cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, COLOR_BTNHIGHLIGHT},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, COLOR_WINDOWFRAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND button = MakeButton(c.style);
        EXPECT_EQ(run.OnUi([&] { return SendMessageW(button, WM_GETDLGCODE, 0, 0); }), c.dialogCode);
        EXPECT_EQ(run.Pixel(button, 0, 0), GetSysColor(c.corner));
        EXPECT_EQ(run.Pixel(button, 79, 29), GetSysColor(c.corner == COLOR_BTNHIGHLIGHT ? COLOR_3DDKSHADOW
                                                                                          : COLOR_WINDOWFRAME));
        run.OnUi([&] { DestroyWindow(button); });
    }
    // BM_SETSTYLE moves the default look, as the dialog manager does between buttons.
    HWND button = MakeButton(BS_PUSHBUTTON);
    run.OnUi([&] { SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE); });
    EXPECT_EQ(run.Pixel(button, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(ButtonTest, TextIsCentredAndGreyWhenDisabled)
{
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        bool enabled;
        int colour;
    };
    for (const Case& c : {Case{true, COLOR_BTNTEXT}, Case{false, COLOR_GRAYTEXT}}) {
        SCOPED_TRACE(c.enabled);
        HWND button = MakeButton(BS_PUSHBUTTON | (c.enabled ? 0 : WS_DISABLED), u"Wide text", 160, 30);
        ClientPixels pixels = ReadClient(run, button);
        RECT inner{3, 3, pixels.width - 3, pixels.height - 3};
        RECT ink = pixels.Ink(face, inner);
        ASSERT_FALSE(IsRectEmpty(&ink));
        int textWidth = run.OnUi([&] { return controlstest::TextWidth(button, u"Wide text"); });
        EXPECT_NEAR((ink.left + ink.right) / 2.0, pixels.width / 2.0, 2.0);
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, pixels.height / 2.0, 3.0);
        EXPECT_NEAR(ink.right - ink.left, textWidth, 3);
        EXPECT_TRUE(pixels.Contains(GetSysColor(c.colour), inner));
        EXPECT_FALSE(pixels.Contains(GetSysColor(c.enabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT), inner));
        run.OnUi([&] { DestroyWindow(button); });
    }
}

TEST_F(ButtonTest, FocusDrawsADottedRectangleInsideTheFace)
{
    HWND button = MakeButton(BS_PUSHBUTTON, u"");
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT focusRow{3, 3, 77, 4};
    RECT unfocused = ReadClient(run, button).Ink(face, focusRow);
    EXPECT_TRUE(IsRectEmpty(&unfocused));
    run.OnUi([&] { SetFocus(button); });
    RECT focused = ReadClient(run, button).Ink(face, focusRow);
    EXPECT_FALSE(IsRectEmpty(&focused));
    EXPECT_TRUE(run.OnUi([&] { return SendMessageW(button, BM_GETSTATE, 0, 0); }) & BST_FOCUS);
}

TEST_F(ButtonTest, OwnerDrawnRepaintSendsDrawItemToTheParent)
{
    struct Case {
        bool enabled;
        DWORD exStyle;
    };
    for (const Case& c : {Case{true, 0}, Case{false, WS_EX_STATICEDGE}}) {
        SCOPED_TRACE(c.enabled);
        HWND button = MakeButton(BS_OWNERDRAW | (c.enabled ? 0 : WS_DISABLED), u"", 60, 40, c.exStyle);
        run.OnUi([] { Host().drawItems.clear(); });
        run.ClearMessages();
        run.OnUi([&] { InvalidateRect(button, nullptr, FALSE); });

        auto items = run.OnUi([] { return Host().drawItems; });
        ASSERT_EQ(items.size(), 1u);
        const DRAWITEMSTRUCT& item = items[0];
        RECT client = run.OnUi([&] { return controlstest::ClientRectOf(button); });
        EXPECT_EQ(item.CtlType, static_cast<UINT>(ODT_BUTTON));
        EXPECT_EQ(item.CtlID, static_cast<UINT>(kButtonId));
        EXPECT_EQ(item.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ((item.itemState & ODS_DISABLED) != 0, !c.enabled);
        EXPECT_EQ(item.hwndItem, button);
        EXPECT_NE(item.hDC, nullptr);
        EXPECT_TRUE(EqualRect(&item.rcItem, &client));
        // The static edge lies outside the client area.
        int edge = c.exStyle ? 2 : 0;
        EXPECT_EQ(client.right, 60 - edge);
        EXPECT_EQ(client.bottom, 40 - edge);
        // The parent drew through the DC it was given, over the whole item.
        COLORREF colour = run.OnUi([] { return Host().drawItemColour; });
        EXPECT_EQ(run.Pixel(button, 0, 0), colour);
        EXPECT_EQ(run.Pixel(button, client.right - 1, client.bottom - 1), colour);
        int drawItemMessages = 0;
        for (const auto& entry : run.MessagesTo(host))
            if (entry.message == WM_DRAWITEM && entry.wParam == static_cast<WPARAM>(kButtonId))
                ++drawItemMessages;
        EXPECT_EQ(drawItemMessages, 1);
        run.OnUi([&] { DestroyWindow(button); });
    }
}

}  // namespace
