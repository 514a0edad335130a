// TCP/IPv4 sockets over the BSD socket calls: the only place that talks to the system's
// network interface. Handles are plain descriptors; every call reports failure by its result,
// and the layer above turns failures into its own exceptions. Calls interrupted by a signal
// are restarted. Sending never raises SIGPIPE: a send to a peer
// that has gone fails like any other send.
#pragma once

#include <cstdint>
#include <string>

namespace Vantrel::Platform {

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// A new blocking stream socket, or kInvalidSocket.
SocketHandle CreateStreamSocket();
// Closes the handle; 0 on success, -1 on failure (also for kInvalidSocket).
int CloseSocket(SocketHandle socket);
// Ends both directions of a connection without releasing its handle: a send or receive that
// another thread is blocked in returns at once, and later ones fail.
void ShutdownSocket(SocketHandle socket);
// Ends the sending direction only: the peer reads what was sent, then the end of the stream,
// while what it still sends can be received.
void ShutdownSocketSend(SocketHandle socket);

bool SetSocketNonBlocking(SocketHandle socket);
// Time limits of the blocking send and receive calls in milliseconds; 0 means none. A call
// that runs into its limit fails.
bool SetSocketTimeouts(SocketHandle socket, int sendMilliseconds, int receiveMilliseconds);

// A dotted IPv4 address ("127.0.0.1") into its 32-bit network-order form; false when the text
// is not one.
bool ParseIPv4Address(const char* text, uint32_t* address);
// The first IPv4 address of a host name (or dotted address); false when it cannot be resolved.
bool ResolveIPv4Address(const char* host, uint32_t* address);
// The dotted form of a network-order address.
std::string FormatIPv4Address(uint32_t address);

// Binds to the network-order address (0: every local address) and host-order port (0: a free
// one). A listening address can be taken again at once after the previous listener closed,
// while its old connections are still winding down. 0 on success, -1 on failure.
int BindSocket(SocketHandle socket, uint32_t address, uint16_t port);
bool ListenSocket(SocketHandle socket, int backlog);
// The next incoming connection, with TCP_NODELAY set, or kInvalidSocket.
SocketHandle AcceptSocket(SocketHandle socket);
// Connects to the network-order address and host-order port; false on failure.
bool ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port);

// One send call: the count the system took (possibly fewer than count), or -1.
int SendSocket(SocketHandle socket, const void* data, int count);
// One send call of two blocks, the first before the second: the count the system took of
// both together (possibly fewer), or -1.
int SendSocketTwo(SocketHandle socket, const void* first, int firstCount, const void* second,
                  int secondCount);
// One receive call: the count received, 0 when the peer has closed, -1 on failure. With peek
// the bytes stay queued.
int ReceiveSocket(SocketHandle socket, void* buffer, int size, bool peek);
// A receive that does not wait: the count received, 0 when the peer has closed, -2 when
// nothing has arrived, -1 on failure.
int ReceiveSocketNow(SocketHandle socket, void* buffer, int size);

enum class SocketWait { Readable, Writable };
// Waits until the socket is readable (data, a closed peer or an incoming connection) or
// writable, at most that long (-1: without limit). 1 ready, 0 timed out, -1 failed.
int WaitSocket(SocketHandle socket, SocketWait what, int milliseconds);

// The remote or local end of a connection: network-order address and host-order port.
bool GetSocketPeer(SocketHandle socket, uint32_t* address, uint16_t* port);
bool GetSocketLocal(SocketHandle socket, uint32_t* address, uint16_t* port);

} // namespace Vantrel::Platform
