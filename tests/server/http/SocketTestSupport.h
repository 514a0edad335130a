// Loopback helpers for the socket and server-thread tests.
#pragma once

#include "server/http/VServerSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// A free loopback port: bound, read back and released again.
inline int FreeLoopbackPort() {
    VServerSocket probe(0, 0, "127.0.0.1");
    Vantrel::String address;
    int port = 0;
    probe.GetSockName(&address, port);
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
