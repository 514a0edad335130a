// A mail server for tests that plays a script: a loopback TCP listener on a port of its own,
// served by one thread that takes one connection and walks a table of steps. Each step may
// first read what the client sends (a line starting with a given prefix, or a message body up to
// its lone dot), then sends its reply lines, then goes on, closes the connection or falls silent.
// Everything the client sends is kept for the test to check. It serves SMTP and POP3 scripts
// alike: the peer knows nothing of either dialogue.
//
//     ScriptedPeer peer({
//         {"", "220 mail.test ready"},
//         {"EHLO", "250-mail.test\n250 SIZE 1000"},
//         {"MAIL FROM:", "250 OK"},
//         {"RCPT TO:", "550 no such user"},
//         {"QUIT", "221 bye", PeerAction::Close},
//     });
//     ... connect the client to peer.Port() ...
//     EXPECT_EQ(peer.Mismatches(), std::vector<std::string>{});
//
// The peer never waits on a clock: a step that reads waits until the client sends, closes, or
// the peer is destroyed. A test of a silent server relies on the client's own time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vantrel::Email::Testing {

// What the peer does once a step's reply is sent.
enum class PeerAction {
    Continue, // on to the next step
    Close,    // close the connection (the rest of the script is not played)
    Silence,  // send nothing more and only listen, until the client closes
};

struct PeerStep {
    // What is read before replying: empty reads nothing; kDataBlock reads a message body up to
    // and including the line "."; anything else reads one line, which must start with this
    // text (compared without regard to case). A line that does not is a mismatch: it is
    // recorded and the connection closed.
    std::string expect;
    // The lines sent, separated by "\n"; each goes out with CR LF. Empty sends nothing.
    std::string reply;
    PeerAction then = PeerAction::Continue;
    // The reply is sent exactly as given, without line ends added (for broken servers).
    bool raw = false;
};

class ScriptedPeer {
public:
    // The expectation that reads a message body (SMTP DATA) rather than one line.
    static inline const std::string kDataBlock = std::string("\x01") + "data block";

    // Listens on 127.0.0.1 at once; the script starts when a client connects. (A script of one
    // step is written std::vector<PeerStep>{{...}}: a bare brace pair is ambiguous there.)
    explicit ScriptedPeer(std::vector<PeerStep> script);
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    // Stops the thread wherever it waits and closes the sockets.
    ~ScriptedPeer();

    int Port() const { return m_port; }

    // The lines the client sent, without their line ends, in order; the lines of a message
    // body are not among them (see Bodies).
    std::vector<std::string> Lines() const;
    // Each message body read by a kDataBlock step, exactly as it came (dot-stuffing and CR LF
    // kept), without the closing ".\r\n".
    std::vector<std::string> Bodies() const;
    // Every byte the client sent.
    std::string Raw() const;
    // The steps that did not get what they expected, and a line that came after the script
    // had ended (the peer then closes); empty when the client followed the script.
    std::vector<std::string> Mismatches() const;
    // True once the script has been played to its end (a step that closes or falls silent
    // counts as the end).
    bool Completed() const;
    // Waits until the connection is over (closed by either side), at most the given time;
    // true when it is. For tests that check the client hung up.
    bool WaitClosed(std::chrono::milliseconds limit) const;

private:
    void Run();
    // One line from the client into line (without its line end); false when the connection
    // ended or the peer is stopping.
    bool ReadLine(std::string& line);
    // Waits for more bytes from the client; false when it closed or the peer is stopping.
    bool Fill();
    bool SendAll(const std::string& data);
    void Note(const std::string& mismatch);

    std::vector<PeerStep> m_script;
    int m_listener = -1;
    int m_connection = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::string m_pending; // received and not yet taken as a line

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_bodies;
    std::string m_raw;
    std::vector<std::string> m_mismatches;
    bool m_completed = false;
    bool m_closed = false;

    std::thread m_thread;
};

} // namespace Vantrel::Email::Testing
