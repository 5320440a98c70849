// The Task page on its own, in a host window with a tab control and a stand-in process list:
// what it does before and after it is handed the state block, its layout and column widths,
// a default icon that cannot be loaded, and its image list's end with the page.
#include <cstdlib>
#include <cstring>

#include "pages/task/task_list.h"
#include "pages/task/task_page.h"
#include "task_test_support.h"

namespace apptest {
namespace {

class TaskPageAlone : public TaskPageTest {
protected:
    void SetUp() override
    {
        TaskPageTest::SetUp();
        OpenWindows({{301, u"Alpha", kRed}, {302, u"Bravo"}});
    }
    // Hosts the page (in an untitled window, which the list leaves out) and what its double-click reaches: a tab control with three tabs and a
    // process page stand-in whose list holds processes 301 (selected) and 302.
    void Host()
    {
        std::memset(&state, 0, sizeof(state));
        run = std::make_unique<w32test::ProgramRun>(u"", nullptr, w32test::MessageLoopEntry);
        run->OnUi([&] {
            INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
            InitCommonControlsEx(&classes);
            HINSTANCE instance = GetModuleHandleW(nullptr);
            WNDCLASSW hostClass{};
            hostClass.lpfnWndProc = DefWindowProcW;
            hostClass.hInstance = instance;
            hostClass.lpszClassName = u"TaskPageHost";
            RegisterClassW(&hostClass);
            host = CreateWindowExW(0, u"TaskPageHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr,
                                   instance, nullptr);
            tab = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD, 0, 0, 240, 30, host, (HMENU)IDC_TAB, instance,
                                  nullptr);
            for (int index = 0; index < 3; ++index) {
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = (LPWSTR)u"Tab";
                SendMessageW(tab, TCM_INSERTITEMW, index, (LPARAM)&item);
            }
            SendMessageW(tab, TCM_SETCURSEL, 2, 0);
            processPage = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 100, 100, host, nullptr, instance, nullptr);
            processList = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0,
                                          0, 100, 100, processPage, (HMENU)IDC_PROCESSLIST, instance, nullptr);
            for (LPARAM pid : {302, 301}) {
                LVITEMW item{};
                item.mask = LVIF_TEXT | LVIF_PARAM;
                item.pszText = (LPWSTR)u"process";
                item.lParam = pid;
                SendMessageW(processList, LVM_INSERTITEMW, 0, (LPARAM)&item);
            }
            LVITEMW selected{};
            selected.state = selected.stateMask = LVIS_SELECTED;
            SendMessageW(processList, LVM_SETITEMSTATE, 0, (LPARAM)&selected);

            HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_TASK), RT_DIALOG));
            page = CreateDialogIndirectParamW(instance, (LPCDLGTEMPLATEW)LockResource(data), host, TaskPageDlgProc, 0);
            MoveWindow(page, 0, 30, 240, 250, TRUE);
            ShowWindow(page, SW_SHOWNORMAL);
            list = GetDlgItem(page, IDC_TASKLIST);
            switchButton = GetDlgItem(page, IDC_SWITCH);
            closeButton = GetDlgItem(page, IDC_CLOSETASK);
        });
        ASSERT_NE(page, nullptr);
        ASSERT_NE(list, nullptr);
        state.hwndMain = host;
        state.hwndTab = tab;
        state.hwndProcessPage = processPage;
    }
    void TearDown() override
    {
        if (run)
            run->OnUi([&] { DestroyWindow(host); });
    }

    void Attach()
    {
        run->OnUi([&] { SendMessageW(page, WM_ATTACHSTATE, (WPARAM)&state, 0); });
    }
    void SizePage(int width, int height)
    {
        run->OnUi([&] { SendMessageW(page, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)); });
    }
    void DoubleClickNotice()
    {
        run->OnUi([&] {
            NMHDR header{list, IDC_TASKLIST, (UINT)NM_DBLCLK};
            SendMessageW(page, WM_NOTIFY, IDC_TASKLIST, (LPARAM)&header);
        });
    }
    // A control's place in the page's client coordinates.
    RECT PlaceOf(HWND control)
    {
        return run->OnUi([&] {
            RECT rc{};
            GetWindowRect(control, &rc);
            MapWindowPoints(nullptr, page, (LPPOINT)&rc, 2);
            return rc;
        });
    }
    int ColumnWidth(HWND listView)
    {
        return run->OnUi([&] { return (int)SendMessageW(listView, LVM_GETCOLUMNWIDTH, 0, 0); });
    }
    int Tab() { return run->OnUi([&] { return (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0); }); }
    size_t NoticesToHost()
    {
        size_t count = 0;
        for (const w32test::LoggedMessage& message : run->MessagesTo(host))
            count += message.message == WM_NOTIFY;
        return count;
    }
    std::vector<LPARAM> SelectedProcesses()
    {
        std::vector<LPARAM> selected;
        for (const TaskRow& row : RowsOf(processList))
            if (row.selected)
                selected.push_back((LPARAM)row.window);
        return selected;
    }
    HWND TaskList() override { return list; }
    HIMAGELIST PageImages()
    {
        return run->OnUi([&] { return (HIMAGELIST)SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0); });
    }

    APPSTATE state;
    HWND host = nullptr;
    HWND tab = nullptr;
    HWND processPage = nullptr;
    HWND processList = nullptr;
    HWND page = nullptr;
    HWND list = nullptr;
    HWND switchButton = nullptr;
    HWND closeButton = nullptr;
};

