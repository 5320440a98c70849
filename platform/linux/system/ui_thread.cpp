// Tracks when the user-interface thread blocks, for drivers that wait for the program to settle.
#include "ui_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sys {

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::thread::id g_uiThread;
bool g_blocked = false;
uint64_t g_blockCount = 0;
std::atomic<LockRelease> g_releaseLock{nullptr};
std::atomic<LockReacquire> g_reacquireLock{nullptr};

}  // namespace

void SetUiThread()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_uiThread = std::this_thread::get_id();
    g_blocked = false;
}

bool IsUiThread()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_uiThread == std::this_thread::get_id();
}

void UiBlocking()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_uiThread != std::this_thread::get_id())
        return;
    g_blocked = true;
    ++g_blockCount;
    g_changed.notify_all();
}

void UiRunning()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_uiThread != std::this_thread::get_id())
        return;
    g_blocked = false;
}

uint64_t UiBlockCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_blockCount;
}

bool UiIsBlocked()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_blocked;
}

bool WaitUntilUiBlocked(uint64_t afterCount, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return g_blocked && g_blockCount > afterCount; });
}

void SetKernelWaitLockHooks(LockRelease release, LockReacquire reacquire)
{
    g_releaseLock = release;
    g_reacquireLock = reacquire;
}

int ReleaseLocksForKernelWait()
{
    LockRelease release = g_releaseLock.load();
    return release ? release() : 0;
}

void ReacquireLocksAfterKernelWait(int depth)
{
    LockReacquire reacquire = g_reacquireLock.load();
    if (reacquire && depth > 0)
        reacquire(depth);
}

}  // namespace sys
