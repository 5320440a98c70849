// Message boxes: the answer of each button, Escape and the close button, the default button,
// the owner disabled while the box is open, the text sized to the screen, and the icons.
#include <gtest/gtest.h>

#include "controls_test_support.h"
#include "system/simulated.h"
#include "user/controls.h"

namespace {

using controlstest::ClientPixels;
using controlstest::Host;
using controlstest::kNoAnswerYet;
using controlstest::ReadClient;

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = run.OnUi([] { return controlstest::MakeHost(0, 0, 240, 200); });
        ASSERT_NE(host, nullptr);
    }

    // Asks the host to open a box and returns it once it is on the screen.
    HWND Open(UINT type, const std::u16string& text = u"Sure?", HWND owner = nullptr,
              const std::u16string& caption = u"Pelltrix")
    {
        run.OnUi([&] {
            Host().boxOwner = owner ? owner : host;
            Host().boxText = text;
            Host().boxCaption = caption;
            Host().boxType = type;
            Host().boxAnswer = kNoAnswerYet;
            PostMessageW(host, controlstest::kOpenMessageBox, 0, 0);
        });
        run.Settle();
        for (HWND window : run.TopLevels())
            if (user::IsMessageBoxWindow(window))
                return window;
        return nullptr;
    }

    int Answer() { return run.OnUi([] { return Host().boxAnswer; }); }

    void ClickButton(HWND box, int id)
    {
        HWND button = run.OnUi([&] { return GetDlgItem(box, id); });
        ASSERT_NE(button, nullptr) << "no button " << id;
        RECT rc = run.OnUi([&] { return controlstest::ClientRectOf(button); });
        run.Click(button, rc.right / 2, rc.bottom / 2);
    }

    RECT WindowRect(HWND hwnd)
    {
        return run.OnUi([&] {
            RECT rc{0, 0, 0, 0};
            GetWindowRect(hwnd, &rc);
            return rc;
        });
    }

    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    HWND host = nullptr;
};

TEST_F(MessageBoxTest, ReturnsTheIdOfTheClickedButton)
{
    struct Case {
        UINT type;
        int clicked;
    };
    const Case cases[] = {
        {MB_OK, IDOK},           {MB_OKCANCEL, IDOK},    {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDYES},
        {MB_YESNO, IDNO},        {MB_YESNOCANCEL, IDNO}, {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " button " << c.clicked);
        HWND box = Open(c.type);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Answer(), kNoAnswerYet) << "the box is modal: MessageBoxW has not returned";
        ClickButton(box, c.clicked);
        EXPECT_EQ(Answer(), c.clicked);
        EXPECT_FALSE(run.OnUi([&] { return IsWindow(box); }));
    }
}

TEST_F(MessageBoxTest, EscapeAndTheCloseButtonAnswerOnlyWhenTheBoxCanBeCancelled)
{
    enum class Way { Escape, Close };
    struct Case {
        UINT type;
        Way way;
        int expected;  // kNoAnswerYet: the box stays open
    };
    const Case cases[] = {
        {MB_OKCANCEL | MB_DEFBUTTON2, Way::Escape, IDCANCEL},
        {MB_OKCANCEL, Way::Close, IDCANCEL},
        {MB_OK, Way::Escape, IDOK},
        {MB_OK, Way::Close, IDOK},
        {MB_YESNOCANCEL, Way::Escape, IDCANCEL},
        {MB_YESNO, Way::Escape, kNoAnswerYet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.way == Way::Escape ? " escape" : " close"));
        HWND box = Open(c.type);
        ASSERT_NE(box, nullptr);
        if (c.way == Way::Escape)
            run.Key(VK_ESCAPE);
        else
            run.ClickCaptionButton(box, HTCLOSE);
        EXPECT_EQ(Answer(), c.expected);
        if (c.expected == kNoAnswerYet) {
            EXPECT_TRUE(run.OnUi([&] { return IsWindow(box); }));
            ClickButton(box, IDYES);
            EXPECT_EQ(Answer(), IDYES);
        }
    }
}

