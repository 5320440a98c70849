// Windows and classes: destruction order down the tree and to owned windows, class lookup
// without regard to case with the registered spelling kept, window data, relations, text, and
// stale handles that fail cleanly.
#include <gtest/gtest.h>

#include "user_test_support.h"

namespace {

using usertest::MakeWindow;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.OnUi([] { usertest::RegisterTestClasses(); });
    }

    w32test::ProgramRun run{u"", nullptr, usertest::MessageLoopEntry};
};

TEST_F(WindowTest, DestroyReachesTheWindowItsChildrenAndOwnedWindows)
{
    struct Tree {
        HWND top, first, grandchild, second, owned;
    };
    Tree tree = run.OnUi([] {
        Tree t{};
        t.top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        t.first = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, t.top);
        t.grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, t.first);
        t.second = MakeWindow(WS_CHILD, 50, 50, 50, 50, t.top);
        t.owned = MakeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 30, 30, t.top);
        return t;
    });
    run.ClearMessages();
    BOOL destroyed = run.OnUi([&] { return DestroyWindow(tree.top); });
    EXPECT_TRUE(destroyed);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& entry : run.Messages())
        if (entry.message == WM_DESTROY || entry.message == WM_NCDESTROY)
            order.emplace_back(entry.hwnd, entry.message);
    std::vector<std::pair<HWND, UINT>> expected = {
        {tree.owned, WM_DESTROY},       {tree.owned, WM_NCDESTROY},   {tree.top, WM_DESTROY},
        {tree.first, WM_DESTROY},       {tree.grandchild, WM_DESTROY}, {tree.second, WM_DESTROY},
        {tree.grandchild, WM_NCDESTROY}, {tree.first, WM_NCDESTROY},   {tree.second, WM_NCDESTROY},
        {tree.top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND hwnd : {tree.top, tree.first, tree.grandchild, tree.second, tree.owned})
        EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(run.TopLevels().empty());
}

TEST_F(WindowTest, ClassesAreFoundWithoutRegardToCaseAndKeepTheirSpelling)
{
    struct Found {
        HWND lower, upper;
        ATOM again;
        DWORD error;
    };
    Found found = run.OnUi([] {
        Found f{};
        f.lower = CreateWindowExW(0, u"usertestplain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        f.upper = CreateWindowExW(0, u"USERTESTPLAIN", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        WNDCLASSW again{};
        again.lpfnWndProc = DefWindowProcW;
        again.lpszClassName = u"UserTestPLAIN";
        f.again = RegisterClassW(&again);
        f.error = GetLastError();
        return f;
    });
    ASSERT_NE(found.lower, nullptr);
    ASSERT_NE(found.upper, nullptr);
    EXPECT_EQ(found.again, 0);
    EXPECT_EQ(found.error, static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WCHAR name[64];
    EXPECT_EQ(GetClassNameW(found.lower, name, 64), 13);
    EXPECT_EQ(std::u16string(name), u"UserTestPlain");
    // A short buffer gets what fits and a terminating zero.
    EXPECT_EQ(GetClassNameW(found.upper, name, 5), 4);
    EXPECT_EQ(std::u16string(name), u"User");
    // The layer's own classes, by their registered names.
    HWND dialogLike = run.OnUi([] {
        return CreateWindowExW(0, u"dialog", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(dialogLike, nullptr);
    GetClassNameW(dialogLike, name, 64);
    EXPECT_EQ(std::u16string(name), u"Dialog");
    HWND missing = run.OnUi(
        [] { return CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); });
    EXPECT_EQ(missing, nullptr);
}

LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7)
        return 77;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, WindowDataHoldsExtraBytesAndTheStandardValues)
{
    run.OnUi([] {
        WNDCLASSW extra{};
        extra.lpfnWndProc = DefWindowProcW;
        extra.cbWndExtra = 16;
        extra.lpszClassName = u"UserTestExtra";
        RegisterClassW(&extra);
        HWND parent = MakeWindow(WS_POPUP, 0, 0, 50, 50);
        HWND hwnd = CreateWindowExW(WS_EX_CLIENTEDGE, u"UserTestExtra", u"x", WS_CHILD | WS_TABSTOP, 0, 0, 10, 10, parent,
                                    reinterpret_cast<HMENU>(1234), nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0);
        EXPECT_EQ(SetWindowLongPtrW(hwnd, 8, 0x123456789LL), 0);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0x123456789LL);
        EXPECT_EQ(SetWindowLongW(hwnd, 0, 42), 0);
        EXPECT_EQ(GetWindowLongW(hwnd, 0), 42);
        // Past the extra bytes: refused without touching anything.
        SetLastError(0);
        EXPECT_EQ(SetWindowLongPtrW(hwnd, 9, 5), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
        EXPECT_EQ(GetWindowLongPtrW(hwnd, 8), 0x123456789LL);
        EXPECT_EQ(GetWindowLongW(hwnd, GWL_ID), 1234);
        EXPECT_EQ(GetDlgCtrlID(hwnd), 1234);
        EXPECT_EQ(GetDlgItem(parent, 1234), hwnd);
        EXPECT_EQ(GetDlgItem(parent, 4321), nullptr);
        EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP);
        EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetParent(hwnd), parent);
        EXPECT_EQ(GetAncestor(hwnd, GA_ROOT), parent);
        EXPECT_TRUE(IsChild(parent, hwnd));
        EXPECT_FALSE(IsChild(hwnd, parent));
        EXPECT_EQ(GetWindow(parent, GW_CHILD), hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 99);
        EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 99);
        auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure)));
        EXPECT_EQ(previous, DefWindowProcW);
        EXPECT_EQ(SendMessageW(hwnd, WM_USER + 7, 0, 0), 77);
        EXPECT_EQ(CallWindowProcW(previous, hwnd, WM_GETTEXTLENGTH, 0, 0), 1);
    });
}

