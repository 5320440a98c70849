// Per-thread message queues: SendMessageW (direct on the window's own thread, queued and
// waited for from another), PostMessageW, GetMessageW/PeekMessageW in the order sent, posted,
// input, paint, timers, and the wait on an eventfd, the display and the termination request.
// SendMessageTimeoutW honours its timeout and SMTO_ABORTIFHUNG (a thread that has not looked at
// its queue for 5 seconds, and waits for neither messages nor a reply, is hung); a message whose
// time ran out before its thread took it is withdrawn, never run later.
// Not reproduced: SMTO_BLOCK and the other flags, SendMessageCallback; a thread the UI thread
// waits for (kernel wait) must call no window function but PostMessageW and SendMessageW, since the UI thread keeps the
// window manager's lock while it waits outside its message queue.
#include "message_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <map>
#include <mutex>

#include "../display/display.h"
#include "../include/w32/kernel.h"
#include "../system/clock.h"
#include "../system/simulated.h"
#include "../system/ui_thread.h"
#include "foreign_windows.h"
#include "input_queue.h"
#include "painting.h"

namespace user {

namespace {

struct Queue;

struct SentTask {
    std::function<void()> run;
    bool done = false;  // guarded by the waiter's queue mutex
    std::weak_ptr<Queue> waiter;
};

struct Queue {
    std::thread::id thread;
    int wakeFd = -1;
    std::mutex mutex;
    std::deque<std::shared_ptr<SentTask>> sent;
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    bool ended = false;
    bool waiting = false;
    // When the thread last took sent messages, and whether it waits for the reply to a send of
    // its own: what tells a hung thread from an idle one.
    std::chrono::steady_clock::time_point lastLook = std::chrono::steady_clock::now();
    bool waitingForReply = false;

    ~Queue()
    {
        if (wakeFd >= 0)
            close(wakeFd);
    }
};

std::mutex g_registryMutex;
std::map<std::thread::id, std::shared_ptr<Queue>> g_queues;

// Removes the thread's queue from the registry when the thread ends.
struct QueueOwner {
    std::shared_ptr<Queue> queue;
    ~QueueOwner()
    {
        if (!queue)
            return;
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_queues.erase(queue->thread);
    }
};
thread_local QueueOwner t_queue;

void Wake(Queue& queue)
{
    uint64_t one = 1;
    ssize_t written = write(queue.wakeFd, &one, sizeof one);
    (void)written;
}

void Drain(Queue& queue)
{
    uint64_t count = 0;
    ssize_t got = read(queue.wakeFd, &count, sizeof count);
    (void)got;
}

std::shared_ptr<Queue> CurrentQueue()
{
    if (t_queue.queue)
        return t_queue.queue;
    static std::once_flag clockHooked;
    std::call_once(clockHooked, [] { sys::OnClockAdvanced([] { WakeAllQueues(); }); });
    auto queue = std::make_shared<Queue>();
    queue->thread = std::this_thread::get_id();
    queue->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_queues[queue->thread] = queue;
    }
    t_queue.queue = queue;
    return queue;
}

std::shared_ptr<Queue> QueueOf(std::thread::id thread)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_queues.find(thread);
    return it == g_queues.end() ? nullptr : it->second;
}

void Complete(const std::shared_ptr<SentTask>& task)
{
    auto waiter = task->waiter.lock();
    if (!waiter)
        return;
    {
        std::lock_guard<std::mutex> lock(waiter->mutex);
        task->done = true;
    }
    Wake(*waiter);
}

// Runs the messages other threads sent to this one, each under the window manager's lock.
void ProcessSent(Queue& queue)
{
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.lastLook = std::chrono::steady_clock::now();
    }
    for (;;) {
        std::shared_ptr<SentTask> task;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.sent.empty())
                return;
            task = queue.sent.front();
            queue.sent.pop_front();
        }
        {
            UserLock lock;
            task->run();
        }
        Complete(task);
    }
}

