// Loopback helpers for the socket and server-thread tests.
#pragma once

#include "server/http/VServerSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

// A free loopback port for a server to listen on: a random one below the range the system
// hands out to outgoing connections (another test's client socket could hold a port from that
// range just when the server binds it), checked by binding it once.
inline int FreeLoopbackPort() {
    int low = 32768;
    if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(range, "%d", &low) != 1)
            low = 32768;
        std::fclose(range);
    }
    if (low <= 12000)
        low = 65536; // an unusual range: any port from 10000 up
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(10000, low - 1);
    for (int attempt = 0; attempt < 200; ++attempt) {
        int port = pick(random);
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    VServerSocket probe(0, 0, "127.0.0.1");
    Vantrel::String bound;
    int port = 0;
    probe.GetSockName(&bound, port);
    return port;
}

// A listener on 127.0.0.1 with a port of its own.
class LoopbackListener {
public:
    LoopbackListener() : m_socket(0, 0, "127.0.0.1") {
        EXPECT_TRUE(m_socket.Listen());
        Vantrel::String address;
        m_socket.GetSockName(&address, m_port);
    }

    int GetPort() const { return m_port; }
    VServerSocket& Socket() { return m_socket; }
    // The next connection, waiting at most two seconds.
    VAppSocket Accept() {
        VAppSocket connection = m_socket.AcceptConnection(2000);
        EXPECT_TRUE(connection.IsValid());
        return connection;
    }

private:
    VServerSocket m_socket;
    int m_port = 0;
};

// A client connection to the loopback port.
inline VAppSocket ConnectLoopback(int port) {
    VAppSocket client;
    EXPECT_TRUE(client.Connect("127.0.0.1", port));
    return client;
}

// Closes the server side of a test exchange after taking what the reader left unread, so that
// closing does not reset the connection under the answer.
inline void DrainAndClose(VAppSocket& connection) {
    char rest[4096];
    while (connection.WaitReadable(0, 50) && connection.Receive(rest, sizeof rest) > 0) {
    }
    connection.Close();
}

// Everything the peer sends until it closes (or two seconds pass without data).
inline std::string ReadUntilClosed(VAppSocket& connection) {
    std::string data;
    char buffer[65536];
    while (connection.WaitReadable(2, 0)) {
        int count = connection.Receive(buffer, sizeof buffer);
        if (count == 0)
            break;
        data.append(buffer, static_cast<size_t>(count));
    }
    return data;
}

// Exactly count bytes (fewer when the peer closes or goes silent for two seconds).
inline std::string ReadBytes(VAppSocket& connection, size_t count) {
    std::string data;
    char buffer[65536];
    while (data.size() < count && connection.WaitReadable(2, 0)) {
        size_t want = std::min(sizeof buffer, count - data.size());
        int got = connection.Receive(buffer, static_cast<int>(want));
        if (got == 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    return data;
}

inline std::string LineText(const VBuffer& line) {
    return std::string(reinterpret_cast<const char*>(line.GetData()), line.GetSize());
}

// Polls the condition every 5 ms for at most the given time.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
