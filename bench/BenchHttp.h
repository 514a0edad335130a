// The pieces of the benchmarks that run the server in their own process and talk HTTP to it
// over keep-alive connections: a free loopback port, a client connection, the server with its
// folder, and running a shell command.
#pragma once

#include "app/VApplicationServer.h"
#include "base/TextEncoding.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace BenchHttp {

namespace fs = std::filesystem;

// The address leaves the port at 0, so bind lets the system pick a free one and getsockname reads
// it back. The socket is closed again, so the port is not reserved and should be used at once.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class Connection {
public:
    explicit Connection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            throw std::runtime_error("cannot connect");
        // Sends small requests at once; otherwise the kernel may hold data back for an
        // acknowledgement and lengthen the measured times.
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    ~Connection() { ::close(m_fd); }
    // A copy would close the same socket a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One request and its answer (framed by Content-Length); the body.
    std::string Exchange(const std::string& request) {
        // With MSG_NOSIGNAL a connection closed by the server ends in the exception below and not
        // in a SIGPIPE; a partial send counts as failed too.
        if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            throw std::runtime_error("send failed");
        for (;;) {
            const size_t end = m_input.find("\r\n\r\n");
            if (end != std::string::npos) {
                // Searched in lower case because header names may come in any case; the positions
                // stay the same, and 16 is the length of the searched name with its colon and
                // space. Without the header the body is taken as empty.
                const size_t at = Lower(m_input.substr(0, end)).find("content-length: ");
                const size_t length =
                    at == std::string::npos ? 0 : std::stoul(m_input.substr(at + 16));
                // With the headers ending at 100 and a length of 50, 154 bytes are needed. Erasing
                // just those keeps what has arrived of a next answer.
                if (m_input.size() >= end + 4 + length) {
                    std::string body = m_input.substr(end + 4, length);
                    m_input.erase(0, end + 4 + length);
                    return body;
                }
            }
            char buffer[16384];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                throw std::runtime_error("connection closed");
            m_input.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    static std::string Lower(std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    int m_fd;
    std::string m_input;
};

class BenchServer : public VApplicationServer {
public:
    explicit BenchServer(const fs::path& folder) : VApplicationServer(0), m_folder(folder) {}
    Vantrel::String GetProgramDirectory() override {
        return Vantrel::Utf8ToWide((m_folder.string() + "/").c_str());
    }

private:
    fs::path m_folder;
};

// A non-zero exit status of the command becomes an exception that names it.
inline void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

} // namespace BenchHttp