void SetWaitingForReply(Queue& queue, bool waiting)
{
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.waitingForReply = waiting;
}

// Runs a sent message in the procedure of one of the process's windows: directly on the
// window's own thread, else on that thread, waiting at most timeoutMs (-1: for ever). False when
// it did not run: that thread's queue has ended, or the time ran out before the thread took it.
bool SendToOwnWindow(const std::shared_ptr<Window>& window, UINT message, WPARAM wParam, LPARAM lParam,
                     int timeoutMs, LRESULT* result)
{
    HWND hwnd = window->handle;
    if (window->thread == std::this_thread::get_id()) {
        UserLock lock;
        *result = window->destroyed ? 0 : CallProcedure(window.get(), message, wParam, lParam);
        return true;
    }
    return RunOnThread(window->thread, [&] {
        if (Window* target = WindowOf(hwnd))
            *result = CallProcedure(target, message, wParam, lParam);
    }, timeoutMs);
}

bool InRange(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

bool TakePosted(Queue& queue, HWND filter, UINT first, UINT last, bool remove, MSG* out)
{
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (auto it = queue.posted.begin(); it != queue.posted.end();) {
        // Messages for windows destroyed since they were posted are dropped.
        if (it->hwnd && !WindowOf(it->hwnd)) {
            it = queue.posted.erase(it);
            continue;
        }
        if (MatchesWindowFilter(it->hwnd, filter) && InRange(it->message, first, last)) {
            *out = *it;
            if (remove)
                queue.posted.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

void HandleTerminationRequest()
{
    if (!TakeTerminationRequest())
        return;
    UserLock lock;
    for (HWND topLevel : TopLevelWindows())
        PostMessageW(topLevel, WM_CLOSE, 0, 0);
}

DWORD MessageTime()
{
    return static_cast<DWORD>(sys::NowMs());
}

// Turns what the display has already received into input now. Waiting for the thread to
// sleep is not enough: a thread that always has a due timer or a posted message would never
// see its windows' exposures, clicks or the tray's requests.
void TakeDisplayEvents()
{
    int fd = display::EventFd();
    if (fd < 0)
        return;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN))
        display::DispatchPendingEvents();
}

void Block(Queue& queue)
{
    int timeout = -1;
    if (!sys::IsSimulated()) {
        int64_t untilTimer = MillisecondsToNextTimer(queue.thread);
        if (untilTimer >= 0)
            timeout = static_cast<int>(std::min<int64_t>(untilTimer, 1 << 30));
    }
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (!queue.sent.empty() || !queue.posted.empty() || queue.quit || InputWaitingFor(queue.thread))
            return;
        // Decided under the queue's lock: a post after this point writes the eventfd.
        queue.waiting = true;
        sys::UiBlocking();
    }
    int depth = ReleaseUserLockForWait();
    pollfd fds[3] = {{queue.wakeFd, POLLIN, 0}, {display::EventFd(), POLLIN, 0}, {TerminationFd(), POLLIN, 0}};
    poll(fds, 3, timeout);
    ReacquireUserLock(depth);
    // Running again before no longer waiting: "blocked but not waiting for messages" then
    // always means a wait elsewhere (see ThreadBlockedOutsideMessageWait).
    sys::UiRunning();
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.waiting = false;
    }
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN))
        display::DispatchPendingEvents();
}

// The whole retrieval: returns false when nothing matched and `wait` is false.
bool Retrieve(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait)
{
    auto queue = CurrentQueue();
    std::thread::id self = queue->thread;
    for (;;) {
        Drain(*queue);
        ProcessSent(*queue);
        HandleTerminationRequest();
        TakeDisplayEvents();
        UserLock lock;
        if (TakePosted(*queue, filter, first, last, remove, out))
            return true;
        {
            std::lock_guard<std::mutex> queueLock(queue->mutex);
            if (queue->quit) {
                *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue->quitCode), 0, MessageTime(), CursorPosition()};
                if (remove)
                    queue->quit = false;
                return true;
            }
        }
        if (TakeInputMessage(self, filter, first, last, remove, out))
            return true;
        if (InRange(WM_PAINT, first, last) && TakePaintMessage(self, filter, out))
            return true;
        PresentDamagedSurfaces(self);
        if (InRange(WM_TIMER, first, last)) {
            if (auto timer = TakeDueTimer(self, filter, remove)) {
                *out = MSG{timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->procedure),
                           MessageTime(), CursorPosition()};
                return true;
            }
        }
        if (!wait)
            return false;
        Block(*queue);
    }
}

}  // namespace

