// The listening socket of the reception thread.
#pragma once

#include "server/http/VAppSocket.h"

class VServerSocket : public VSocket {
public:
    // Binds to the port on the address: a dotted IPv4 address or a host name (its first
    // address); null or empty means every local address. An address that cannot be resolved
    // leaves the socket unbound, so Listen fails rather than listening everywhere.
    VServerSocket(int port, int nonBlocking, const char* address);
    // A blocking socket on the port and address; an empty address means every local address.
    VServerSocket(int port, const Vantrel::String& address);
    VServerSocket(const VServerSocket&) = delete;
    VServerSocket& operator=(const VServerSocket&) = delete;
    // Closes the listening socket when it is still open.
    ~VServerSocket() override;

    // Creates the socket and binds it: 0 on success, -1 when binding failed. Also 0 when no
    // socket could be made, so callers test Listen.
    virtual int Bind();
    // False without a socket or when listening fails. Backlog 1024.
    bool Listen();
    // The next connection. With milliseconds not 0, waits at most that long first and returns
    // an invalid socket when none came (SOCKET_ERROR_RECEIVE when the wait fails); 0 waits in
    // accept. The new socket has this socket's mode; invalid when accepting failed.
    VSocket Accept(int milliseconds);
    // Accept, with the new socket handed to a new connection object.
    VAppSocket AcceptConnection(int milliseconds);

private:
    uint32_t m_address = 0; // network order; 0: every local address
    uint16_t m_port = 0;
    bool m_resolved = true;
};
