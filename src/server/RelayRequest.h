// A request in the line protocol of a relay program, which forwards the requests that another
// web server received. After the banner line, each line starts with a bracketed name
// ("[CgiName]", "[Cookie]", "[Query]", ...) and its value is the rest of the line; "[Query]"
// is followed by as many body bytes as "[QueryLength]" gave, and "[End]" ends the request.
// Lines with other names are skipped.
//
// Reading checks the limits of a plain HTTP request (line length, line count, body size); who
// may relay at all is the caller's check.
#pragma once

#include "base/StringT.h"
#include "server/http/VAppSocket.h"
#include "server/http/VHttpRequest.h"

#include <functional>

struct RelayRequest {
    enum Result {
        // Read up to its "[End]" line.
        RELAY_READ,
        // More lines than a request has headers.
        RELAY_TOO_MANY_LINES,
        // A content type that cannot be read ("multipart" without its boundary).
        RELAY_BAD_CONTENT_TYPE,
        // A body larger than the limit of its content kind.
        RELAY_TOO_LARGE,
    };
    // Takes the body in the order it comes; last is set on its final (maybe empty) chunk.
    // A body comes in chunks of VHttpRequest::kBodyChunk, a shorter one whole.
    using BodySink =
        std::function<void(const unsigned char* bytes, unsigned int count, int contentKind,
                           const Vantrel::NarrowString& boundary, int last)>;
    // Asked at "[Query]", before any of the body is read, with its length and content kind
    // (the lines before it are in the fields already); false refuses the body as too large.
    using BodyStart = std::function<bool(uint64_t length, int contentKind)>;

    // Reads the lines after the banner, the body going to the sink as it comes. A line too
    // long or a connection that closes raises the socket's exception.
    Result Read(VAppSocket& connection, const VHttpLimits& limits, const BodySink& body,
                const BodyStart& start = nullptr);

    Vantrel::NarrowString cgiName;
    Vantrel::NarrowString method;
    Vantrel::NarrowString userAgent;
    Vantrel::NarrowString cookieHeader;
    Vantrel::NarrowString host; // "[ServerName]"
    Vantrel::NarrowString accept;
    int contentKind = HTTP_CONTENT_NONE;
    Vantrel::NarrowString boundary;
    // The company key of "[ScriptName]"'s first folder, decoded; empty when it names none.
    Vantrel::String pathDatabaseKey;
};
