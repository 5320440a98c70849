// The test driver's run of a program: its UI thread, settling on the UI thread's waits, the
// scripted clock stepped deadline by deadline, input through the display's input path, pixels
// from the windows' surfaces, and the message log fed by the window manager's observer.
#include "driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include "../common/text.h"
#include "../display/display.h"
#include "../gdi/png.h"
#include "../resource/module.h"
#include "../system/clock.h"
#include "../system/simulated.h"
#include "../system/ui_thread.h"
#include "../user/input.h"
#include "../user/message_queue.h"
#include "../user/nonclient.h"
#include "../user/window.h"

namespace w32test {

namespace {

constexpr int kSettleTimeoutMs = 10000;

}  // namespace

std::string ArtifactPath(const std::string& name)
{
    const char* directory = std::getenv("W32_TEST_ARTIFACTS");
    std::string folder = directory && *directory ? directory : ".";
    // Make every missing folder of the path.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
}

ProgramRun::ProgramRun(std::u16string commandLine, HINSTANCE instance, EntryFunction entry)
    : commandLine_(std::move(commandLine))
{
    sys::UseSimulatedSystem();
    std::string why;
    if (!display::Open(&why))
        ADD_FAILURE() << "no display: " << why;
    user::SetMessageObserver([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(LoggedMessage{hwnd, message, wParam, lParam});
    });
    if (!instance)
        instance = resource::ExecutableModule();

    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
    ui_ = std::thread([&, instance, entry] {
        sys::SetUiThread();
        user::PrepareThreadQueue();
        {
            // Notified under the lock: the constructor's locals are gone once it wakes.
            std::lock_guard<std::mutex> lock(readyMutex);
            uiId_ = std::this_thread::get_id();
            ready = true;
            readyChanged.notify_all();
        }
        int code = entry ? entry(instance, nullptr, commandLine_.data(), SW_SHOWNORMAL) : -1;
        user::EndThreadQueue();
        exitCode_ = code;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        finishedChanged_.notify_all();
    });
    std::unique_lock<std::mutex> lock(readyMutex);
    readyChanged.wait(lock, [&] { return ready; });
    lock.unlock();
    Settle();
}

int WINAPI MessageLoopEntry(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

ProgramRun::~ProgramRun()
{
    // While the program closes, time passes: a shutdown that waits on the scripted clock (for
    // a thread that never ends, say) runs out its timeout instead of holding the test forever.
    std::atomic<bool> closing{true};
    std::thread clockMover([this, &closing] {
        while (closing && !finished_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (closing && !finished_ && sys::IsSimulated() && sys::UiIsBlocked())
                sys::AdvanceClock(500);
        }
    });
    CloseProgram();
    closing = false;
    clockMover.join();
    user::SetMessageObserver(nullptr);
}

void ProgramRun::CloseProgram()
{
    if (!finished_) {
        // Close everything the program still has: a modal loop ends with its dialog, a plain
        // message loop with the quit message.
        bool taken = user::RunOnThread(uiId_, [] {
            std::vector<HWND> own;
            for (HWND hwnd : user::TopLevelWindows())
                if (user::Window* window = user::WindowOf(hwnd); window && window->thread == std::this_thread::get_id())
                    own.push_back(hwnd);
            for (HWND hwnd : own)
                if (user::WindowOf(hwnd))
                    DestroyWindow(hwnd);
            PostQuitMessage(0);
        }, kSettleTimeoutMs);
        if (!taken && !finished_)
            ADD_FAILURE() << "the UI thread did not come back to its message loop to close the program";
    }
    if (WaitFinished(kSettleTimeoutMs)) {
        ui_.join();
    } else {
        ADD_FAILURE() << "the program did not end after its windows were destroyed";
        ui_.detach();
    }
}

void ProgramRun::Settle()
{
    // Called from the UI thread itself (an OnUi inside another): it cannot wait for itself.
    if (std::this_thread::get_id() == uiId_)
        return;
    uint64_t before = sys::UiBlockCount();
    user::WakeThread(uiId_);
    SettleAfter(before, true);
}

void ProgramRun::SettleAfter(uint64_t before, bool acceptOtherWaits)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleTimeoutMs);
    while (!finished_) {
        if (sys::WaitUntilUiBlocked(before, 20))
            return;
        // Held in a kernel wait, which the marker does not wake: that is settled too.
        if (acceptOtherWaits && user::ThreadBlockedOutsideMessageWait(uiId_))
            return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the UI thread did not settle within " << kSettleTimeoutMs << " ms";
            return;
        }
    }
}

