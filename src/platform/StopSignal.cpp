#include "platform/StopSignal.h"

#include "platform/Threads.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

constexpr int signals[] = {SIGTERM, SIGINT};

// Lock-free atomics, so the handler may touch them and other threads read them without a race.
std::atomic<bool> stopFlag{false};
// The self-pipe: made once and kept for the life of the process, so a handler that runs late
// never writes into a closed descriptor.
std::atomic<int> pipeRead{-1};
std::atomic<int> pipeWrite{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::mutex installMutex;
bool installed = false;
struct sigaction previous[std::size(signals)];

// Async-signal-safe: a flag and one byte. A full pipe already wakes the waiter.
void OnStopSignal(int) {
    int saved = errno;
    stopFlag = true;
    int fd = pipeWrite;
    if (fd != -1) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

bool MakePipe() {
    if (pipeRead != -1)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    return true;
}

void DrainPipe() {
    char bytes[64];
    while (::read(pipeRead, bytes, sizeof bytes) > 0) {
    }
}

} // namespace

bool InstallStopSignals() {
    std::lock_guard lock(installMutex);
    if (installed)
        return true;
    if (!MakePipe())
        return false;
    DrainPipe();
    stopFlag = false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // other threads' system calls go on undisturbed
    for (size_t i = 0; i < std::size(signals); ++i) {
        if (::sigaction(signals[i], &action, &previous[i]) != 0) {
            while (i-- > 0)
                ::sigaction(signals[i], &previous[i], nullptr);
            return false;
        }
    }
    installed = true;
    return true;
}

void RemoveStopSignals() {
    std::lock_guard lock(installMutex);
    if (!installed)
        return;
    for (size_t i = 0; i < std::size(signals); ++i)
        ::sigaction(signals[i], &previous[i], nullptr);
    installed = false;
}

bool AreStopSignalsInstalled() {
    std::lock_guard lock(installMutex);
    return installed;
}

bool IsStopSignalled() {
    return stopFlag;
}

bool WaitForStopSignal(uint32_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (stopFlag)
            break;
        int fd = pipeRead;
        if (fd == -1)
            return false;
        int timeout = -1;
        if (milliseconds != kWaitNoLimit) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd entry{fd, POLLIN, 0};
        int n = ::poll(&entry, 1, timeout);
        if (n == 0 && !stopFlag)
            return false;
        if (n < 0 && errno != EINTR)
            return stopFlag;
    }
    DrainPipe();
    return true;
}

void RaiseStopSignal() {
    std::lock_guard lock(installMutex);
    if (MakePipe())
        OnStopSignal(0);
}

} // namespace Vantrel::Platform
