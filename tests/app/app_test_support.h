// Shared pieces of the program's tests: scripting the simulated system, starting the program
// on the headless display, finding its windows and reading them on the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "gdi/icon.h"
#include "resource.h"
#include "shell/tray.h"
#include "system/clock.h"
#include "system/simulated.h"
#include "testing/driver.h"

namespace apptest {

inline void Script(const std::function<void(sys::SimulatedSystem&)>& change)
{
    sys::SimulatedSystem& system = sys::Simulated();
    std::lock_guard<std::recursive_mutex> lock(system.mutex);
    change(system);
}

// Credits the program's first thread, the idle thread, with more CPU time.
inline void CreditIdleMs(uint64_t ms)
{
    Script([&](sys::SimulatedSystem& system) {
        if (system.threadCpu100ns.empty())
            system.threadCpu100ns.resize(1);
        system.threadCpu100ns[0] += ms * 10000;
    });
}

// Every change the program made to the notification area (adds, picture changes, removals),
// in order, since the fixture started recording. Kept for the whole process: the program's
// UI thread may report a change while a test is being torn down.
struct TrayChangeRecord {
    shell::TrayChange change;
    shell::TrayIcon icon;
};
inline std::mutex& TrayChangeMutex()
{
    static std::mutex mutex;
    return mutex;
}
inline std::vector<TrayChangeRecord>& TrayChangeLog()
{
    static std::vector<TrayChangeRecord> log;
    return log;
}
// Records every change; whether a notification area exists stays the simulated system's.
inline void RecordTrayChanges()
{
    shell::TrayBackend backend;
    backend.changed = [](shell::TrayChange change, const shell::TrayIcon& icon) {
        std::lock_guard<std::mutex> lock(TrayChangeMutex());
        TrayChangeLog().push_back(TrayChangeRecord{change, icon});
    };
    shell::SetTrayBackend(backend);
}
// The recorded changes of one kind.
inline std::vector<TrayChangeRecord> TrayChanges(shell::TrayChange change)
{
    std::lock_guard<std::mutex> lock(TrayChangeMutex());
    std::vector<TrayChangeRecord> matching;
    for (const TrayChangeRecord& record : TrayChangeLog())
        if (record.change == change)
            matching.push_back(record);
    return matching;
}
inline void ClearTrayChanges()
{
    std::lock_guard<std::mutex> lock(TrayChangeMutex());
    TrayChangeLog().clear();
}

class AppTest : public ::testing::Test {
protected:
    static constexpr SIZE_T kTotalPhys = 33554432; // 32768 KB
    static constexpr SIZE_T kAvailPhys = 10000000; // 9765 KB, so 23003 KB in use

    void SetUp() override
    {
        sys::UseSimulatedSystem();
        Script([](sys::SimulatedSystem& system) {
            system.memoryLoad = 57;
            system.totalPhys = kTotalPhys;
            system.availPhys = kAvailPhys;
        });
        RecordTrayChanges();
    }

    // Starts WinMain with the command line and waits until it has nothing left to do. The
    // program keeps module globals and its named mutex for the life of the process, so each
    // test runs it once, in a process of its own (as CTest runs them).
    void Start(const std::u16string& commandLine = u"")
    {
        static bool startedInThisProcess = false;
        ASSERT_FALSE(startedInThisProcess) << "the program runs once per process: run one test per process";
        startedInThisProcess = true;
        run = std::make_unique<w32test::ProgramRun>(commandLine);
        run->Settle();
        main = run->FindTopLevel(u"Dialog", u"Pelltrix");
    }

    HWND Tab() { return run->OnUi([&] { return GetDlgItem(main, IDC_TAB); }); }

