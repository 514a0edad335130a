/*
 * Feeds requests to VHttpRequest::Read from a fake connection and checks what it takes out of
 * them, what it refuses and with which code. The request line is passed as an argument while
 * headers and body come from the connection, so the tests build the two apart. A body ends up
 * either in the request's own buffer or, piece by piece, in the callback Collect, and the framing
 * and deadline checks run both ways. Limits and clock are set before Read because they govern it.
 * Refusals arrive as VHttpException, whose code also decides the status text.
 */
#include "server/http/VHttpRequest.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// Copies by length, so a zero byte inside the value would show up in a comparison and not cut it
// short.
std::string Text(const NarrowString& s) {
    return std::string(s.GetText(), s.GetLength());
}

// Holds copies of the request's values, because request and connection end with ReadRequest. The
// -1 defaults match no expected keepAlive value, so a result that was never filled can't pass for
// 0 or 1.
struct ReadResult {
    std::string method, target, version, host, agent, cookie, type, accept, soap, ims, forwarded;
    int kind = -1;
    int keepAlive = -1;
};

// The caller supplies the blank line that ends the headers; without it the read would run into the
// end of the connection's data.
ReadResult ReadRequest(const std::string& line, const std::string& headers) {
    FakeConnection connection(headers);
    VHttpRequest request("S", u"/h/", u"");
    request.Read(connection, NarrowString(line.c_str()));
    ReadResult r;
    r.method = Text(request.GetMethod());
    r.target = Text(request.GetTarget());
    r.version = Text(request.GetVersion());
    r.host = Text(request.GetHost());
    r.agent = Text(request.GetUserAgent());
    r.cookie = Text(request.GetCookie());
    r.type = Text(request.GetContentType());
    r.accept = Text(request.GetAccept());
    r.soap = Text(request.GetSoapAction());
    r.ims = Text(request.GetIfModifiedSince());
    r.forwarded = Text(request.GetForwardedFor());
    r.kind = request.GetContentKind();
    r.keepAlive = request.IsKeepAlive();
    return r;
}

} // namespace

TEST(HttpRequest, RequestLineGivesMethodTargetAndVersion) {
    // The version is the part after "HTTP/", and a line without one counts as 1.1. The target is
    // kept as sent: neither "%20" nor the bytes above 127 are decoded. It may even be empty when
    // the version follows the method directly.
    struct Case {
        const char* line;
        const char* method;
        const char* target;
        const char* version;
    } cases[] = {
        {"GET / HTTP/1.1\r\n", "GET", "/", "1.1"},
        {"GET /\r\n", "GET", "/", "1.1"},
        {"POST /zq.exe?a=1 HTTP/1.0\r\n", "POST", "/zq.exe?a=1", "1.0"},
        {"HEAD /html/x.gif HTTP/1.1", "HEAD", "/html/x.gif", "1.1"},
        // Runs of blanks and tabs part the words as one blank does.
        {"GET  /a\t HTTP/1.0 ", "GET", "/a", "1.0"},
        {"GET  HTTP/1.1", "GET", "", "1.1"},
        {"GET /caf\xC3\xA9?x=%20 HTTP/1.1", "GET", "/caf\xC3\xA9?x=%20", "1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The headers are just the closing blank line, so all results stem from the request line,
        // which may come with or without its own line break.
        ReadResult r = ReadRequest(c.line, "\r\n");
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.version, c.version);
    }
}