TEST_F(TaskPageAlone, BeforeTheStateBlockSizeAndDoubleClickDoNothingButTheRefreshRuns)
{
    Host();
    RECT listBefore = PlaceOf(list);
    RECT switchBefore = PlaceOf(switchButton);
    RECT closeBefore = PlaceOf(closeButton);
    int columnBefore = ColumnWidth(list);
    // The set-up width: the list's client width less 20.
    EXPECT_EQ(columnBefore, ClientRect(list).right - 20);

    SizePage(240, 250);
    RECT listAfter = PlaceOf(list);
    RECT switchAfter = PlaceOf(switchButton);
    RECT closeAfter = PlaceOf(closeButton);
    EXPECT_TRUE(EqualRect(&listBefore, &listAfter));
    EXPECT_TRUE(EqualRect(&switchBefore, &switchAfter));
    EXPECT_TRUE(EqualRect(&closeBefore, &closeAfter));
    EXPECT_EQ(ColumnWidth(list), columnBefore);

    ClickRow(1);
    ASSERT_EQ(SelectedRows(), (std::vector<int>{1}));
    run->ClearMessages();
    DoubleClickNotice();
    EXPECT_EQ(Tab(), 2);
    EXPECT_EQ(NoticesToHost(), 0u);
    EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{301}));

    OpenWindows({{303, u"Charlie"}});
    run->OnUi([&] { PostMessageW(page, WM_TIMER, IDT_SAMPLE, 0); });
    run->Settle();
    EXPECT_EQ(RowTexts(), (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Charlie"}));

    // Once attached, the same double-click is served.
    Attach();
    DoubleClickNotice();
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(NoticesToHost(), 1u);
    EXPECT_EQ(SelectedProcesses(), (std::vector<LPARAM>{302}));
    EXPECT_EQ(run->OnUi([] { return GetFocus(); }), processList);
}

TEST_F(TaskPageAlone, LayoutPutsTheListAboveTheButtonsAndWidensTheColumn)
{
    Host();
    Attach();
    struct Case {
        int width, height;
        int switchWidth, switchHeight, closeWidth, closeHeight;
        RECT list, switchPlace, closePlace;
    };
    const Case cases[] = {
        {240, 250, 50, 20, 45, 18, {5, 5, 235, 225}, {185, 230, 235, 250}, {135, 230, 180, 250}},
        {200, 160, 60, 24, 40, 30, {5, 5, 195, 131}, {135, 136, 195, 160}, {90, 136, 130, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        run->OnUi([&] {
            MoveWindow(switchButton, 0, 0, c.switchWidth, c.switchHeight, FALSE);
            MoveWindow(closeButton, 0, 0, c.closeWidth, c.closeHeight, FALSE);
        });
        SizePage(c.width, c.height);
        RECT listPlace = PlaceOf(list);
        RECT switchPlace = PlaceOf(switchButton);
        RECT closePlace = PlaceOf(closeButton);
        EXPECT_TRUE(EqualRect(&listPlace, &c.list));
        EXPECT_TRUE(EqualRect(&switchPlace, &c.switchPlace));
        EXPECT_TRUE(EqualRect(&closePlace, &c.closePlace));
        // The column takes the list's whole client width, not 20 pixels less.
        EXPECT_EQ(ColumnWidth(list), ClientRect(list).right);
        EXPECT_GT(ClientRect(list).right, 0);
    }
}

TEST_F(TaskPageAlone, SetupGivesTheColumnTheClientWidthLess20)
{
    Host();
    struct Case {
        int clientWidth;
        int column;
    };
    const Case cases[] = {{200, 180}, {21, 1}, {150, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        // A list of its own that shares the page's image list rather than destroying it.
        int result = 0;
        HWND other = run->OnUi([&] {
            HWND created = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS,
                                           0, 0, c.clientWidth, 80, host, nullptr, GetModuleHandleW(nullptr), nullptr);
            result = SetupTaskList(created);
            return created;
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ClientRect(other).right, c.clientWidth);
        EXPECT_EQ(ColumnWidth(other), c.column);
        EXPECT_EQ(run->OnUi([&] { return (HIMAGELIST)SendMessageW(other, LVM_GETIMAGELIST, LVSIL_SMALL, 0); }),
                  PageImages());
        run->OnUi([&] { DestroyWindow(other); });
    }
    EXPECT_EQ(run->OnUi([] { return SetupTaskList(nullptr); }), 0);
}

TEST_F(TaskPageAlone, TheImageListHasTheSmallIconSizeAndStartsWithTheDefaultIcon)
{
    Host();
    HIMAGELIST images = PageImages();
    ASSERT_NE(images, nullptr);
    int width = 0;
    int height = 0;
    run->OnUi([&] { ImageList_GetIconSize(images, &width, &height); });
    EXPECT_EQ(width, run->OnUi([] { return GetSystemMetrics(SM_CXSMICON); }));
    EXPECT_EQ(height, run->OnUi([] { return GetSystemMetrics(SM_CYSMICON); }));

    // Bravo shows the default image: the task icon's own small picture wherever it is opaque.
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].image, 0);
    gdi::Icon picture = run->OnUi([] {
        HICON icon = (HICON)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(IDI_TASKDEFAULT), IMAGE_ICON, 16, 16, 0);
        gdi::Icon copy = *gdi::FindIcon(icon);
        DestroyIcon(icon);
        return copy;
    });
    ASSERT_EQ(picture.width, 16);
    RECT icon = run->OnUi([&] {
        RECT rc{};
        rc.left = LVIR_ICON;
        SendMessageW(list, LVM_GETITEMRECT, 1, (LPARAM)&rc);
        return rc;
    });
    // Drawn at the left of that box, in the middle of the row's height. The image list's copy
    // is the picture scaled up to 50 pixels and down again, so edges may soften a little.
    int top = icon.top + (icon.bottom - icon.top - 16) / 2;
    auto near = [](COLORREF a, COLORREF b) {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 24 &&
               std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 24 &&
               std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 24;
    };
    int opaque = 0;
    int matching = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t argb = picture.pixels[static_cast<size_t>(y * 16 + x)];
            if ((argb >> 24) != 0xFF)
                continue;
            ++opaque;
            matching += near(run->Pixel(list, icon.left + x, top + y), ColourOf(argb));
        }
    EXPECT_GT(opaque, 100);
    EXPECT_GE(matching * 10, opaque * 9) << matching << " of " << opaque;
}

