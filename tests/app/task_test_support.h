// Shared pieces of the Task page's tests: other programs' windows in the simulated system, and
// reading the task list's rows, their pictures and the page's image list.
#pragma once

#include <string>
#include <vector>

#include "app_test_support.h"

namespace apptest {

// Solid colours of the windows' small icons (0xAARRGGBB), told apart on the screen.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kNoIcon = 0;

inline COLORREF ColourOf(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Another program's window; its key doubles as its process id, so a row names its window.
struct OtherWindow {
    uint64_t key;
    std::u16string title;
    uint32_t icon = kNoIcon;
    std::u16string className = u"OtherProgram";
    bool visible = true;
};

inline sys::SimulatedWindow MakeWindow(const OtherWindow& wanted)
{
    sys::SimulatedWindow window;
    window.key = wanted.key;
    window.title = wanted.title;
    window.className = wanted.className;
    window.visible = wanted.visible;
    window.processId = static_cast<uint32_t>(wanted.key);
    if (wanted.icon != kNoIcon) {
        window.iconSize = 16;
        window.iconPixels.assign(16 * 16, wanted.icon);
    }
    return window;
}

inline void OpenWindows(const std::vector<OtherWindow>& windows)
{
    Script([&](sys::SimulatedSystem& system) {
        for (const OtherWindow& wanted : windows)
            system.windows.push_back(MakeWindow(wanted));
    });
}

inline void CloseWindows(const std::vector<uint64_t>& keys)
{
    Script([&](sys::SimulatedSystem& system) {
        for (uint64_t key : keys)
            for (auto it = system.windows.begin(); it != system.windows.end(); ++it)
                if (it->key == key) {
                    system.windows.erase(it);
                    break;
                }
    });
}

inline void ChangeWindow(uint64_t key, const std::function<void(sys::SimulatedWindow&)>& change)
{
    Script([&](sys::SimulatedSystem& system) {
        sys::SimulatedWindow* window = system.FindWindowByKey(key);
        ASSERT_NE(window, nullptr);
        change(*window);
    });
}

struct TaskRow {
    std::u16string text;
    int image = -2;
    HWND window = nullptr;
    bool selected = false;
};

class TaskPageTest : public AppTest {
protected:
    HWND TaskPage() { return Page(PAGE_TASK); }
    virtual HWND TaskList() { return Control(PAGE_TASK, IDC_TASKLIST); }

    // Starts the program and brings the Task page on view, as a person would.
    void StartOnTaskPage()
    {
        Start();
        ASSERT_NE(main, nullptr);
        ClickTab(PAGE_TASK);
        ASSERT_TRUE(Visible(TaskPage()));
    }

    std::vector<TaskRow> Rows() { return RowsOf(TaskList()); }
    std::vector<TaskRow> RowsOf(HWND list)
    {
        return run->OnUi([&] {
            std::vector<TaskRow> rows;
            int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
            for (int index = 0; index < count; ++index) {
                WCHAR text[300] = {};
                LVITEMW item{};
                item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
                item.iItem = index;
                item.stateMask = LVIS_SELECTED;
                item.pszText = text;
                item.cchTextMax = 300;
                SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item);
                rows.push_back(TaskRow{text, item.iImage, (HWND)item.lParam, (item.state & LVIS_SELECTED) != 0});
            }
            return rows;
        });
    }
    std::vector<std::u16string> RowTexts()
    {
        std::vector<std::u16string> texts;
        for (const TaskRow& row : Rows())
            texts.push_back(row.text);
        return texts;
    }
    // Indexes of the selected rows.
    std::vector<int> SelectedRows()
    {
        std::vector<int> selected;
        std::vector<TaskRow> rows = Rows();
        for (size_t index = 0; index < rows.size(); ++index)
            if (rows[index].selected)
                selected.push_back(static_cast<int>(index));
        return selected;
    }

    // The handle that EnumWindows gives a window of another program, found by its key.
    HWND HandleOf(uint64_t key)
    {
        return run->OnUi([&] {
            struct Search {
                uint64_t key;
                HWND found;
            } search{key, nullptr};
            EnumWindows(
                [](HWND hwnd, LPARAM parameter) -> BOOL {
                    auto* search = (Search*)parameter;
                    DWORD processId = 0;
                    GetWindowThreadProcessId(hwnd, &processId);
                    if (processId == search->key)
                        search->found = hwnd;
                    return TRUE;
                },
                (LPARAM)&search);
            return search.found;
        });
    }

    HIMAGELIST Images()
    {
        HWND list = TaskList();
        return run->OnUi([&] { return (HIMAGELIST)SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0); });
    }
    int ImageCount()
    {
        HIMAGELIST images = Images();
        return run->OnUi([&] { return ImageList_GetImageCount(images); });
    }

    // The colour at the middle of a row's icon as the list shows it.
    COLORREF RowIconColour(int index)
    {
        HWND list = TaskList();
        RECT icon = run->OnUi([&] {
            RECT rc{};
            rc.left = LVIR_ICON;
            SendMessageW(list, LVM_GETITEMRECT, index, (LPARAM)&rc);
            return rc;
        });
        return run->Pixel(list, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    }

    // Clicks the middle of a row's text, as a person selects it.
    RECT RowRect(int index)
    {
        HWND list = TaskList();
        return run->OnUi([&] {
            RECT rc{};
            rc.left = LVIR_LABEL;
            SendMessageW(list, LVM_GETITEMRECT, index, (LPARAM)&rc);
            return rc;
        });
    }
    void ClickRow(int index)
    {
        RECT rc = RowRect(index);
        run->Click(TaskList(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    void DoubleClickRow(int index)
    {
        RECT rc = RowRect(index);
        run->DoubleClick(TaskList(), (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    void ClickButton(int id)
    {
        HWND button = Control(PAGE_TASK, id);
        RECT rc = ClientRect(button);
        run->Click(button, rc.right / 2, rc.bottom / 2);
    }
};

} // namespace apptest
