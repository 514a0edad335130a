// Connection handles: one buffered socket shared by counted, mutex-guarded handles, so that a
// connection can travel from the reception thread through the request queue to a worker and
// back. The last handle to go flushes what is left and closes the connection.
//
// VSocketPtr     the counted handle itself.
// VSocketHandle  a VSocketPtr that offers the socket operations, raising SocketException.
// VAppSocket     the connection object of the system: the same operations raising
//                VSocketException, and a VOutputStream.
//
// A connection is used by one thread at a time; the block's mutex guards only the count and
// the taking of the socket pointer.
#pragma once

#include "base/VCountedPtr.h"
#include "base/VException.h"
#include "base/VOutputStream.h"
#include "server/http/VSocket.h"

#include <string>

// A connection failure seen by the system: 300 send, 301 receive, 302 closed or any other
// socket failure, 303 a line longer than the reader's limit.
enum : uint16_t {
    VSOCKET_ERROR_SEND = 300,
    VSOCKET_ERROR_RECEIVE = 301,
    VSOCKET_ERROR_FAILED = 302,
    VSOCKET_ERROR_LINE_TOO_LONG = 303,
};

class VSocketException : public virtual VException {
public:
    VSocketException(uint16_t code, const char16_t* message) : VException(code, message) {}
};

using VSocketPtr = VLockedCountedPtr<VBufferedSocket>;

class VSocketHandle : public VSocketPtr {
public:
    // The longest line ReadLine gathers by default, line feed included.
    static constexpr unsigned int kMaxLineLength = 16384;

    // A new connection without a socket yet (Connect later, or assign a queued one).
    VSocketHandle();
    // A new connection over an accepted socket, whose handle it takes over.
    explicit VSocketHandle(const VSocket& socket);
    // Shares the connection of another handle; an empty one gives a new unconnected connection.
    VSocketHandle(const VSocketPtr& connection);
    VSocketHandle(const VSocketHandle& other) = default;
    VSocketHandle& operator=(const VSocketHandle& other) = default;
    ~VSocketHandle() override;

    virtual bool IsValid();
    virtual int Close();
    virtual bool IsClosed();
    virtual bool Connect(const char* host, int port);
    bool Connect(const Vantrel::String& host, int port);
    // Buffered.
    virtual int Send(const void* data, int count);
    // Past the buffer, after flushing it.
    virtual int SendDirect(const void* data, int count);
    virtual bool WaitReadable(int seconds, int milliseconds);
    virtual int Receive(void* buffer, int size);
    // One line, byte by byte, up to and including its line feed. When the peer closes first,
    // what was gathered (without a line feed), or SOCKET_ERROR_CLOSED when nothing was. A line
    // that reaches maxLength bytes without a line feed raises SOCKET_ERROR_LONG_LINE
    // (0: no limit). Each byte waits as long as the receive time-out allows.
    virtual VBuffer ReadLine(unsigned int maxLength = kMaxLineLength);
    // The same into line (emptied first), whose room serves line after line.
    virtual void ReadLine(std::string& line, unsigned int maxLength = kMaxLineLength);
    virtual int Peek(void* buffer, int size);
    virtual void Flush();
    virtual void GetPeerName(Vantrel::String& address, int& port);
    virtual void GetSockName(Vantrel::String& address, int& port);
    // The buffered socket's gathering of what has arrived (VBufferedSocket::GatherInput) and
    // its wait for more; these two raise VSocketException.
    std::string_view GatherInput(unsigned int limit);
    bool WaitForMoreInput(int milliseconds);
    // The bytes already read ahead, without a receive.
    std::string_view GetReadAheadView() const { return Socket().GetReadAheadView(); }
    bool IsPeerClosed() { return Socket().IsPeerClosed(); }
    int64_t GetBodyStart() const { return Socket().GetBodyStart(); }
    void SetBodyStart(int64_t start) { Socket().SetBodyStart(start); }
    void ShrinkInput() { Socket().ShrinkInput(); }
    // VBufferedSocket::DrainBeforeClose.
    void DrainBeforeClose(uint64_t most, int milliseconds, int quietMilliseconds) {
        Socket().DrainBeforeClose(most, milliseconds, quietMilliseconds);
    }
    // The request body kept on disk with the connection (VBufferedSocket's spool).
    VBodyFile* GetSpool() const { return Socket().GetSpool(); }
    VBodyFile& MakeSpool() { return Socket().MakeSpool(); }
    void DropSpool() { Socket().DropSpool(); }
    unsigned int SpoolInput(unsigned int skip, uint64_t most) {
        return Socket().SpoolInput(skip, most);
    }
    Vantrel::Platform::SocketHandle GetHandle() const { return Socket().GetHandle(); }

protected:
    VBufferedSocket& Socket() const { return *Get(); }
};

class VAppSocket : public VSocketHandle, public VOutputStream {
public:
    VAppSocket() = default;
    explicit VAppSocket(const VSocket& socket) : VSocketHandle(socket) {}
    VAppSocket(const VSocketPtr& connection) : VSocketHandle(connection) {}
    VAppSocket(const VAppSocket& other) = default;
    VAppSocket& operator=(const VAppSocket& other) = default;
    ~VAppSocket() override;

    // As in VSocketHandle, raising VSocketException in place of SocketException. IsValid,
    // Close, IsClosed and Connect are the plain ones.
    int Send(const void* data, int count) override;
    int SendDirect(const void* data, int count) override;
    bool WaitReadable(int seconds, int milliseconds) override;
    int Receive(void* buffer, int size) override;
    VBuffer ReadLine(unsigned int maxLength = kMaxLineLength) override;
    void ReadLine(std::string& line, unsigned int maxLength = kMaxLineLength) override;
    int Peek(void* buffer, int size) override;
    void Flush() override;
    void GetPeerName(Vantrel::String& address, int& port) override;
    void GetSockName(Vantrel::String& address, int& port) override;

    // VOutputStream: characters and texts as UTF-16 little-endian, past the buffer; bytes
    // through the buffer.
    void WriteChar(char16_t c) override;
    void WriteBytes(const void* data, unsigned int count) override;
    void WriteText(const Vantrel::StringT<char16_t>& text) override;

    // The VSocketException for a socket failure: 76 -> 300, 77 -> 301, 79 -> 303, else 302.
    [[noreturn]] static void Translate(const SocketException& failure);
};
