// Dialogs from binary templates: controls by class name in any case or by ordinal, dialog
// units through the dialog font, truncated templates that fail cleanly, the modal loop (owner
// disabled, WM_INITDIALOG before showing, other windows' timers running, EndDialog's result),
// the keyboard interface (Escape, Enter, Tab) and the caption's help and close buttons.
#include <gtest/gtest.h>

#include <cstdio>

#include "gdi/font.h"
#include "resource/module.h"
#include "user/dialog.h"
#include "user/nonclient.h"
#include "user_test_support.h"

namespace {

using usertest::MakeWindow;
using usertest::TemplateBuilder;

constexpr UINT kRunModal = WM_USER + 100;
constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct DialogRecord {
    std::vector<HWND> initialised;
    bool visibleAtInit = true;
    std::vector<WORD> commands;
    int helps = 0;
    HELPINFO help{};
    int closes = 0;
};
DialogRecord g_record;
INT_PTR g_initAnswer = TRUE;
bool g_endInInit = false;
bool g_endOnCommand = true;
bool g_handleClose = true;
int g_focusInInit = 0;  // a control the procedure gives the focus itself

INT_PTR CALLBACK RecordingDialog(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_record.initialised.push_back(hDlg);
        g_record.visibleAtInit = IsWindowVisible(hDlg) != FALSE;
        if (g_endInInit)
            EndDialog(hDlg, 5);
        if (g_focusInInit)
            SetFocus(GetDlgItem(hDlg, g_focusInInit));
        return g_initAnswer;
    case WM_COMMAND:
        g_record.commands.push_back(LOWORD(wParam));
        if (g_endOnCommand)
            EndDialog(hDlg, LOWORD(wParam) * 100 + 7);
        return TRUE;
    case WM_HELP:
        ++g_record.helps;
        g_record.help = *reinterpret_cast<const HELPINFO*>(lParam);
        return TRUE;
    case WM_NOTIFY:
        // Answers through DWLP_MSGRESULT, as dialog procedures must.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1234);
        return TRUE;
    case WM_CLOSE:
        if (!g_handleClose)
            return FALSE;
        ++g_record.closes;
        EndDialog(hDlg, 99);
        return TRUE;
    default:
        return FALSE;
    }
}

const DLGTEMPLATE* g_modalTemplate = nullptr;
INT_PTR g_modalResult = 0;
bool g_modalReturned = false;

// A window that runs the modal dialog when told to, so the test thread is not held by it.
LRESULT CALLBACK LauncherProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunModal) {
        g_modalReturned = false;
        g_modalResult = DialogBoxIndirectParamW(nullptr, g_modalTemplate, hwnd, RecordingDialog, 0);
        g_modalReturned = true;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_record = DialogRecord{};
        g_initAnswer = TRUE;
        g_endInInit = false;
        g_endOnCommand = true;
        g_handleClose = true;
        g_focusInInit = 0;
        g_modalReturned = false;
        owner = run.OnUi([] {
            usertest::RegisterTestClasses();
            INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
            InitCommonControlsEx(&init);
            WNDCLASSW launcher{};
            launcher.lpfnWndProc = LauncherProcedure;
            launcher.lpszClassName = u"UserTestLauncher";
            RegisterClassW(&launcher);
            return CreateWindowExW(0, u"UserTestLauncher", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr,
                                   nullptr, nullptr, nullptr);
        });
        ASSERT_NE(owner, nullptr);
    }

    // Starts the modal dialog and returns it once it runs.
    HWND RunModal(TemplateBuilder& builder)
    {
        g_modalTemplate = builder.Template();
        PostMessageW(owner, kRunModal, 0, 0);
        run.Settle();
        return g_record.initialised.empty() ? nullptr : g_record.initialised.back();
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
    HWND owner = nullptr;
};

