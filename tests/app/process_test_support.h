// Shared pieces of the Process page's tests: scripting the simulated process table, reading the
// process list's rows and the memory line, selecting rows and pressing Terminate as a person
// would, and finding the warning box.
#pragma once

#include <string>
#include <vector>

#include "app_test_support.h"
#include "user/controls.h"

namespace apptest {

struct ScriptedProcess {
    uint32_t pid;
    std::u16string name;
    uint32_t threads = 1;
    std::vector<std::vector<sys::SimulatedHeapBlock>> heaps = {};
};

// A row of the process list as the control holds it.
struct ProcessRow {
    std::u16string name;
    std::u16string id;
    std::u16string threads;
    LPARAM param = 0;
    bool selected = false;
};

inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

inline std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The process table, replaced as a whole.
inline void SetProcesses(const std::vector<ScriptedProcess>& scriptedProcesses)
{
    Script([&](sys::SimulatedSystem& system) {
        system.processes.clear();
        for (const ScriptedProcess& scripted : scriptedProcesses) {
            sys::SimulatedProcess process;
            process.pid = scripted.pid;
            process.exeName = scripted.name;
            process.threads = scripted.threads;
            process.heaps = scripted.heaps;
            system.processes.push_back(process);
        }
    });
}

inline void AddProcess(const ScriptedProcess& scripted, bool atEnd = true)
{
    Script([&](sys::SimulatedSystem& system) {
        sys::SimulatedProcess process;
        process.pid = scripted.pid;
        process.exeName = scripted.name;
        process.threads = scripted.threads;
        process.heaps = scripted.heaps;
        system.processes.insert(atEnd ? system.processes.end() : system.processes.begin(), process);
    });
}

// The process ends: it leaves the table.
inline void EndProcess(uint32_t pid)
{
    Script([&](sys::SimulatedSystem& system) {
        for (auto it = system.processes.begin(); it != system.processes.end(); ++it)
            if (it->pid == pid) {
                system.processes.erase(it);
                return;
            }
    });
}

inline sys::SimulatedProcess ProcessOf(uint32_t pid)
{
    sys::SimulatedProcess copy;
    Script([&](sys::SimulatedSystem& system) {
        if (sys::SimulatedProcess* process = system.FindProcess(pid))
            copy = *process;
    });
    return copy;
}

inline void ClearFailures()
{
    Script([](sys::SimulatedSystem& system) { system.failures.clear(); });
}

class ProcessPageTest : public AppTest {
protected:
    HWND List() { return Control(PAGE_PROCESS, IDC_PROCESSLIST); }
    HWND MemoryLine() { return Control(PAGE_PROCESS, IDC_PROCMEM); }
    HWND TerminateButton() { return Control(PAGE_PROCESS, IDC_TERMINATE); }

    std::vector<ProcessRow> Rows()
    {
        HWND list = List();
        return run->OnUi([&] {
            std::vector<ProcessRow> rows;
            int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
            for (int index = 0; index < count; ++index) {
                ProcessRow row;
                std::u16string* texts[] = {&row.name, &row.id, &row.threads};
                for (int column = 0; column < 3; ++column) {
                    WCHAR buffer[300] = {};
                    LVITEMW item{};
                    item.iSubItem = column;
                    item.pszText = buffer;
                    item.cchTextMax = 300;
                    SendMessageW(list, LVM_GETITEMTEXTW, index, (LPARAM)&item);
                    *texts[column] = buffer;
                }
                LVITEMW item{};
                item.mask = LVIF_PARAM;
                item.iItem = index;
                SendMessageW(list, LVM_GETITEMW, 0, (LPARAM)&item);
                row.param = item.lParam;
                row.selected = SendMessageW(list, LVM_GETITEMSTATE, index, LVIS_SELECTED) != 0;
                rows.push_back(row);
            }
            return rows;
        });
    }

    // The rows' names, top to bottom, with the selected ones marked by a leading '*'.
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (const ProcessRow& row : Rows()) {
            std::string name = row.selected ? "*" : "";
            name += Narrow(row.name);
            names.push_back(name);
        }
        return names;
    }

    // Clicks the row whose item data is pid, as a person would; false when no row has it.
    bool ClickRowOf(uint32_t pid)
    {
        HWND list = List();
        std::vector<ProcessRow> rows = Rows();
        for (size_t index = 0; index < rows.size(); ++index) {
            if (rows[index].param != (LPARAM)pid)
                continue;
            RECT rc = run->OnUi([&] {
                SendMessageW(list, LVM_ENSUREVISIBLE, index, FALSE);
                RECT bounds{};
                bounds.left = LVIR_BOUNDS;
                SendMessageW(list, LVM_GETITEMRECT, index, (LPARAM)&bounds);
                return bounds;
            });
            run->Click(list, rc.left + 10, (rc.top + rc.bottom) / 2);
            return true;
        }
        return false;
    }

    void PressTerminate()
    {
        HWND button = TerminateButton();
        RECT rc = ClientRect(button);
        run->Click(button, rc.right / 2, rc.bottom / 2);
    }

    // The open message box, or null.
    HWND WarningBox()
    {
        for (HWND window : run->TopLevels())
            if (user::IsMessageBoxWindow(window))
                return window;
        return nullptr;
    }

    void ClickBoxButton(HWND box, int id)
    {
        HWND button = run->OnUi([&] { return GetDlgItem(box, id); });
        ASSERT_NE(button, nullptr) << "no button " << id;
        RECT rc = ClientRect(button);
        run->Click(button, rc.right / 2, rc.bottom / 2);
    }

    // Starts the program with the process table, shows the Process tab and lets one tick reach
    // the page, so the memory line shows the selected process.
    void StartOnProcessPage(const std::vector<ScriptedProcess>& processes)
    {
        SetProcesses(processes);
        Start();
        ASSERT_NE(main, nullptr);
        ClickTab(PAGE_PROCESS);
        ASSERT_EQ(CurrentTab(), PAGE_PROCESS);
    }
};

}  // namespace apptest
