// qb_bridge_peer.py in a process of its own on a free loopback port. Construction returns once
// the peer listens (it prints its port when it does); the peer ends when this object closes its
// standard input.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#ifndef ZQ_SOURCE_DIR
#error "ZQ_SOURCE_DIR names the source tree, where the peer's script is"
#endif

// Runs the script as a child process with pipes on its standard input and output, reads the port
// from the first line it prints, and ends it by closing its input and waiting. The object owns the
// process and the pipe's writing end, so it can't be copied.
class QbBridgePeerProcess {
public:
    explicit QbBridgePeerProcess(const std::string& failInteractive = "") {
        int input[2], output[2];
        // O_CLOEXEC closes the originals at exec, while the dup2 copies stay open. Otherwise the
        // child would hold its own writing end and never see its input end.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes for the bridge peer");
        std::string script = std::string(ZQ_SOURCE_DIR) + "/tests/api/qb_bridge_peer.py";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execl("/usr/bin/python3", "/usr/bin/python3", script.c_str(), "--until-input-ends",
                    "--fail-interactive", failInteractive.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(output[0]);
        // "port 8123" gives 8123; an empty line, as after a failed exec, gives 0.
        m_port = line.rfind("port ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
        if (m_port <= 0) {
            // A throwing constructor runs no destructor, so the child is ended here.
            Stop();
            throw std::runtime_error("the bridge peer did not start");
        }
    }
    QbBridgePeerProcess(const QbBridgePeerProcess&) = delete;
    QbBridgePeerProcess& operator=(const QbBridgePeerProcess&) = delete;
    ~QbBridgePeerProcess() { Stop(); }

    int Port() const { return m_port; }

private:
    void Stop() {
        // Closing comes before waitpid, which would otherwise wait for a child still reading.
        if (m_input >= 0) {
            ::close(m_input);
            m_input = -1;
        }
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
};