bool MatchesWindowFilter(HWND hwnd, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
        return hwnd == nullptr;
    if (hwnd == filter)
        return true;
    Window* window = WindowOf(hwnd);
    Window* filterWindow = WindowOf(filter);
    return window && filterWindow && IsDescendant(filterWindow, window);
}

bool RunOnThread(std::thread::id thread, const std::function<void()>& run, int timeoutMs)
{
    if (thread == std::this_thread::get_id()) {
        UserLock lock;
        run();
        return true;
    }
    auto target = QueueOf(thread);
    if (!target)
        return false;
    auto own = CurrentQueue();
    auto task = std::make_shared<SentTask>();
    task->run = run;
    task->waiter = own;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->ended)
            return false;
        target->sent.push_back(task);
    }
    Wake(*target);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool completed = true;
    int depth = ReleaseUserLockForWait();
    SetWaitingForReply(*own, true);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(own->mutex);
            if (task->done)
                break;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                // Not taken yet: withdraw it. Taken: it is running and will finish.
                std::lock_guard<std::mutex> lock(target->mutex);
                auto it = std::find(target->sent.begin(), target->sent.end(), task);
                if (it != target->sent.end()) {
                    target->sent.erase(it);
                    completed = false;
                    break;
                }
            } else {
                wait = static_cast<int>(left.count());
            }
        }
        ProcessSent(*own);
        pollfd fd{own->wakeFd, POLLIN, 0};
        poll(&fd, 1, wait);
        Drain(*own);
    }
    SetWaitingForReply(*own, false);
    ReacquireUserLock(depth);
    return completed;
}

bool ThreadLooksHung(std::thread::id thread)
{
    auto queue = QueueOf(thread);
    if (!queue)
        return false;
    std::lock_guard<std::mutex> lock(queue->mutex);
    return !queue->waiting && !queue->waitingForReply &&
           std::chrono::steady_clock::now() - queue->lastLook >= std::chrono::milliseconds(kHungAfterMs);
}

bool ThreadBlockedOutsideMessageWait(std::thread::id thread)
{
    auto queue = QueueOf(thread);
    if (!queue)
        return false;
    std::lock_guard<std::mutex> lock(queue->mutex);
    return sys::UiIsBlocked() && !queue->waiting;
}

size_t SentMessagesWaiting(std::thread::id thread)
{
    auto queue = QueueOf(thread);
    if (!queue)
        return 0;
    std::lock_guard<std::mutex> lock(queue->mutex);
    return queue->sent.size();
}

void WakeThread(std::thread::id thread)
{
    if (auto queue = QueueOf(thread))
        Wake(*queue);
}

void WakeAllQueues()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (auto& [thread, queue] : g_queues)
        Wake(*queue);
}

void WakeQueuesOfOtherThreads()
{
    std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_registryMutex);
    for (auto& [thread, queue] : g_queues) {
        if (thread == self)
            continue;
        bool waiting;
        {
            std::lock_guard<std::mutex> queueLock(queue->mutex);
            waiting = queue->waiting;
        }
        if (waiting)
            Wake(*queue);
    }
}

void PrepareThreadQueue()
{
    CurrentQueue();
}