void ProgramRun::Advance(uint64_t ms)
{
    uint64_t target = sys::NowMs() + ms;
    Settle();
    // Each move of the clock wakes every wait on it (message waits and kernel waits alike), so
    // the UI thread blocks anew once it has done what the new time brought.
    auto moveClock = [&](uint64_t by) {
        uint64_t before = sys::UiBlockCount();
        sys::AdvanceClock(by);
        SettleAfter(before, false);
    };
    for (;;) {
        uint64_t now = sys::NowMs();
        std::optional<uint64_t> next = user::NextTimerDeadline(now);
        if (!next || *next > target)
            break;
        moveClock(*next - now);
    }
    uint64_t now = sys::NowMs();
    if (target > now)
        moveClock(target - now);
}

void ProgramRun::RunOnUi(const std::function<void()>& function)
{
    Settle();
    bool ran = false;
    if (!finished_)
        user::RunOnThread(
            uiId_,
            [&] {
                function();
                ran = true;
            },
            kSettleTimeoutMs);
    if (!ran) {
        if (finished_) {
            // The program has ended: nothing else touches the windows any more.
            user::UserLock lock;
            function();
        } else {
            ADD_FAILURE() << "the UI thread did not come back to its message loop within " << kSettleTimeoutMs
                          << " ms";
        }
    }
    Settle();
}

POINT ProgramRun::ClientToScreenPoint(HWND hwnd, int x, int y)
{
    POINT point{x, y};
    bool known = OnUi([&] { return ClientToScreen(hwnd, &point) != FALSE; });
    EXPECT_TRUE(known) << "not a window of the program";
    return point;
}

void ProgramRun::MouseAt(POINT screen, bool down, bool up)
{
    user::InputEvent event;
    event.screen = screen;
    event.kind = user::InputKind::Move;
    user::PostInput(event);
    if (down) {
        event.kind = user::InputKind::ButtonDown;
        user::PostInput(event);
    }
    if (up) {
        event.kind = user::InputKind::ButtonUp;
        user::PostInput(event);
    }
    Settle();
}

void ProgramRun::Click(HWND hwnd, int x, int y)
{
    MouseAt(ClientToScreenPoint(hwnd, x, y), true, true);
}

void ProgramRun::DoubleClick(HWND hwnd, int x, int y)
{
    MouseAt(ClientToScreenPoint(hwnd, x, y), true, true);
    MouseAt(ClientToScreenPoint(hwnd, x, y), true, true);
}

void ProgramRun::PressMouse(HWND hwnd, int x, int y)
{
    MouseAt(ClientToScreenPoint(hwnd, x, y), true, false);
}

void ProgramRun::ReleaseMouse(HWND hwnd, int x, int y)
{
    MouseAt(ClientToScreenPoint(hwnd, x, y), false, true);
}

void ProgramRun::ClickCaptionButton(HWND hwnd, int hit)
{
    POINT screen{0, 0};
    bool found = OnUi([&] {
        user::Window* window = user::WindowOf(hwnd);
        if (!window)
            return false;
        RECT button = user::CaptionButtonRect(window, hit);
        if (IsRectEmpty(&button))
            return false;
        POINT origin = user::WindowOriginOnScreen(window);
        screen = POINT{origin.x + (button.left + button.right) / 2, origin.y + (button.top + button.bottom) / 2};
        return true;
    });
    if (!found) {
        ADD_FAILURE() << "the window has no such caption button";
        return;
    }
    user::InputEvent event;
    event.screen = screen;
    for (user::InputKind kind : {user::InputKind::Move, user::InputKind::ButtonDown, user::InputKind::ButtonUp}) {
        event.kind = kind;
        user::PostInput(event);
    }
    Settle();
}

