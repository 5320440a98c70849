// The test driver: runs a program's entry (WinMain by default) on a UI thread of its own over
// the simulated system and the headless display, and lets a test step the scripted clock,
// click, type, read windows and pixels, and read the log of messages that reached window
// procedures. Tests use only this, the Win32 API and system/simulated.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "../include/w32/base.h"
#include "../include/w32/gdi.h"
#include "../include/w32/user.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

namespace w32test {

using EntryFunction = int(WINAPI*)(HINSTANCE, HINSTANCE, LPWSTR, int);

// An entry for tests that host windows of their own: a plain message loop until WM_QUIT.
int WINAPI MessageLoopEntry(HINSTANCE, HINSTANCE, LPWSTR, int);

struct LoggedMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class ProgramRun {
public:
    // Starts `entry` with the command line. The test scripts sys::Simulated() first (the run
    // switches the process to the simulated system if it has not been). A null instance is
    // the executable's own module.
    explicit ProgramRun(std::u16string commandLine = u"", HINSTANCE instance = nullptr, EntryFunction entry = &::WinMain);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Waits until the UI thread waits with nothing to do: in its message queue, or in a kernel
    // wait (which only what it waits for ends). A UI thread that does not get there within a few
    // seconds of real time fails the test instead of hanging it. On the UI thread itself
    // (inside OnUi) it does nothing, so OnUi calls may nest.
    void Settle();
    // Moves the scripted clock forward by ms, stopping at every timer deadline on the way and
    // settling after each.
    void Advance(uint64_t ms);

    // Runs f on the UI thread between two messages (or here, once the program has ended),
    // settles, and returns f's result. A UI thread that does not come back to its message loop
    // within the settle timeout (one held in a wait on the scripted clock, say) fails the test,
    // and f does not run.
    template <typename Function>
    auto OnUi(Function function) -> decltype(function())
    {
        using Result = decltype(function());
        if constexpr (std::is_void_v<Result>) {
            RunOnUi([&] { function(); });
        } else {
            Result result{};
            RunOnUi([&] { result = function(); });
            return result;
        }
    }

    // Input, in the window's client coordinates; each settles afterwards.
    void Click(HWND hwnd, int x, int y);
    void DoubleClick(HWND hwnd, int x, int y);
    void PressMouse(HWND hwnd, int x, int y);
    void ReleaseMouse(HWND hwnd, int x, int y);
    // The pointer moved to a point of the screen, with the left button pressed or released
    // there when asked (for drags, whose window moves on the way).
    void MouseAt(POINT screen, bool press = false, bool release = false);
    // A click on the help (HTHELP) or close (HTCLOSE) button of the window's caption.
    void ClickCaptionButton(HWND hwnd, int hit);
    // A key pressed and released, with Shift held around it when asked.
    void Key(UINT virtualKey, bool shift = false);

    bool Finished() const;
    int ExitCode() const;
    // Waits (real time) until the entry has returned.
    bool WaitFinished(int timeoutMs = 10000);

    // The program's own top-level windows, top of the z-order first.
    std::vector<HWND> TopLevels();
    // Class compared without regard to case, title exactly; null when none.
    HWND FindTopLevel(std::u16string_view className, std::u16string_view title);

    // The colour (COLORREF) at a point of the window's client area; CLR_INVALID outside its
    // window's surface.
    COLORREF Pixel(HWND hwnd, int x, int y);
    // PNG files under $W32_TEST_ARTIFACTS (or the working directory); return the path, or an
    // empty string when writing failed.
    std::string SaveWindowPng(HWND hwnd, const std::string& name);
    std::string SaveScreenPng(const std::string& name);

    // Every message that reached a window procedure since the start (or the last clear).
    std::vector<LoggedMessage> Messages() const;
    std::vector<LoggedMessage> Messages(const std::function<bool(const LoggedMessage&)>& filter) const;
    std::vector<LoggedMessage> MessagesTo(HWND hwnd) const;
    void ClearMessages();

private:
    void RunOnUi(const std::function<void()>& function);
    // Destroys what the program still has open and waits for it to end.
    void CloseProgram();
    // Waits until the UI thread has blocked after `before` blocks (or, with acceptOtherWaits,
    // sits in a wait outside its message queue).
    void SettleAfter(uint64_t before, bool acceptOtherWaits);
    POINT ClientToScreenPoint(HWND hwnd, int x, int y);

    std::thread ui_;
    std::thread::id uiId_;
    std::atomic<bool> finished_{false};
    std::atomic<int> exitCode_{0};
    mutable std::mutex mutex_;
    std::condition_variable finishedChanged_;
    std::vector<LoggedMessage> log_;
    std::u16string commandLine_;
};

// Where tests keep artefacts: $W32_TEST_ARTIFACTS, else the working directory; made if missing.
std::string ArtifactPath(const std::string& name);

}  // namespace w32test
