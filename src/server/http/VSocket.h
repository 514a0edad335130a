// TCP/IPv4 sockets: one system socket (VSocket) and the same with an output buffer
// (VBufferedSocket). The raw operations raise SocketException; the connection handles of
// VAppSocket.h turn those into VSocketException for the rest of the system.
#pragma once

#include "base/Exception.h"
#include "base/StringT.h"
#include "base/VBuffer.h"
#include "platform/Sockets.h"
#include "server/http/VBodyFile.h"

#include <memory>
#include <string>
#include <string_view>

#include <cstdint>

// A raw socket failure; carries only its code.
class SocketException : public virtual Vantrel::Exception {
public:
    explicit SocketException(uint16_t code) : Vantrel::Exception(code) {}
};

enum : uint16_t {
    SOCKET_ERROR_NAME = 75,     // the address of a connection could not be read
    SOCKET_ERROR_SEND = 76,     // a send or the wait before it failed
    SOCKET_ERROR_RECEIVE = 77,  // a receive or a wait failed (a receive time-out included)
    SOCKET_ERROR_CLOSED = 78,   // the peer closed the connection before a line could be read
    SOCKET_ERROR_LONG_LINE = 79 // a line grew past the reader's limit
};

namespace Vantrel {
// Raises Exception(ERROR_OUTOFRANGE); for list accesses that find no such index.
[[noreturn]] void ThrowIndexOutOfRange();
} // namespace Vantrel

// One system socket. Copies share the handle: destroying a VSocket does not close it, Close
// does. Every socket the server creates is blocking; a blocking socket gets the process-wide
// send and receive time-outs (SocketTimeouts.h) when it receives its handle.
class VSocket {
public:
    VSocket() = default;
    // Takes over the handle.
    VSocket(Vantrel::Platform::SocketHandle handle, int nonBlocking);
    VSocket(const VSocket&) = default;
    VSocket& operator=(const VSocket&) = default;
    virtual ~VSocket();

    bool IsValid() const { return m_handle != Vantrel::Platform::kInvalidSocket; }
    Vantrel::Platform::SocketHandle GetHandle() const { return m_handle; }
    int IsNonBlocking() const { return m_nonBlocking; }

    // Closes the current handle and makes a new stream socket, prepared for its mode.
    bool Create();
    // host: a dotted IPv4 address or a name (its first address). Creates and connects; on
    // failure the socket is closed. False for an empty or unknown host.
    bool Connect(const char* host, int port);

    // -1 without a handle; otherwise the close result, and the handle is gone.
    virtual int Close();
    // Non-blocking: waits until writable first. Returns the count sent.
    virtual int SendByte(unsigned char byte);
    // Sends the whole block: a blocking socket repeats the send until every byte is taken,
    // so a block larger than the system's send buffer arrives whole. Returns count.
    virtual int Send(const void* data, int count);
    // Waits at most seconds * 1000 + milliseconds for data or a closed peer; SOCKET_ERROR_RECEIVE
    // when the wait fails.
    virtual bool WaitReadable(int seconds, int milliseconds);
    // True when the peer has closed (readable with nothing to read) or the socket is unusable.
    virtual bool IsClosed();
    virtual bool ReceiveByte(unsigned char& byte);
    // One receive: the count received, 0 when the peer has closed. A non-blocking socket first
    // waits up to 5 seconds and returns 0 when nothing came.
    virtual int Receive(void* buffer, int size);
    virtual bool PeekByte(unsigned char& byte);
    // As Receive, but the bytes stay queued.
    virtual int Peek(void* buffer, int size);
    // The remote or local end: the dotted address (empty when it cannot be formed; null
    // address: not wanted) and the port. SOCKET_ERROR_NAME when it cannot be read.
    virtual void GetPeerName(Vantrel::String* address, int& port);
    virtual void GetSockName(Vantrel::String* address, int& port);

protected:
    // Gives a blocking socket the process-wide time-outs.
    void PrepareHandle();
    int ReceiveOrPeek(void* buffer, int size, bool peek);

    Vantrel::Platform::SocketHandle m_handle = Vantrel::Platform::kInvalidSocket;
    int m_nonBlocking = 0;
};

// A socket whose small sends are gathered in an output buffer. Flush sends what waits;
// SendDirect flushes and then sends past the buffer, so bytes leave in the order of the calls.
//
// Small receives are served from a read-ahead buffer: one receive takes what the peer has sent
// (up to kReadAhead bytes), so that reading a request line byte by byte does not cost a system
// call per byte. Bytes read ahead belong to the connection: WaitReadable reports them (and
// takes what has arrived when it finds the socket readable), Peek and Receive give them first.
// SendDirect sends what waits in the output buffer and the block in one call.
class VBufferedSocket : public VSocket {
public:
    static constexpr unsigned int kDefaultCapacity = 1444;
    static constexpr unsigned int kReadAhead = 4096;

