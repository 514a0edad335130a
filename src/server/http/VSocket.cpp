/*
 * Wraps a socket handle in two layers. VSocket sends and receives directly, with time-outs on
 * blocking sockets and explicit waits on non-blocking ones. VBufferedSocket gathers output in
 * m_buffer until Flush or SendDirect, and reads ahead into m_input, where the bytes from
 * m_inputStart up to m_inputEnd are still unread; receiving, peeking and line reading take those
 * before asking the system. Once a read reports the end, m_peerClosed stops further reads from the
 * socket. Failed transfers and waits throw SocketException.
 */
#include "server/http/VSocket.h"

#include "server/http/SocketTimeouts.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Platform = Vantrel::Platform;

namespace Vantrel {
void ThrowIndexOutOfRange() {
    throw Exception(ERROR_OUTOFRANGE);
}
} // namespace Vantrel

namespace {

// The wait of a non-blocking receive before it gives up.
constexpr int nonBlockingReceiveWait = 5000;

// Throws before either output is touched; a null text means that the caller wants only the port.
void StoreName(bool known, uint32_t address, uint16_t port, Vantrel::String* text, int& portOut) {
    if (!known)
        throw SocketException(SOCKET_ERROR_NAME);
    if (text)
        *text = Vantrel::AnsiToWide(Platform::FormatIPv4Address(address).c_str());
    portOut = port;
}

} // namespace

// Only records the mode: a handle passed as non-blocking must already have been switched, as
// VServerSocket::Accept does.
VSocket::VSocket(Platform::SocketHandle handle, int nonBlocking)
    : m_handle(handle), m_nonBlocking(nonBlocking) {
    if (!m_nonBlocking && IsValid())
        PrepareHandle();
}

// Leaves the handle open, since VSocket objects are passed and copied by value, as when Accept
// returns one. Closing is up to the owner.
VSocket::~VSocket() = default;

void VSocket::PrepareHandle() {
    Platform::SetSocketTimeouts(m_handle, Vantrel::GetSocketSendTimeout(),
                                Vantrel::GetSocketReceiveTimeout());
}

bool VSocket::Create() {
    // Virtual, so in a buffered socket what still waits is flushed to the old connection first.
    Close();
    m_handle = Platform::CreateStreamSocket();
    if (!IsValid())
        return false;
    if (m_nonBlocking)
        return Platform::SetSocketNonBlocking(m_handle);
    PrepareHandle();
    return true;
}

bool VSocket::Connect(const char* host, int port) {
    uint32_t address = 0;
    // The name is resolved before Create, so an unknown host leaves a socket that is already open
    // untouched.
    if (!host || !*host || !Platform::ResolveIPv4Address(host, &address))
        return false;
    if (!Create())
        return false;
    if (Platform::ConnectSocket(m_handle, address, static_cast<uint16_t>(port)))
        return true;
    Close();
    return false;
}

// A second call does nothing and returns -1. The handle is forgotten even when the system reports
// an error, so it is not closed twice.
int VSocket::Close() {
    if (!IsValid())
        return -1;
    int result = Platform::CloseSocket(m_handle);
    m_handle = Platform::kInvalidSocket;
    return result;
}

int VSocket::SendByte(unsigned char byte) {
    if (m_nonBlocking && Platform::WaitSocket(m_handle, Platform::SocketWait::Writable, -1) < 0)
        throw SocketException(SOCKET_ERROR_SEND);
    int sent = Platform::SendSocket(m_handle, &byte, 1);
    if (sent < 0)
        throw SocketException(SOCKET_ERROR_SEND);
    return sent;
}