void EndThreadQueue()
{
    {
        UserLock lock;
        std::vector<HWND> own;
        for (HWND topLevel : TopLevelWindows())
            if (Window* window = WindowOf(topLevel); window && window->thread == std::this_thread::get_id())
                own.push_back(topLevel);
        for (HWND hwnd : own)
            if (Window* window = WindowOf(hwnd))
                DestroyWindowRecord(window);
    }
    KillTimersOfThread(std::this_thread::get_id());
    auto queue = t_queue.queue;
    if (!queue)
        return;
    std::deque<std::shared_ptr<SentTask>> pending;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->ended = true;
        pending.swap(queue->sent);
    }
    for (auto& task : pending)
        Complete(task);
}

}  // namespace user

using namespace user;

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Window> window = FindWindowRecord(hWnd);
    if (!window) {
        if (IsForeignWindow(hWnd)) {
            // Waits for as long as that program does not answer.
            WaitForForeignAnswer(hWnd, -1, false);
            return SendToForeignWindow(hWnd, Msg, wParam, lParam);
        }
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = 0;
    SendToOwnWindow(window, Msg, wParam, lParam, -1, &result);
    return result;
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   PDWORD_PTR lpdwResult)
{
    if (lpdwResult)
        *lpdwResult = 0;
    bool abortIfHung = (fuFlags & SMTO_ABORTIFHUNG) != 0;
    int timeoutMs = static_cast<int>(std::min<UINT>(uTimeout, INT_MAX));
    LRESULT result = 0;
    std::shared_ptr<Window> window = FindWindowRecord(hWnd);
    if (!window) {
        if (!IsForeignWindow(hWnd)) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (!WaitForForeignAnswer(hWnd, timeoutMs, abortIfHung)) {
            Fail(ERROR_TIMEOUT);
            return 0;
        }
        result = SendToForeignWindow(hWnd, Msg, wParam, lParam);
    } else {
        bool ownThread = window->thread == std::this_thread::get_id();
        if (!ownThread && abortIfHung && ThreadLooksHung(window->thread)) {
            Fail(ERROR_TIMEOUT);
            return 0;
        }
        if (!SendToOwnWindow(window, Msg, wParam, lParam, timeoutMs, &result)) {
            Fail(QueueOf(window->thread) ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    if (lpdwResult)
        *lpdwResult = static_cast<DWORD_PTR>(result);
    return 1;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Queue> queue;
    if (!hWnd) {
        queue = CurrentQueue();
    } else if (auto window = FindWindowRecord(hWnd)) {
        queue = QueueOf(window->thread);
    } else if (IsForeignWindow(hWnd)) {
        return PostToForeignWindow(hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
    }
    if (!queue) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (queue->ended) {
            Fail(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue->posted.push_back(MSG{hWnd, Msg, wParam, lParam, MessageTime(), CursorPosition()});
    }
    Wake(*queue);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    auto queue = CurrentQueue();
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->quit = true;
    queue->quitCode = nExitCode;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (!lpMsg || (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !FindWindowRecord(hWnd))) {
        Fail(hWnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!lpMsg)
        return FALSE;
    return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg || lpMsg->message != WM_KEYDOWN)
        return FALSE;
    UINT key = static_cast<UINT>(lpMsg->wParam);
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    WCHAR character = 0;
    if (key >= 'A' && key <= 'Z')
        character = static_cast<WCHAR>(shift ? key : key - 'A' + 'a');
    else if (key >= '0' && key <= '9')
        character = static_cast<WCHAR>(key);
    else if (key == VK_SPACE || key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB || key == VK_BACK)
        character = static_cast<WCHAR>(key);
    if (!character)
        return FALSE;
    PostMessageW(lpMsg->hwnd, WM_CHAR, character, lpMsg->lParam);
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    UserLock lock;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // A timer with a callback: the callback runs, the window procedure never sees it.
        auto procedure = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
        if (IsLiveTimer(lpMsg->hwnd, lpMsg->wParam, procedure))
            procedure(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, static_cast<DWORD>(sys::NowMs()));
        return 0;
    }
    Window* window = WindowOf(lpMsg->hwnd);
    if (!window || window->thread != std::this_thread::get_id())
        return 0;
    return CallProcedure(window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}