    // Takes over the socket's handle.
    explicit VBufferedSocket(const VSocket& socket, unsigned int capacity = kDefaultCapacity);
    VBufferedSocket(const VBufferedSocket&) = delete;
    VBufferedSocket& operator=(const VBufferedSocket&) = delete;
    // Flushes and closes; never raises.
    ~VBufferedSocket() override;

    // Flush, then close. A failed flush raises SOCKET_ERROR_SEND and leaves the handle open.
    int Close() override;
    int SendByte(unsigned char byte) override;
    // Into the buffer; a full buffer is flushed. Returns count.
    int Send(const void* data, int count) override;

    // Sends what waits; the buffer is emptied even when the send raises, so the same bytes
    // never go twice.
    void Flush();
    int SendDirect(const void* data, int count);

    // True at once while bytes read ahead wait.
    bool WaitReadable(int seconds, int milliseconds) override;
    int Receive(void* buffer, int size) override;
    int Peek(void* buffer, int size) override;

    unsigned int GetCapacity() const { return m_capacity; }
    unsigned int GetWaiting() const { return m_waiting; }
    // Moves read-ahead bytes to the line, up to and including a line feed: true when the line
    // is then complete. A line that reaches maxLength bytes (0: no limit) without its line feed
    // raises SOCKET_ERROR_LONG_LINE, as a byte-by-byte read would.
    bool TakeLinePart(std::string& line, unsigned int maxLength);
    // Bytes received from the peer and not yet taken.
    unsigned int GetReadAhead() const { return m_inputEnd - m_inputStart; }
    // Those bytes, without receiving more; valid until the next receive or take.
    std::string_view GetReadAheadView() const {
        return {reinterpret_cast<const char*>(m_input.get()) + m_inputStart, GetReadAhead()};
    }
    // Takes whatever has arrived, without waiting, into the read-ahead, which grows up to
    // limit bytes for it (a request's head, gathered before a worker commits to reading it).
    // The bytes now read ahead; they stay until taken.
    std::string_view GatherInput(unsigned int limit);
    // Waits up to that long for bytes beyond those read ahead; true when some came or the
    // peer has closed.
    bool WaitForMoreInput(int milliseconds);
    bool IsPeerClosed() const { return m_peerClosed; }
    // The key under which the waiting connections watch this connection, 0 until they first
    // do: the watch lasts as long as the connection is open, and a new connection on the same
    // descriptor is watched anew.
    uint64_t GetWatchKey() const { return m_watchKey; }
    void SetWatchKey(uint64_t key) { m_watchKey = key; }
    // When the body of the request being gathered began to come (Vantrel::MonotonicSeconds),
    // kept with the connection while the request waits for the rest of it; 0 when none is.
    int64_t GetBodyStart() const { return m_bodyStart; }
    void SetBodyStart(int64_t start) { m_bodyStart = start; }
    // Gives back the room that gathering a request made in the read-ahead, once what is left
    // to read fits the usual room.
    void ShrinkInput();
    // Before the close of a connection whose request was refused unread: what waits goes out,
    // the sending direction ends (the peer reads the answer to its end), and what the peer
    // still sends is received and dropped until it closes, sends nothing for quietMilliseconds,
    // or most bytes or milliseconds in all have gone by. A connection closed with bytes unread
    // is reset, and the reset can destroy the answer before the client has read it. Never
    // raises.
    void DrainBeforeClose(uint64_t most, int milliseconds, int quietMilliseconds);
    // The body of the request being gathered, kept on disk while it comes when it is too large
    // to be held in memory: its bytes are the ones that follow the head read ahead, and come
    // before any others read ahead. Null when there is none; it goes with the connection.
    VBodyFile* GetSpool() const { return m_spool.get(); }
    // The spool, made empty when there is none (ERROR_SYSTEM when no file can be made).
    VBodyFile& MakeSpool();
    void DropSpool() { m_spool.reset(); }
    // Moves up to most of the bytes read ahead that follow the first skip ones to the end of the
    // spool, which must exist; the bytes after them stay read ahead. The count moved.
    unsigned int SpoolInput(unsigned int skip, uint64_t most);

private:
    // Copies up to size waiting bytes; consume takes them.
    int TakeInput(void* buffer, int size, bool consume);
    // Fills the read-ahead: one receive, waiting as Receive does, or only what has arrived.
    // False when nothing came (the peer closed, or nothing had arrived).
    bool ReadAhead(bool wait);

    VBuffer m_buffer;
    unsigned int m_capacity;
    unsigned int m_waiting = 0;
    std::unique_ptr<unsigned char[]> m_input; // made with the first small receive
    unsigned int m_inputCapacity = 0;
    unsigned int m_inputStart = 0;
    unsigned int m_inputEnd = 0;
    bool m_peerClosed = false; // a read-ahead found the end of the stream
    uint64_t m_watchKey = 0;
    int64_t m_bodyStart = 0;
    std::unique_ptr<VBodyFile> m_spool;
};