int VSocket::Send(const void* data, int count) {
    if (count <= 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (m_nonBlocking) {
        int result = 0;
        // The qualified call matters: VBufferedSocket::Flush ends up here, and its own SendByte
        // would put the bytes back into the buffer being emptied.
        for (int i = 0; i < count; ++i)
            result = VSocket::SendByte(bytes[i]);
        return result;
    }
    // A blocking send may take only part of a large block (a signal, a time-out on a full
    // buffer): the rest is sent until all of it is gone, so a response is never cut short.
    int total = 0;
    while (total < count) {
        // Of 10000 bytes with 6000 taken, the next turn offers the remaining 4000. A result of 0
        // counts as a failure too, otherwise the loop could turn forever.
        int sent = Platform::SendSocket(m_handle, bytes + total, count - total);
        if (sent <= 0)
            throw SocketException(SOCKET_ERROR_SEND);
        total += sent;
    }
    return total;
}

// The two parts add up, so 2 and 500 wait up to 2500 ms; 0 and 0 only ask. A closed connection
// also counts as readable, and the receive that follows then returns 0.
bool VSocket::WaitReadable(int seconds, int milliseconds) {
    int limit = seconds * 1000 + milliseconds;
    int result = Platform::WaitSocket(m_handle, Platform::SocketWait::Readable, limit);
    if (result < 0)
        throw SocketException(SOCKET_ERROR_RECEIVE);
    return result == 1;
}

// Readable with nothing to peek at means that the peer has closed; not readable means open but
// quiet. An error counts as closed. Both calls are virtual, so unread bytes in a buffered socket
// keep it open here.
bool VSocket::IsClosed() {
    try {
        if (!WaitReadable(0, 0))
            return false;
        unsigned char byte;
        return !PeekByte(byte);
    } catch (const Vantrel::Exception&) {
        return true;
    }
}

// One system receive at most, so fewer bytes than size may come back. A blocking socket is bounded
// by the time-outs from PrepareHandle instead of the wait here.
int VSocket::ReceiveOrPeek(void* buffer, int size, bool peek) {
    if (m_nonBlocking) {
        int ready =
            Platform::WaitSocket(m_handle, Platform::SocketWait::Readable, nonBlockingReceiveWait);
        if (ready < 0)
            throw SocketException(SOCKET_ERROR_RECEIVE);
        if (ready == 0)
            return 0;
    }
    int received = Platform::ReceiveSocket(m_handle, buffer, size, peek);
    if (received < 0)
        throw SocketException(SOCKET_ERROR_RECEIVE);
    return received;
}

int VSocket::Receive(void* buffer, int size) {
    return ReceiveOrPeek(buffer, size, false);
}

int VSocket::Peek(void* buffer, int size) {
    return ReceiveOrPeek(buffer, size, true);
}

// False stands for no byte, by close or by a wait that ran out; errors throw.
bool VSocket::ReceiveByte(unsigned char& byte) {
    return Receive(&byte, 1) == 1;
}

bool VSocket::PeekByte(unsigned char& byte) {
    return Peek(&byte, 1) == 1;
}

void VSocket::GetPeerName(Vantrel::String* address, int& port) {
    uint32_t a = 0;
    uint16_t p = 0;
    bool known = Platform::GetSocketPeer(m_handle, &a, &p);
    StoreName(known, a, p, address, port);
}

void VSocket::GetSockName(Vantrel::String* address, int& port) {
    uint32_t a = 0;
    uint16_t p = 0;
    bool known = Platform::GetSocketLocal(m_handle, &a, &p);
    StoreName(known, a, p, address, port);
}

// With a capacity of 0 the loop in Send would copy nothing on each turn and never end, hence at
// least 1.
VBufferedSocket::VBufferedSocket(const VSocket& socket, unsigned int capacity)
    : VSocket(socket), m_capacity(capacity == 0 ? 1 : capacity) {
    m_buffer.Allocate(m_capacity);
}

// Exceptions must not leave a destructor, so unsent output is lost silently when the flush fails.
// The last Close does nothing if the first one succeeded.
VBufferedSocket::~VBufferedSocket() {
    try {
        Flush();
        VSocket::Close();
    } catch (const Vantrel::Exception&) {
    }
    // A failed flush above left the handle open.
    VSocket::Close();
}

int VBufferedSocket::Close() {
    // When this throws, the handle stays open and the destructor closes it.
    Flush();
    return VSocket::Close();
}

int VBufferedSocket::SendByte(unsigned char byte) {
    return Send(&byte, 1);
}

int VBufferedSocket::Send(const void* data, int count) {
    if (count <= 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned int left = static_cast<unsigned int>(count);
    while (left > 0) {
        // There is room for at least one byte on each turn, because a full buffer is flushed at
        // once. With 4096 bytes of capacity and 4000 waiting, a block of 200 puts in 96, flushes,
        // and leaves 104 waiting.
        unsigned int part = std::min(left, m_capacity - m_waiting);
        std::memcpy(m_buffer.GetAt(m_waiting), bytes, part);
        m_waiting += part;
        bytes += part;
        left -= part;
        if (m_waiting == m_capacity)
            Flush();
    }
    return count;
}

void VBufferedSocket::Flush() {
    if (m_waiting == 0)
        return;
    unsigned int waiting = m_waiting;
    m_waiting = 0; // emptied before the send, so a failure does not leave the bytes behind
    VSocket::Send(m_buffer.GetData(), static_cast<int>(waiting));
}

int VBufferedSocket::SendDirect(const void* data, int count) {
    // With nothing waiting there is nothing to join, and with no data this is just a flush. A
    // non-blocking socket needs the wait before each byte that VSocket::Send makes.
    if (m_waiting == 0 || count <= 0 || m_nonBlocking) {
        Flush();
        return VSocket::Send(data, count);
    }
    // What waits and the block leave together, in that order, in one send where the system
    // takes it all; the rest goes as it would have.
    unsigned int waiting = m_waiting;
    m_waiting = 0;
    int sent = Platform::SendSocketTwo(m_handle, m_buffer.GetData(), static_cast<int>(waiting),
                                       data, count);
    if (sent <= 0)
        throw SocketException(SOCKET_ERROR_SEND);
    // Say 300 bytes wait and the block has 1000. If 500 went, 200 of them came from the block and
    // 800 remain. If only 120 went, the other 180 waiting bytes go first and then the whole block.
    // The buffer is still intact for this, as only m_waiting was reset.
    unsigned int done = static_cast<unsigned int>(sent);
    if (done < waiting) {
        VSocket::Send(m_buffer.GetAt(done), static_cast<int>(waiting - done));
        done = waiting;
    }
    unsigned int fromData = done - waiting;
    if (fromData < static_cast<unsigned int>(count))
        VSocket::Send(static_cast<const unsigned char*>(data) + fromData,
                      static_cast<int>(static_cast<unsigned int>(count) - fromData));
    return count;
}

bool VBufferedSocket::WaitReadable(int seconds, int milliseconds) {
    // After a close a receive returns 0 at once, so the caller need not wait to learn of it.
    if (m_inputEnd > m_inputStart || m_peerClosed)
        return true;
    if (m_nonBlocking)
        return VSocket::WaitReadable(seconds, milliseconds);
    // What has arrived is taken at once (a busy connection usually has its next request
    // waiting): one receive instead of a wait and a receive. Only an empty socket is waited
    // for.
    if (ReadAhead(false) || m_peerClosed)
        return true;
    if (seconds * 1000 + milliseconds == 0 || !VSocket::WaitReadable(seconds, milliseconds))
        return false;
    // Takes in what ended the wait. The answer is true even if that was the close, which the next
    // receive reports as 0.
    ReadAhead(false);
    return true;
}

// Call it only when no input waits, because the buffer is filled from the front again, and only on
// a blocking socket, where a receive of 0 really means the end. Returns whether bytes came.
bool VBufferedSocket::ReadAhead(bool wait) {
    if (!m_input) {
        m_input = std::make_unique<unsigned char[]>(kReadAhead);
        m_inputCapacity = kReadAhead;
    }
    int received;
    if (wait) {
        received = VSocket::Receive(m_input.get(), static_cast<int>(kReadAhead));
    } else {
        received =
            Platform::ReceiveSocketNow(m_handle, m_input.get(), static_cast<int>(kReadAhead));
        if (received == -2)
            return false; // nothing yet: a later receive waits for it as it would have
        if (received < 0)
            throw SocketException(SOCKET_ERROR_RECEIVE);
    }
    m_inputStart = 0;
    m_inputEnd = received > 0 ? static_cast<unsigned int>(received) : 0;
    if (received == 0)
        m_peerClosed = true;
    return received > 0;
}

// Collects what has already arrived, without waiting, and shows all unread input without consuming
// it. The view points into m_input, so the next call that reads, moves or shrinks the input makes
// it invalid. A non-blocking socket shows only what was read before.
std::string_view VBufferedSocket::GatherInput(unsigned int limit) {
    limit = std::max(limit, kReadAhead);
    if (!m_input) {
        m_input = std::make_unique<unsigned char[]>(kReadAhead);
        m_inputCapacity = kReadAhead;
    }
    // What waits moves to the front, so that the free room is all behind it.
    if (m_inputStart > 0) {
        // The two ranges can overlap, which memcpy does not allow.
        std::memmove(m_input.get(), m_input.get() + m_inputStart, m_inputEnd - m_inputStart);
        m_inputEnd -= m_inputStart;
        m_inputStart = 0;
    }
    while (!m_peerClosed && !m_nonBlocking) {
        // The receive below must have room: asked for 0 bytes it would return 0, which reads as a
        // close. The buffer doubles up to the limit, so with a limit of three times kReadAhead it
        // grows to two and then three times that size.
        if (m_inputEnd == m_inputCapacity) {
            if (m_inputCapacity >= limit)
                break;
            unsigned int capacity = std::min(limit, m_inputCapacity * 2);
            auto grown = std::make_unique<unsigned char[]>(capacity);
            std::memcpy(grown.get(), m_input.get(), m_inputEnd);
            m_input = std::move(grown);
            m_inputCapacity = capacity;
        }
        const unsigned int room = m_inputCapacity - m_inputEnd;
        int received = Platform::ReceiveSocketNow(m_handle, m_input.get() + m_inputEnd,
                                                  static_cast<int>(room));
        if (received == -2)
            break;
        if (received < 0)
            throw SocketException(SOCKET_ERROR_RECEIVE);
        if (received == 0)
            m_peerClosed = true;
        m_inputEnd += static_cast<unsigned int>(received);
        // A receive that left room took all that had arrived: asking again would only be
        // told that nothing more has (a system call per request on a keep-alive connection).
        if (static_cast<unsigned int>(received) < room)
            break;
    }
    return {reinterpret_cast<const char*>(m_input.get()) + m_inputStart, m_inputEnd - m_inputStart};
}

// Returns to the usual size after GatherInput has grown the buffer, so that an idle connection
// does not keep a large one. Nothing happens while the unread bytes would not fit.
void VBufferedSocket::ShrinkInput() {
    const unsigned int left = m_inputEnd - m_inputStart;
    if (m_inputCapacity <= kReadAhead || left > kReadAhead)
        return;
    auto usual = std::make_unique<unsigned char[]>(kReadAhead);
    std::memcpy(usual.get(), m_input.get() + m_inputStart, left);
    m_input = std::move(usual);
    m_inputCapacity = kReadAhead;
    m_inputStart = 0;
    m_inputEnd = left;
}

// Closing a TCP socket with unread input can send a reset, which may make the peer lose an answer
// it has not read yet. So the sending side is shut first, and incoming bytes are thrown away until
// the peer closes, the line stays quiet, or a limit is reached. The caller still has to close the
// socket.
void VBufferedSocket::DrainBeforeClose(uint64_t most, int milliseconds, int quietMilliseconds) {
    try {
        Flush();
    } catch (const SocketException&) {
        return; // nothing more goes out: no answer to keep from a reset
    }
    // What was read ahead is of no more use; only what the system still holds counts.
    m_inputStart = m_inputEnd = 0;
    if (!IsValid() || m_peerClosed)
        return;
    Platform::ShutdownSocketSend(m_handle);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    char scrap[4096];
    // The total may pass the limit by up to 4095 bytes, since the test comes before each receive.
    // While bytes keep coming the clock is not consulted, and this limit is what ends the loop.
    for (uint64_t dropped = 0; dropped < most;) {
        const int got = Platform::ReceiveSocketNow(m_handle, scrap, sizeof scrap);
        if (got > 0) {
            dropped += static_cast<unsigned int>(got);
            continue;
        }
        if (got != -2) {
            m_peerClosed = got == 0;
            return; // closed, or failed
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // Waits for the shorter of the two limits: with 300 ms left in all and 1000 ms of allowed
        // quiet, 300. A time-out and a failed wait both end the draining.
        if (left <= 0 ||
            Platform::WaitSocket(m_handle, Platform::SocketWait::Readable,
                                 static_cast<int>(std::min<int64_t>(left, quietMilliseconds))) != 1)
            return;
    }
}

VBodyFile& VBufferedSocket::MakeSpool() {
    if (!m_spool) {
        // Stored only after Open, so if that throws, m_spool stays empty and a later call tries
        // again.
        auto spool = std::make_unique<VBodyFile>();
        spool->Open();
        m_spool = std::move(spool);
    }
    return *m_spool;
}

// Moves unread input into the spool file, leaving the first skip bytes in place. With 1000
// waiting, skip 200 and most 500, bytes 200 to 699 are written, the last 300 close the gap and 700
// stay unread. Gives 0 until MakeSpool has been called.
unsigned int VBufferedSocket::SpoolInput(unsigned int skip, uint64_t most) {
    const unsigned int waiting = m_inputEnd - m_inputStart;
    if (!m_spool || skip >= waiting || most == 0)
        return 0;
    const unsigned int count = static_cast<unsigned int>(std::min<uint64_t>(waiting - skip, most));
    unsigned char* from = m_input.get() + m_inputStart + skip;
    m_spool->Write(from, count);
    std::memmove(from, from + count, waiting - skip - count);
    m_inputEnd -= count;
    return count;
}

// Unlike WaitReadable it disregards unread bytes: the caller has seen those and needs more to
// arrive. A close gives true as well, so that nobody waits for input that cannot come.
bool VBufferedSocket::WaitForMoreInput(int milliseconds) {
    return m_peerClosed || VSocket::WaitReadable(0, milliseconds);
}

// Callers make sure that size is positive and that something waits, so m_input exists.
int VBufferedSocket::TakeInput(void* buffer, int size, bool consume) {
    unsigned int count = std::min(static_cast<unsigned int>(size), m_inputEnd - m_inputStart);
    std::memcpy(buffer, m_input.get() + m_inputStart, count);
    if (consume)
        m_inputStart += count;
    return static_cast<int>(count);
}

int VBufferedSocket::Receive(void* buffer, int size) {
    if (size <= 0)
        return 0;
    // Gives only what is at hand, even if more was asked for; topping it up from the socket could
    // block. Larger requests on an empty buffer go straight into the caller's memory, which spares
    // a copy.
    if (m_inputEnd > m_inputStart)
        return TakeInput(buffer, size, true);
    if (m_peerClosed)
        return 0;
    // A non-blocking socket's receive gives 0 also when nothing came in time: not an end.
    if (m_nonBlocking || static_cast<unsigned int>(size) >= kReadAhead)
        return VSocket::Receive(buffer, size);
    // One receive: it returns what has arrived, so it waits no longer than a small one would.
    return ReadAhead(true) ? TakeInput(buffer, size, true) : 0;
}

int VBufferedSocket::Peek(void* buffer, int size) {
    if (size <= 0)
        return 0;
    if (m_inputEnd > m_inputStart)
        return TakeInput(buffer, size, false);
    if (m_peerClosed)
        return 0;
    // The bytes stay in the system's queue, so a later Receive or ReadAhead still gets them.
    return VSocket::Peek(buffer, size);
}

// Moves input into the line up to and including the line feed, and returns true once that is
// there. On false the caller gets more input and calls again with the same line; a maxLength of 0
// sets no limit.
bool VBufferedSocket::TakeLinePart(std::string& line, unsigned int maxLength) {
    unsigned int waiting = m_inputEnd - m_inputStart;
    if (waiting == 0)
        return false;
    unsigned int allowed = waiting;
    // The limit covers the whole line, not this part. With a maxLength of 100, 90 bytes in the
    // line and 50 waiting, only 10 are searched: a feed as the 100th byte still ends the line,
    // without one it is too long. The line must be no longer than maxLength on entry, or the
    // unsigned difference wraps.
    if (maxLength != 0)
        allowed = std::min(waiting, maxLength - static_cast<unsigned int>(line.size()));
    const unsigned char* start = m_input.get() + m_inputStart;
    const void* feed = std::memchr(start, '\n', allowed);
    unsigned int count =
        feed ? static_cast<unsigned int>(static_cast<const unsigned char*>(feed) - start) + 1
             : allowed;
    line.append(reinterpret_cast<const char*>(start), count);
    m_inputStart += count;
    if (feed)
        return true;
    if (maxLength != 0 && line.size() >= maxLength)
        throw SocketException(SOCKET_ERROR_LONG_LINE);
    return false;
}
