// A connection fed from a text and a response stream that keeps what is written, so the
// request reader and the response writers run without a network.
#pragma once

#include "server/http/VAppSocket.h"
#include "server/http/VResponseStream.h"

#include <algorithm>
#include <cstring>
#include <string>

class FakeConnection : public VAppSocket {
public:
    // maxReceive: the most one Receive hands back, to exercise short reads.
    explicit FakeConnection(std::string input, size_t maxReceive = 1 << 30)
        : m_input(std::move(input)), m_maxReceive(maxReceive) {}

    void ReadLine(std::string& line, unsigned int maxLength) override {
        if (m_pos >= m_input.size())
            throw VSocketException(302, u"closed");
        size_t start = m_pos;
        while (m_pos < m_input.size()) {
            char c = m_input[m_pos++];
            if (c == '\n')
                break;
            if (maxLength != 0 && m_pos - start >= maxLength)
                throw VSocketException(303, u"long line");
        }
        line.assign(m_input, start, m_pos - start);
    }
    VBuffer ReadLine(unsigned int maxLength) override {
        std::string line;
        ReadLine(line, maxLength);
        return VBuffer(static_cast<unsigned int>(line.size()), line.data());
    }
    int Receive(void* buffer, int size) override {
        size_t n = std::min({static_cast<size_t>(size), m_input.size() - m_pos, m_maxReceive});
        std::memcpy(buffer, m_input.data() + m_pos, n);
        m_pos += n;
        ++m_receives;
        return static_cast<int>(n);
    }
    int Peek(void* buffer, int size) override {
        size_t n = std::min(static_cast<size_t>(size), m_input.size() - m_pos);
        std::memcpy(buffer, m_input.data() + m_pos, n);
        return static_cast<int>(n);
    }
    // The input's end stands for a peer that has closed, which a wait reports as well.
    bool WaitReadable(int, int) override { return true; }

    std::string Rest() const { return m_input.substr(m_pos); }
    int Receives() const { return m_receives; }

private:
    std::string m_input;
    size_t m_maxReceive;
    size_t m_pos = 0;
    int m_receives = 0;
};

class CaptureStream : public VResponseStream {
public:
    int Send(const void* data, int count) override {
        m_pending.append(static_cast<const char*>(data), static_cast<size_t>(count));
        return count;
    }
    int SendDirect(const void* data, int count) override {
        Flush();
        m_sent.append(static_cast<const char*>(data), static_cast<size_t>(count));
        return count;
    }
    void Flush() override {
        m_sent += m_pending;
        m_pending.clear();
    }
    // Everything in the order it would have left.
    std::string Text() {
        Flush();
        return m_sent;
    }
    void Clear() {
        m_sent.clear();
        m_pending.clear();
    }

private:
    std::string m_sent;
    std::string m_pending;
};
