// The program's Process and Task page templates, read from its compiled resources, make real
// list views with CreateDialogIndirectParamW, and those lists take columns, rows and an image
// list the way the pages set them up.
#include <gtest/gtest.h>

#include "listview_test_support.h"
#include "resource/module.h"
#include "resource.h"

#include "../../platform/linux/include/w32/resource.h"

namespace {

using listviewtest::ListFixture;

class PageTemplateTest : public ListFixture {
protected:
    // Creates the page from its template as a child of a host; null when anything fails.
    HWND CreatePage(int templateId)
    {
        return run.OnUi([&]() -> HWND {
            host = listviewtest::MakeHost();
            HINSTANCE module = resource::ExecutableModule();
            HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
            if (!found)
                return nullptr;
            auto* dialog = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(module, found)));
            if (!dialog)
                return nullptr;
            return CreateDialogIndirectParamW(module, dialog, host, PageProcedure, 0);
        });
    }

    static INT_PTR CALLBACK PageProcedure(HWND, UINT message, WPARAM, LPARAM)
    {
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }
};

TEST_F(PageTemplateTest, ProcessAndTaskPagesHoldWorkingListViews)
{
    struct Case {
        int templateId;
        int listId;
    };
    const Case cases[] = {{IDD_PROCESS, IDC_PROCESSLIST}, {IDD_TASK, IDC_TASKLIST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.templateId);
        HWND page = CreatePage(c.templateId);
        ASSERT_NE(page, nullptr);
        list = run.OnUi([&] { return GetDlgItem(page, c.listId); });
        ASSERT_NE(list, nullptr);
        std::u16string className = run.OnUi([&] {
            char16_t buffer[64] = {};
            GetClassNameW(list, buffer, 64);
            return std::u16string(buffer);
        });
        EXPECT_EQ(className, u"SysListView32");
        DWORD style = run.OnUi([&] { return static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)); });
        EXPECT_EQ(style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER),
                  static_cast<DWORD>(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER));
        EXPECT_NE(Send(WM_GETFONT), 0) << "the dialog hands its font to the list";

        // The set-up the pages do: columns, widths by the low 16 bits, then rows.
        ASSERT_EQ(InsertColumn(0, u"image name", 10), 0);
        ASSERT_EQ(InsertColumn(1, u"id", 10, LVCFMT_RIGHT), 1);
        EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
        EXPECT_GE(Send(LVM_GETCOLUMNWIDTH, 0), TextWidth(u"image name"));
        EXPECT_TRUE(Send(LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(70, 0)));
        EXPECT_EQ(Send(LVM_GETCOLUMNWIDTH, 1), 70);
        EXPECT_EQ(InsertRow(0, u"init", 1), 0);
        EXPECT_EQ(InsertRow(0, u"shell", 2), 0);
        EXPECT_EQ(SetState(0, LVIS_SELECTED, LVIS_SELECTED), TRUE);
        LVFINDINFOW find{};
        find.flags = LVFI_PARAM;
        find.lParam = 1;
        EXPECT_EQ(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
        EXPECT_EQ(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);

        run.OnUi([&] { DestroyWindow(page); });
        EXPECT_FALSE(run.OnUi([&] { return IsWindow(list); }));
    }
}

}  // namespace
