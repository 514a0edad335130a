#include "platform/ReadinessPoller.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

constexpr int kEventBatch = 256;

bool Control(int poller, int operation, SocketHandle socket, uint64_t key,
             ReadinessPoller::Watch watch) {
    epoll_event event{};
    // Once: one report per registration, so the waiter never hears of a socket it has handed
    // on. Arrivals: edge-triggered, one report per arrival, and no call per report.
    event.events =
        EPOLLIN | EPOLLRDHUP | (watch == ReadinessPoller::Watch::Once ? EPOLLONESHOT : EPOLLET);
    event.data.u64 = key;
    return epoll_ctl(poller, operation, socket, &event) == 0;
}

} // namespace

ReadinessPoller::ReadinessPoller() : m_handle(epoll_create1(EPOLL_CLOEXEC)) {}

ReadinessPoller::~ReadinessPoller() {
    if (m_wakeUp >= 0)
        ::close(m_wakeUp);
    if (m_handle >= 0)
        ::close(m_handle);
}

bool ReadinessPoller::Add(SocketHandle socket, uint64_t key, Watch watch) {
    if (m_handle < 0 || socket == kInvalidSocket)
        return false;
    return Control(m_handle, EPOLL_CTL_ADD, socket, key, watch);
}

bool ReadinessPoller::Rearm(SocketHandle socket, uint64_t key, Watch watch) {
    if (m_handle < 0 || socket == kInvalidSocket)
        return false;
    return Control(m_handle, EPOLL_CTL_MOD, socket, key, watch);
}

bool ReadinessPoller::Pause(SocketHandle socket, uint64_t key) {
    if (m_handle < 0 || socket == kInvalidSocket)
        return false;
    // No readiness asked for; a hang-up, which is always reported, is reported once at most.
    epoll_event event{};
    event.events = EPOLLONESHOT | EPOLLET;
    event.data.u64 = key;
    return epoll_ctl(m_handle, EPOLL_CTL_MOD, socket, &event) == 0;
}

void ReadinessPoller::Remove(SocketHandle socket) {
    if (m_handle >= 0 && socket != kInvalidSocket)
        epoll_ctl(m_handle, EPOLL_CTL_DEL, socket, nullptr);
}

int ReadinessPoller::Wait(int milliseconds, std::vector<Event>& events) {
    if (m_handle < 0)
        return 0;
    epoll_event ready[kEventBatch];
    int count = epoll_wait(m_handle, ready, kEventBatch, milliseconds);
    if (count <= 0)
        return 0; // a time-out, or a signal: the caller waits again
    for (int i = 0; i < count; ++i) {
        Event event;
        event.key = ready[i].data.u64;
        event.hangUp = (ready[i].events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0;
        events.push_back(event);
    }
    return count;
}

bool ReadinessPoller::WaitOne(int milliseconds, Event& event) {
    return WaitSome(milliseconds, &event, 1) == 1;
}

int ReadinessPoller::WaitSome(int milliseconds, Event* events, int most) {
    if (m_handle < 0 || most <= 0)
        return 0;
    epoll_event ready[kEventBatch];
    int count = epoll_wait(m_handle, ready, std::min(most, kEventBatch), milliseconds);
    if (count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        events[i].key = ready[i].data.u64;
        events[i].hangUp = (ready[i].events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0;
    }
    return count;
}

bool ReadinessPoller::AddWakeUp(uint64_t key) {
    if (m_handle < 0 || m_wakeUp >= 0)
        return false;
    // A counter read one at a time, watched without one-shot: it stays reported while any Wake
    // is left, and each wait that ends on it wakes one waiter only.
    m_wakeUp = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeUp < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = key;
    if (epoll_ctl(m_handle, EPOLL_CTL_ADD, m_wakeUp, &event) == 0)
        return true;
    ::close(m_wakeUp);
    m_wakeUp = -1;
    return false;
}

void ReadinessPoller::Wake() {
    if (m_wakeUp < 0)
        return;
    uint64_t one = 1;
    // Fails only when the counter is full, and then a report is due anyway.
    [[maybe_unused]] ssize_t written = ::write(m_wakeUp, &one, sizeof one);
}

void ReadinessPoller::TakeWake() {
    if (m_wakeUp < 0)
        return;
    uint64_t value = 0;
    // Fails when another waiter took the last one first.
    [[maybe_unused]] ssize_t read = ::read(m_wakeUp, &value, sizeof value);
}

uint64_t RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return static_cast<uint64_t>(limit.rlim_cur);
}

} // namespace Vantrel::Platform
