// The window manager's lock: recursive per thread, released whole while a thread waits for
// messages. When a thread other than a window's own releases it, the blocked queues are woken
// so they look again at what that thread may have changed (damage, timers, windows).
#include <condition_variable>
#include <mutex>

#include "../system/ui_thread.h"
#include "message_queue.h"
#include "window.h"

namespace user {

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
std::thread::id g_owner;
int g_depth = 0;

void Acquire(int depth)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    auto self = std::this_thread::get_id();
    if (g_depth > 0 && g_owner == self) {
        g_depth += depth;
        return;
    }
    g_released.wait(lock, [] { return g_depth == 0; });
    g_owner = self;
    g_depth = depth;
}

// Returns true when the lock became free.
bool Release(int depth)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_depth -= depth;
    if (g_depth > 0)
        return false;
    g_depth = 0;
    g_owner = std::thread::id();
    g_released.notify_all();
    return true;
}

}  // namespace

UserLock::UserLock()
{
    Acquire(1);
}

UserLock::~UserLock()
{
    if (Release(1))
        WakeQueuesOfOtherThreads();
}

int ReleaseUserLockForWait()
{
    int depth = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_owner != std::this_thread::get_id())
            return 0;
        depth = g_depth;
    }
    if (depth > 0)
        Release(depth);
    return depth;
}

void ReacquireUserLock(int depth)
{
    if (depth > 0)
        Acquire(depth);
}

namespace {

// A thread sleeping in a kernel wait (WaitForSingleObject inside a window procedure, say)
// holds no lock of the window manager meanwhile.
const bool g_kernelWaitHooks = [] {
    sys::SetKernelWaitLockHooks(ReleaseUserLockForWait, ReacquireUserLock);
    return true;
}();

}  // namespace

}  // namespace user
