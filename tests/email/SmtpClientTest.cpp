// The SMTP client against the scripted peer: the dialogue it holds, the replies it accepts and
// refuses, and the exception each failure raises.
#include "email/VSMTPClient.h"

#include "email/MailExceptions.h"
#include "email/ScriptedPeer.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Vantrel::Email::Testing;
using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::SMTPException;
using namespace std::chrono_literals;

using mailtest::Utf8;

namespace {

// A message from "sender@example.com" to one To, one CC and one BCC recipient.
VMimeMessagePtr SmallMessage() {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetFrom(VMailAddress(u"Sender", "sender@example.com"));
    message->To().Add(VMailAddress(u"To One", "to@example.com"));
    // No display name here, so the header tests also see an address written bare, without quotes
    // and angle brackets.
    message->CC().Add(VMailAddress(u"", "cc@example.com"));
    // Both the name and the address occur nowhere else in the message, so a test can search the
    // sent text for either one to prove that the BCC stayed out.
    message->BCC().Add(VMailAddress(u"Hidden", "bcc@example.com"));
    message->SetSubject(u"Hello");
    message->GetRootPart().SetContentType("text/plain");
    message->GetRootPart().SetBody("Hello there.");
    return message;
}

// The steps of a server that takes the small message, with the reply to QUIT given.
std::vector<PeerStep> AcceptingScript(PeerStep quit = {"QUIT", "221 bye", PeerAction::Close}) {
    // The three RCPT steps answer the To, CC and BCC recipients of SmallMessage. A recipient added
    // there needs a step here, or the peer meets RCPT where it expects DATA and records a
    // mismatch.
    return {
        {"", "220 mail.test ready"},
        {"HELO ", "250 mail.test"},
        {"MAIL FROM:", "250 OK"},
        {"RCPT TO:", "250 OK"},
        {"RCPT TO:", "250 OK"},
        {"RCPT TO:", "250 OK"},
        {"DATA", "354 go ahead"},
        {ScriptedPeer::kDataBlock, "250 queued"},
        quit,
    };
}

// What one Send led to, as plain values that outlive the exception. afterHelo and replyCode start
// at -1, a value the client is not expected to report in these tests, so comparing them also fails
// when nothing was raised.
struct Outcome {
    bool raised = false;
    int code = 0;
    std::string message;
    int afterHelo = -1;
    int replyCode = -1;
    bool permanent = false;
};

// Runs one Send with a client of its own and copies the fields of an SMTPException into the
// Outcome. An exception of another type passes through and fails the calling test.
Outcome SendTo(int port, const VMimeMessagePtr& message, int timeout = 5000) {
    Outcome outcome;
    VSMTPClient client(u"127.0.0.1", port, "");
    client.SetTimeout(timeout);
    try {
        client.Send(message);
    } catch (const SMTPException& e) {
        outcome.raised = true;
        outcome.code = e.GetCode();
        outcome.message = Utf8(e.GetMessage());
        outcome.afterHelo = e.AfterHelo();
        outcome.replyCode = e.ReplyCode();
        outcome.permanent = e.IsPermanent();
    }
    return outcome;
}

// A loopback port on which nothing listens: bound and held, never listening.
class ClosedPort {
public:
    // The port in the address stays 0, so bind lets the system pick a free one and getsockname
    // reads back which it was. Without a listen call, a connection attempt to it is refused.
    ClosedPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // The port is held until here, so no other program can start listening on it while a test
    // relies on the refusal. The object must therefore outlive the clients that use its port.
    ~ClosedPort() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(SmtpClient, TheConstructorChecksServerAndPort) {
    struct Case {
        const char16_t* server;
        int port;
        int code; // 0: accepted
    } cases[] = {
        {u"   ", 0, 950}, // a blank server is reported before the port is looked at
        {u"", 25, 950},   //
        {u"mail.test", 0, 951},  {u"mail.test", 70000, 951},
        {u"mail.test", -1, 951}, {u"mail.test", 65536, 951},
        {u"mail.test", 1, 0},    {u" mail.test ", 65535, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.server) + ":" + std::to_string(c.port));
        try {
            VSMTPClient client(c.server, c.port, "");
            // Reached when the constructor raised nothing; a case that expects 950 or 951 fails
            // here and shows the code that was due.
            EXPECT_EQ(c.code, 0);
        } catch (const SMTPException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            // The arguments are refused before there is any dialogue, hence 0.
            EXPECT_EQ(e.AfterHelo(), 0);
            EXPECT_EQ(Utf8(e.GetMessage()), c.code == 950
                                                ? "SMTP server cannot be empty"
                                                : "SMTP port must be in the range 1 to 65535");
        }
    }
}

TEST(SmtpClient, TheMessageIdDomainFollowsTheServersFirstDot) {
    struct Case {
        const char16_t* server;
        const char16_t* domain;
    } cases[] = {
        {u"smtp.mail.example.com", u"mail.example.com"},
        {u"mail.example.com", u"example.com"},
        {u"localhost", u"localhost"},
        {u"10.1.2.3", u"1.2.3"},
        {u"host.", u"host."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(VSMTPClient::MessageIdDomain(c.server)), Utf8(c.domain));
}

TEST(SmtpClient, ASentMessageGivesEveryRecipientARcptAndTheBccNoHeader) {
    ScriptedPeer peer(AcceptingScript());
    Outcome outcome = SendTo(peer.Port(), SmallMessage());
    EXPECT_FALSE(outcome.raised) << outcome.code << " " << outcome.message;
    // Waiting for the end of the connection first makes sure that QUIT, the last line, is among
    // the records compared below.
    EXPECT_TRUE(peer.WaitClosed(10s));
    // The text after << is evaluated just when the check fails, so the first mismatch is read only
    // from a list that has one. The same form is used in the tests below.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches()[0];
    EXPECT_EQ(peer.Lines(), (std::vector<std::string>{
                                "HELO 127.0.0.1",
                                "MAIL FROM:<sender@example.com>",
                                "RCPT TO:<to@example.com>",
                                "RCPT TO:<cc@example.com>",
                                "RCPT TO:<bcc@example.com>",
                                "DATA",
                                "QUIT",
                            }));
    // Must stop the test on failure, because the next statement takes the first body.
    ASSERT_EQ(peer.Bodies().size(), 1u);
    const std::string body = peer.Bodies()[0];
    EXPECT_EQ(body.find("bcc@example.com"), std::string::npos);
    EXPECT_EQ(body.find("Hidden"), std::string::npos);
}

// Each reply a server may give, and what the client makes of it. The scripts run up to the
// step that fails; the client must then hang up without another command.
TEST(SmtpClient, EachRefusalRaisesItsCodeWithAfterHeloAndTheReplyCode) {
    // The refusing and silent scripts end in PeerAction::Silence: the peer keeps listening after
    // the failing step, so a further command from the client would be recorded as a mismatch. The
    // scripts that end in Close stand for a server that drops the connection.
    struct Case {
        const char* name;
        std::vector<PeerStep> script;
        int code;
        // The lines of a multi-line reply are joined by one space: "550-5.1.1 no such user" and
        // "550 5.1.1 see the manual" become one text with both codes left in.
        const char* message; // null: not compared
        // Turns to 1 once the server has accepted HELO: a 501 in answer to HELO still gives 0, a
        // 553 in answer to MAIL FROM gives 1.
        int afterHelo;
        // 0 when no complete reply came. After "250-mail.test" and a drop it is 0 as well, since
        // the last line of that reply is missing.
        int replyCode;
        // True in this table for the 5xx replies that follow an accepted HELO. The 421 greeting,
        // the 501 to HELO and the lost or silent connections leave it false, so the message may be
        // tried again.
        bool permanent; // never worth sending again
    } cases[] = {
        {"a 421 greeting",
         {{"", "421 mail.test too busy", PeerAction::Silence}},
         952,
         "421 mail.test too busy",
         0,
         421,
         false},
        {"a refused HELO",
         {{"", "220 hi"}, {"HELO", "501 who are you", PeerAction::Silence}},
         952,
         "501 who are you",
         0,
         501,
         false},
        {"a refused sender",
         {{"", "220 hi"}, {"HELO", "250 ok"}, {"MAIL FROM:", "553 not you", PeerAction::Silence}},
         952,
         "553 not you",
         1,
         553,
         true},
        {"550 on RCPT",
         {{"", "220 hi"},
          {"HELO", "250 ok"},
          {"MAIL FROM:", "250 ok"},
          {"RCPT TO:<to@", "550 5.1.1 no such user", PeerAction::Silence}},
         952,
         "550 5.1.1 no such user",
         1,
         550,
         true},
        {"a multi-line refusal, read whole",
         {{"", "220 hi"},
          {"HELO", "250 ok"},
          {"MAIL FROM:", "250 ok"},
          {"RCPT TO:", "550-5.1.1 no such user\n550 5.1.1 see the manual", PeerAction::Silence}},
         952,
         "550-5.1.1 no such user 550 5.1.1 see the manual",
         1,
         550,
         true},
        {"a refused message text",
         {{"", "220 hi"},
          {"HELO", "250 ok"},
          {"MAIL FROM:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"DATA", "354 go"},
          {ScriptedPeer::kDataBlock, "554 spam", PeerAction::Silence}},
         952,
         "554 spam",
         1,
         554,
         true},
        {"a drop after the greeting",
         {{"", "220 hi"}, {"HELO", "", PeerAction::Close}},
         954,
         nullptr,
         0,
         0,
         false},
        {"a drop after DATA",
         {{"", "220 hi"},
          {"HELO", "250 ok"},
          {"MAIL FROM:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"DATA", "354 go"},
          {ScriptedPeer::kDataBlock, "", PeerAction::Close}},
         954,
         nullptr,
         1,
         0,
         false},
        {"a drop inside a multi-line reply",
         {{"", "220 hi"}, {"HELO", "250-mail.test", PeerAction::Close}},
         954,
         nullptr,
         0,
         0,
         false},
        {"silence instead of a greeting",
         {{"", "", PeerAction::Silence}},
         954,
         nullptr,
         0,
         0,
         false},
        {"silence after the message",
         {{"", "220 hi"},
          {"HELO", "250 ok"},
          {"MAIL FROM:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"RCPT TO:", "250 ok"},
          {"DATA", "354 go"},
          {ScriptedPeer::kDataBlock, "", PeerAction::Silence}},
         954,
         nullptr,
         1,
         0,
         false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.script);
        // The short timeout of 300 keeps the two cases quick in which the client has to wait it
        // out, the ones where the peer gives no reply at all and holds the connection open.
        Outcome outcome = SendTo(peer.Port(), SmallMessage(), 300);
        EXPECT_TRUE(outcome.raised);
        EXPECT_EQ(outcome.code, c.code);
        // A lost connection has no server reply to quote, so the case fixes no wording and asks
        // just for some text.
        if (c.message)
            EXPECT_EQ(outcome.message, c.message);
        else
            EXPECT_FALSE(outcome.message.empty());
        EXPECT_EQ(outcome.afterHelo, c.afterHelo);
        EXPECT_EQ(outcome.replyCode, c.replyCode);
        EXPECT_EQ(outcome.permanent, c.permanent);
        // The client hung up at once: it sent nothing after the failing step.
        EXPECT_TRUE(peer.WaitClosed(10s));
        // Proves that the client got as far as the failing step. An earlier failure can carry the
        // same code, for example 954 both after the greeting and after DATA.
        EXPECT_TRUE(peer.Completed());
        EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches()[0];
    }
}

// Replies the client must take: multi-line ones read to their end (else the next command
// would read the rest of the previous reply), 221 and 251 wherever they come, and a refused
// or lost QUIT after the server took the message.
TEST(SmtpClient, AcceptedRepliesLetTheMessageThrough) {
    struct Case {
        const char* name;
        std::vector<PeerStep> script;
    } cases[] = {
        {"a multi-line greeting and HELO reply",
         {{"", "220-mail.test ready\n220-no spam please\n220 go on"},
          {"HELO", "250-mail.test\n250-SIZE 1000000\n250 8BITMIME"},
          {"MAIL FROM:", "221 fine"},
          {"RCPT TO:", "251 will forward"},
          {"RCPT TO:", "250 OK"},
          {"RCPT TO:", "250 OK"},
          {"DATA", "354 go ahead"},
          {ScriptedPeer::kDataBlock, "250-queued\n250 as 12345"},
          {"QUIT", "221 bye", PeerAction::Close}}},
        {"a refused QUIT", AcceptingScript({"QUIT", "500 what?", PeerAction::Silence})},
        {"a QUIT left unanswered", AcceptingScript({"QUIT", "", PeerAction::Close})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.script);
        Outcome outcome = SendTo(peer.Port(), SmallMessage(), 2000);
        // A refused or unanswered QUIT must not raise: the server has already answered the data
        // block with 250, and a caller that saw a failure might send the message a second time.
        EXPECT_FALSE(outcome.raised) << outcome.code << " " << outcome.message;
        EXPECT_TRUE(peer.WaitClosed(10s));
        EXPECT_TRUE(peer.Completed());
        EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches()[0];
        // Exactly one body also shows that the trouble at QUIT did not make the client repeat the
        // message.
        EXPECT_EQ(peer.Bodies().size(), 1u);
    }
}

TEST(SmtpClient, NoServerListeningRaises953) {
    ClosedPort closed;
    Outcome outcome = SendTo(closed.Port(), SmallMessage());
    // Fails as well when nothing was raised, since the code of a fresh Outcome is 0.
    EXPECT_EQ(outcome.code, 953);
    EXPECT_EQ(outcome.message,
              "Connection to \"127.0.0.1:" + std::to_string(closed.Port()) + " failed");
    EXPECT_EQ(outcome.afterHelo, 0);

    VSMTPClient client(u"127.0.0.1", closed.Port(), "");
    // Verify reports an unreachable server by the exception, not by returning false.
    EXPECT_THROW(client.Verify(), SMTPException);
}

// Messages refused before anything is sent: the peer never hears from the client.
TEST(SmtpClient, AMessageThatCannotBeSentIsRefusedBeforeConnecting) {
    struct Case {
        const char* name;
        // Changes an otherwise good message, so the refusal can be put down to this change alone.
        std::function<void(VMimeMessage&)> spoil;
        const char* message;
    } cases[] = {
        {"no To and no From",
         [](VMimeMessage& m) {
             // The CC and BCC recipients stay in place: a message without a To is refused even
             // though it has someone to go to.
             m.To().RemoveAll();
             // Leaves the sender empty too; the message expected for this case shows that the To
             // list is checked before the sender.
             m.SetFrom(VMailAddress());
         },
         "'To:' adress cannot be empty"},
        {"no From", [](VMimeMessage& m) { m.SetFrom(VMailAddress(u"Sender", "")); },
         "'From:' adress cannot be empty"},
        {"a line break in a To address",
         [](VMimeMessage& m) {
             // Written out as it is, this address would end its own RCPT line and put a second
             // RCPT command on the wire. It is added behind a good recipient, so the check has to
             // go past the first entry of the list.
             m.To().Add(VMailAddress(u"", "x@example.com>\r\nRCPT TO:<y@example.com"));
         },
         "'To' cannot hold a line break or another control character"},
        {"a line feed in a CC display name",
         [](VMimeMessage& m) { m.CC().Add(VMailAddress(u"Eve\nBcc: all", "eve@example.com")); },
         "'CC' cannot hold a line break or another control character"},
        {"a carriage return in a BCC address",
         [](VMimeMessage& m) { m.BCC().Add(VMailAddress(u"", "a@b\rDATA")); },
         "'BCC' cannot hold a line break or another control character"},
        {"a line break in the sender",
         [](VMimeMessage& m) { m.SetFrom(VMailAddress(u"", "s@example.com>\r\nRSET")); },
         "'From' cannot hold a line break or another control character"},
        {"a tab and a line feed in the subject",
         [](VMimeMessage& m) { m.SetSubject(u"Week\t42\nBcc: everyone"); },
         "'Subject' cannot hold a line break or another control character"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal must be the same with either charset setting, whichever way the client would
        // go on to encode the names and the subject.
        for (const char* charset : {"", "utf-8"}) {
            // A new peer for every round, so that Raw and WaitClosed below speak of this round
            // alone.
            ScriptedPeer peer(std::vector<PeerStep>{{"", "220 hi"}});
            // The message is built anew as well, because the change made by spoil stays in it.
            VMimeMessagePtr message = SmallMessage();
            c.spoil(*message);
            VSMTPClient client(u"127.0.0.1", peer.Port(), charset);
            client.SetTimeout(2000);
            try {
                client.Send(message);
                // Reached just when Send returned without raising.
                ADD_FAILURE() << "sent";
            } catch (const SMTPException& e) {
                EXPECT_EQ(e.GetCode(), 952);
                EXPECT_EQ(Utf8(e.GetMessage()), c.message);
                // 1 although no HELO was sent, so this value alone does not prove that a dialogue
                // took place. The reply code of 0 is what tells this 952 from one that a server's
                // refusal caused.
                EXPECT_EQ(e.AfterHelo(), 1);
                EXPECT_EQ(e.ReplyCode(), 0);
                EXPECT_TRUE(e.IsPermanent()); // the same message is refused every time
            }
            // A limit of 0 asks for the present state without waiting: false, since no connection
            // was opened that could have ended.
            EXPECT_FALSE(peer.WaitClosed(0ms)); // never connected
            EXPECT_EQ(peer.Raw(), "");
        }
    }
}

TEST(SmtpClient, VerifyGreetsAndSaysQuit) {
    // The script has no MAIL step, so a Verify that began a message would show up as a mismatch.
    ScriptedPeer peer({{"", "220-hi\n220 there"},
                       {"HELO 127.0.0.1", "250 ok"},
                       {"QUIT", "221 bye", PeerAction::Close}});
    VSMTPClient client(u"127.0.0.1", peer.Port(), "");
    client.SetTimeout(5000);
    EXPECT_TRUE(client.Verify());
    EXPECT_TRUE(peer.WaitClosed(10s));
    EXPECT_TRUE(peer.Completed());
    EXPECT_TRUE(peer.Mismatches().empty());

    // The counterpart: a refused greeting makes Verify raise, and AfterHelo stays 0 because the
    // dialogue ended before HELO.
    ScriptedPeer refusing({{"", "554 go away", PeerAction::Silence}});
    VSMTPClient refused(u"127.0.0.1", refusing.Port(), "");
    refused.SetTimeout(5000);
    try {
        refused.Verify();
        ADD_FAILURE() << "verified";
    } catch (const SMTPException& e) {
        EXPECT_EQ(e.GetCode(), 952);
        EXPECT_EQ(e.AfterHelo(), 0);
    }
}

// The header block on the wire: the message-id domain of the server name, the date of the
// message with the offset of the local zone at that date, and no BCC.
class SmtpClientHeaders : public ::testing::Test {
protected:
    // The value is copied into a string because a later setenv may overwrite or free the text that
    // getenv points to.
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        if (zone)
            m_savedZone = zone;
    }
    // Runs after a failed test too, so the zone of one test does not leak into the next. A
    // variable that was not set is removed again rather than set to an empty text, and tzset makes
    // the C library take up the change.
    void TearDown() override {
        if (m_savedZone)
            ::setenv("TZ", m_savedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // The header lines of the message as the peer received it.
    std::vector<std::string> HeaderLines(const VMimeMessagePtr& message) {
        // Sends the message through a complete dialogue and cuts the header out of the recorded
        // body, so the tests see the bytes that went over the wire and not the client's own view
        // of them.
        ScriptedPeer peer(AcceptingScript());
        Outcome outcome = SendTo(peer.Port(), message);
        EXPECT_FALSE(outcome.raised) << outcome.message;
        std::vector<std::string> lines;
        // With no body the list stays empty and Find then answers "(none)", so the caller's
        // comparison fails with a readable text.
        if (peer.Bodies().empty())
            return lines;
        std::string body = peer.Bodies()[0];
        size_t start = 0;
        for (;;) {
            size_t end = body.find("\r\n", start);
            // A CRLF right at the start of a line is the empty line that ends the header. For "A:
            // 1", "B: 2" and an empty line, start goes 0, 6, 12; at 12 the search finds 12 itself
            // and the loop ends with two lines.
            if (end == std::string::npos || end == start)
                break;
            lines.push_back(body.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static std::string Find(const std::vector<std::string>& lines, const std::string& name) {
        for (const std::string& line : lines) {
            // Matches at the start of the line and with exact case, so "CC:" does not find a
            // "BCC:" line. The first match wins.
            if (line.compare(0, name.size(), name) == 0)
                return line;
        }
        return "(none)";
    }

private:
    // Empty when TZ was not set, which differs from a TZ set to an empty text.
    std::optional<std::string> m_savedZone;
};

TEST_F(SmtpClientHeaders, TheDateCarriesTheOffsetOfTheLocalZoneAtThatDate) {
    struct Case {
        const char* zone;
        // Holds no zone. The clock time goes into the header unchanged and just the offset depends
        // on the zone: 14:05:09 in New York gets -0400 in July, while a January date there gets
        // -0500.
        sql_datetime date;
        const char* line;
    } cases[] = {
        {"UTC", sql_datetime(2025, 7, 1, 14, 5, 9), "Date: Tue, 01 Jul 2025 14:05:09 +0000"},
        {"America/New_York", sql_datetime(2025, 7, 1, 14, 5, 9),
         "Date: Tue, 01 Jul 2025 14:05:09 -0400"},
        {"America/New_York", sql_datetime(2025, 1, 6, 8, 0, 0),
         "Date: Mon, 06 Jan 2025 08:00:00 -0500"},
        {"Asia/Kolkata", sql_datetime(2024, 2, 29, 23, 59, 59),
         "Date: Thu, 29 Feb 2024 23:59:59 +0530"},
        {"Europe/Berlin", sql_datetime(2025, 12, 24, 9, 30, 0),
         "Date: Wed, 24 Dec 2025 09:30:00 +0100"},
    };
    for (const Case& c : cases) {
        // The client runs in this same process, so TZ has to be changed and tzset called before
        // the message is sent. The offsets come from the system's zone data, which must know these
        // names.
        SCOPED_TRACE(c.zone);
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        VMimeMessagePtr message = SmallMessage();
        message->SetDate(c.date);
        EXPECT_EQ(Find(HeaderLines(message), "Date:"), c.line);
    }
}

TEST_F(SmtpClientHeaders, TheHeaderBlockNamesEveryoneButTheBcc) {
    VMimeMessagePtr message = SmallMessage();
    std::vector<std::string> lines = HeaderLines(message);
    EXPECT_EQ(Find(lines, "Subject:"), "Subject: \"Hello\"");
    EXPECT_EQ(Find(lines, "From:"), "From: \"Sender\" <sender@example.com>");
    EXPECT_EQ(Find(lines, "To:"), "To: \"To One\" <to@example.com>");
    // SmallMessage gives this recipient no display name, so the address stands alone.
    EXPECT_EQ(Find(lines, "CC:"), "CC: cc@example.com");
    EXPECT_EQ(Find(lines, "BCC:"), "(none)");
    EXPECT_EQ(Find(lines, "MIME-Version:"), "MIME-Version: 1.0");
    // Sent to 127.0.0.1: the domain is the text after the first dot.
    std::string id = Find(lines, "Message-ID:");
    // The 13 characters are the header name, the colon, the space and the opening bracket. The
    // part between them and the domain is left uncompared.
    EXPECT_EQ(id.substr(0, 13), "Message-ID: <");
    EXPECT_EQ(id.substr(id.size() - 7), "@0.0.1>") << id;
}

} // namespace
