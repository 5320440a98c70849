// SIGTERM and SIGINT become WM_CLOSE for every top-level window of the process: the handler
// only writes to an eventfd (async-signal-safe); the message queue, which watches it, posts
// the messages.
#include "termination.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "input_queue.h"

namespace user {

namespace {

std::atomic<int> g_requestFd{-1};

void OnTerminationSignal(int)
{
    int fd = g_requestFd.load();
    if (fd >= 0) {
        uint64_t one = 1;
        ssize_t written = write(fd, &one, sizeof one);
        (void)written;
    }
}

}  // namespace

void HandleTerminationRequests()
{
    if (g_requestFd.load() < 0)
        g_requestFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int TerminationFd()
{
    return g_requestFd.load();
}

bool TakeTerminationRequest()
{
    int fd = g_requestFd.load();
    if (fd < 0)
        return false;
    uint64_t count = 0;
    return read(fd, &count, sizeof count) == sizeof count && count > 0;
}

}  // namespace user
