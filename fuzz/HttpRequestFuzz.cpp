// A request from outside: the first line of the input is the request line, the rest what the
// connection delivers after it (headers and body), handed out in short receives. Only the
// connection's own errors and the reader's refusals (a broken limit, a request out of form) may
// raise; a body read whole never exceeds its limit, and the static-file road answers every
// target without leaving its folders.
#include "server/http/VAppSocket.h"
#include "server/http/VHttpRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using Vantrel::NarrowString;

namespace {

class FuzzConnection : public VAppSocket {
public:
    explicit FuzzConnection(std::string input) : m_input(std::move(input)) {}

    VBuffer ReadLine(unsigned int maxLength) override {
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
        return VBuffer(static_cast<unsigned int>(m_pos - start), m_input.data() + start);
    }
    int Receive(void* buffer, int size) override {
        size_t n = std::min({static_cast<size_t>(size), m_input.size() - m_pos, size_t{7}});
        std::memcpy(buffer, m_input.data() + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    int Peek(void* buffer, int size) override {
        size_t n = std::min(static_cast<size_t>(size), m_input.size() - m_pos);
        std::memcpy(buffer, m_input.data() + m_pos, n);
        return static_cast<int>(n);
    }
    bool WaitReadable(int, int) override { return m_pos < m_input.size(); }

private:
    std::string m_input;
    size_t m_pos = 0;
};

class NullStream : public VResponseStream {
public:
    int Send(const void*, int count) override { return count; }
    int SendDirect(const void*, int count) override { return count; }
    void Flush() override {}
};

int CountChunk(VBuffer&, unsigned int count, int, const NarrowString&, int, void* data) {
    *static_cast<uint64_t*>(data) += count;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string line = newline == std::string::npos ? input : input.substr(0, newline);
    std::string rest = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    NarrowString requestLine =
        Vantrel::NarrowStringFromChars(static_cast<unsigned int>(line.size()), line.data());

    VHttpLimits limits;
    limits.maxBodyBytes = 4096;
    limits.maxStreamedBodyBytes = 65536;
    // No folder on disk: the static road must still answer every target.
    VHttpRequest request("Fuzz", u"/nonexistent-zq-fuzz/html/", u"/nonexistent-zq-fuzz/custom/");
    request.SetLimits(limits);
    for (int pass = 0; pass < 2; ++pass) {
        FuzzConnection connection(rest);
        uint64_t streamed = 0;
        try {
            if (pass == 0)
                request.Read(connection, requestLine);
            else
                request.Read(connection, requestLine, CountChunk, &streamed);
        } catch (const VHttpException&) {
            continue;
        } catch (const VSocketException&) {
            continue;
        } catch (const SocketException&) {
            continue;
        }
        if (pass == 0 && request.GetContentLength() != 0 &&
            request.GetBody().GetSize() != request.GetContentLength())
            std::abort();
        if (pass == 1 && streamed != request.GetContentLength())
            std::abort();
        NullStream stream;
        request.ServeStaticFile(stream, request.IsKeepAlive());
    }
    return 0;
}