    // The page of an index, found among the tab control's children by a control of its own.
    HWND Page(int index)
    {
        static const int kControlOfPage[] = {IDC_CPUTEXT, IDC_PROCESSLIST, IDC_TASKLIST};
        HWND tab = Tab();
        return run->OnUi([&] {
            for (HWND child = GetWindow(tab, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
                if (GetDlgItem(child, kControlOfPage[index]) != nullptr)
                    return child;
            return HWND(nullptr);
        });
    }
    HWND CpuText() { return Control(PAGE_CPU, IDC_CPUTEXT); }
    HWND Graph() { return Control(PAGE_CPU, IDC_GRAPH); }
    HWND Control(int page, int id)
    {
        HWND hwndPage = Page(page);
        return run->OnUi([&] { return GetDlgItem(hwndPage, id); });
    }

    std::u16string Text(HWND hwnd)
    {
        return run->OnUi([&] {
            WCHAR buffer[256] = {};
            GetWindowTextW(hwnd, buffer, 256);
            return std::u16string(buffer);
        });
    }
    // Every pixel of a window's client area, row by row, read in one go on the UI thread.
    std::vector<COLORREF> ClientPixels(HWND hwnd)
    {
        return run->OnUi([&] {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            std::vector<COLORREF> pixels;
            HDC hdc = GetDC(hwnd);
            for (int y = 0; y < rc.bottom; ++y)
                for (int x = 0; x < rc.right; ++x)
                    pixels.push_back(GetPixel(hdc, x, y));
            ReleaseDC(hwnd, hdc);
            return pixels;
        });
    }
    bool Visible(HWND hwnd) { return run->OnUi([&] { return IsWindowVisible(hwnd) != FALSE; }); }
    bool Enabled(HWND hwnd) { return run->OnUi([&] { return IsWindowEnabled(hwnd) != FALSE; }); }
    RECT WindowRect(HWND hwnd)
    {
        return run->OnUi([&] {
            RECT rc{};
            GetWindowRect(hwnd, &rc);
            return rc;
        });
    }
    RECT ClientRect(HWND hwnd)
    {
        return run->OnUi([&] {
            RECT rc{};
            GetClientRect(hwnd, &rc);
            return rc;
        });
    }
    int CurrentTab()
    {
        HWND tab = Tab();
        return run->OnUi([&] { return (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0); });
    }

    // The program's tray icons now.
    std::vector<shell::TrayIcon> Tray()
    {
        return run->OnUi([] { return shell::TrayIcons(); });
    }
    // The load level whose icon (resource 200 + level at 16 x 16) the tray shows; -1 when the
    // tray shows no icon or none of them.
    int TrayLevel()
    {
        std::vector<shell::TrayIcon> icons = Tray();
        if (icons.size() != 1)
            return -1;
        return LevelOfPicture(icons[0]);
    }
    // The load level whose icon a tray picture is; -1 for none of them.
    int LevelOfPicture(const shell::TrayIcon& trayIcon)
    {
        if (!trayIcon.hasPicture)
            return -1;
        return run->OnUi([&] {
            for (int level = 0; level < LOAD_ICON_COUNT; ++level) {
                HICON icon = (HICON)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(IDI_LOAD0 + level), IMAGE_ICON,
                                               16, 16, 0);
                const gdi::Icon* picture = gdi::FindIcon(icon);
                bool same = picture && picture->pixels == trayIcon.picture.pixels;
                DestroyIcon(icon);
                if (same)
                    return level;
            }
            return -1;
        });
    }
    // Taps the tray icon with a mouse message.
    bool TapTray(UINT mouseMessage)
    {
        bool delivered = run->OnUi([&] { return shell::TrayMouseMessage(main, 1, mouseMessage); });
        run->Settle();
        return delivered;
    }

    // WM_TIMER messages that reached a window.
    size_t TimersTo(HWND hwnd)
    {
        size_t count = 0;
        for (const w32test::LoggedMessage& message : run->MessagesTo(hwnd))
            count += message.message == WM_TIMER;
        return count;
    }

    // One sampling period on the scripted clock, with idleMs credited to the idle thread.
    void Tick(uint64_t idleMs = 0)
    {
        CreditIdleMs(idleMs);
        run->Advance(SAMPLE_INTERVAL_MS);
    }

    // Clicks the tab of an index, as a person would.
    void ClickTab(int index)
    {
        HWND tab = Tab();
        RECT item = run->OnUi([&] {
            RECT rc{};
            SendMessageW(tab, TCM_GETITEMRECT, index, (LPARAM)&rc);
            return rc;
        });
        run->Click(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    }

    // Sends the main window a page-switch notification of the given form, as the Task page does.
    void NotifyMain(HWND from, UINT_PTR id, UINT code)
    {
        run->OnUi([&] {
            NMHDR header{from, id, code};
            SendMessageW(main, WM_NOTIFY, id, (LPARAM)&header);
        });
    }

    void ExpectOnlyPageShown(int index)
    {
        for (int page = 0; page < PAGE_COUNT; ++page)
            EXPECT_EQ(Visible(Page(page)), page == index) << "page " << page;
    }

    // WM_TIMER counts of the three pages since the last clear of the log.
    std::vector<size_t> PageTimers()
    {
        std::vector<size_t> counts;
        for (int page = 0; page < PAGE_COUNT; ++page)
            counts.push_back(TimersTo(Page(page)));
        return counts;
    }

    // The texts of a window's children, in child order.
    std::vector<std::u16string> ChildTexts(HWND hwnd)
    {
        return run->OnUi([&] {
            std::vector<std::u16string> texts;
            for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
                WCHAR buffer[256] = {};
                GetWindowTextW(child, buffer, 256);
                texts.push_back(buffer);
            }
            return texts;
        });
    }

    std::unique_ptr<w32test::ProgramRun> run;
    HWND main = nullptr;
};

// The CPU page's text with the memory figures in a unit ("KB", "MB" or "GB").
inline std::u16string CpuTextIn(int load, long long used, long long total, const std::u16string& unit)
{
    std::u16string text = u"CPU time\t";
    auto append = [&](long long value) {
        std::string digits = std::to_string(value);
        text.append(digits.begin(), digits.end());
    };
    append(load);
    text += u"%\r\nMemory used\t";
    append(used);
    text += unit + u"/";
    append(total);
    text += unit;
    return text;
}

inline std::u16string CpuTextOf(int load, int usedKB, int totalKB)
{
    return CpuTextIn(load, usedKB, totalKB, u"KB");
}

} // namespace apptest
