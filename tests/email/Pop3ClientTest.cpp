// The POP3 client against the scripted peer: the logon choices, the error codes and texts, the
// message numbers on the wire and the reading of a message up to its closing line.
#include "email/POP3.h"

#include "email/MailExceptions.h"
#include "email/ScriptedPeer.h"
#include "server/http/SocketTestSupport.h"

#include "email/MailTestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vantrel::Email::Testing;
using namespace std::chrono_literals;
using Vantrel::Email::POP3Exception;

using mailtest::Utf8;

namespace {

// The example of RFC 1939: this greeting and the secret "tanstaaf" give this digest.
const std::string kStampedGreeting = "+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us>";
// The digest covers the timestamp with its angle brackets and then the password, so another
// greeting or secret in the tests needs another digest here.
const std::string kApop = "APOP mrose c4c9334bac560ecc979e58001b3e22fb";
const std::string kPlainGreeting = "+OK POP3 server ready";

// Code and text are kept after the exception is gone, the text as UTF-8 so that tests can compare
// it with plain literals.
struct Failure {
    int code = 0;
    std::string message;
};

// The POP3Exception the action raises; code 0 when it raises none.
Failure FailureOf(const std::function<void()>& action) {
    // Another type of exception is not caught here: it leaves the function and fails the test that
    // called it.
    try {
        action();
    } catch (const POP3Exception& failure) {
        return {failure.GetCode(), Utf8(failure.GetMessage())};
    }
    return {};
}

// A peer that greets, takes USER and PASS and then plays the steps given.
std::vector<PeerStep> AfterLogon(std::vector<PeerStep> steps) {
    // Mismatch notes count the steps of the joined script from 0, so the first step a test hands
    // in appears there as step 3.
    std::vector<PeerStep> script{
        {"", kPlainGreeting}, {"USER mrose", "+OK"}, {"PASS tanstaaf", "+OK"}};
    script.insert(script.end(), steps.begin(), steps.end());
    return script;
}

// A client logged on to a scripted peer.
struct Session {
    // Connect plays the three logon steps, so a test body starts in session; a logon that fails
    // throws out of the constructor.
    explicit Session(std::vector<PeerStep> steps)
        : peer(AfterLogon(std::move(steps))), client(u"127.0.0.1", peer.Port()) {
        client.Connect(u"mrose", u"tanstaaf");
    }
    // The lines the client sent, once it has hung up.
    std::vector<std::string> LinesAfterQuit() {
        client.Quit();
        // The peer reports the close after it has stored the last line. Without this wait QUIT
        // might still be on its way when the lists are read.
        EXPECT_TRUE(peer.WaitClosed(5s));
        EXPECT_EQ(peer.Mismatches(), std::vector<std::string>{});
        return peer.Lines();
    }