TEST_F(MessageBoxTest, DefaultButtonHasTheFocusAndAnswersEnter)
{
    struct Case {
        UINT type;
        int expected;
    };
    const Case cases[] = {
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        HWND box = Open(c.type | MB_ICONEXCLAMATION);
        ASSERT_NE(box, nullptr);
        HWND focus = run.OnUi([] { return GetFocus(); });
        EXPECT_EQ(focus, run.OnUi([&] { return GetDlgItem(box, c.expected); }));
        EXPECT_TRUE(run.OnUi([&] { return SendMessageW(focus, WM_GETDLGCODE, 0, 0); }) & DLGC_DEFPUSHBUTTON);
        run.Key(VK_RETURN);
        EXPECT_EQ(Answer(), c.expected);
    }
}

TEST_F(MessageBoxTest, TheOwnersTopLevelWindowIsDisabledWhileTheBoxIsOpen)
{
    HWND child = run.OnUi(
        [&] { return controlstest::MakeChild(host, u"Static", u"", SS_LEFT, 10, 10, 50, 20, 5); });
    for (HWND owner : {host, child}) {
        SCOPED_TRACE(owner == host ? "owner is the window" : "owner is a child of it");
        HWND box = Open(MB_OKCANCEL, u"Sure?", owner);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(run.OnUi([&] { return GetWindow(box, GW_OWNER); }), host);
        EXPECT_FALSE(run.OnUi([&] { return IsWindowEnabled(host); }));
        // Input to the disabled owner goes nowhere; the box stays open.
        run.Click(host, 100, 150);
        EXPECT_EQ(Answer(), kNoAnswerYet);
        ClickButton(box, IDOK);
        EXPECT_EQ(Answer(), IDOK);
        EXPECT_TRUE(run.OnUi([&] { return IsWindowEnabled(host); }));
    }
}