TEST_F(DialogTest, ModalDialogDisablesItsOwnerRunsEveryTimerAndReturnsTheResult)
{
    run.OnUi([&] { SetTimer(owner, 3, 100, nullptr); });
    TemplateBuilder builder(kModalStyle, 0, 10, 10, 100, 60, u"Modal");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(g_record.visibleAtInit);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(run.OnUi([] { return GetActiveWindow(); }), dialog);
    EXPECT_FALSE(g_modalReturned);
    // WM_INITDIALOG comes before the dialog is shown.
    EXPECT_EQ(usertest::MessageNumbers(run.Messages(), dialog, {WM_INITDIALOG, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_INITDIALOG, WM_SHOWWINDOW}));

    // The owner refuses clicks, but its timer keeps running in the dialog's loop.
    run.ClearMessages();
    run.Click(owner, 200, 150);
    run.Advance(300);
    auto ownerLog = run.MessagesTo(owner);
    EXPECT_EQ(usertest::MessageNumbers(ownerLog, owner, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN, WM_NCHITTEST}),
              std::vector<UINT>{});
    EXPECT_EQ(usertest::MessageNumbers(ownerLog, owner, {WM_TIMER}), (std::vector<UINT>(3, WM_TIMER)));

    run.Key(VK_ESCAPE);
    EXPECT_TRUE(g_modalReturned);
    EXPECT_EQ(g_modalResult, IDCANCEL * 100 + 7);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(run.OnUi([] { return GetActiveWindow(); }), owner);
    std::vector<WPARAM> enables;
    for (const auto& entry : run.Messages())
        if (entry.hwnd == owner && entry.message == WM_ENABLE)
            enables.push_back(entry.wParam);
    EXPECT_EQ(enables, (std::vector<WPARAM>{TRUE}));
}

TEST_F(DialogTest, EndDialogDuringInitialisationNeverShowsTheDialog)
{
    g_endInInit = true;
    TemplateBuilder builder(kModalStyle | WS_VISIBLE, 0, 10, 10, 100, 60, u"Ends at once");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(g_modalReturned);
    EXPECT_EQ(g_modalResult, 5);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(usertest::MessageNumbers(run.Messages(), dialog, {WM_SHOWWINDOW}).empty());
}

struct KeyCase {
    const char* name;
    bool defaultButton;  // a BS_DEFPUSHBUTTON with id 55
    bool focusSecond;    // the focus on push button 56
    UINT key;
    WORD expectedCommand;
};

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyTest, EscapeAndEnterBecomeCommands)
{
    const KeyCase& c = GetParam();
    TemplateBuilder builder(kModalStyle, 0, 0, 0, 120, 60, u"Keys");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | (c.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 5, 5, 40, 14,
                 55, u"", u"First", 0x80);
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 50, 5, 40, 14, 56, u"", u"Second", 0x80);
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    if (c.focusSecond)
        run.OnUi([&] { SetFocus(GetDlgItem(dialog, 56)); });
    run.Key(c.key);
    ASSERT_EQ(g_record.commands.size(), 1u);
    EXPECT_EQ(g_record.commands[0], c.expectedCommand);
    EXPECT_TRUE(g_modalReturned);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogKeyTest,
                         ::testing::Values(KeyCase{"escape", false, false, VK_ESCAPE, IDCANCEL},
                                           KeyCase{"escapeWithDefault", true, true, VK_ESCAPE, IDCANCEL},
                                           KeyCase{"enterWithoutDefault", false, false, VK_RETURN, 55},
                                           KeyCase{"enterOnDefault", true, false, VK_RETURN, 55},
                                           KeyCase{"enterOnFocusedButton", true, true, VK_RETURN, 56}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EnterWithNoButtonAtAllSendsIdOk)
{
    TemplateBuilder builder(kModalStyle, 0, 0, 0, 120, 60, u"No buttons");
    ASSERT_NE(RunModal(builder), nullptr);
    run.Key(VK_RETURN);
    EXPECT_EQ(g_record.commands, (std::vector<WORD>{IDOK}));
}

TEST_F(DialogTest, TabAndShiftTabMoveAmongEnabledVisibleTabStops)
{
    g_endOnCommand = false;
    TemplateBuilder builder(kModalStyle, 0, 0, 0, 160, 60, u"Tabs");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 30, 14, 10, u"button", u"A");
    builder.Item(WS_CHILD | WS_VISIBLE, 40, 5, 30, 14, 11, u"static", u"not a stop");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 75, 5, 30, 14, 12, u"button", u"B");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 110, 5, 30, 14, 13, u"button", u"disabled");
    builder.Item(WS_CHILD | WS_TABSTOP, 5, 30, 30, 14, 14, u"button", u"hidden");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    auto focusId = [&] { return run.OnUi([] { return GetDlgCtrlID(GetFocus()); }); };
    EXPECT_EQ(focusId(), 10);  // WM_INITDIALOG answered TRUE: the first tab stop
    std::vector<int> seen;
    for (bool shift : {false, false, true, true}) {
        run.Key(VK_TAB, shift);
        seen.push_back(focusId());
    }
    EXPECT_EQ(seen, (std::vector<int>{12, 10, 12, 10}));
    EXPECT_TRUE(g_record.commands.empty());
}

