#include "server/RelayRequest.h"

#include "server/RequestWords.h"
#include "server/http/HttpText.h"
#include "server/http/VSocket.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using Vantrel::NarrowString;
using namespace Vantrel::Http;

namespace {

enum RelayId {
    RELAY_CGI_NAME,
    RELAY_METHOD,
    RELAY_AGENT,
    RELAY_COOKIE,
    RELAY_CONTENT_TYPE,
    RELAY_QUERY_LENGTH,
    RELAY_QUERY,
    RELAY_SERVER_NAME,
    RELAY_SCRIPT_NAME,
    RELAY_ACCEPT,
    RELAY_END,
};
struct RelayLine {
    const char* name;
    RelayId id;
};
constexpr RelayLine kRelayLines[] = {
    {"[CgiName]", RELAY_CGI_NAME},
    {"[ReqMethod]", RELAY_METHOD},
    {"[Agent]", RELAY_AGENT},
    {"[Cookie]", RELAY_COOKIE},
    {"[ContentType]", RELAY_CONTENT_TYPE},
    {"[QueryLength]", RELAY_QUERY_LENGTH},
    {"[Query]", RELAY_QUERY},
    {"[ServerName]", RELAY_SERVER_NAME},
    {"[ScriptName]", RELAY_SCRIPT_NAME},
    {"[Accept]", RELAY_ACCEPT},
    {"[End]", RELAY_END},
};

const RelayLine* FindRelayLine(std::string_view line) {
    for (const RelayLine& candidate : kRelayLines)
        if (StartsWithNoCase(line, candidate.name))
            return &candidate;
    return nullptr;
}

// The first folder of a script name ("/acme/zq.exe" gives "acme"); empty when it has none.
std::string_view FirstFolder(std::string_view script) {
    if (script.empty())
        return {};
    script.remove_prefix(1);
    size_t slash = script.find('/');
    return slash == std::string_view::npos ? std::string_view() : script.substr(0, slash);
}

// Exactly count bytes of the body, in chunks, to the sink.
void ReadBody(VAppSocket& connection, uint64_t count, unsigned int chunkSize, int contentKind,
              const NarrowString& boundary, const RelayRequest::BodySink& body) {
    std::string chunk;
    uint64_t left = count;
    do {
        chunk.resize(static_cast<size_t>(std::min<uint64_t>(chunkSize, left)));
        size_t filled = 0;
        while (filled < chunk.size()) {
            int got =
                connection.Receive(chunk.data() + filled, static_cast<int>(chunk.size() - filled));
            if (got <= 0)
                throw SocketException(SOCKET_ERROR_CLOSED);
            filled += static_cast<size_t>(got);
        }
        left -= chunk.size();
        body(reinterpret_cast<const unsigned char*>(chunk.data()),
             static_cast<unsigned int>(chunk.size()), contentKind, boundary, left == 0);
    } while (left > 0);
}

} // namespace

RelayRequest::Result RelayRequest::Read(VAppSocket& connection, const VHttpLimits& limits,
                                        const BodySink& body, const BodyStart& start) {
    uint64_t queryLength = 0;
    for (unsigned int lines = 0;; ++lines) {
        if (lines > limits.maxHeaders)
            return RELAY_TOO_MANY_LINES;
        VBuffer read = connection.ReadLine(limits.maxHeaderLine + 2);
        std::string_view line(reinterpret_cast<const char*>(read.GetData()), read.GetSize());
        const RelayLine* known = FindRelayLine(line);
        if (!known)
            continue;
        NarrowString value = ToNarrow(TrimView(line.substr(std::strlen(known->name))));
        switch (known->id) {
        case RELAY_CGI_NAME:
            cgiName = value;
            break;
        case RELAY_METHOD:
            method = value;
            break;
        case RELAY_AGENT:
            userAgent = value;
            break;
        case RELAY_COOKIE:
            cookieHeader = value;
            break;
        case RELAY_CONTENT_TYPE:
            boundary.Clear();
            contentKind = VHttpRequest::ClassifyContentType(value, boundary);
            if (contentKind == HTTP_CONTENT_OTHER)
                return RELAY_BAD_CONTENT_TYPE;
            break;
        case RELAY_QUERY_LENGTH:
            queryLength = LeadingNumber(ViewOf(value));
            break;
        case RELAY_QUERY: {
            uint64_t limit = contentKind == HTTP_CONTENT_MULTIPART ? limits.maxStreamedBodyBytes
                                                                   : limits.maxBodyBytes;
            if (queryLength > limit || (start && !start(queryLength, contentKind)))
                return RELAY_TOO_LARGE;
            // A large body of any kind comes in chunks: gathered, it may go to a file.
            unsigned int chunkSize = static_cast<unsigned int>(queryLength);
            if (queryLength >= VHttpRequest::kBodyChunk)
                chunkSize = VHttpRequest::kBodyChunk;
            ReadBody(connection, queryLength, chunkSize, contentKind, boundary, body);
            break;
        }
        case RELAY_SERVER_NAME:
            host = value;
            break;
        case RELAY_SCRIPT_NAME: {
            std::string_view word = FirstFolder(ViewOf(value));
            if (!word.empty() && !IsFolderWord(word))
                pathDatabaseKey = DecodeRequestWord(word);
            break;
        }
        case RELAY_ACCEPT:
            accept = value;
            break;
        case RELAY_END:
            return RELAY_READ;
        }
    }
}