TEST_F(WindowTest, TextGoesThroughWmSetTextAndWmGetText)
{
    HWND hwnd = run.OnUi([] { return MakeWindow(WS_POPUP, 0, 0, 10, 10); });
    run.ClearMessages();
    EXPECT_TRUE(SetWindowTextW(hwnd, u"Grüße"));
    WCHAR buffer[16];
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 5);
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"Grüße");
    EXPECT_EQ(GetWindowTextW(hwnd, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"Gr");
    std::vector<UINT> seen = usertest::MessageNumbers(run.Messages(), hwnd, {WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH});
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SETTEXT, WM_GETTEXTLENGTH, WM_GETTEXT, WM_GETTEXT}));
}

// Every call on a handle that never was, or is no more, fails cleanly.
TEST_F(WindowTest, StaleHandlesFailCleanly)
{
    HWND gone = run.OnUi([] {
        HWND hwnd = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        DestroyWindow(hwnd);
        return hwnd;
    });
    for (HWND hwnd : {gone, reinterpret_cast<HWND>(0x7777), static_cast<HWND>(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(hwnd));
        WCHAR buffer[8] = u"xxxxxxx";
        RECT rc{};
        run.OnUi([&] {
            EXPECT_FALSE(IsWindow(hwnd));
            EXPECT_FALSE(DestroyWindow(hwnd));
            EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
            EXPECT_FALSE(MoveWindow(hwnd, 0, 0, 5, 5, TRUE));
            EXPECT_FALSE(GetClientRect(hwnd, &rc));
            EXPECT_EQ(GetWindowTextW(hwnd, buffer, 8), 0);
            EXPECT_EQ(buffer[0], 0);
            EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
            EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
            EXPECT_FALSE(IsWindowVisible(hwnd));
            if (hwnd) {
                EXPECT_EQ(SetTimer(hwnd, 1, 100, nullptr), 0u);
                EXPECT_EQ(GetDC(hwnd), nullptr);
            }
        });
    }
}

LRESULT g_ncCreateAnswer = TRUE;
LRESULT g_createAnswer = 0;

LRESULT CALLBACK CreationProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && g_ncCreateAnswer != TRUE) {
        DefWindowProcW(hwnd, message, wParam, lParam);
        return g_ncCreateAnswer;
    }
    if (message == WM_CREATE)
        return g_createAnswer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct CreationCase {
    const char* name;
    DWORD style;
    LRESULT ncCreateAnswer;
    LRESULT createAnswer;
    bool created;
    std::vector<UINT> expected;  // the first messages, in order
};

class CreationTest : public WindowTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(CreationTest, CreationSendsItsMessagesInOrderAndCanBeRefused)
{
    const CreationCase& c = GetParam();
    g_ncCreateAnswer = c.ncCreateAnswer;
    g_createAnswer = c.createAnswer;
    run.ClearMessages();
    HWND hwnd = run.OnUi([&] {
        WNDCLASSW creation{};
        creation.lpfnWndProc = CreationProcedure;
        creation.lpszClassName = u"UserTestCreation";
        RegisterClassW(&creation);
        return CreateWindowExW(0, u"UserTestCreation", u"", c.style, 1, 2, 30, 40, nullptr, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(hwnd != nullptr, c.created);
    std::vector<UINT> seen;
    for (const auto& entry : run.Messages())
        if (seen.size() < c.expected.size())
            seen.push_back(entry.message);
    EXPECT_EQ(seen, c.expected);
    EXPECT_TRUE(run.TopLevels().size() == (c.created ? 1u : 0u));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreationTest,
    ::testing::Values(CreationCase{"hidden", WS_POPUP, TRUE, 0, true, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
                      CreationCase{"visible", WS_POPUP | WS_VISIBLE, TRUE, 0, true,
                                   {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE}},
                      CreationCase{"refusedAtNcCreate", WS_POPUP, FALSE, 0, false, {WM_NCCREATE, WM_NCDESTROY}},
                      CreationCase{"refusedAtCreate", WS_POPUP, TRUE, -1, false,
                                   {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
