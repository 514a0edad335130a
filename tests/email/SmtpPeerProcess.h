// Debian's aiosmtpd as a real SMTP server for tests and benchmarks: smtp_peer.py run in a
// process of its own on a free loopback port, storing every message it takes in a Maildir
// of a fresh temporary folder; read_mail.py reads a stored message back with Python's parser.
//
// Construction returns once the server listens (it prints its port when it does). The server
// ends when this object closes its standard input, and the folder goes with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifndef ZQ_SOURCE_DIR
#error "ZQ_SOURCE_DIR names the source tree, where the peer's scripts are"
#endif

namespace Vantrel::Email::Testing {

class SmtpPeerProcess {
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    // port 0: a free one.
    explicit SmtpPeerProcess(int port = 0) {
        char pattern[] = "/tmp/zq-smtp-peer.XXXXXX";
        if (!::mkdtemp(pattern))
            throw std::runtime_error("no temporary folder for the SMTP peer");
        m_folder = pattern;
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes for the SMTP peer");
        std::string script = std::string(ZQ_SOURCE_DIR) + "/tests/email/smtp_peer.py";
        std::string maildir = Maildir();
        std::string portText = std::to_string(port);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl(kPython, kPython, script.c_str(), maildir.c_str(), portText.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        // The first line is the port; the end of the output first means the peer failed.
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        m_port = line.empty() ? 0 : std::stoi(line);
        if (m_port <= 0) {
            Stop();
            throw std::runtime_error(
                "the SMTP peer did not start (is python3-aiosmtpd installed?)");
        }
    }
    SmtpPeerProcess(const SmtpPeerProcess&) = delete;
    SmtpPeerProcess& operator=(const SmtpPeerProcess&) = delete;
    ~SmtpPeerProcess() {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    int Port() const { return m_port; }
    std::string Maildir() const { return m_folder + "/Maildir"; }

    // The files of the stored messages, in the order they came.
    std::vector<std::string> Messages() const {
        std::vector<std::string> files;
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(Maildir() + "/new", missing))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Waits until the peer holds at least count messages; false after the time.
    bool WaitForMessages(size_t count, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (Messages().size() < count) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void RemoveMessages() const {
        for (const std::string& file : Messages())
            std::filesystem::remove(file);
    }

    static std::string ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What read_mail.py reports of a stored message, one item a line.
    static std::vector<std::string> Parse(const std::string& file) {
        std::string command =
            std::string(kPython) + " " + ZQ_SOURCE_DIR + "/tests/email/read_mail.py '" + file + "'";
        std::vector<std::string> lines;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return lines;
        std::string line;
        int c;
        while ((c = std::fgetc(pipe)) != EOF) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        ::pclose(pipe);
        return lines;
    }

    // What the parser found out of standard in the stored message ("defect: PATH NAME" lines);
    // empty for a well-formed one.
    static std::vector<std::string> Defects(const std::string& file) {
        std::vector<std::string> found;
        for (const std::string& line : Parse(file))
            if (line.compare(0, 8, "defect: ") == 0)
                found.push_back(line);
        return found;
    }

    // The decoded bytes of the stored message's part at the path ("0", "0.1", ...); empty when
    // the message has no such part.
    static std::string PartBody(const std::string& file, const std::string& path) {
        const std::string prefix = "body: " + path + " ";
        for (const std::string& line : Parse(file)) {
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string bytes;
            for (size_t i = prefix.size(); i + 1 < line.size(); i += 2)
                bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            return bytes;
        }
        return std::string();
    }

private:
    void Stop() {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }

    std::string m_folder;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
};

} // namespace Vantrel::Email::Testing
