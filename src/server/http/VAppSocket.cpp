#include "server/http/VAppSocket.h"

#include <string>

using Vantrel::String;

namespace {

VBufferedSocket* NewUnconnected() {
    return new VBufferedSocket(VSocket(), VBufferedSocket::kDefaultCapacity);
}

} // namespace

VSocketHandle::VSocketHandle() : VSocketPtr(NewUnconnected()) {}

VSocketHandle::VSocketHandle(const VSocket& socket)
    : VSocketPtr(new VBufferedSocket(socket, VBufferedSocket::kDefaultCapacity)) {}

VSocketHandle::VSocketHandle(const VSocketPtr& connection) : VSocketPtr(connection) {
    if (!Get())
        VSocketPtr::operator=(VSocketPtr(NewUnconnected()));
}

VSocketHandle::~VSocketHandle() = default;

bool VSocketHandle::IsValid() {
    return Socket().IsValid();
}

int VSocketHandle::Close() {
    return Socket().Close();
}

bool VSocketHandle::IsClosed() {
    return Socket().IsClosed();
}

bool VSocketHandle::Connect(const char* host, int port) {
    return Socket().Connect(host, port);
}

bool VSocketHandle::Connect(const String& host, int port) {
    return Connect(Vantrel::WideToAnsi(host).GetText(), port);
}

int VSocketHandle::Send(const void* data, int count) {
    return Socket().Send(data, count);
}

int VSocketHandle::SendDirect(const void* data, int count) {
    return Socket().SendDirect(data, count);
}

bool VSocketHandle::WaitReadable(int seconds, int milliseconds) {
    return Socket().WaitReadable(seconds, milliseconds);
}

int VSocketHandle::Receive(void* buffer, int size) {
    return Socket().Receive(buffer, size);
}

VBuffer VSocketHandle::ReadLine(unsigned int maxLength) {
    std::string line;
    VSocketHandle::ReadLine(line, maxLength);
    return VBuffer(static_cast<unsigned int>(line.size()), line.data());
}

void VSocketHandle::ReadLine(std::string& line, unsigned int maxLength) {
    VBufferedSocket& socket = Socket();
    line.clear();
    for (;;) {
        // What has been read ahead is taken a run at a time; a byte is waited for only when
        // none is left.
        if (socket.TakeLinePart(line, maxLength))
            break;
        unsigned char byte = 0;
        if (socket.Receive(&byte, 1) == 0) {
            if (line.empty())
                throw SocketException(SOCKET_ERROR_CLOSED);
            break;
        }
        line.push_back(static_cast<char>(byte));
        if (byte == '\n')
            break;
        // A peer that never ends its line must not make the reader grow without end.
        if (maxLength != 0 && line.size() >= maxLength)
            throw SocketException(SOCKET_ERROR_LONG_LINE);
    }
}

int VSocketHandle::Peek(void* buffer, int size) {
    return Socket().Peek(buffer, size);
}

void VSocketHandle::Flush() {
    Socket().Flush();
}

void VSocketHandle::GetPeerName(String& address, int& port) {
    Socket().GetPeerName(&address, port);
}

void VSocketHandle::GetSockName(String& address, int& port) {
    Socket().GetSockName(&address, port);
}

std::string_view VSocketHandle::GatherInput(unsigned int limit) {
    try {
        return Socket().GatherInput(limit);
    } catch (const SocketException& e) {
        VAppSocket::Translate(e);
    }
}

bool VSocketHandle::WaitForMoreInput(int milliseconds) {
    try {
        return Socket().WaitForMoreInput(milliseconds);
    } catch (const SocketException& e) {
        VAppSocket::Translate(e);
    }
}

VAppSocket::~VAppSocket() = default;

void VAppSocket::Translate(const SocketException& failure) {
    switch (failure.GetCode()) {
    case SOCKET_ERROR_SEND:
        throw VSocketException(VSOCKET_ERROR_SEND, u"VAppSocket::Send Failed");
    case SOCKET_ERROR_RECEIVE:
        throw VSocketException(VSOCKET_ERROR_RECEIVE, u"VAppSocket::Receive Failed");
    case SOCKET_ERROR_LONG_LINE:
        throw VSocketException(VSOCKET_ERROR_LINE_TOO_LONG, u"VAppSocket::ReadLine Line Too Long");
    default:
        throw VSocketException(VSOCKET_ERROR_FAILED,
                               u"VAppSocket::Socket Operation Failed (SOCKET_CLOSED)");
    }
}

int VAppSocket::Send(const void* data, int count) {
    try {
        return VSocketHandle::Send(data, count);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

int VAppSocket::SendDirect(const void* data, int count) {
    try {
        return VSocketHandle::SendDirect(data, count);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

bool VAppSocket::WaitReadable(int seconds, int milliseconds) {
    try {
        return VSocketHandle::WaitReadable(seconds, milliseconds);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

int VAppSocket::Receive(void* buffer, int size) {
    try {
        return VSocketHandle::Receive(buffer, size);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

VBuffer VAppSocket::ReadLine(unsigned int maxLength) {
    try {
        return VSocketHandle::ReadLine(maxLength);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

void VAppSocket::ReadLine(std::string& line, unsigned int maxLength) {
    try {
        VSocketHandle::ReadLine(line, maxLength);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

int VAppSocket::Peek(void* buffer, int size) {
    try {
        return VSocketHandle::Peek(buffer, size);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

void VAppSocket::Flush() {
    try {
        VSocketHandle::Flush();
    } catch (const SocketException& e) {
        Translate(e);
    }
}

void VAppSocket::GetPeerName(String& address, int& port) {
    try {
        VSocketHandle::GetPeerName(address, port);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

void VAppSocket::GetSockName(String& address, int& port) {
    try {
        VSocketHandle::GetSockName(address, port);
    } catch (const SocketException& e) {
        Translate(e);
    }
}

void VAppSocket::WriteChar(char16_t c) {
    unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xFF),
                              static_cast<unsigned char>(c >> 8)};
    SendDirect(bytes, 2);
}

void VAppSocket::WriteBytes(const void* data, unsigned int count) {
    Send(data, static_cast<int>(count));
}

void VAppSocket::WriteText(const Vantrel::StringT<char16_t>& text) {
    unsigned int length = text.GetLength();
    std::string bytes(length * 2u, '\0');
    const char16_t* chars = text.GetText();
    for (unsigned int i = 0; i < length; ++i) {
        bytes[2 * i] = static_cast<char>(chars[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(chars[i] >> 8);
    }
    SendDirect(bytes.data(), static_cast<int>(bytes.size()));
}