TEST(HttpRequest, HeadersAreMatchedByNameIgnoringCaseWithOneBlank) {
    ReadResult r =
        ReadRequest("GET / HTTP/1.1", "host: example.org:8080\r\n"
                                      "USER-AGENT: Probe/1.0  \r\n"
                                      "Cookie: aCookie0A=1; b=2\r\n"
                                      "Accept: text/html\r\n"
                                      "SOAPAction: \"urn:x\"\r\n"
                                      "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                                      "X-Other: ignored\r\n"
                                      "X-Forwarded-For: 10.0.0.1\r\n"
                                      "x-forwarded-for:  192.0.2.7 \r\n"
                                      "\r\n");
    // The port stays part of the host value; whoever needs the bare name has to cut it off.
    EXPECT_EQ(r.host, "example.org:8080");
    // Blanks at the end of a header's value are cut off.
    EXPECT_EQ(r.agent, "Probe/1.0");
    EXPECT_EQ(r.cookie, "aCookie0A=1; b=2");
    EXPECT_EQ(r.accept, "text/html");
    EXPECT_EQ(r.soap, "\"urn:x\"");
    EXPECT_EQ(r.ims, "Sun, 06 Nov 1994 08:49:37 GMT");
    // Repeated X-Forwarded-For headers are joined with ", " in the order they came, each trimmed
    // first, so the list of hops stays whole. Host is treated differently: there the last one
    // wins.
    EXPECT_EQ(r.forwarded, "10.0.0.1, 192.0.2.7");
    EXPECT_EQ(r.kind, HTTP_CONTENT_NONE);
    // Although the version is 1.1, the connection is not kept open unless a Connection header asks
    // for it.
    EXPECT_EQ(r.keepAlive, 0);

    // Without the blank after the colon a header is not recognised; a later one replaces.
    r = ReadRequest("GET / HTTP/1.1", "Content-Type:text/xml\r\nHost: a\r\nHost: b\r\n\r\n");
    EXPECT_EQ(r.kind, HTTP_CONTENT_NONE);
    EXPECT_EQ(r.host, "b");
}

TEST(HttpRequest, ContentTypeAndConnectionClassification) {
    // An empty Content-Type counts as url-encoded, whereas a missing one gives HTTP_CONTENT_NONE.
    // Multipart is recognised only with a boundary, since the parts could not be told apart
    // without it; otherwise it falls under HTTP_CONTENT_OTHER. Keep-alive has to be the whole
    // Connection value, in any case, so "Keep-Alive, Upgrade" gives 0.
    struct Case {
        const char* header;
        int kind;
        int keepAlive;
    } cases[] = {
        {"content-type: text/xml\r\n", HTTP_CONTENT_XML, 0},
        {"Content-Type: application/xml; charset=utf-8\r\n", HTTP_CONTENT_XML, 0},
        {"Content-Type: \r\n", HTTP_CONTENT_URLENCODED, 0},
        {"Content-Type: application/x-www-form-urlencoded\r\n", HTTP_CONTENT_URLENCODED, 0},
        {"Content-Type: multipart/form-data\r\n", HTTP_CONTENT_OTHER, 0},
        {"Content-Type: multipart/form-data; boundary=xyz\r\n", HTTP_CONTENT_MULTIPART, 0},
        {"Content-Type: text/plain\r\n", HTTP_CONTENT_OTHER, 0},
        {"Connection: keep-alive\r\n", HTTP_CONTENT_NONE, 1},
        {"Connection: Keep-Alive, Upgrade\r\n", HTTP_CONTENT_NONE, 0},
        {"Connection: close\r\n", HTTP_CONTENT_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        ReadResult r = ReadRequest("POST / HTTP/1.1", std::string(c.header) + "\r\n");
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.keepAlive, c.keepAlive);
    }
    // The boundary runs from behind "boundary=" to the end of the value, trimmed at both ends: "
    // ab; x=1 " becomes "ab; x=1". The type itself is matched in any case.
    NarrowString boundary;
    EXPECT_EQ(
        VHttpRequest::ClassifyContentType("Multipart/Form-Data; boundary= ab; x=1 ", boundary),
        HTTP_CONTENT_MULTIPART);
    EXPECT_EQ(Text(boundary), "ab; x=1");
}

TEST(HttpRequest, BodyReadWholeThenLineBreaksSwallowed) {
    // The last argument is the number of bytes handed over per receive. With three at a time the
    // seven bytes of the body can't come in one piece, so Read has to go on until the announced
    // length is there.
    FakeConnection connection("Content-Length: 7\r\n\r\na=1&b=2\r\n\r\nGET / HTTP/1.1\r\n", 3);
    VHttpRequest request("S", u"", u"");
    request.Read(connection, "POST /zq.exe HTTP/1.1");
    EXPECT_EQ(request.GetContentLength(), 7u);
    VBuffer& body = request.GetBody();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(body.GetData()), body.GetSize()), "a=1&b=2");
    // Both line breaks behind the body are consumed, and the next request stays untouched. Left in
    // place, they would be read as the next request line, and an empty request line is refused.
    EXPECT_EQ(connection.Rest(), "GET / HTTP/1.1\r\n");
    EXPECT_EQ(Text(request.GetTarget()), "/zq.exe");
}