TEST_F(DialogTest, InitDialogAnsweringFalseKeepsTheFocusTheProcedureChose)
{
    g_initAnswer = FALSE;
    g_focusInInit = 12;
    TemplateBuilder builder(kModalStyle, 0, 0, 0, 160, 60, u"Own focus");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 30, 14, 10, u"button", u"A");
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 40, 5, 30, 14, 12, u"button", u"B");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(run.OnUi([] { return GetDlgCtrlID(GetFocus()); }), 12);
}

TEST_F(DialogTest, CaptionHelpButtonSendsWmHelpAndCloseButtonSendsWmClose)
{
    TemplateBuilder builder(kModalStyle, WS_EX_CONTEXTHELP, 0, 0, 120, 60, u"Buttons");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    run.ClickCaptionButton(dialog, HTHELP);
    EXPECT_EQ(g_record.helps, 1);
    EXPECT_EQ(g_record.help.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(g_record.help.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(g_record.help.hItemHandle, static_cast<HANDLE>(dialog));
    EXPECT_FALSE(g_modalReturned);

    // Pressed on the close button but released elsewhere: nothing.
    RECT close = run.OnUi([&] { return user::CaptionButtonRect(user::WindowOf(dialog), HTCLOSE); });
    POINT clientOrigin{0, 0};
    POINT windowOrigin{0, 0};
    run.OnUi([&] {
        ClientToScreen(dialog, &clientOrigin);
        RECT rc;
        GetWindowRect(dialog, &rc);
        windowOrigin = POINT{rc.left, rc.top};
    });
    int buttonX = windowOrigin.x - clientOrigin.x + (close.left + close.right) / 2;
    int buttonY = windowOrigin.y - clientOrigin.y + (close.top + close.bottom) / 2;
    run.PressMouse(dialog, buttonX, buttonY);
    run.ReleaseMouse(dialog, 10, 10);
    EXPECT_EQ(g_record.closes, 0);
    EXPECT_FALSE(g_modalReturned);

    run.ClearMessages();
    run.ClickCaptionButton(dialog, HTCLOSE);
    EXPECT_EQ(g_record.closes, 1);
    EXPECT_TRUE(g_modalReturned);
    EXPECT_EQ(g_modalResult, 99);
    std::vector<std::pair<UINT, WPARAM>> sequence;
    for (const auto& entry : run.MessagesTo(dialog))
        if (entry.message == WM_SYSCOMMAND || entry.message == WM_CLOSE)
            sequence.emplace_back(entry.message, entry.message == WM_SYSCOMMAND ? entry.wParam : 0);
    EXPECT_EQ(sequence, (std::vector<std::pair<UINT, WPARAM>>{{WM_SYSCOMMAND, SC_CLOSE}, {WM_CLOSE, 0}}));
}

TEST_F(DialogTest, CloseButtonOfADialogThatLeavesWmCloseAloneSendsIdCancel)
{
    g_handleClose = false;
    TemplateBuilder builder(kModalStyle, 0, 0, 0, 120, 60, u"Default close");
    HWND dialog = RunModal(builder);
    ASSERT_NE(dialog, nullptr);
    run.ClickCaptionButton(dialog, HTCLOSE);
    EXPECT_EQ(g_record.commands, (std::vector<WORD>{IDCANCEL}));
    EXPECT_EQ(g_modalResult, IDCANCEL * 100 + 7);
}

TEST_F(DialogTest, CloseButtonOfAPlainWindowDestroysIt)
{
    HWND window = run.OnUi([] { return MakeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 120, 80); });
    run.ClickCaptionButton(window, HTCLOSE);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DialogTest, AnswersComeFromDwlpMsgResultAndUnhandledMessagesGetTheDefaults)
{
    TemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 100, 50, u"Answers");
    HWND dialog = run.OnUi([&] { return CreateDialogIndirectParamW(nullptr, builder.Template(), owner, RecordingDialog, 0); });
    ASSERT_NE(dialog, nullptr);
    NMHDR header{owner, 1, 0};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 1234);
    // Left to the defaults: the text, and the button-face brush for the dialog's background.
    EXPECT_EQ(GetWindowTextLengthW(dialog), 7);
    LRESULT brush = run.OnUi([&] {
        HDC hdc = GetDC(dialog);
        LRESULT answer = SendMessageW(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(dialog));
        ReleaseDC(dialog, hdc);
        return answer;
    });
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_BTNFACE));
    run.Settle();
    EXPECT_EQ(run.Pixel(dialog, 10, 10), GetSysColor(COLOR_BTNFACE));
}

