/*
 * Plays a table of steps to one client over a loopback socket. The constructor listens before it
 * starts the thread, so a client can connect as soon as it returns. Run takes one connection and,
 * step by step, reads through ReadLine and Fill, answers through SendAll and records misfits with
 * Note. The connection and m_pending belong to that thread, while the lists and flags that tests
 * read are guarded by m_mutex. A byte in the stop pipe wakes the thread from its polls, which lets
 * the destructor join it.
 */
#include "email/ScriptedPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <strings.h>

namespace Vantrel::Email::Testing {

namespace {

// Waits until fd is readable or the stop pipe is; true for fd.
bool WaitReadable(int fd, int stop) {
    pollfd watch[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(watch, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // Stopping wins over data that is ready at the same moment.
        if (ready < 0 || (watch[1].revents & POLLIN))
            return false;
        // A hang-up or error counts too, not just POLLIN: the recv or accept that follows then
        // reports it.
        if (watch[0].revents)
            return true;
    }
}

// The length check comes first, so a line shorter than the prefix is no match: "quit" fits "QUIT",
// "QUI" does not.
bool StartsWithNoCase(const std::string& line, const std::string& prefix) {
    return line.size() >= prefix.size() &&
           ::strncasecmp(line.data(), prefix.data(), prefix.size()) == 0;
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    return shown;
}

} // namespace

ScriptedPeer::ScriptedPeer(std::vector<PeerStep> script) : m_script(std::move(script)) {
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("scripted peer: no pipe");
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which getsockname reads back below, so several
    // peers can run side by side.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when a constructor throws, so what is open is closed here.
        if (m_listener >= 0)
            ::close(m_listener);
        ::close(m_stopPipe[0]);
        ::close(m_stopPipe[1]);
        throw std::runtime_error("scripted peer: cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    // Started last, since Run uses the listener and the pipe set up above.
    m_thread = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer() {
    char stop = 1;
    // Without this byte join could wait forever on a thread sitting in poll. Nobody reads it, so
    // the pipe stays readable and later waits end at once too.
    [[maybe_unused]] ssize_t written = ::write(m_stopPipe[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

void ScriptedPeer::Run() {
    if (!WaitReadable(m_listener, m_stopPipe[0]))
        return;
    m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_connection < 0)
        return;

    // After the loop, an index at or past the script's size means it was played to its end; open
    // means the client must still be watched for extra lines.
    bool open = true;
    size_t index = 0;
    for (; open && index < m_script.size(); ++index) {
        const PeerStep& step = m_script[index];
        if (step.expect == kDataBlock) {
            std::string body;
            std::string line;
            bool ended = false;
            while (ReadLine(line)) {
                if (line == ".") {
                    ended = true;
                    break;
                }
                body += line;
                body += "\r\n";
            }
            {
                std::lock_guard lock(m_mutex);
                m_bodies.push_back(body);
            }
            if (!ended) {
                Note("step " + std::to_string(index) + ": the connection ended inside a body");
                open = false;
                break;
            }
        } else if (!step.expect.empty()) {
            std::string line;
            if (!ReadLine(line)) {
                Note("step " + std::to_string(index) + ": the connection ended before \"" +
                     step.expect + "\"");
                open = false;
                break;
            }
            {
                std::lock_guard lock(m_mutex);
                // Stored before the comparison, so a line that does not fit is in Lines as well.
                m_lines.push_back(line);
            }
            if (!StartsWithNoCase(line, step.expect)) {
                Note("step " + std::to_string(index) + ": expected \"" + step.expect +
                     "\", got \"" + Printable(line) + "\"");
                open = false;
                break;
            }
        }
        if (!step.reply.empty()) {
            std::string out;
            if (step.raw) {
                out = step.reply;
            } else {
                // Splits at "\n": for "a\nbc" the first round sends "a", the second starts at 2,
                // finds no further break and sends the rest, "bc".
                size_t start = 0;
                for (;;) {
                    size_t end = step.reply.find('\n', start);
                    out += step.reply.substr(start, end - start);
                    out += "\r\n";
                    if (end == std::string::npos)
                        break;
                    start = end + 1;
                }
            }
            SendAll(out);
        }
        if (step.then == PeerAction::Close) {
            open = false;
            // Marks the script as played to its end even when steps are left over.
            index = m_script.size();
            break;
        }
        if (step.then == PeerAction::Silence) {
            // Listen only: what the client still says is kept, none of it is a mismatch.
            {
                std::lock_guard lock(m_mutex);
                m_completed = true;
            }
            m_changed.notify_all();
            std::string line;
            while (ReadLine(line)) {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(line);
            }
            open = false;
            index = m_script.size();
            break;
        }
    }
    if (index >= m_script.size()) {
        std::lock_guard lock(m_mutex);
        m_completed = true;
    }
    m_changed.notify_all();
    // The script is over: whatever else the client says is unexpected, and the first such
    // line ends the connection, so that a client waiting for a reply fails at once.
    std::string line;
    if (open && ReadLine(line)) {
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        }
        Note("after the script: \"" + Printable(line) + "\"");
    }
    ::shutdown(m_connection, SHUT_RDWR);
    ::close(m_connection);
    {
        std::lock_guard lock(m_mutex);
        // Set after the last line and note are stored, so a test that WaitClosed lets go finds the
        // lists final.
        m_closed = true;
    }
    m_changed.notify_all();
}

bool ScriptedPeer::Fill() {
    if (!WaitReadable(m_connection, m_stopPipe[0]))
        return false;
    char buffer[8192];
    ssize_t count;
    do {
        count = ::recv(m_connection, buffer, sizeof buffer, 0);
    } while (count < 0 && errno == EINTR);
    // Zero means the client closed, a negative count an error such as a reset; both end the
    // reading.
    if (count <= 0)
        return false;
    m_pending.append(buffer, static_cast<size_t>(count));
    std::lock_guard lock(m_mutex);
    m_raw.append(buffer, static_cast<size_t>(count));
    return true;
}

bool ScriptedPeer::ReadLine(std::string& line) {
    size_t end;
    // One recv may bring part of a line or several lines; what follows the first line end stays in
    // m_pending for the next call.
    while ((end = m_pending.find('\n')) == std::string::npos) {
        if (!Fill()) {
            if (m_pending.empty())
                return false;
            line = std::move(m_pending); // a last line without its line end
            m_pending.clear();
            return true;
        }
    }
    // For "QUIT\r\n" end is 5 and the length 4. A bare "\n" gives end 0, where there is no
    // character before it to look at.
    size_t length = end > 0 && m_pending[end - 1] == '\r' ? end - 1 : end;
    line.assign(m_pending, 0, length);
    m_pending.erase(0, end + 1);
    return true;
}

bool ScriptedPeer::SendAll(const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // May take just part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
        // hung up into an error return instead of a signal that would kill the test program.
        ssize_t count = ::send(m_connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

void ScriptedPeer::Note(const std::string& mismatch) {
    // Takes the lock itself, so callers must have released m_mutex first; it cannot be locked
    // twice by one thread.
    std::lock_guard lock(m_mutex);
    m_mismatches.push_back(mismatch);
}

std::vector<std::string> ScriptedPeer::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> ScriptedPeer::Bodies() const {
    std::lock_guard lock(m_mutex);
    return m_bodies;
}

std::string ScriptedPeer::Raw() const {
    std::lock_guard lock(m_mutex);
    return m_raw;
}

std::vector<std::string> ScriptedPeer::Mismatches() const {
    std::lock_guard lock(m_mutex);
    return m_mismatches;
}

bool ScriptedPeer::Completed() const {
    std::lock_guard lock(m_mutex);
    return m_completed;
}

bool ScriptedPeer::WaitClosed(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    // The condition is tested before waiting, so an earlier close returns at once, and a wake-up
    // for m_completed alone does not end the wait.
    return m_changed.wait_for(lock, limit, [this] { return m_closed; });
}

} // namespace Vantrel::Email::Testing