TEST_F(MessageBoxTest, TextIsWrappedToFitTheScreenAndTheBoxIsCentredOnItsOwner)
{
    RECT workArea = run.OnUi([] {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        return sys::Simulated().workArea;
    });
    struct Case {
        std::u16string text;
        bool wraps;
    };
    const Case cases[] = {
        {u"Short.", false},
        {u"Warning: After ending a process, data is lost or a system becomes unstable.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        HWND box = Open(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, c.text);
        ASSERT_NE(box, nullptr);
        HWND label = run.OnUi([&] { return GetDlgItem(box, kTextId); });
        ASSERT_NE(label, nullptr);
        std::u16string shown(200, u'\0');
        shown.resize(run.OnUi([&] { return GetWindowTextW(label, shown.data(), 200); }));
        EXPECT_EQ(shown, c.text);

        int lineHeight = run.OnUi([&] { return controlstest::MetricsOf(label).tmHeight; });
        RECT labelRect = WindowRect(label);
        EXPECT_EQ(labelRect.bottom - labelRect.top > lineHeight, c.wraps);
        RECT boxRect = WindowRect(box);
        // Wide enough for the caption's text (system font) and its close button.
        int captionWidth = run.OnUi([&] {
            HDC hdc = GetDC(box);
            HGDIOBJ old = SelectObject(hdc, GetStockObject(SYSTEM_FONT));
            SIZE extent{0, 0};
            GetTextExtentPoint32W(hdc, u"Pelltrix", 8, &extent);
            SelectObject(hdc, old);
            ReleaseDC(box, hdc);
            return static_cast<int>(extent.cx);
        });
        EXPECT_GE(boxRect.right - boxRect.left, captionWidth + GetSystemMetrics(SM_CYCAPTION));
        EXPECT_GE(boxRect.left, workArea.left);
        EXPECT_LE(boxRect.right, workArea.right);
        EXPECT_GE(boxRect.top, workArea.top);
        EXPECT_LE(boxRect.bottom, workArea.bottom);
        // Every line of the text is on view inside the box.
        ClientPixels pixels = ReadClient(run, label);
        RECT ink = pixels.Ink(GetSysColor(COLOR_3DFACE));
        EXPECT_FALSE(IsRectEmpty(&ink));
        EXPECT_GE(ink.bottom, pixels.height - lineHeight) << "the last line is drawn";
        // Centred on the owner (0, 0, 240, 200) as far as the work area allows.
        RECT ownerRect = WindowRect(host);
        if (boxRect.right - boxRect.left < ownerRect.right - ownerRect.left) {
            EXPECT_NEAR((boxRect.left + boxRect.right) / 2.0, (ownerRect.left + ownerRect.right) / 2.0, 1.0);
        }
        if (c.wraps)
            run.SaveScreenPng("controls_message_box_warning.png");
        ClickButton(box, IDCANCEL);
        EXPECT_EQ(Answer(), IDCANCEL);
    }
}

TEST_F(MessageBoxTest, TextTallerThanTheScreenIsCutAndTheButtonsStayOnView)
{
    RECT workArea = run.OnUi([] {
        std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
        return sys::Simulated().workArea;
    });
    std::u16string text;
    for (int line = 0; line < 60; ++line)
        text += u"Line\n";
    HWND box = Open(MB_OKCANCEL, text);
    ASSERT_NE(box, nullptr);
    RECT boxRect = WindowRect(box);
    EXPECT_GE(boxRect.top, workArea.top);
    EXPECT_LE(boxRect.bottom, workArea.bottom);
    for (int id : {IDOK, IDCANCEL}) {
        RECT buttonRect = WindowRect(run.OnUi([&] { return GetDlgItem(box, id); }));
        EXPECT_GT(buttonRect.top, boxRect.top);
        EXPECT_LT(buttonRect.bottom, boxRect.bottom);
    }
    ClickButton(box, IDCANCEL);
    EXPECT_EQ(Answer(), IDCANCEL);
}

TEST_F(MessageBoxTest, EachIconKindShowsItsOwnPicture)
{
    auto reddish = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80; };
    auto yellow = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 180 && GetBValue(c) < 80; };
    auto bluish = [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 80; };
    auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
    struct Probe {
        int x, y;
        std::function<bool(COLORREF)> expect;
    };
    struct Case {
        UINT icon;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {MB_ICONHAND, {{16, 5, reddish}, {16, 16, white}}},
        {MB_ICONEXCLAMATION, {{10, 24, yellow}, {16, 14, [](COLORREF c) { return c == RGB(0, 0, 0); }}}},
        {MB_ICONQUESTION, {{5, 16, bluish}, {16, 9, bluish}, {16, 25, white}}},
        {MB_ICONASTERISK, {{5, 16, bluish}, {16, 9, white}, {16, 20, white}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        HWND box = Open(MB_OK | c.icon);
        ASSERT_NE(box, nullptr);
        HWND icon = run.OnUi([&] { return GetDlgItem(box, kIconId); });
        ASSERT_NE(icon, nullptr);
        for (const Probe& probe : c.probes) {
            COLORREF colour = run.Pixel(icon, probe.x, probe.y);
            EXPECT_TRUE(probe.expect(colour)) << "at " << probe.x << "," << probe.y << ": " << std::hex << colour;
        }
        // The text stands right of the icon.
        RECT iconRect = WindowRect(icon);
        RECT textRect = WindowRect(run.OnUi([&] { return GetDlgItem(box, kTextId); }));
        EXPECT_GE(textRect.left, iconRect.right);
        ClickButton(box, IDOK);
    }
    HWND plain = Open(MB_OK);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(run.OnUi([&] { return GetDlgItem(plain, kIconId); }), nullptr);
    run.SaveWindowPng(plain, "controls_message_box_plain.png");
    ClickButton(plain, IDOK);
}

TEST_F(MessageBoxTest, BadArgumentsFailAtOnceWithoutABox)
{
    struct Case {
        const char* name;
        HWND owner;
        UINT type;
    };
    HWND gone = run.OnUi([&] {
        HWND window = controlstest::MakeChild(host, u"Static", u"", 0, 0, 0, 5, 5, 9);
        DestroyWindow(window);
        return window;
    });
    const Case cases[] = {{"type beyond the known ones", nullptr, 0x0F}, {"owner destroyed", gone, MB_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int answer = run.OnUi([&] { return MessageBoxW(c.owner, u"Text", u"Caption", c.type); });
        EXPECT_EQ(answer, 0);
        for (HWND window : run.TopLevels())
            EXPECT_FALSE(user::IsMessageBoxWindow(window));
    }
}

}  // namespace
