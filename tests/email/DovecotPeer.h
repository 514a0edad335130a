// A real POP3 server for the mail client's tests: Dovecot (Debian's dovecot-pop3d, which
// test.sh installs), run in the foreground from a folder of its own on 127.0.0.1 and a free
// port, without TLS, with plain and APOP logons for one user whose Maildir the test fills
// directly. Dovecot's master runs as root (it switches to the mail user for each session);
// its own processes run as Debian's dovecot and dovenull users, the mailbox as nobody.
#pragma once

#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Vantrel::Email::Testing {

class DovecotPeer {
public:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "Secret-7";
    static constexpr const char* kProgram = "/usr/sbin/dovecot";
    // The mailbox owner: nobody, so that the sessions run unprivileged.
    static constexpr int kMailId = 65534;

    DovecotPeer() {
        namespace fs = std::filesystem;
        std::string pattern = "/tmp/zq-dovecot.XXXXXX";
        m_folder = ::mkdtemp(pattern.data());
        // Dovecot's unprivileged processes pass through the folder.
        fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        fs::create_directories(m_folder / "state");
        for (const char* sub : {"new", "cur", "tmp"})
            fs::create_directories(Maildir() / sub);
        Own(m_folder / "mail");
        Own(Maildir());
        for (const char* sub : {"new", "cur", "tmp"})
            Own(Maildir() / sub);

        const std::string home = (m_folder / "mail" / kUser).string();
        Write(m_folder / "passwd", std::string(kUser) + ":{PLAIN}" + kPassword + ":" +
                                       std::to_string(kMailId) + ":" + std::to_string(kMailId) +
                                       "::" + home + "::\n");
        m_port = FreeLoopbackPort();
        std::string config = R"(base_dir = @FOLDER@/run
state_dir = @FOLDER@/state
log_path = @FOLDER@/dovecot.log
protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain apop
auth_failure_delay = 0
default_internal_user = dovecot
default_login_user = dovenull
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN @FOLDER@/passwd
}
userdb {
  driver = passwd-file
  args = @FOLDER@/passwd
}
# Without the penalty socket, repeated failed logons are not slowed down.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = @PORT@
  }
}
)";
        Replace(config, "@FOLDER@", m_folder.string());
        Replace(config, "@PORT@", std::to_string(m_port));
        Write(m_folder / "dovecot.conf", config);
        Start();
    }
    DovecotPeer(const DovecotPeer&) = delete;
    DovecotPeer& operator=(const DovecotPeer&) = delete;
    ~DovecotPeer() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // True once the server takes connections; otherwise Problem says why not.
    bool IsRunning() const { return m_running; }
    const std::string& Problem() const { return m_problem; }
    int Port() const { return m_port; }

    // Puts a message (its text as stored, CR LF line ends) into the user's Maildir as a new
    // message. Messages are numbered in the order they are put in.
    void Deliver(const std::string& text) {
        namespace fs = std::filesystem;
        ++m_delivered;
        // Dovecot numbers new messages by the time at the front of their file name.
        const std::string name = std::to_string(1000000000 + m_delivered) + ".M" +
                                 std::to_string(m_delivered) + "P" + std::to_string(::getpid()) +
                                 ".zqtest";
        const fs::path staged = Maildir() / "tmp" / name;
        Write(staged, text);
        Own(staged);
        fs::rename(staged, Maildir() / "new" / name);
    }

    std::string Log() const { return Read(m_folder / "dovecot.log"); }
    // Waits until the server's log holds the text; false after the time.
    bool WaitForLog(const std::string& text,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Log().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::filesystem::path Maildir() const { return m_folder / "mail" / kUser / "Maildir"; }

    static void Replace(std::string& text, const std::string& mark, const std::string& value) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), value);
    }
    static void Own(const std::filesystem::path& path) {
        EXPECT_EQ(::chown(path.c_str(), kMailId, kMailId), 0) << path;
    }
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Start() {
        if (::access(kProgram, X_OK) != 0) {
            m_problem = std::string(kProgram) + " is missing (test.sh installs dovecot-pop3d)";
            return;
        }
        const std::string config = (m_folder / "dovecot.conf").string();
        const std::string output = (m_folder / "output.txt").string();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(kProgram, kProgram, "-F", "-c", config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready when the port answers; given up when the program ends first.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_problem = "dovecot ended at start: " + Read(output) + Log();
                return;
            }
            int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool answered =
                ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(probe);
            if (answered) {
                m_running = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_problem = "dovecot did not take connections on port " + std::to_string(m_port) + ": " +
                    Read(output) + Log();
    }

    // The server and every process it started go at once: the test has read what it needs,
    // and an orderly shutdown takes Dovecot seconds.
    void Stop() {
        if (m_pid <= 0)
            return;
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    std::filesystem::path m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
    bool m_running = false;
    std::string m_problem;
    int m_delivered = 0;
};

} // namespace Vantrel::Email::Testing