void ProgramRun::Key(UINT virtualKey, bool shift)
{
    user::InputEvent event;
    auto post = [&](user::InputKind kind, UINT key) {
        event.kind = kind;
        event.virtualKey = key;
        user::PostInput(event);
    };
    if (shift)
        post(user::InputKind::KeyDown, VK_SHIFT);
    post(user::InputKind::KeyDown, virtualKey);
    post(user::InputKind::KeyUp, virtualKey);
    if (shift)
        post(user::InputKind::KeyUp, VK_SHIFT);
    Settle();
}

bool ProgramRun::Finished() const
{
    return finished_;
}

int ProgramRun::ExitCode() const
{
    return exitCode_;
}

bool ProgramRun::WaitFinished(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return finishedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return finished_.load(); });
}

std::vector<HWND> ProgramRun::TopLevels()
{
    return OnUi([] { return user::TopLevelWindows(); });
}

HWND ProgramRun::FindTopLevel(std::u16string_view className, std::u16string_view title)
{
    return OnUi([&]() -> HWND {
        for (HWND hwnd : user::TopLevelWindows()) {
            user::Window* window = user::WindowOf(hwnd);
            if (window && common::EqualsIgnoreCase(window->windowClass->name, className) && window->text == title)
                return hwnd;
        }
        return nullptr;
    });
}

COLORREF ProgramRun::Pixel(HWND hwnd, int x, int y)
{
    return OnUi([&]() -> COLORREF {
        user::Window* window = user::WindowOf(hwnd);
        user::Window* topLevel = window ? user::TopLevelOf(window) : nullptr;
        if (!topLevel || !topLevel->surface)
            return CLR_INVALID;
        POINT origin = user::ClientOriginOnSurface(window);
        int surfaceX = origin.x + x;
        int surfaceY = origin.y + y;
        const gdi::Surface& surface = *topLevel->surface;
        if (surfaceX < 0 || surfaceY < 0 || surfaceX >= surface.width || surfaceY >= surface.height)
            return CLR_INVALID;
        return gdi::ColorFromPixel(surface.Pixel(surfaceX, surfaceY));
    });
}

std::string ProgramRun::SaveWindowPng(HWND hwnd, const std::string& name)
{
    std::string path = ArtifactPath(name);
    bool saved = OnUi([&] {
        user::Window* window = user::WindowOf(hwnd);
        user::Window* topLevel = window ? user::TopLevelOf(window) : nullptr;
        if (!topLevel || !topLevel->surface)
            return false;
        POINT origin = user::WindowOriginOnSurface(window);
        RECT area{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
        return gdi::SavePng(*topLevel->surface, area, path);
    });
    return saved ? path : std::string();
}

std::string ProgramRun::SaveScreenPng(const std::string& name)
{
    Settle();
    std::string path = ArtifactPath(name);
    return display::SaveScreenPng(path) ? path : std::string();
}

std::vector<LoggedMessage> ProgramRun::Messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<LoggedMessage> ProgramRun::Messages(const std::function<bool(const LoggedMessage&)>& filter) const
{
    std::vector<LoggedMessage> result;
    for (const LoggedMessage& message : Messages())
        if (filter(message))
            result.push_back(message);
    return result;
}

std::vector<LoggedMessage> ProgramRun::MessagesTo(HWND hwnd) const
{
    return Messages([hwnd](const LoggedMessage& message) { return message.hwnd == hwnd; });
}

void ProgramRun::ClearMessages()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

}  // namespace w32test
