// The tab control: items, selection by program (silent) and by user (notified, refusable),
// the display-area arithmetic, the raised selected tab and pages painted as its children.
#include <gtest/gtest.h>

#include "controls_test_support.h"

namespace {

using controlstest::ClientPixels;
using controlstest::Host;
using controlstest::ReadClient;

constexpr int kTabId = 1007;

class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tab = run.OnUi([&] {
            INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
            InitCommonControlsEx(&init);
            host = controlstest::MakeHost();
            return controlstest::MakeChild(host, WC_TABCONTROLW, u"Tab1", 0, 0, 0, 240, 200, kTabId);
        });
        ASSERT_NE(tab, nullptr);
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return run.OnUi([&] { return SendMessageW(tab, message, wParam, lParam); });
    }

    LRESULT Insert(WPARAM index, const char16_t* text, LPARAM param = 0)
    {
        std::u16string copy = text;
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = copy.data();
        item.iImage = -1;
        item.lParam = param;
        return Send(TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
    }

    void InsertThree()
    {
        Insert(0, u"CPU");
        Insert(1, u"Process");
        Insert(2, u"Task");
    }

    std::u16string TextOf(int index)
    {
        char16_t buffer[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 32;
        if (!Send(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
            return u"<none>";
        return buffer;
    }

    RECT ItemRect(int index)
    {
        RECT rc{0, 0, 0, 0};
        Send(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
        return rc;
    }

    void ClickTab(int index)
    {
        RECT rc = ItemRect(index);
        run.Click(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    std::vector<NMHDR> TakeNotifications()
    {
        return run.OnUi([] {
            std::vector<NMHDR> taken = std::move(Host().notifications);
            Host().notifications.clear();
            return taken;
        });
    }

    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    HWND host = nullptr;
    HWND tab = nullptr;
};

TEST_F(TabTest, InsertPlacesItemsAndTheFirstItemBecomesSelected)
{
    EXPECT_EQ(Send(TCM_GETCURSEL), -1);
    struct Case {
        WPARAM index;
        const char16_t* text;
        LRESULT expected;
        std::vector<std::u16string> order;
        LRESULT selected;
    };
    const Case cases[] = {
        {0, u"Process", 0, {u"Process"}, 0},
        {0, u"CPU", 0, {u"CPU", u"Process"}, 1},         // the selected item keeps its selection
        {7, u"Task", 2, {u"CPU", u"Process", u"Task"}, 1},  // past the end appends
        {static_cast<WPARAM>(-1), u"Bad", -1, {u"CPU", u"Process", u"Task"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "insert at " << static_cast<long long>(c.index));
        EXPECT_EQ(Insert(c.index, c.text), c.expected);
        ASSERT_EQ(Send(TCM_GETITEMCOUNT), static_cast<LRESULT>(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(TextOf(static_cast<int>(i)), c.order[i]);
        EXPECT_EQ(Send(TCM_GETCURSEL), c.selected);
    }
    EXPECT_TRUE(TakeNotifications().empty());
}

TEST_F(TabTest, ItemsKeepTheirDataAndDeleteShiftsTheSelection)
{
    Insert(0, u"CPU", 10);
    Insert(1, u"Process", 11);
    Insert(2, u"Task", 12);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    ASSERT_TRUE(Send(TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 12);
    std::u16string renamed = u"Tasks";
    item.mask = TCIF_TEXT;
    item.pszText = renamed.data();
    EXPECT_TRUE(Send(TCM_SETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(TextOf(2), u"Tasks");
    EXPECT_FALSE(Send(TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
    // A short buffer gets what fits and a terminator.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    item.mask = TCIF_TEXT;
    item.pszText = small;
    item.cchTextMax = 4;
    ASSERT_TRUE(Send(TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(small), u"Pro");

    Send(TCM_SETCURSEL, 2);
    EXPECT_TRUE(Send(TCM_DELETEITEM, 0));
    EXPECT_EQ(Send(TCM_GETCURSEL), 1);  // "Tasks" moved down and stays selected
    EXPECT_EQ(TextOf(1), u"Tasks");
    EXPECT_TRUE(Send(TCM_DELETEITEM, 1));
    EXPECT_EQ(Send(TCM_GETCURSEL), -1);  // the selected item went
    EXPECT_FALSE(Send(TCM_DELETEITEM, 5));
    EXPECT_EQ(Send(TCM_GETITEMCOUNT), 1);
}

TEST_F(TabTest, AdjustRectTurnsTheWindowIntoTheDisplayAreaBelowTheTabsAndBack)
{
    InsertThree();
    const RECT windows[] = {{0, 0, 240, 200}, {10, 20, 130, 90}};
    for (const RECT& window : windows) {
        SCOPED_TRACE(window.right);
        RECT display = window;
        Send(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
        EXPECT_GT(display.left, window.left);
        EXPECT_LT(display.right, window.right);
        EXPECT_LT(display.bottom, window.bottom);
        EXPECT_GE(display.top - window.top, ItemRect(0).bottom) << "the display area lies below the row of tabs";
        RECT back = display;
        Send(TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
        EXPECT_TRUE(EqualRect(&back, &window));
    }
}

TEST_F(TabTest, ClickingAnotherTabNotifiesTheParentSelChangingThenSelChange)
{
    InsertThree();
    struct Case {
        int clicked;
        bool refuse;
        std::vector<UINT> codes;
        LRESULT selectedAfter;
    };
    const Case cases[] = {
        {2, false, {TCN_SELCHANGING, TCN_SELCHANGE}, 2},
        {2, false, {}, 2},  // the selected tab again: nothing
        {1, true, {TCN_SELCHANGING}, 2},  // the parent refuses
        {0, false, {TCN_SELCHANGING, TCN_SELCHANGE}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click tab " << c.clicked << (c.refuse ? " refused" : ""));
        run.OnUi([&] { Host().refuseSelectionChange = c.refuse; });
        TakeNotifications();
        ClickTab(c.clicked);
        std::vector<NMHDR> seen = TakeNotifications();
        ASSERT_EQ(seen.size(), c.codes.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].code, c.codes[i]);
            EXPECT_EQ(seen[i].hwndFrom, tab);
            EXPECT_EQ(seen[i].idFrom, static_cast<UINT_PTR>(kTabId));
        }
        EXPECT_EQ(Send(TCM_GETCURSEL), c.selectedAfter);
    }
    // A click on the body, away from every tab, changes nothing.
    run.Click(tab, 120, 150);
    EXPECT_TRUE(TakeNotifications().empty());
    EXPECT_EQ(Send(TCM_GETCURSEL), 0);
}

TEST_F(TabTest, SetCurSelReturnsThePreviousAndSendsNoNotification)
{
    InsertThree();
    TakeNotifications();
    run.ClearMessages();
    struct Case {
        WPARAM index;
        LRESULT returned;
        LRESULT selectedAfter;
    };
    const Case cases[] = {{1, 0, 1}, {2, 1, 2}, {2, 2, 2}, {3, -1, 2}, {static_cast<WPARAM>(-1), -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<long long>(c.index));
        EXPECT_EQ(Send(TCM_SETCURSEL, c.index), c.returned);
        EXPECT_EQ(Send(TCM_GETCURSEL), c.selectedAfter);
    }
    EXPECT_TRUE(TakeNotifications().empty());
    for (const auto& entry : run.MessagesTo(host))
        EXPECT_NE(entry.message, static_cast<UINT>(WM_NOTIFY));
}

TEST_F(TabTest, ArrowKeysMoveTheSelectionWithNotifications)
{
    InsertThree();
    run.OnUi([&] { SetFocus(tab); });
    struct Case {
        UINT key;
        LRESULT selectedAfter;
        size_t notifications;
    };
    const Case cases[] = {{VK_LEFT, 0, 0}, {VK_RIGHT, 1, 2}, {VK_RIGHT, 2, 2}, {VK_RIGHT, 2, 0}, {VK_LEFT, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TakeNotifications();
        run.Key(c.key);
        EXPECT_EQ(Send(TCM_GETCURSEL), c.selectedAfter);
        std::vector<NMHDR> seen = TakeNotifications();
        EXPECT_EQ(seen.size(), c.notifications);
        if (!seen.empty()) {
            EXPECT_EQ(seen.back().code, static_cast<UINT>(TCN_SELCHANGE));
        }
    }
}

TEST_F(TabTest, TheSelectedTabStandsRaisedAboveTheOthers)
{
    InsertThree();
    COLORREF face = GetSysColor(COLOR_3DFACE);
    COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int selected : {0, 2}) {
        SCOPED_TRACE(selected);
        Send(TCM_SETCURSEL, static_cast<WPARAM>(selected));
        ClientPixels pixels = ReadClient(run, tab);
        for (int index = 0; index < 3; ++index) {
            RECT rc = ItemRect(index);
            int middle = (rc.left + rc.right) / 2;
            // Only the selected tab reaches above the row's top; the others start at it.
            EXPECT_EQ(pixels.At(middle, 0) == highlight, index == selected) << "tab " << index;
            EXPECT_EQ(pixels.At(middle, rc.top), index == selected ? face : highlight) << "tab " << index;
            // The body's top edge runs under the other tabs and is open under the selected one.
            EXPECT_EQ(pixels.At(middle, rc.bottom) == highlight, index != selected) << "tab " << index;
            // Each tab shows its text.
            RECT ink = pixels.Ink(face, RECT{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 1});
            EXPECT_FALSE(IsRectEmpty(&ink)) << "tab " << index;
        }
    }
}

TEST_F(TabTest, PagesAreChildrenPaintedOverTheDisplayArea)
{
    InsertThree();
    const COLORREF pageColour = RGB(20, 40, 160);
    RECT display{0, 0, 240, 200};
    Send(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    HWND page = run.OnUi([&] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hbrBackground = CreateSolidBrush(pageColour);
        windowClass.lpszClassName = u"ControlsTestPage";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, u"ControlsTestPage", u"", WS_CHILD | WS_VISIBLE, display.left, display.top,
                               display.right - display.left, display.bottom - display.top, tab, nullptr, nullptr,
                               nullptr);
    });
    ASSERT_NE(page, nullptr);
    run.OnUi([&] { InvalidateRect(tab, nullptr, TRUE); });
    ClientPixels pixels = ReadClient(run, host);
    EXPECT_EQ(pixels.At((display.left + display.right) / 2, (display.top + display.bottom) / 2), pageColour);
    EXPECT_EQ(pixels.At(display.left, display.top), pageColour);
    EXPECT_EQ(pixels.At(display.right - 1, display.bottom - 1), pageColour);
    EXPECT_NE(pixels.At(display.left - 1, display.top - 1), pageColour);
    // Switching tabs repaints the control but leaves the page on top.
    ClickTab(1);
    EXPECT_EQ(run.Pixel(host, (display.left + display.right) / 2, (display.top + display.bottom) / 2), pageColour);
}

TEST(CommonControlsInitTest, ChecksTheRecordSizeAndRegistersTheTabClass)
{
    w32test::ProgramRun run{u"", nullptr, controlstest::MessageLoopEntry};
    struct Case {
        DWORD size;
        DWORD classes;
        BOOL expected;
    };
    const Case cases[] = {
        {sizeof(INITCOMMONCONTROLSEX) + 4, ICC_TAB_CLASSES, FALSE},
        {0, ICC_TAB_CLASSES, FALSE},
        {sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES, TRUE},
        {sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES, TRUE},
        {sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES, TRUE},  // again: still fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " classes " << c.classes);
        INITCOMMONCONTROLSEX init{c.size, c.classes};
        EXPECT_EQ(run.OnUi([&] { return InitCommonControlsEx(&init); }), c.expected);
    }
    EXPECT_FALSE(run.OnUi([] { return InitCommonControlsEx(nullptr); }));
    HWND tab = run.OnUi([] {
        return CreateWindowExW(0, u"systabcontrol32", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    });
    EXPECT_NE(tab, nullptr);
}

}  // namespace
