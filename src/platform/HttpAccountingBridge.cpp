#include "platform/HttpAccountingBridge.h"

#include "platform/Sockets.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Vantrel::Platform {

namespace {

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Malformed sequences become U+FFFD.
std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 7);
        bool valid = extra >= 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                valid = false;
            else
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void AppendField(std::string& body, const char* name, const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    if (!body.empty())
        body += '&';
    body += name;
    body += '=';
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            body += static_cast<char>(c);
        } else {
            body += '%';
            body += hex[c >> 4];
            body += hex[c & 15];
        }
    }
}

struct Answer {
    int32_t result = kBridgeFail;
    std::string body;
};

bool SendAll(SocketHandle socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        int n = SendSocket(socket, data.data() + sent, static_cast<int>(data.size() - sent));
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The value of a header of the head (names ignoring case), or empty.
std::string HeaderValue(const std::string& head, const char* name) {
    size_t pos = head.find("\r\n");
    size_t nameLength = std::strlen(name);
    while (pos != std::string::npos && pos + 2 < head.size()) {
        size_t start = pos + 2;
        size_t end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? end : end - start);
        size_t colon = line.find(':');
        if (colon == nameLength && EqualIgnoringCase(line.substr(0, colon), name)) {
            size_t v = colon + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t'))
                ++v;
            return line.substr(v);
        }
        pos = end;
    }
    return std::string();
}

Answer Post(const BridgePeer& peer, int timeoutMs, const std::string& path,
            const std::string& body) {
    Answer answer;
    answer.result = kBridgeServerUnavailable;
    uint32_t address = 0;
    if (!ResolveIPv4Address(peer.host.c_str(), &address))
        return answer;
    SocketHandle socket = CreateStreamSocket();
    if (socket == kInvalidSocket)
        return answer;
    SetSocketTimeouts(socket, timeoutMs, timeoutMs);
    if (!ConnectSocket(socket, address, peer.port)) {
        CloseSocket(socket);
        return answer;
    }
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + peer.host + ":" +
                          std::to_string(peer.port) +
                          "\r\nContent-Type: application/x-www-form-urlencoded; charset=utf-8"
                          "\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string received;
    if (SendAll(socket, request)) {
        char buffer[8192];
        int n;
        while ((n = ReceiveSocket(socket, buffer, sizeof buffer, false)) > 0)
            received.append(buffer, static_cast<size_t>(n));
    }
    CloseSocket(socket);

    size_t headEnd = received.find("\r\n\r\n");
    if (headEnd == std::string::npos || received.compare(0, 5, "HTTP/") != 0) {
        answer.result = kBridgeServerUnavailable;
        return answer;
    }
    std::string head = received.substr(0, headEnd);
    size_t space = head.find(' ');
    int status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
    std::string length = HeaderValue(head, "Content-Length");
    answer.body = received.substr(headEnd + 4);
    if (!length.empty()) {
        size_t size = std::strtoul(length.c_str(), nullptr, 10);
        if (size < answer.body.size())
            answer.body.resize(size);
    }
    if (status == 404) {
        answer.result = kBridgeClassNotRegistered;
    } else if (status != 200) {
        answer.result = kBridgeFail;
    } else {
        std::string code = HeaderValue(head, "X-Bridge-Result");
        answer.result =
            code.empty() ? kBridgeOk : static_cast<int32_t>(std::strtoll(code.c_str(), nullptr, 0));
    }
    return answer;
}

class HttpAccountingBridge : public AccountingBridge {
public:
    HttpAccountingBridge(BridgePeer peer, std::string kind, int timeoutMs)
        : m_peer(std::move(peer)), m_kind(std::move(kind)), m_timeoutMs(timeoutMs) {}

    int32_t Activate() { return Call("Activate", std::string()).result; }