    // Must stay declared before client: members are built in this order and client needs the port.
    // They are destroyed in reverse, so the client hangs up while the peer still runs.
    ScriptedPeer peer;
    POP3 client;
};

TEST(Pop3Client, TheGreetingAndTheModeChooseBetweenApopAndUserAndPass) {
    struct Case {
        std::string greeting;
        int mode;
        std::vector<std::string> commands;
    };
    // Mode 0 goes by the greeting: APOP with a timestamp, USER and PASS without. Mode 1 takes USER
    // and PASS even when a timestamp is there, mode 2 takes APOP.
    const std::vector<Case> cases = {
        {kStampedGreeting, 0, {kApop}},
        {kStampedGreeting, 2, {kApop}},
        {kStampedGreeting, 1, {"USER mrose", "PASS tanstaaf"}},
        {kPlainGreeting, 0, {"USER mrose", "PASS tanstaaf"}},
        // A "<" without a ">" after it is no timestamp.
        {"+OK ready <1896.697170952", 0, {"USER mrose", "PASS tanstaaf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.greeting + " mode " + std::to_string(c.mode));
        std::vector<PeerStep> script{{"", c.greeting}};
        // The steps match just the first five characters, such as "APOP " or "USER ". A wrong
        // digest or name therefore does not break off the dialogue but shows up when the full
        // lines are compared below.
        for (const std::string& command : c.commands)
            script.push_back({command.substr(0, 5), "+OK welcome"});
        script.push_back({"QUIT", "+OK bye"});
        ScriptedPeer peer(script);
        POP3 client(u"127.0.0.1", peer.Port());
        // Has to come before Connect, which chooses and sends the logon commands.
        client.SetAuthMode(c.mode);
        client.Connect(u"mrose", u"tanstaaf");
        EXPECT_TRUE(client.IsInSession());
        client.Quit();
        EXPECT_FALSE(client.IsInSession());
        ASSERT_TRUE(peer.WaitClosed(5s));
        std::vector<std::string> expected = c.commands;
        expected.push_back("QUIT");
        EXPECT_EQ(peer.Lines(), expected);
        EXPECT_EQ(peer.Mismatches(), std::vector<std::string>{});
    }
}

TEST(Pop3Client, ModeTwoWithoutATimestampFailsBeforeAnyCommand) {
    ScriptedPeer peer(std::vector<PeerStep>{{"", kPlainGreeting}});
    {
        // The inner block destroys the client before the peer is asked, so no connection of its
        // own can hold up WaitClosed.
        POP3 client(u"127.0.0.1", peer.Port());
        client.SetAuthMode(2);
        Failure failure = FailureOf([&] { client.Connect(u"mrose", u"tanstaaf"); });
        EXPECT_EQ(failure.code, 900);
        EXPECT_EQ(failure.message, "The POP3 server does not support encrypted authentication");
        EXPECT_FALSE(client.IsInSession());
    }
    ASSERT_TRUE(peer.WaitClosed(5s));
    // Raw holds the received bytes whether or not they form a line, so part of a command would
    // show as well.
    EXPECT_EQ(peer.Raw(), "");
}

// Sent as it stands, the first user name would end the USER line early and the server would take
// "DELE 1" for a command of its own.
TEST(Pop3Client, ALineBreakInTheLogOnIsRefusedBeforeTheServerIsReached) {
    for (const char16_t* user : {u"mrose\r\nDELE 1", u"mrose"}) {
        // Puts the break in one field at a time. In the first name user[5] is the "\r" after
        // "mrose", so the password is good; in the second it is the closing zero, so the password
        // gets the "\n".
        const char16_t* password = user[5] ? u"tanstaaf" : u"tan\nstaaf";
        ScriptedPeer peer(std::vector<PeerStep>{{"", kPlainGreeting}});
        POP3 client(u"127.0.0.1", peer.Port());
        Failure failure = FailureOf([&] { client.Connect(user, password); });
        EXPECT_EQ(failure.code, 900);
        EXPECT_EQ(failure.message,
                  "Could not authenticate: the user name or password holds a line break");
        EXPECT_FALSE(client.IsInSession());
        EXPECT_EQ(peer.Raw(), "");
    }
}

TEST(Pop3Client, ARefusedLogOnNamesTheServersAnswerButNeverThePassword) {
    const std::string refusal = "-ERR [AUTH] Authentication failed.";
    // One script for each command at which a logon can be refused. The first reply ends in two
    // blanks, yet the same text is expected for all three, so the reply has to be trimmed.
    const std::vector<std::vector<PeerStep>> scripts = {
        {{"", kPlainGreeting}, {"USER", refusal + "  "}},
        {{"", kPlainGreeting}, {"USER", "+OK"}, {"PASS", refusal}},
        {{"", kStampedGreeting}, {"APOP", refusal}},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.back().expect);
        ScriptedPeer peer(script);
        POP3 client(u"127.0.0.1", peer.Port());
        Failure failure = FailureOf([&] { client.Connect(u"mrose", u"tanstaaf"); });
        EXPECT_EQ(failure.code, 900);
        EXPECT_EQ(failure.message, "Could not authenticate: " + refusal);
        EXPECT_FALSE(client.IsInSession());
        // A refused logon leaves no session behind: Count fails with 901, the code for a call
        // outside a session.
        EXPECT_EQ(FailureOf([&] { client.Count(nullptr); }).code, 901);
    }
}

TEST(Pop3Client, AGreetingThatIsNotOkIsRaisedAsItCame) {
    ScriptedPeer peer(std::vector<PeerStep>{{"", "-ERR too many connections  "}});
    POP3 client(u"127.0.0.1", peer.Port());
    Failure failure = FailureOf([&] { client.Connect(u"mrose", u"tanstaaf"); });
    EXPECT_EQ(failure.code, 902);
    // Unlike a refused command, the greeting is not trimmed: the two blanks stay, and so does the
    // CR LF that the peer adds to the line.
    EXPECT_EQ(failure.message, "-ERR too many connections  \r\n");
}

TEST(Pop3Client, ASilentServerRunsIntoTheGreetingWait) {
    // With nothing to read and nothing to send, the step accepts the client and leaves it waiting
    // for a greeting.
    ScriptedPeer peer(std::vector<PeerStep>{{"", "", PeerAction::Silence}});
    POP3 client(u"127.0.0.1", peer.Port());
    EXPECT_EQ(client.GetGreetingWait(), 30000);
    // Shortened so that the test does not sit through the default wait checked above.
    client.SetGreetingWait(150);
    Failure failure = FailureOf([&] { client.Connect(u"mrose", u"tanstaaf"); });
    EXPECT_EQ(failure.code, 902);
    EXPECT_EQ(failure.message,
              "The POP3 server did not send a greeting within the specified timeout period");
}

TEST(Pop3Client, AServerThatCannotBeReachedIs903) {
    POP3 client(u"127.0.0.1", FreeLoopbackPort());
    Failure failure = FailureOf([&] { client.Connect(u"mrose", u"tanstaaf"); });
    // A failed connection has its own code, apart from the 902 of a bad or missing greeting.
    EXPECT_EQ(failure.code, 903);
    EXPECT_EQ(failure.message, "Could not connect to mail server");
}

TEST(Pop3Client, StatGivesTheCountAndTheSizeWhereTheServerSaysIt) {
    struct Case {
        std::string reply;
        int count;
        int size;
    };
    // A number the reply leaves out reads as 0, "+ok" is as good as "+OK", and words after the
    // second number are ignored: "+ok 7 99 extra" gives 7 and 99.
    const std::vector<Case> cases = {
        {"+OK 3 1234", 3, 1234},
        {"+OK 2", 2, 0},
        {"+ok 7 99 extra", 7, 99},
        {"+OK", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // STAT stands twice because each call of Count asks the server again, once with a place
        // for the size and once with null.
        Session session({{"STAT", c.reply}, {"STAT", c.reply}, {"QUIT", "+OK"}});
        // Starts at -1 so that an expected size of 0 proves that Count wrote it.
        int size = -1;
        EXPECT_EQ(session.client.Count(&size), c.count);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(session.client.Count(nullptr), c.count);
        session.LinesAfterQuit();
    }

    Session refused(std::vector<PeerStep>{{"STAT", "-ERR mailbox locked "}});
    int size = -1;
    Failure failure = FailureOf([&] { refused.client.Count(&size); });
    // A refused STAT raises 903, not the 904 of the commands that name a message.
    EXPECT_EQ(failure.code, 903);
    EXPECT_EQ(failure.message, "POP3::Count - Invalid response from STAT: -ERR mailbox locked");
}

TEST(Pop3Client, OutsideASessionEveryMailboxOperationRaises901) {
    const std::vector<std::pair<std::string, std::function<void(POP3&)>>> operations = {
        {"POP3::Count - Not in session", [](POP3& c) { c.Count(nullptr); }},
        {"POP3::operator[] - Not in session", [](POP3& c) { c[0]; }},
        {"POP3::operator[] - Not in session", [](POP3& c) { c.GetMessage(0); }},
        {"POP3::MessageLength() - Not in session", [](POP3& c) { c.MessageLength(0); }},
        {"POP3::DeleteMessage() - Not in session", [](POP3& c) { c.DeleteMessage(0); }},
    };
    // The three clients cover the ways to be outside a session: never connected, ended by Quit and
    // cut by Disconnect.
    POP3 never(u"127.0.0.1", 110);
    Session ended(std::vector<PeerStep>{{"QUIT", "+OK"}});
    ended.LinesAfterQuit();
    Session cut({});
    cut.client.Disconnect();
    for (POP3* client : {&never, &ended.client, &cut.client}) {
        for (const auto& [message, operation] : operations) {
            SCOPED_TRACE(message);
            Failure failure = FailureOf([&] { operation(*client); });
            EXPECT_EQ(failure.code, 901);
            EXPECT_EQ(failure.message, message);
        }
        // Leaving a session that is not there does nothing.
        client->Quit();
        client->Disconnect();
    }
}

TEST(Pop3Client, RefusedRetrListAndDeleRaise904WithTheTrimmedReply) {
    const std::vector<std::pair<std::string, std::function<void(POP3&)>>> operations = {
        {"RETR 1", [](POP3& c) { c[0]; }},
        {"LIST 1", [](POP3& c) { c.MessageLength(0); }},
        {"DELE 1", [](POP3& c) { c.DeleteMessage(0); }},
    };
    // Matched to operations by index, so a new case goes to the same place in both tables.
    const std::vector<std::string> messages = {
        "POP3::operator[] - -ERR no such message",
        "POP3::MessageLength() - -ERR no such message",
        "POP3::DeleteMessage() - -ERR no such message",
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].first);
        // The blank in front and the tab behind must not hide the refusal and must be gone from
        // the text. In "- -ERR" the first dash is the client's, the second the server's.
        Session session({{operations[i].first, " -ERR no such message\t"}, {"QUIT", "+OK"}});
        Failure failure = FailureOf([&] { operations[i].second(session.client); });
        EXPECT_EQ(failure.code, 904);
        EXPECT_EQ(failure.message, messages[i]);
        // The session goes on after a refusal.
        EXPECT_TRUE(session.client.IsInSession());
        session.LinesAfterQuit();
    }
}

TEST(Pop3Client, MessageNumbersOnTheWireCountFromOne) {
    Session session({
        {"LIST 5", "+OK 5 1234"},
        {"LIST 1", "+OK 1"},
        {"DELE 1", "+OK marked"},
        {"DELE 10", "+OK marked"},
        {"QUIT", "+OK"},
    });
    // Index 4 goes out as LIST 5, and the length is the second number of the reply, not the 5 that
    // repeats the message number.
    EXPECT_EQ(session.client.MessageLength(4), 1234);
    // The reply "+OK 1" names the message but gives no size, which reads as 0.
    EXPECT_EQ(session.client.MessageLength(0), 0);
    session.client.DeleteMessage(0);
    session.client.DeleteMessage(9);
    // The peer compares beginnings, so its step "DELE 1" would also accept "DELE 10". Comparing
    // the whole lines pins the exact numbers.
    EXPECT_EQ(session.LinesAfterQuit(),
              (std::vector<std::string>{"USER mrose", "PASS tanstaaf", "LIST 5", "LIST 1", "DELE 1",
                                        "DELE 10", "QUIT"}));
}

TEST(Pop3Client, AMessageIsUnstuffedAndEndsOnlyAtADotWithCrLf) {
    // A line that begins with a dot travels with one more in front: "..two dots" stands for ".two
    // dots" and ".." for ".". The ".\n" has no CR, so it belongs to the text and does not end it.
    const std::string wire = "+OK 97 octets\r\n"
                             "Subject: Dots\r\n"
                             "\r\n"
                             "first\r\n"
                             "..two dots\r\n"
                             ".\n"
                             "still inside\r\n"
                             "..\r\n"
                             "last\r\n"
                             ".\r\n";
    // Sent raw to keep the bare line feed after the lone dot. The normal way would send CR LF
    // there and so end the message early.
    Session session(
        {{"RETR 1", wire, PeerAction::Continue, true}, {"STAT", "+OK 1 97"}, {"QUIT", "+OK"}});
    VMimeMessagePtr message = session.client[0];
    ASSERT_NE(message.Get(), nullptr);
    const std::string body = message->GetRootPart().GetBody().GetText();
    EXPECT_NE(body.find("first\r\n.two dots\r\n.\nstill inside\r\n.\r\nlast"), std::string::npos)
        << body;
    // Reading stopped at the closing line: the next reply is the one to STAT.
    EXPECT_EQ(session.client.Count(nullptr), 1);
    session.LinesAfterQuit();
}

TEST(Pop3Client, QuitHangsUpAtOnceAndDisconnectSaysNothing) {
    {
        // The reply to QUIT never comes: the client does not wait for it.
        Session session(std::vector<PeerStep>{{"QUIT", "", PeerAction::Silence}});
        session.client.Quit();
        // A silent peer goes on listening until the client closes, so a close seen here is the
        // client's doing.
        EXPECT_TRUE(session.peer.WaitClosed(5s));
        EXPECT_EQ(session.peer.Lines().back(), "QUIT");
    }
    {
        // The empty step keeps the peer listening after the logon, so a QUIT from Disconnect would
        // land in Lines and break the comparison below.
        Session session(std::vector<PeerStep>{{"", "", PeerAction::Silence}});
        session.client.Disconnect();
        EXPECT_FALSE(session.client.IsInSession());
        EXPECT_TRUE(session.peer.WaitClosed(5s));
        EXPECT_EQ(session.peer.Lines(), (std::vector<std::string>{"USER mrose", "PASS tanstaaf"}));
    }
    // A client that goes away in session says QUIT.
    ScriptedPeer peer(AfterLogon(std::vector<PeerStep>{{"QUIT", "+OK"}}));
    {
        POP3 client(u"127.0.0.1", peer.Port());
        client.Connect(u"mrose", u"tanstaaf");
    }
    EXPECT_TRUE(peer.WaitClosed(5s));
    // Tells a QUIT from a bare hang-up: had the destructor just closed the socket, the QUIT step
    // would be unplayed and this false.
    EXPECT_TRUE(peer.Completed());
    EXPECT_EQ(peer.Mismatches(), std::vector<std::string>{});
}

TEST(Pop3Client, AConnectionLostInsideAMessageIsTheSocketsFailure) {
    // The reply goes out as two full lines and the connection closes without the lone dot, so the
    // client is still reading the message when it ends.
    Session session(
        std::vector<PeerStep>{{"RETR 1", "+OK\nSubject: cut short", PeerAction::Close}});
    // FailureOf does not fit here: the loss must arrive as a SocketException with its own code,
    // and a POP3Exception in its place is an error.
    try {
        session.client[0];
        ADD_FAILURE() << "no exception";
    } catch (const POP3Exception&) {
        ADD_FAILURE() << "a POP3Exception";
    } catch (const SocketException& failure) {
        EXPECT_EQ(failure.GetCode(), SOCKET_ERROR_CLOSED);
    }
}

} // namespace