TEST(HttpRequest, WithoutBodyTheBufferHoldsTheTarget) {
    FakeConnection connection("Content-Length: 0\r\n\r\n");
    VHttpRequest request("S", u"", u"");
    request.Read(connection, "GET /x?y HTTP/1.1");
    EXPECT_EQ(request.GetContentLength(), 0u);
    // With a length of zero the body buffer carries the target, here "/x?y". Code that uses the
    // buffer must ask GetContentLength to know whether it holds a body at all.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(request.GetBody().GetData()),
                          request.GetBody().GetSize()),
              "/x?y");
}

// What the reader cannot read beyond doubt is refused before anything of the request is used:
// a request line out of form (400), a method the server does not implement (501), a header
// line without a token and its colon (400), a body length that is not one number (400).
TEST(HttpRequest, RequestsOutOfFormAreRefused) {
    // The codes tell two kinds of bad method apart: "G(T" is no token and makes the line
    // malformed, while BREW is well formed but unknown. Method names are case-sensitive, so "get"
    // counts as unknown too. "BREW /pot" without a version shows that the missing version does not
    // turn this into a malformed line.
    struct Case {
        std::string line;
        std::string headers; // the blank line is added
        int code;            // 0: read
    };
    const std::string host = "Host: h\r\n";
    // The version must be "HTTP/", one digit, a dot and one digit, so both "HTTP/1" and
    // "HTTP/1.10" fail. Among the headers, an empty value passes, but a blank before the colon or
    // at the start of a line does not, which also rules out values continued on a second line. A
    // length may have blanks around it, yet only digits in it: "0, 0" is refused even though both
    // numbers agree.
    const Case cases[] = {
        {"GET / HTTP/1.1", host, 0},
        {"GARBAGE / NOPE", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"", "", HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"HTTP/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET HTTP/1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET /a b HTTP/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET / HTTP/1.1 x", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET / HTTP/1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET / HTTP/1.10", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET / http/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET /a\rb HTTP/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"GET /a\x01 HTTP/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        {"G(T / HTTP/1.1", host, HTTP_ERROR_BAD_REQUEST_LINE},
        // Methods of HTTP that no resource of the server takes, and others.
        {"OPTIONS * HTTP/1.1", host, HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        {"TRACE / HTTP/1.1", host, HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        {"PUT /zq.exe HTTP/1.1", host, HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        {"BREW /pot HTTP/1.1", host, HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        {"get / HTTP/1.1", host, HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        {"BREW /pot", "", HTTP_ERROR_METHOD_NOT_IMPLEMENTED},
        // Header lines.
        {"GET / HTTP/1.1", "X-Empty:\r\nX-Tight:value\r\nX-Odd_Name!: v\r\n", 0},
        {"GET / HTTP/1.1", "Content-Length : 20\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "Host\t: h\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "X-Note: a\r\n b\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "X-Note: a\r\n\tb\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", " Host: h\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "Host: h\r\n   \r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "Not a header\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", ": no name\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        {"GET / HTTP/1.1", "Two Words: v\r\n", HTTP_ERROR_BAD_HEADER_LINE},
        // The body's length.
        {"POST / HTTP/1.1", "Content-Length:  0 \r\n", 0},
        {"POST / HTTP/1.1", "Content-Length: abc\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: 3, 40\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: 0, 0\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: +3\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: -3\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: 3 4\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length: 0x10\r\n", HTTP_ERROR_BAD_LENGTH},
        {"POST / HTTP/1.1", "Content-Length:\r\n", HTTP_ERROR_BAD_LENGTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " | " + c.headers);
        FakeConnection connection(c.headers + "\r\n");
        VHttpRequest request("S", u"", u"");
        // Stays 0 when Read returns normally, which is how the table writes an accepted request.
        // Exceptions of other types are not caught here and fail the test.
        int code = 0;
        try {
            request.Read(connection, NarrowString(c.line.c_str()));
        } catch (const VHttpException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, c.code);
    }
    // The three refusals have codes of their own for the server's use, but the client sees the
    // same status for each.
    for (int code :
         {HTTP_ERROR_BAD_REQUEST_LINE, HTTP_ERROR_BAD_HEADER_LINE, HTTP_ERROR_BAD_LENGTH}) {
        EXPECT_STREQ(VHttpException(static_cast<uint16_t>(code), u"x").GetStatusText(),
                     "400 Bad Request");
    }
    EXPECT_STREQ(VHttpException(HTTP_ERROR_METHOD_NOT_IMPLEMENTED, u"x").GetStatusText(),
                 "501 Not Implemented");
}

namespace {
// What Collect was given: sizes and lasts have one entry per call, bytes joins the pieces in
// order, and boundary holds the value of the latest call.
struct Chunks {
    std::vector<unsigned int> sizes;
    std::vector<int> lasts;
    std::string bytes;
    std::string boundary;
};
// The data pointer must point to a Chunks, as the cast can't check it. Only count bytes of the
// buffer are taken, and they are copied, so nothing here relies on the buffer after the call
// returns.
int Collect(VBuffer& body, unsigned int count, int, const NarrowString& boundary, int last,
            void* data) {
    auto* chunks = static_cast<Chunks*>(data);
    chunks->sizes.push_back(count);
    chunks->lasts.push_back(last);
    chunks->bytes.append(reinterpret_cast<char*>(body.GetData()), count);
    chunks->boundary = std::string(boundary.GetText(), boundary.GetLength());
    return 1;
}
} // namespace

TEST(HttpRequest, LargeBodyArrivesInChunksWithOnlyTheLastFlagged) {
    // Two and a half chunks make three calls: two full ones and a half one, of which only the
    // third is flagged as last.
    const size_t length = VHttpRequest::kBodyChunk * 5 / 2;
    std::string body(length, 'x');
    // The running alphabet makes a lost or shifted byte visible, which a body of equal characters
    // would hide as long as its length was right.
    for (size_t i = 0; i < length; ++i)
        body[i] = static_cast<char>('a' + i % 26);
    FakeConnection connection("Content-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
                              std::to_string(length) + "\r\n\r\n" + body);
    VHttpRequest request("S", u"", u"");
    Chunks chunks;
    request.Read(connection, "POST / HTTP/1.1", Collect, &chunks);
    // An ASSERT, because the lines below index into sizes and must not run when calls are missing.
    ASSERT_EQ(chunks.sizes.size(), 3u);
    EXPECT_EQ(chunks.sizes[0], VHttpRequest::kBodyChunk);
    EXPECT_EQ(chunks.sizes[2], VHttpRequest::kBodyChunk / 2);
    EXPECT_EQ(chunks.lasts, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(chunks.bytes, body);
    EXPECT_EQ(chunks.boundary, "B");

    // A small body is asked for in one piece.
    FakeConnection small("Content-Length: 5\r\n\r\nhello");
    Chunks one;
    // The same request object reads again, so nothing of the large body, such as its length or
    // pieces, may carry over. Five bytes fit one chunk, and that single call is then also the
    // last.
    request.Read(small, "POST / HTTP/1.1", Collect, &one);
    EXPECT_EQ(one.sizes, (std::vector<unsigned int>{5}));
    EXPECT_EQ(one.lasts, (std::vector<int>{1}));
}

TEST(HttpRequest, FailuresAndLimits) {
    // One request object serves the whole test. Each Read starts afresh, but limits set on it stay
    // in force for the reads that follow.
    VHttpRequest request("S", u"", u"");
    // A body that ends early.
    {
        // Ten bytes are announced and three arrive. The reader reports the closed connection and
        // does not hand over a short body as if it were complete.
        FakeConnection connection("Content-Length: 10\r\n\r\nabc");
        try {
            request.Read(connection, "POST / HTTP/1.1");
            FAIL();
        } catch (const SocketException& e) {
            EXPECT_EQ(e.GetCode(), SOCKET_ERROR_CLOSED);
        }
    }
    // Headers cut off: the connection's own error.
    {
        FakeConnection connection("Host: a\r\n");
        EXPECT_THROW(request.Read(connection, "GET / HTTP/1.1"), VSocketException);
    }
    // Returns the code of the refusal, or 0 when the request was read. It works on the shared
    // request by reference, so the limits in force at the time of the call apply.
    auto codeOf = [&](const std::string& input, VHttpBodyCallback callback) -> int {
        FakeConnection connection(input);
        Chunks chunks;
        try {
            request.Read(connection, "POST / HTTP/1.1", callback, &chunks);
        } catch (const VHttpException& e) {
            return e.GetCode();
        }
        return 0;
    };
    // The limit of 8192 characters covers the whole header line, name and colon included, but not
    // its line break. "X-Long: " plus 8192 is too long, while "X: " plus 8189 makes exactly 8192
    // and passes.
    const std::string longValue(8 * 1024, 'v');
    EXPECT_EQ(codeOf("X-Long: " + longValue + "\r\n\r\n", nullptr), HTTP_ERROR_HEADER_TOO_LONG);
    EXPECT_EQ(codeOf("X: " + std::string(8 * 1024 - 3, 'v') + "\r\n\r\n", nullptr), 0);
    std::string many;
    // Lines are counted, not distinct names: 101 headers called X-H are one too many. Cutting off
    // the first line below leaves 100, which are accepted.
    for (int i = 0; i < 101; ++i)
        many += "X-H: " + std::to_string(i) + "\r\n";
    EXPECT_EQ(codeOf(many + "\r\n", nullptr), HTTP_ERROR_TOO_MANY_HEADERS);
    EXPECT_EQ(codeOf(many.substr(many.find('\n') + 1) + "\r\n", nullptr), 0);
    // One byte more than 16 MiB (16777216), checked against the default limit. The connection
    // holds no body at all, so this code can only come from a refusal made before reading one.
    EXPECT_EQ(codeOf("Content-Length: 16777217\r\n\r\n", nullptr), HTTP_ERROR_BODY_TOO_LARGE);
    // The number has more digits than 64 bits can hold. It must count as too large and not wrap
    // round to a small length that would pass, and a callback taking the body in pieces does not
    // lift the limit.
    EXPECT_EQ(codeOf("Content-Length: 99999999999999999999999\r\n\r\n", Collect),
              HTTP_ERROR_BODY_TOO_LARGE);
    VHttpLimits limits;
    // The limit is inclusive: four bytes are read, five are refused. It also stays set for the
    // framing cases further down.
    limits.maxBodyBytes = 4;
    request.SetLimits(limits);
    EXPECT_EQ(codeOf("Content-Length: 5\r\n\r\nhello", nullptr), HTTP_ERROR_BODY_TOO_LARGE);
    EXPECT_EQ(codeOf("Content-Length: 4\r\n\r\nhell", nullptr), 0);

    // A body's length beyond doubt: a proxy in front must not frame it otherwise.
    struct Framing {
        const char* headers;
        int code;
    } framings[] = {
        {"Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", HTTP_ERROR_AMBIGUOUS_LENGTH},
        {"Content-Length: 5\r\ncontent-length:6\r\n\r\nhello!", HTTP_ERROR_AMBIGUOUS_LENGTH},
        {"Content-Length: 5\r\nContent-Length: 0\r\n\r\nhello", HTTP_ERROR_AMBIGUOUS_LENGTH},
        {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\nhello",
         HTTP_ERROR_AMBIGUOUS_LENGTH},
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\nhello",
         HTTP_ERROR_AMBIGUOUS_LENGTH},
        {"Content-Length: 4\r\nContent-Length: 4\r\n\r\nhell", 0}, // the same value again
        {"Content-Length:4\r\n\r\nhell", 0},
        // A coded body alone: its end cannot be found, so it is not read at all.
        {"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", HTTP_ERROR_TRANSFER_CODING},
        {"transfer-encoding:gzip, chunked\r\n\r\n", HTTP_ERROR_TRANSFER_CODING},
        {"Transfer-Encoding: identity\r\n\r\n", HTTP_ERROR_TRANSFER_CODING},
    };
    for (const Framing& f : framings) {
        SCOPED_TRACE(f.headers);
        // Both ways of taking a body must refuse alike; otherwise the framing of a request would
        // depend on who handles it.
        for (VHttpBodyCallback callback : {VHttpBodyCallback(nullptr), Collect})
            EXPECT_EQ(codeOf(f.headers, callback), f.code);
    }
    // A contradictory length is the client's error and gives 400, whereas a transfer coding is a
    // feature the server lacks and gives 501.
    VHttpException ambiguous(HTTP_ERROR_AMBIGUOUS_LENGTH, u"x");
    EXPECT_STREQ(ambiguous.GetStatusText(), "400 Bad Request");
    VHttpException coded(HTTP_ERROR_TRANSFER_CODING, u"x");
    EXPECT_STREQ(coded.GetStatusText(), "501 Not Implemented");

    VHttpException tooLarge(HTTP_ERROR_BODY_TOO_LARGE, u"x");
    EXPECT_STREQ(tooLarge.GetStatusText(), "413 Payload Too Large");
    VHttpException tooMany(HTTP_ERROR_TOO_MANY_HEADERS, u"x");
    EXPECT_STREQ(tooMany.GetStatusText(), "431 Request Header Fields Too Large");
}

namespace {
// A clock that goes on a second each time it is read.
std::atomic<int64_t> ticks{0};
// Time passes with each reading and not by waiting, so the cases run fast and give the same result
// each time. The count goes on from case to case, so only the difference between two readings
// means anything.
int64_t Ticking() {
    return ++ticks;
}
} // namespace

TEST(HttpRequest, ABodyThatTricklesInIsCutOffAtItsDeadline) {
    // A body gets ten seconds of grace plus one second for each four bytes, but sixty in total at
    // most. A hundred bytes thus earn 10 + 100 / 4 = 35 seconds.
    VHttpLimits limits;
    limits.rateGraceSeconds = 10;
    limits.bodyBytesPerSecond = 4;
    limits.bodySeconds = 60;
    // With about one clock reading per receive, 100 bytes by 5 take some 20 seconds and stay under
    // their 35, while by 1 they would take 100. At 5 bytes a second the rate is met, so only the
    // total counts: 400 bytes need 80 seconds and are cut off, 290 need 58 and just pass.
    struct Case {
        size_t length;
        size_t perReceive;
        bool cutOff;
    } cases[] = {
        {100, 100, false}, // at once
        {100, 1, true},    // a byte a second
        {10, 1, false},    // within the grace's seconds
        {100, 5, false},   // fast enough to earn its time
        {400, 2, true},    // slower than the rate
        {400, 5, true},    // fast enough for the rate, yet longer than the whole deadline
        {290, 5, false},   // just within it
    };
    for (const Case& c : cases) {
        // The deadline has to hold for the body kept in the buffer and for the one handed out in
        // pieces.
        for (VHttpBodyCallback callback : {VHttpBodyCallback(nullptr), Collect}) {
            SCOPED_TRACE(std::to_string(c.length) + " by " + std::to_string(c.perReceive));
            FakeConnection connection("Content-Length: " + std::to_string(c.length) + "\r\n\r\n" +
                                          std::string(c.length, 'a'),
                                      c.perReceive);
            // Each run gets a new request, so limits and clock have to be set again, and before
            // Read, which measures by them.
            VHttpRequest request("S", u"", u"");
            request.SetLimits(limits);
            request.SetClock(Ticking);
            Chunks chunks;
            int code = 0;
            try {
                request.Read(connection, "POST / HTTP/1.1", callback, &chunks);
            } catch (const VHttpException& e) {
                code = e.GetCode();
            }
            EXPECT_EQ(code, c.cutOff ? HTTP_ERROR_BODY_TOO_SLOW : 0);
        }
    }
    // A body cut off for slowness is answered with the status for a timeout, not with one for a
    // malformed request.
    VHttpException slow(HTTP_ERROR_BODY_TOO_SLOW, u"x");
    EXPECT_STREQ(slow.GetStatusText(), "408 Request Timeout");
}
