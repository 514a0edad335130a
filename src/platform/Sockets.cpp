#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

bool SetTimeout(SocketHandle socket, int option, int milliseconds) {
    timeval value;
    value.tv_sec = milliseconds > 0 ? milliseconds / 1000 : 0;
    value.tv_usec = milliseconds > 0 ? (milliseconds % 1000) * 1000 : 0;
    return setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0;
}

using NameQuery = int (*)(int, sockaddr*, socklen_t*);

bool QueryName(NameQuery query, SocketHandle socket, uint32_t* address, uint16_t* port) {
    sockaddr_in a;
    socklen_t length = sizeof a;
    std::memset(&a, 0, sizeof a);
    if (query(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET)
        return false;
    *address = a.sin_addr.s_addr;
    *port = ntohs(a.sin_port);
    return true;
}

} // namespace

SocketHandle CreateStreamSocket() {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return socket < 0 ? kInvalidSocket : socket;
}

int CloseSocket(SocketHandle socket) {
    if (socket == kInvalidSocket)
        return -1;
    // Not restarted on EINTR: the descriptor is released whatever close reports.
    return ::close(socket) == 0 ? 0 : -1;
}

void ShutdownSocket(SocketHandle socket) {
    if (socket != kInvalidSocket)
        ::shutdown(socket, SHUT_RDWR);
}

void ShutdownSocketSend(SocketHandle socket) {
    if (socket != kInvalidSocket)
        ::shutdown(socket, SHUT_WR);
}

bool SetSocketNonBlocking(SocketHandle socket) {
    int flags = fcntl(socket, F_GETFL, 0);
    return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SetSocketTimeouts(SocketHandle socket, int sendMilliseconds, int receiveMilliseconds) {
    bool sent = SetTimeout(socket, SO_SNDTIMEO, sendMilliseconds);
    bool received = SetTimeout(socket, SO_RCVTIMEO, receiveMilliseconds);
    return sent && received;
}

bool ParseIPv4Address(const char* text, uint32_t* address) {
    in_addr a;
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return false;
    *address = a.s_addr;
    return true;
}

bool ResolveIPv4Address(const char* host, uint32_t* address) {
    if (!host || !*host)
        return false;
    if (ParseIPv4Address(host, address))
        return true;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return false;
    bool found = false;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            *address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            found = true;
            break;
        }
    }
    freeaddrinfo(list);
    return found;
}

std::string FormatIPv4Address(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a;
    a.s_addr = address;
    if (!inet_ntop(AF_INET, &a, text, sizeof text))
        return std::string();
    return text;
}

int BindSocket(SocketHandle socket, uint32_t address, uint16_t port) {
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = MakeAddress(address, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : -1;
}

bool ListenSocket(SocketHandle socket, int backlog) {
    return socket != kInvalidSocket && ::listen(socket, backlog) == 0;
}

SocketHandle AcceptSocket(SocketHandle socket) {
    for (;;) {
        int accepted = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            // The server gathers its small writes itself; waiting for the peer's
            // acknowledgement before the last part of a response goes out (Nagle's rule
            // against the peer's delayed acknowledgement) would hold each answer on a
            // keep-alive connection for tens of milliseconds.
            int on = 1;
            ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return accepted;
        }
        if (errno != EINTR)
            return kInvalidSocket;
    }
}

bool ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port) {
    sockaddr_in a = MakeAddress(address, port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
        return true;
    if (errno != EINTR && errno != EINPROGRESS)
        return false;
    // An interrupted or non-blocking connect goes on in the background: wait for its outcome.
    if (WaitSocket(socket, SocketWait::Writable, -1) != 1)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

int SendSocket(SocketHandle socket, const void* data, int count) {
    if (count < 0)
        return -1;
    for (;;) {
        ssize_t sent = ::send(socket, data, static_cast<size_t>(count), MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno != EINTR)
            return -1;
    }
}

int SendSocketTwo(SocketHandle socket, const void* first, int firstCount, const void* second,
                  int secondCount) {
    if (firstCount < 0 || secondCount < 0)
        return -1;
    iovec blocks[2] = {{const_cast<void*>(first), static_cast<size_t>(firstCount)},
                       {const_cast<void*>(second), static_cast<size_t>(secondCount)}};
    msghdr message{};
    message.msg_iov = blocks;
    message.msg_iovlen = 2;
    for (;;) {
        ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent >= 0)
            return static_cast<int>(sent);
        if (errno != EINTR)
            return -1;
    }
}

int ReceiveSocketNow(SocketHandle socket, void* buffer, int size) {
    if (size < 0)
        return -1;
    for (;;) {
        ssize_t received = ::recv(socket, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (received >= 0)
            return static_cast<int>(received);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -2;
        if (errno != EINTR)
            return -1;
    }
}

int ReceiveSocket(SocketHandle socket, void* buffer, int size, bool peek) {
    if (size < 0)
        return -1;
    for (;;) {
        ssize_t received = ::recv(socket, buffer, static_cast<size_t>(size), peek ? MSG_PEEK : 0);
        if (received >= 0)
            return static_cast<int>(received);
        if (errno != EINTR)
            return -1;
    }
}

int WaitSocket(SocketHandle socket, SocketWait what, int milliseconds) {
    if (socket == kInvalidSocket)
        return -1;
    pollfd entry;
    entry.fd = socket;
    entry.events = what == SocketWait::Readable ? POLLIN : POLLOUT;
    entry.revents = 0;
    // Restarted after a signal with what is left of the time limit.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int remaining = milliseconds;
    for (;;) {
        int result = ::poll(&entry, 1, remaining < 0 ? -1 : remaining);
        if (result > 0) {
            if (entry.revents & POLLNVAL)
                return -1;
            // An error or hang-up counts as ready: the next call on the socket reports it.
            return 1;
        }
        if (result == 0)
            return 0;
        if (errno != EINTR)
            return -1;
        if (milliseconds >= 0) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            long long elapsed =
                (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
            remaining = elapsed >= milliseconds ? 0 : static_cast<int>(milliseconds - elapsed);
        }
    }
}

bool GetSocketPeer(SocketHandle socket, uint32_t* address, uint16_t* port) {
    return QueryName(::getpeername, socket, address, port);
}

bool GetSocketLocal(SocketHandle socket, uint32_t* address, uint16_t* port) {
    return QueryName(::getsockname, socket, address, port);
}

} // namespace Vantrel::Platform
