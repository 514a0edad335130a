#include "platform/ReadinessPoller.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

constexpr int kEventBatch = 256;

bool Control(int poller, int operation, SocketHandle socket, uint64_t key) {
    epoll_event event{};
    // One report per registration: the waiter never hears of a socket it has handed on.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = key;
    return epoll_ctl(poller, operation, socket, &event) == 0;
}

} // namespace

ReadinessPoller::ReadinessPoller() : m_handle(epoll_create1(EPOLL_CLOEXEC)) {}

ReadinessPoller::~ReadinessPoller() {
    if (m_handle >= 0)
        ::close(m_handle);
}

bool ReadinessPoller::Add(SocketHandle socket, uint64_t key) {
    if (m_handle < 0 || socket == kInvalidSocket)
        return false;
    return Control(m_handle, EPOLL_CTL_ADD, socket, key);
}

bool ReadinessPoller::Rearm(SocketHandle socket, uint64_t key) {
    if (m_handle < 0 || socket == kInvalidSocket)
        return false;
    return Control(m_handle, EPOLL_CTL_MOD, socket, key);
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
