#include "server/http/SocketTestSupport.h"

#include "server/http/SocketTimeouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>

using namespace Vantrel;

namespace {

// Restores the process-wide time-outs a test changed.
class SocketTimeoutsGuard {
public:
    SocketTimeoutsGuard(int send, int receive)
        : m_send(GetSocketSendTimeout()), m_receive(GetSocketReceiveTimeout()) {
        SetSocketTimeouts(send, receive);
    }
    ~SocketTimeoutsGuard() { SetSocketTimeouts(m_send, m_receive); }

private:
    int m_send;
    int m_receive;
};

extern "C" void IgnoreSignal(int) {}

// SIGUSR1 interrupts blocking calls (no automatic restart) while the guard lives.
class SignalGuard {
public:
    SignalGuard() {
        struct sigaction action {};
        action.sa_handler = IgnoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR1, &action, &m_previous);
    }
    ~SignalGuard() { sigaction(SIGUSR1, &m_previous, nullptr); }

private:
    struct sigaction m_previous {};
};

// A connected pair: the client side and the accepted side.
struct Pair {
    Pair() : client(ConnectLoopback(listener.GetPort())), server(listener.Accept()) {}

    LoopbackListener listener;
    VAppSocket client;
    VAppSocket server;
};

template <typename F>
uint16_t CodeOf(F&& call) {
    try {
        call();
    } catch (const Vantrel::Exception& e) {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(ServerSocket, AcceptTimesOutWithAnInvalidSocket) {
    LoopbackListener listener;
    auto start = std::chrono::steady_clock::now();
    VSocket none = listener.Socket().Accept(200);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(0, none.IsNonBlocking());
    EXPECT_GE(waited, std::chrono::milliseconds(150));

    VAppSocket connection = listener.Socket().AcceptConnection(100);
    EXPECT_FALSE(connection.IsValid());
}

TEST(ServerSocket, ListenFailsOnATakenPortOrAnUnknownAddress) {
    LoopbackListener first;
    VServerSocket second(first.GetPort(), 0, "127.0.0.1");
    EXPECT_FALSE(second.Listen()); // not quietly moved to another port

    VServerSocket nowhere(0, 0, "no such host.invalid");
    EXPECT_FALSE(nowhere.Listen()); // not every address in its place
    EXPECT_FALSE(nowhere.IsValid());
}

TEST(ServerSocket, WideAddressConstructorListensOnLoopback) {
    int port = FreeLoopbackPort();
    VServerSocket socket(port, String(u"127.0.0.1"));
    ASSERT_TRUE(socket.Listen());
    VAppSocket client = ConnectLoopback(port);
    VAppSocket accepted = socket.AcceptConnection(2000);
    EXPECT_TRUE(accepted.IsValid());
}

TEST(Socket, ConnectFailures) {
    VAppSocket client;
    EXPECT_FALSE(client.IsValid());
    EXPECT_FALSE(client.Connect("", 80));
    EXPECT_FALSE(client.Connect(static_cast<const char*>(nullptr), 80));
    EXPECT_FALSE(client.Connect("127.0.0.1", FreeLoopbackPort())); // nobody listens
    EXPECT_FALSE(client.IsValid());
    EXPECT_EQ(-1, client.Close());
}

TEST(Socket, NamesOfBothEnds) {
    Pair pair;
    String clientLocal, serverPeer, serverLocal;
    int clientPort = 0, peerPort = 0, localPort = 0;
    pair.client.GetSockName(clientLocal, clientPort);
    pair.server.GetPeerName(serverPeer, peerPort);
    pair.server.GetSockName(serverLocal, localPort);
    EXPECT_EQ(String(u"127.0.0.1"), serverPeer);
    EXPECT_EQ(String(u"127.0.0.1"), serverLocal);
    EXPECT_EQ(clientPort, peerPort);
    EXPECT_EQ(pair.listener.GetPort(), localPort);

    VAppSocket unconnected;
    String text;
    int port = 0;
    EXPECT_EQ(302, CodeOf([&] { unconnected.GetPeerName(text, port); }));
    VSocketHandle plain;
    EXPECT_EQ(SOCKET_ERROR_NAME, CodeOf([&] { plain.GetPeerName(text, port); }));
}

TEST(Socket, OutputIsBufferedUpToTheCapacity) {
    Pair pair;
    std::string part(1443, 'x');
    pair.client.WriteBytes(part.data(), 1443);
    EXPECT_FALSE(pair.server.WaitReadable(0, 100)); // still in the buffer
    pair.client.WriteBytes("y", 1);                 // now full: sent at once
    EXPECT_EQ(part + "y", ReadBytes(pair.server, 1444));

    pair.client.WriteBytes("abc", 3);
    EXPECT_FALSE(pair.server.WaitReadable(0, 50));
    pair.client.Flush();
    EXPECT_EQ("abc", ReadBytes(pair.server, 3));
}

TEST(Socket, DirectWritesKeepTheOrderOfTheCalls) {
    Pair pair;
    pair.client.WriteBytes("a", 1); // buffered
    pair.client.WriteChar(u'b');    // flushes first, then 'b' as UTF-16 LE
    pair.client.WriteText(u"\u00e9\u20ac");
    pair.client.WriteBytes("z", 1);
    pair.client.SendDirect("!", 1);
    EXPECT_EQ(std::string("ab\0\xe9\0\xac\x20z!", 9), ReadBytes(pair.server, 9));
}

TEST(Socket, TheLastHandleFlushesAndCloses) {
    Pair pair;
    {
        VAppSocket copy = pair.client;
        VSocketHandle another(copy);
        pair.client = VAppSocket(); // the original handle lets go
        another.Send("tail", 4);
        EXPECT_FALSE(pair.server.IsClosed());
    } // the last two handles go: the buffer is sent and the connection closed
    EXPECT_EQ("tail", ReadUntilClosed(pair.server));
    EXPECT_TRUE(pair.server.IsClosed());
}

TEST(Socket, ReadLine) {
    Pair pair;
    pair.client.SendDirect("first\r\nsecond\n", 14);
    EXPECT_EQ("first\r\n", LineText(pair.server.ReadLine()));
    EXPECT_EQ("second\n", LineText(pair.server.ReadLine()));

    // A line ended by the peer closing comes without its line feed; then the closed peer.
    pair.client.SendDirect("abc", 3);
    pair.client.Close();
    EXPECT_EQ("abc", LineText(pair.server.ReadLine()));
    EXPECT_EQ(302, CodeOf([&] { pair.server.ReadLine(); }));

    Pair plain;
    plain.client.Close();
    VSocketHandle handle(plain.server);
    EXPECT_EQ(SOCKET_ERROR_CLOSED, CodeOf([&] { handle.ReadLine(); }));
}

TEST(Socket, BytesReadAheadAreTheConnectionsOwn) {
    Pair pair;
    std::string sent = "GET / HTTP/1.1\r\n\r\nGET /next";
    pair.client.SendDirect(sent.data(), static_cast<int>(sent.size()));
    ASSERT_TRUE(pair.server.WaitReadable(1, 0));
    EXPECT_EQ("GET / HTTP/1.1\r\n", LineText(pair.server.ReadLine()));
    // The rest came with the first receive: it is still readable, from any handle of the
    // connection, once the peer has nothing more to send.
    VAppSocket other(pair.server);
    EXPECT_TRUE(other.WaitReadable(0, 0));
    unsigned char peeked[4] = {};
    EXPECT_EQ(2, other.Peek(peeked, 2));
    EXPECT_EQ("\r\n", std::string(reinterpret_cast<char*>(peeked), 2));
    EXPECT_EQ("\r\n", LineText(other.ReadLine()));
    char rest[64] = {};
    EXPECT_EQ(9, pair.server.Receive(rest, sizeof rest)); // what waits, not more
    EXPECT_EQ("GET /next", std::string(rest, 9));
    EXPECT_FALSE(pair.server.WaitReadable(0, 20));

    // A large receive goes past the read-ahead; a closed peer still reads as 0.
    std::string big(3 * VBufferedSocket::kReadAhead, 'b');
    std::thread writer([&] {
        pair.client.SendDirect(big.data(), static_cast<int>(big.size()));
        pair.client.Close();
    });
    EXPECT_EQ(big, ReadBytes(pair.server, big.size()));
    writer.join();
    unsigned char byte = 0;
    EXPECT_EQ(0, pair.server.Receive(&byte, 1));
}

TEST(Socket, ReadLineStopsAtItsLimit) {
    Pair pair;
    pair.client.SendDirect("1234\n", 5);
    EXPECT_EQ("1234\n", LineText(pair.server.ReadLine(5))); // the line feed counts

    pair.client.SendDirect("12345\n", 6);
    try {
        pair.server.ReadLine(5);
        FAIL() << "no exception";
    } catch (const VSocketException& e) {
        EXPECT_EQ(303, e.GetCode());
        EXPECT_EQ(String(u"VAppSocket::ReadLine Line Too Long"), e.GetMessage());
    }

    // The default limit holds an endless header line off.
    Pair endless;
    std::string line(2 * VSocketHandle::kMaxLineLength + 100, 'h'); // enough for two reads
    endless.client.SendDirect(line.data(), static_cast<int>(line.size()));
    EXPECT_EQ(303, CodeOf([&] { endless.server.ReadLine(); }));
    VSocketHandle plain(endless.server);
    EXPECT_EQ(SOCKET_ERROR_LONG_LINE, CodeOf([&] { plain.ReadLine(); }));
}

TEST(Socket, IsClosedTellsAnIdleConnectionFromAClosedOne) {
    Pair pair;
    EXPECT_FALSE(pair.server.IsClosed());
    pair.client.SendDirect("x", 1);
    EXPECT_TRUE(pair.server.WaitReadable(1, 0));
    EXPECT_FALSE(pair.server.IsClosed()); // data waiting is not a close
    unsigned char byte = 0;
    EXPECT_EQ(1, pair.server.Peek(&byte, 1));
    EXPECT_EQ(1, pair.server.Receive(&byte, 1)); // peeked bytes stay queued
    EXPECT_EQ('x', byte);
    pair.client.Close();
    EXPECT_TRUE(WaitFor([&] { return pair.server.IsClosed(); }));
    EXPECT_EQ(0, pair.server.Receive(&byte, 1));
}

TEST(Socket, ALargeResponseArrivesWhole) {
    // A signal that interrupts a blocking send after part of the block went makes the system
    // hand back a partial count; every byte must still arrive, in order.
    SignalGuard signals;
    Pair pair;
    std::string body(12 << 20, '\0'); // well beyond what the socket buffers hold
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 4096);

    std::string received;
    std::thread reader([&] {
        char buffer[256 * 1024];
        while (received.size() < body.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // keeps the sender waiting
            if (!pair.server.WaitReadable(2, 0))
                break;
            int count = pair.server.Receive(buffer, sizeof buffer);
            if (count == 0)
                break;
            received.append(buffer, static_cast<size_t>(count));
        }
    });
    std::atomic<bool> sending{true};
    pthread_t sender = pthread_self();
    std::thread interrupter([&] {
        while (sending) {
            pthread_kill(sender, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int sent = 0;
    uint16_t code =
        CodeOf([&] { sent = pair.client.SendDirect(body.data(), static_cast<int>(body.size())); });
    sending = false;
    interrupter.join();
    reader.join();
    EXPECT_EQ(0, code);
    EXPECT_EQ(static_cast<int>(body.size()), sent);
    EXPECT_TRUE(received == body) << "received " << received.size() << " bytes";
}

TEST(Socket, FailuresAreTranslated) {
    // Send to a peer that has gone.
    Pair pair;
    pair.server.Close();
    uint16_t code = 0;
    std::string block(65536, 's');
    String message;
    for (int i = 0; i < 100 && code == 0; ++i) {
        try {
            pair.client.SendDirect(block.data(), static_cast<int>(block.size()));
        } catch (const VSocketException& e) {
            code = e.GetCode();
            message = e.GetMessage();
        }
    }
    EXPECT_EQ(300, code);
    EXPECT_EQ(String(u"VAppSocket::Send Failed"), message);

    // A receive time-out is a receive failure.
    {
        SocketTimeoutsGuard timeouts(0, 100);
        Pair slow;
        EXPECT_EQ(301, CodeOf([&] { slow.server.ReadLine(); }));
        VSocketHandle plain(slow.server);
        EXPECT_EQ(SOCKET_ERROR_RECEIVE, CodeOf([&] { plain.ReadLine(); }));
    }

    // Operations on a connection without a socket.
    VAppSocket none;
    EXPECT_EQ(301, CodeOf([&] { none.WaitReadable(0, 0); }));
    EXPECT_EQ(300, CodeOf([&] { none.SendDirect("x", 1); }));
    EXPECT_TRUE(none.IsClosed());
    none.WriteBytes("abc", 3); // buffered only
    EXPECT_EQ(300, CodeOf([&] { none.Flush(); }));
    EXPECT_EQ(0, CodeOf([&] { none.Flush(); })); // the failed bytes are not sent again
}

TEST(Socket, AFailedFlushEmptiesTheBuffer) {
    VBufferedSocket socket{VSocket()};
    socket.Send("abc", 3);
    EXPECT_EQ(3u, socket.GetWaiting());
    EXPECT_EQ(SOCKET_ERROR_SEND, CodeOf([&] { socket.Flush(); }));
    EXPECT_EQ(0u, socket.GetWaiting());
    socket.Send("d", 1);
    EXPECT_EQ(SOCKET_ERROR_SEND, CodeOf([&] { socket.Close(); })); // the final flush fails
    EXPECT_EQ(0u, socket.GetWaiting());
}

TEST(Socket, NonBlockingSocketsSendAndReceive) {
    LoopbackListener listener;
    VSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.GetPort()));
    VServerSocket nonBlocking(0, 1, "127.0.0.1");
    ASSERT_TRUE(nonBlocking.Listen());
    String address;
    int port = 0;
    nonBlocking.GetSockName(&address, port);
    VSocket peer;
    ASSERT_TRUE(peer.Connect("127.0.0.1", port));
    VSocket accepted = nonBlocking.Accept(2000);
    ASSERT_TRUE(accepted.IsValid());
    EXPECT_EQ(1, accepted.IsNonBlocking());

    EXPECT_EQ(2, peer.Send("hi", 2));
    char buffer[4] = {};
    int got = 0;
    while (got < 2) {
        int count = accepted.Receive(buffer + got, 2 - got);
        ASSERT_GT(count, 0);
        got += count;
    }
    EXPECT_EQ(std::string("hi"), std::string(buffer, 2));
    EXPECT_EQ(1, accepted.Send("!?", 2)); // one byte at a time: the last count
    unsigned char byte = 0;
    EXPECT_TRUE(peer.ReceiveByte(byte));
    EXPECT_EQ('!', byte);
    EXPECT_TRUE(peer.PeekByte(byte));
    EXPECT_EQ('?', byte);
    EXPECT_TRUE(peer.ReceiveByte(byte));
    // A non-blocking receive gives up after its own wait when nothing comes.
    EXPECT_FALSE(accepted.WaitReadable(0, 0));
    accepted.Close();
    peer.Close();
    client.Close();
}

// The close of a connection whose request was refused unread: the bytes the client sent after
// what the server read are read and dropped first, so that the client gets the answer and then
// the end of the stream, not a reset, which could destroy the answer before it is read.
TEST(Socket, DrainingBeforeTheCloseKeepsTheAnswerFromAReset) {
    Pair pair;
    const std::string head = "GET / HTTP/1.1\r\nX-Big: " + std::string(200 * 1024, 'b');
    pair.client.SendDirect(head.data(), static_cast<int>(head.size()));
    // The server reads a little of it, answers and ends the connection.
    ASSERT_TRUE(pair.server.WaitReadable(2, 0));
    char some[100];
    ASSERT_GT(pair.server.Receive(some, sizeof some), 0);
    pair.server.Send("refused", 7);
    pair.server.DrainBeforeClose(1024 * 1024, 2000, 200);
    pair.server.Close();

    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(pair.client.GetHandle(), buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(answer, "refused");
    EXPECT_EQ(n, 0) << std::strerror(errno); // the end of the stream, not a reset
}