    int32_t OpenLink(const std::u16string& applicationId,
                     const std::u16string& applicationName) override {
        std::string body;
        AppendField(body, "applicationId", ToUtf8(applicationId));
        AppendField(body, "applicationName", ToUtf8(applicationName));
        return Call("OpenLink", body).result;
    }
    int32_t CloseLink() override { return Call("CloseLink", std::string()).result; }
    int32_t BeginFileSession(const std::u16string& companyFile, int openMode,
                             std::u16string& ticket) override {
        std::string body;
        AppendField(body, "companyFile", ToUtf8(companyFile));
        AppendField(body, "openMode", std::to_string(openMode));
        Answer answer = Call("BeginFileSession", body);
        if (answer.result >= 0)
            ticket = FromUtf8(answer.body);
        return answer.result;
    }
    int32_t EndFileSession(const std::u16string& ticket) override {
        std::string body;
        AppendField(body, "ticket", ToUtf8(ticket));
        return Call("EndFileSession", body).result;
    }
    int32_t SubmitRequest(const std::u16string& ticket, const std::u16string& request,
                          std::u16string& response) override {
        std::string body;
        AppendField(body, "ticket", ToUtf8(ticket));
        AppendField(body, "request", ToUtf8(request));
        Answer answer = Call("SubmitRequest", body);
        if (answer.result >= 0)
            response = FromUtf8(answer.body);
        return answer.result;
    }
    std::u16string GetErrorDescription() override { return m_error; }

private:
    Answer Call(const char* operation, const std::string& body) {
        Answer answer = Post(m_peer, m_timeoutMs, "/bridge/" + m_kind + "/" + operation, body);
        m_error = answer.result < 0 ? FromUtf8(answer.body) : std::u16string();
        return answer;
    }

    BridgePeer m_peer;
    std::string m_kind;
    int m_timeoutMs;
    std::u16string m_error;
};

} // namespace

std::vector<BridgePeer> ParseBridgePeers(const std::string& text) {
    std::vector<BridgePeer> peers;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(", \t", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = entry.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size())
            continue;
        char* stop = nullptr;
        unsigned long port = std::strtoul(entry.c_str() + colon + 1, &stop, 10);
        if (*stop != 0 || port == 0 || port > 65535)
            continue;
        peers.push_back(BridgePeer{entry.substr(0, colon), static_cast<uint16_t>(port)});
    }
    return peers;
}

HttpAccountingBridgeFactory::HttpAccountingBridgeFactory(std::vector<BridgePeer> peers,
                                                         int timeoutMs)
    : m_peers(std::move(peers)), m_timeoutMs(timeoutMs) {}

const BridgePeer* HttpAccountingBridgeFactory::FindPeer(int context, const std::u16string& server) {
    std::string name = ToUtf8(server);
    // "host:port" chooses among several peers of one host; a bare host takes its first.
    unsigned long port = 0;
    size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < name.size()) {
        char* stop = nullptr;
        unsigned long value = std::strtoul(name.c_str() + colon + 1, &stop, 10);
        if (*stop == 0 && value > 0 && value <= 65535) {
            port = value;
            name.resize(colon);
        }
    }
    std::u16string computer;
    std::string computerName = GetComputerName(computer) ? ToUtf8(computer) : std::string();
    for (const BridgePeer& peer : m_peers) {
        if (port != 0 && peer.port != port)
            continue;
        if (context == kBridgeLocal) {
            if (EqualIgnoringCase(peer.host, "localhost") || peer.host == "127.0.0.1" ||
                (!computerName.empty() && EqualIgnoringCase(peer.host, computerName)))
                return &peer;
        } else if (!name.empty() && EqualIgnoringCase(peer.host, name)) {
            return &peer;
        }
    }
    return nullptr;
}

int32_t HttpAccountingBridgeFactory::Activate(BridgeKind kind, int context,
                                              const std::u16string& server,
                                              std::unique_ptr<AccountingBridge>& bridge) {
    const BridgePeer* peer = FindPeer(context, server);
    if (peer == nullptr)
        return kBridgeServerUnavailable;
    auto candidate = std::make_unique<HttpAccountingBridge>(
        *peer, kind == BridgeKind::InteractiveUser ? "QbConnIU" : "QbConnLU", m_timeoutMs);
    int32_t result = candidate->Activate();
    if (result >= 0)
        bridge = std::move(candidate);
    return result;
}

} // namespace Vantrel::Platform
