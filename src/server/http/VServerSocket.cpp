/*
 * Binds a listening socket while it is being constructed and turns accepted handles into
 * connection objects. Constructor failures are not reported there: they leave no bound socket, and
 * Listen returns false.
 */
#include "server/http/VServerSocket.h"

namespace Platform = Vantrel::Platform;

namespace {
constexpr int listenBacklog = 1024;
}

VServerSocket::VServerSocket(int port, int nonBlocking, const char* address)
    : m_port(static_cast<uint16_t>(port)) {
    // Has to be set before Bind, because Create reads it to choose the socket's mode.
    m_nonBlocking = nonBlocking;
    if (address && *address)
        m_resolved = Platform::ResolveIPv4Address(address, &m_address);
    if (m_resolved)
        Bind();
}

// The converted address is a temporary that lives until the delegated constructor has returned,
// long enough for resolving it.
VServerSocket::VServerSocket(int port, const Vantrel::String& address)
    : VServerSocket(port, 0, address.IsEmpty() ? nullptr : Vantrel::WideToAnsi(address).GetText()) {
}

VServerSocket::~VServerSocket() {
    // The base destructor does not close the handle.
    Close();
}

int VServerSocket::Bind() {
    if (!Create())
        return 0;
    if (Platform::BindSocket(m_handle, m_address, m_port) == 0)
        return 0;
    // Listening on an unbound socket would pick a free port of its own: drop the socket so
    // that Listen reports the failure.
    VSocket::Close();
    return -1;
}

bool VServerSocket::Listen() {
    return IsValid() && Platform::ListenSocket(m_handle, listenBacklog);
}

VSocket VServerSocket::Accept(int milliseconds) {
    if (milliseconds != 0) {
        int ready = Platform::WaitSocket(m_handle, Platform::SocketWait::Readable, milliseconds);
        if (ready < 0)
            throw SocketException(SOCKET_ERROR_RECEIVE);
        if (ready == 0)
            return VSocket();
    }
    Platform::SocketHandle accepted = Platform::AcceptSocket(m_handle);
    if (accepted == Platform::kInvalidSocket)
        return VSocket();
    // Set explicitly rather than relying on the listening socket's mode being inherited, which
    // differs between systems.
    if (m_nonBlocking && !Platform::SetSocketNonBlocking(accepted)) {
        Platform::CloseSocket(accepted);
        return VSocket();
    }
    return VSocket(accepted, m_nonBlocking);
}

VAppSocket VServerSocket::AcceptConnection(int milliseconds) {
    return VAppSocket(Accept(milliseconds));
}
