// The Process page on its own in a host window: WM_SIZE before the state block arrives leaves
// the controls where the template put them; afterwards every WM_SIZE lays the page out.
#include <cstring>

#include "app/place.h"
#include "pages/process/process_page.h"
#include "process_test_support.h"

namespace apptest {
namespace {

class ProcessPageAlone : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetProcesses({{1, u"one.exe"}, {2, u"two.exe"}});
        std::memset(&state, 0, sizeof(state));
        run = std::make_unique<w32test::ProgramRun>(u"", nullptr, w32test::MessageLoopEntry);
        run->OnUi([] {
            INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
            InitCommonControlsEx(&classes);
        });
        run->OnUi([&] {
            HINSTANCE instance = GetModuleHandleW(nullptr);
            host = CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                   instance, nullptr);
            HGLOBAL data = LoadResource(instance, FindResourceW(instance, MAKEINTRESOURCE(IDD_PROCESS), RT_DIALOG));
            page =
                CreateDialogIndirectParamW(instance, (LPCDLGTEMPLATEW)LockResource(data), host, ProcessPageDlgProc, 0);
            ShowWindow(page, SW_SHOWNORMAL);
        });
        ASSERT_NE(page, nullptr);
        for (int id : kControls)
            ASSERT_NE(ControlOf(id), nullptr) << id;
    }
    void TearDown() override
    {
        run->OnUi([&] { DestroyWindow(host); });
    }

    static constexpr int kControls[] = {IDC_PROCESSLIST, IDC_TERMINATE, IDC_PROCMEM};

    HWND ControlOf(int id)
    {
        return run->OnUi([&] { return GetDlgItem(page, id); });
    }
    // A control's place in the page's client coordinates, as x, y, width, height.
    PLACE PlaceOf(int id)
    {
        HWND control = ControlOf(id);
        return run->OnUi([&] {
            RECT rc{};
            GetWindowRect(control, &rc);
            MapWindowPoints(nullptr, page, (LPPOINT)&rc, 2);
            return PLACE{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
        });
    }
    void SizePage(int width, int height)
    {
        run->OnUi([&] { SendMessageW(page, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)); });
    }
    void Attach()
    {
        run->OnUi([&] { SendMessageW(page, WM_ATTACHSTATE, (WPARAM)&state, 0); });
    }

    APPSTATE state;
    HWND host = nullptr;
    HWND page = nullptr;
};

void ExpectPlace(const PLACE& place, const PLACE& expected)
{
    EXPECT_EQ(place.x, expected.x);
    EXPECT_EQ(place.y, expected.y);
    EXPECT_EQ(place.cx, expected.cx);
    EXPECT_EQ(place.cy, expected.cy);
}

TEST_F(ProcessPageAlone, SizeBeforeTheStateBlockChangesNothing)
{
    PLACE before[3];
    for (int index = 0; index < 3; ++index)
        before[index] = PlaceOf(kControls[index]);
    for (const auto& size : {std::pair{240, 250}, std::pair{100, 80}, std::pair{0, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
        SizePage(size.first, size.second);
        for (int index = 0; index < 3; ++index)
            ExpectPlace(PlaceOf(kControls[index]), before[index]);
    }
    // The template's own places are still there: the list at the page's top left corner.
    EXPECT_EQ(before[0].x, 0);
    EXPECT_EQ(before[0].y, 0);
}

TEST_F(ProcessPageAlone, AfterTheStateBlockEverySizeLaysThePageOut)
{
    Attach();
    // The button of the worked example; the layout keeps whatever size the button has.
    HWND button = ControlOf(IDC_TERMINATE);
    run->OnUi([&] { MoveWindow(button, 0, 0, 60, 20, FALSE); });
    struct Case {
        int width;
        int height;
        PLACE list;
        PLACE button;
        PLACE text;
    };
    const Case cases[] = {
        {240, 250, {5, 5, 230, 220}, {175, 230, 60, 20}, {5, 230, 165, 20}},
        {226, 233, {5, 5, 216, 203}, {161, 213, 60, 20}, {5, 213, 151, 20}},
        {240, 250, {5, 5, 230, 220}, {175, 230, 60, 20}, {5, 230, 165, 20}},
        {75, 30, {5, 5, 65, 0}, {10, 10, 60, 20}, {5, 10, 0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SizePage(c.width, c.height);
        ExpectPlace(PlaceOf(IDC_PROCESSLIST), c.list);
        ExpectPlace(PlaceOf(IDC_TERMINATE), c.button);
        ExpectPlace(PlaceOf(IDC_PROCMEM), c.text);
    }
}

// The page refreshes on each WM_TIMER it receives, attached or not, and writes the memory line.
TEST_F(ProcessPageAlone, EachTimerMessageRefreshesTheListAndTheMemoryLine)
{
    HWND list = ControlOf(IDC_PROCESSLIST);
    HWND line = ControlOf(IDC_PROCMEM);
    auto rowCount = [&] { return run->OnUi([&] { return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }); };
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(Text(line), u"");
    Script([](sys::SimulatedSystem& system) {
        system.FindProcess(2)->heaps = {{{4096, LF32_FIXED}}};
    });
    AddProcess({3, u"three.exe"});
    run->OnUi([&] { PostMessageW(page, WM_TIMER, 0, 0); });
    run->Settle();
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(Text(line), u"Memory used 4KB") << "row 0 of the first fill (two.exe) is still selected";
}

}  // namespace
}  // namespace apptest
