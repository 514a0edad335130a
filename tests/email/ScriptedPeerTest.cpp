// The scripted mail peer itself, driven by a bare loopback client: the tests of the mail
// clients trust what it records.
#include "email/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Vantrel::Email::Testing;
using namespace std::chrono_literals;

namespace {

// Plays a mail client's side over real loopback TCP and compares what the peer answers and
// records, byte for byte. BareClient adds no protocol of its own: line ends, terminators and
// hang-ups come from the test itself. Each test hands a table of steps to a ScriptedPeer, connects
// to its Port and talks; all but the last then call WaitClosed before they read Completed, Lines,
// Bodies or Mismatches.
class BareClient {
public:
    explicit BareClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~BareClient() { Close(); }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        // Lets the destructor follow an explicit Close without closing the same descriptor number
        // twice.
        m_fd = -1;
    }
    void Send(const std::string& data) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion instead of a
        // SIGPIPE that ends the test program.
        ASSERT_EQ(::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(data.size()));
    }
    // Reads until count bytes came or the peer closed.
    std::string Read(size_t count) {
        std::string data;
        char buffer[4096];
        while (data.size() < count) {
            // Asks for no more than is still missing, so the start of a following reply stays in
            // the socket for the next Read.
            ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, count - data.size()), 0);
            if (got <= 0)
                break;
            data.append(buffer, static_cast<size_t>(got));
        }
        return data;
    }
    std::string ReadToEnd() { return Read(1 << 20); }

private:
    int m_fd = -1;
};

TEST(ScriptedPeer, PlaysItsTableAndRecordsLinesAndBodies) {
    ScriptedPeer peer({
        {"", "220-first\n220 second"},
        {"ehlo", "250 OK"},
        {"DATA", "354 go on"},
        {ScriptedPeer::kDataBlock, "250 queued"},
        {"QUIT", "221 bye", PeerAction::Close},
    });
    BareClient client(peer.Port());
    // The peer sends the newlines of its table as CRLF: 11 bytes for the first line and 12 for the
    // second make 23.
    EXPECT_EQ(client.Read(23), "220-first\r\n220 second\r\n");
    client.Send("EHLO me\r\n");
    EXPECT_EQ(client.Read(8), "250 OK\r\n");
    client.Send("DATA\r\n");
    EXPECT_EQ(client.Read(11), "354 go on\r\n");
    client.Send("Subject: x\r\n\r\n..dot\r\n.\r\n");
    EXPECT_EQ(client.Read(12), "250 queued\r\n");
    client.Send("QUIT\r\n");
    EXPECT_EQ(client.ReadToEnd(), "221 bye\r\n");
    EXPECT_TRUE(peer.WaitClosed(10s));
    EXPECT_TRUE(peer.Completed());
    EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"EHLO me", "DATA", "QUIT"}));
    // The body keeps the doubled dot as sent and leaves out the closing line with the single dot.
    EXPECT_EQ(peer.Bodies(), std::vector<std::string>{"Subject: x\r\n\r\n..dot\r\n"});
    EXPECT_TRUE(peer.Mismatches().empty());
}

TEST(ScriptedPeer, AnUnexpectedLineIsRecordedAndEndsTheConnection) {
    ScriptedPeer peer({{"", "+OK ready"}, {"USER", "+OK"}, {"PASS", "+OK"}});
    BareClient client(peer.Port());
    client.Send("APOP me 0123\r\n");
    EXPECT_EQ(client.ReadToEnd(), "+OK ready\r\n");
    EXPECT_TRUE(peer.WaitClosed(10s));
    EXPECT_FALSE(peer.Completed());
    ASSERT_EQ(peer.Mismatches().size(), 1u);
    EXPECT_NE(peer.Mismatches()[0].find("APOP me 0123"), std::string::npos);
}

TEST(ScriptedPeer, LinesAfterTheScriptAreMismatches) {
    ScriptedPeer peer(std::vector<PeerStep>{{"", "220 hi"}});
    BareClient client(peer.Port());
    EXPECT_EQ(client.Read(8), "220 hi\r\n");
    client.Send("NOOP\r\n");
    client.Close();
    EXPECT_TRUE(peer.WaitClosed(10s));
    // Completed tells just that the table was played to its end; the extra line is reported
    // through Mismatches.
    EXPECT_TRUE(peer.Completed());
    EXPECT_EQ(peer.Mismatches(), std::vector<std::string>{"after the script: \"NOOP\""});
}

TEST(ScriptedPeer, ASilentPeerListensUntilTheClientHangsUp) {
    ScriptedPeer peer(std::vector<PeerStep>{{"", "", PeerAction::Silence}});
    BareClient client(peer.Port());
    client.Send("HELO me\r\nQUIT");
    client.Close();
    EXPECT_TRUE(peer.WaitClosed(10s));
    // QUIT came without a line end and still counts as a line once the client has closed.
    EXPECT_EQ(peer.Lines(), (std::vector<std::string>{"HELO me", "QUIT"}));
    EXPECT_TRUE(peer.Mismatches().empty());
}

TEST(ScriptedPeer, ARawReplyGoesOutAsGivenAndADestroyedPeerStopsWaiting) {
    auto peer = std::make_unique<ScriptedPeer>(
        std::vector<PeerStep>{{"", "220 bare\n", PeerAction::Continue, true}, {"HELO", "250"}});
    BareClient client(peer->Port());
    EXPECT_EQ(client.Read(9), "220 bare\n");
    peer.reset(); // waits in its read of HELO: must still stop
    // Empty, since the peer closed without answering 250.
    EXPECT_EQ(client.ReadToEnd(), "");
}

} // namespace
