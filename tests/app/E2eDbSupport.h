// What the end-to-end tests on a live PostgreSQL share: a browser that keeps the cookies it is
// given and goes the first road of a new company (first-run setup, sign-in, the main page), and
// a program run in the background with its own environment (a script, nginx).
#pragma once

#include "server/E2eServerSupport.h"

#include <map>
#include <string>
#include <vector>

namespace e2e {

// Keeps every cookie an answer sets and sends them all back; each request asks the other end to
// close the connection (a proxy would otherwise keep it open). As a browser does, it names the
// port in Host, and a form it posts is one of the page it was given last: it carries that
// page's form token and names this server as its Origin.
class Browser {
public:
    explicit Browser(int port) : m_port(port) {}

    Response Get(const std::string& target) {
        return Keep(Exchange(m_port, "GET " + target + " HTTP/1.1\r\n" + Headers() + "\r\n"));
    }
    Response PostForm(const std::string& body) {
        const std::string form = body + "&formtoken=" + m_token;
        return Keep(Exchange(m_port, "POST /zq.exe HTTP/1.1\r\n" + Headers() +
                                         "Origin: http://127.0.0.1:" + std::to_string(m_port) +
                                         "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                         "Content-Length: " +
                                         std::to_string(form.size()) + "\r\n\r\n" + form));
    }
    // First-run setup with the password, then sign-in as admin; true when the main page then
    // greets admin.
    bool SetUpAndSignIn(const std::string& password) {
        Get("/zq.exe");
        PostForm("module=setup&passwords=1&%2AAdminPassword=" + password);
        return SignIn(password);
    }
    bool SignIn(const std::string& password) {
        Get("/zq.exe");
        PostForm("module=login&userid=admin&userpass=" + password);
        return IsSignedIn();
    }
    bool IsSignedIn() {
        return Get("/zq.exe?nextpage=main").body.find("<strong>admin</strong>") !=
               std::string::npos;
    }
    std::string CookieValue(const std::string& name) const {
        auto found = m_cookies.find(name);
        return found == m_cookies.end() ? std::string() : found->second;
    }
    // Every body received, for checks on what pages may not show.
    const std::string& Bodies() const { return m_bodies; }

private:
    std::string Headers() const {
        std::string cookies;
        for (const auto& [name, value] : m_cookies)
            cookies += (cookies.empty() ? "" : "; ") + name + "=" + value;
        return "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\nConnection: close\r\n" +
               (cookies.empty() ? "" : "Cookie: " + cookies + "\r\n");
    }
    Response Keep(Response answer) {
        for (const auto& [key, value] : answer.headers) {
            if (Lower(key) != "set-cookie")
                continue;
            const size_t equals = value.find('=');
            const size_t end = value.find(';');
            if (equals != std::string::npos)
                m_cookies[value.substr(0, equals)] = value.substr(equals + 1, end - equals - 1);
        }
        m_bodies += answer.body;
        m_token = FormTokenOf(answer.body);
        return answer;
    }

    int m_port;
    std::map<std::string, std::string> m_cookies;
    // The form token of the page given last (empty when it had no form).
    std::string m_token;
    std::string m_bodies;
};

// A program started in the background with more environment variables, its output in a file;
// ended with SIGTERM (then SIGKILL) when the object goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const fs::path& output) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<std::string> copies(arguments);
            std::vector<char*> argv;
            for (std::string& argument : copies)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    ~BackgroundProgram() { Stop(); }

    // Waits up to the time for the program to end by itself; its exit status, 128 + signal,
    // or -1 while it still runs (Wait(0ms) only looks).
    int Wait(std::chrono::milliseconds limit = 20s) {
        auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (m_pid > 0) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return m_status;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(20ms);
        }
        return m_pid > 0 ? -1 : m_status;
    }
    // Sends the signal to the program itself (not the processes it started).
    void Signal(int signal) {
        if (m_pid > 0)
            ::kill(m_pid, signal);
    }
    // SIGTERM, then up to the time for the end (then SIGKILL for all it started); its exit
    // status, 128 + signal, or -1 when it had to be killed.
    int Stop(std::chrono::milliseconds limit = 20s) {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        if (Wait(limit) != -1 || m_pid <= 0)
            return m_status;
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return m_status = -1;
    }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

// Waits until the file holds the text; false after the time, or as soon as the program that
// was to write it (when named) has ended.
inline bool WaitForText(const fs::path& file, const std::string& text,
                        std::chrono::milliseconds limit, BackgroundProgram* writer = nullptr) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        if (writer != nullptr && writer->Wait(0ms) != -1)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Waits until the port takes connections (a server logs that it listens just before it does);
// false after the time.
inline bool WaitForPort(int port, std::chrono::milliseconds limit = 10s) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int fd = Connect(port);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A fresh folder under /tmp that the postgres user may pass through (for a cluster in it).
inline fs::path OpenTemporaryFolder(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + ".XXXXXX";
    fs::path folder = ::mkdtemp(pattern.data());
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return folder;
}

} // namespace e2e