TEST_F(TaskPageAlone, WithoutTheDefaultIconTheListHasNoColumnUntilTicksFillIt)
{
    Script([](sys::SimulatedSystem& system) { system.FailWith("LoadImageW", IDI_TASKDEFAULT); });
    Host();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(run->OnUi([&] {
                  LVCOLUMNW column{};
                  column.mask = LVCF_WIDTH;
                  return (BOOL)SendMessageW(list, LVM_GETCOLUMNW, 0, (LPARAM)&column);
              }),
              FALSE);
    // The page still refreshes; a window without an icon borrows no other window's image.
    OpenWindows({{303, u"Charlie", kBlue}});
    run->OnUi([&] { PostMessageW(page, WM_TIMER, IDT_SAMPLE, 0); });
    run->Settle();
    std::vector<TaskRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].image, 0);
    EXPECT_EQ(rows[1].image, -1);
    EXPECT_EQ(rows[2].image, 1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(TaskPageAlone, TheImageListGoesWithThePage)
{
    Host();
    HIMAGELIST images = PageImages();
    ASSERT_EQ(run->OnUi([&] { return ImageList_GetImageCount(images); }), 2);
    auto exists = [&] {
        int width = 0;
        int height = 0;
        return run->OnUi([&] { return ImageList_GetIconSize(images, &width, &height) != FALSE; });
    };
    ASSERT_TRUE(exists());
    run->OnUi([&] { DestroyWindow(page); });
    EXPECT_FALSE(exists());
}

} // namespace
} // namespace apptest