TEST_F(DialogTest, ControlsComeByClassNameInAnyCaseOrByOrdinal)
{
    TemplateBuilder builder(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"Classes");
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, 1, u"bUtToN", u"named button");
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 10, 20, 10, 2, u"", u"ordinal button", 0x80);
    builder.Item(WS_VISIBLE, 0, 20, 20, 10, 3, u"STATIC", u"named static");
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 30, 20, 10, 4, u"", u"ordinal static", 0x82);
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 40, 60, 30, 5, u"systabcontrol32", u"tabs");
    HWND dialog = run.OnUi([&] { return CreateDialogIndirectParamW(nullptr, builder.Template(), owner, RecordingDialog, 0); });
    ASSERT_NE(dialog, nullptr);
    const std::u16string expected[] = {u"Button", u"Button", u"Static", u"Static", u"SysTabControl32"};
    const std::u16string texts[] = {u"named button", u"ordinal button", u"named static", u"ordinal static", u"tabs"};
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr);
        WCHAR name[64];
        GetClassNameW(control, name, 64);
        EXPECT_EQ(std::u16string(name), expected[id - 1]);
        WCHAR text[64];
        GetWindowTextW(control, text, 64);
        EXPECT_EQ(std::u16string(text), texts[id - 1]);
        EXPECT_TRUE(GetWindowLongW(control, GWL_STYLE) & WS_CHILD);
        EXPECT_EQ(GetParent(control), dialog);
    }
    // The controls come in template order: the first is the top of the z-order.
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), GetDlgItem(dialog, 1));
    EXPECT_EQ(GetWindow(GetDlgItem(dialog, 1), GW_HWNDNEXT), GetDlgItem(dialog, 2));
    WCHAR name[16];
    GetClassNameW(dialog, name, 16);
    EXPECT_EQ(std::u16string(name), u"Dialog");
    EXPECT_EQ(FindWindowW(u"dialog", u"Classes"), dialog);
}

TEST_F(DialogTest, AnUnknownControlClassFailsTheWholeDialog)
{
    TemplateBuilder builder(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"Broken");
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, 1, u"button", u"fine");
    builder.Item(WS_CHILD | WS_VISIBLE, 0, 10, 20, 10, 2, u"NoSuchControl", u"broken");
    size_t before = run.TopLevels().size();
    HWND dialog = run.OnUi([&] { return CreateDialogIndirectParamW(nullptr, builder.Template(), owner, RecordingDialog, 0); });
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(run.TopLevels().size(), before);
    EXPECT_TRUE(g_record.initialised.empty());
}

// A resource file (the binary format windres writes) holding one dialog resource, id 1.
std::vector<uint8_t> ResourceFileWithDialog(const std::vector<uint8_t>& dialog)
{
    std::vector<uint8_t> file;
    auto word = [&](WORD value) {
        file.push_back(static_cast<uint8_t>(value));
        file.push_back(static_cast<uint8_t>(value >> 8));
    };
    auto dword = [&](DWORD value) {
        word(static_cast<WORD>(value));
        word(static_cast<WORD>(value >> 16));
    };
    auto entry = [&](DWORD dataSize, WORD type, WORD name) {
        dword(dataSize);
        dword(32);  // header size: ordinal type and name
        word(0xFFFF);
        word(type);
        word(0xFFFF);
        word(name);
        dword(0);      // data version
        word(0x1030);  // memory flags
        word(0x0409);  // language
        dword(0);      // version
        dword(0);      // characteristics
    };
    entry(0, 0, 0);  // the empty first entry
    entry(static_cast<DWORD>(dialog.size()), 5, 1);
    file.insert(file.end(), dialog.begin(), dialog.end());
    while (file.size() % 4)
        file.push_back(0);
    return file;
}

TEST_F(DialogTest, EveryTruncationOfATemplateFailsCleanly)
{
    TemplateBuilder builder(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 100, 50, u"Whole", u"MS Shell Dlg", 8);
    builder.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 40, 14, 1, u"", u"OK", 0x80);
    builder.Item(WS_CHILD | WS_VISIBLE, 5, 25, 80, 10, 2, u"Static", u"Some text");
    const std::vector<uint8_t>& whole = builder.Bytes();
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> file = ResourceFileWithDialog(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
        HINSTANCE module = resource::OpenModule(file.data(), file.size());
        ASSERT_NE(module, nullptr);
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG);
        ASSERT_NE(found, nullptr);
        auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
        bool complete = length == whole.size();
        HWND modeless = run.OnUi([&] {
            return CreateDialogIndirectParamW(module, dialogTemplate, owner, RecordingDialog, 0);
        });
        EXPECT_EQ(modeless != nullptr, complete);
        if (modeless)
            run.OnUi([&] { DestroyWindow(modeless); });
        if (!complete) {
            INT_PTR result = run.OnUi([&] { return DialogBoxIndirectParamW(module, dialogTemplate, owner, RecordingDialog, 0); });
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(IsWindowEnabled(owner));
        }
        run.OnUi([&] { resource::CloseModule(module); });
    }
    EXPECT_EQ(run.TopLevels(), std::vector<HWND>{owner});
}

struct FontCase {
    const char* name;
    std::u16string face;  // empty: no DS_SETFONT, the system font
    WORD pointSize;
};

class DialogUnitTest : public DialogTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(DialogUnitTest, DialogUnitsBecomePixelsThroughTheDialogFont)
{
    const FontCase& c = GetParam();
    bool withFont = !c.face.empty();
    TemplateBuilder builder(WS_POPUP | WS_VISIBLE | (withFont ? DS_SETFONT : 0), 0, 0, 0, 101, 59, u"Units", c.face,
                            c.pointSize);
    builder.Item(WS_CHILD | WS_VISIBLE, 3, 5, 41, 13, 7, u"static", u"x");
    HWND dialog = run.OnUi([&] { return CreateDialogIndirectParamW(nullptr, builder.Template(), owner, RecordingDialog, 0); });
    ASSERT_NE(dialog, nullptr);

    HFONT font = withFont ? gdi::CreateDialogFont(c.face, c.pointSize, FW_NORMAL, false) : gdi::SystemFont();
    int baseX = 0;
    int baseY = 0;
    ASSERT_TRUE(gdi::GetDialogBaseUnits(font, &baseX, &baseY));
    std::printf("%s: base units %d x %d\n", c.name, baseX, baseY);
    auto x = [&](int units) { return (units * baseX + 2) / 4; };
    auto y = [&](int units) { return (units * baseY + 4) / 8; };

    RECT client{};
    RECT control{};
    RECT mapped{3, 5, 3 + 41, 5 + 13};
    run.OnUi([&] {
        GetClientRect(dialog, &client);
        GetWindowRect(GetDlgItem(dialog, 7), &control);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control), 2);
        MapDialogRect(dialog, &mapped);
    });
    EXPECT_EQ(client.right, x(101));
    EXPECT_EQ(client.bottom, y(59));
    EXPECT_EQ(control.left, x(3));
    EXPECT_EQ(control.top, y(5));
    EXPECT_EQ(control.right - control.left, x(41));
    EXPECT_EQ(control.bottom - control.top, y(13));
    EXPECT_EQ(mapped.left, control.left);
    EXPECT_EQ(mapped.bottom, y(18));
    // The controls get the dialog's font only when the template names one.
    auto fonts = run.Messages([&](const w32test::LoggedMessage& m) {
        return m.hwnd == GetDlgItem(dialog, 7) && m.message == WM_SETFONT;
    });
    EXPECT_EQ(fonts.size(), withFont ? 1u : 0u);
    if (withFont)
        DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogUnitTest,
                         ::testing::Values(FontCase{"systemFont", u"", 0}, FontCase{"system9", u"System", 9},
                                           FontCase{"gothic9", u"ＭＳ Ｐゴシック", 9},
                                           FontCase{"shellDlg8", u"MS Shell Dlg", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CentredDialogsSitInTheMiddleOfTheWorkArea)
{
    for (RECT workArea : {RECT{0, 0, 240, 294}, RECT{0, 30, 240, 320}}) {
        {
            std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
            sys::Simulated().workArea = workArea;
        }
        TemplateBuilder builder(WS_POPUP | WS_CAPTION | DS_CENTER, 0, 0, 0, 100, 60, u"Centred");
        RECT rc = run.OnUi([&] {
            HWND dialog = CreateDialogIndirectParamW(nullptr, builder.Template(), owner, RecordingDialog, 0);
            RECT r{};
            GetWindowRect(dialog, &r);
            DestroyWindow(dialog);
            return r;
        });
        int width = rc.right - rc.left;
        int height = rc.bottom - rc.top;
        EXPECT_EQ(rc.left, workArea.left + (workArea.right - workArea.left - width) / 2);
        EXPECT_EQ(rc.top, workArea.top + (workArea.bottom - workArea.top - height) / 2);
    }
    std::lock_guard<std::recursive_mutex> lock(sys::Simulated().mutex);
    sys::Simulated().workArea = RECT{0, 0, 240, 294};
}

}  // namespace
