// One HTTP request as the server understands it: the request line, the headers the server
// uses and the body, read from a connection after the caller has read the request line. The
// response writers that need the request's keep-alive flag, folders and server name (status
// lines, redirects, "404 Not found", static files) are operations of the same object.
//
// Outside input is bounded (VHttpLimits): a header line longer than the limit, more header
// lines than the limit, a head longer than the limit, a body larger than the limit or slower than
// its deadline raise VHttpException, and so does a request the reader cannot read beyond doubt (a
// request line or header line out of form, a body length that is not one number) or whose
// method the server does not implement. The caller answers with its status text and message
// (WriteRefusal) before it drops the connection.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VException.h"
#include "server/http/VAppSocket.h"
#include "server/http/VResponseStream.h"

#include <cstdint>
#include <string>
#include <string_view>

// A request broke one of the limits of VHttpLimits.
class VHttpException : public virtual VException {
public:
    VHttpException(uint16_t code, const char16_t* message) : VException(code, message) {}
    // The status text to answer with, e.g. "413 Payload Too Large".
    const char* GetStatusText() const;
};

enum : uint16_t {
    HTTP_ERROR_HEADER_TOO_LONG = 320,
    HTTP_ERROR_TOO_MANY_HEADERS = 321,
    HTTP_ERROR_BODY_TOO_LARGE = 322,
    HTTP_ERROR_BODY_TOO_SLOW = 323,
    // Two Content-Length values, or one beside Transfer-Encoding: a proxy in front may frame
    // the body otherwise than the server would.
    HTTP_ERROR_AMBIGUOUS_LENGTH = 324,
    // A body sent with a transfer coding (chunked or any other): the server frames bodies by
    // Content-Length only, so it cannot tell where such a body ends.
    HTTP_ERROR_TRANSFER_CODING = 325,
    // A request line that is not "method target [HTTP/d.d]".
    HTTP_ERROR_BAD_REQUEST_LINE = 326,
    // A header line without a token and its colon before the value: white space before the
    // colon, a folded line (one that begins with white space), no colon at all. Read otherwise
    // than a proxy in front reads it, such a line could carry a header past the proxy.
    HTTP_ERROR_BAD_HEADER_LINE = 327,
    // A Content-Length value that is not one decimal number.
    HTTP_ERROR_BAD_LENGTH = 328,
    // A method other than GET, HEAD and POST: the server has no resource that takes another.
    HTTP_ERROR_METHOD_NOT_IMPLEMENTED = 329,
};

struct VHttpLimits {
    // Bytes of one header line, its line break not counted.
    unsigned int maxHeaderLine = 8 * 1024;
    // Header lines after the request line, the blank line not counted.
    unsigned int maxHeaders = 100;
    // Bytes of the whole head, from the request line to the blank line that ends it: a head
    // is gathered whole before a worker reads it, and one that grows past this is refused as
    // soon as it has, never waited for.
    unsigned int maxHeadBytes = 64 * 1024;
    // A body gathered whole in memory: any body but a multipart one.
    uint64_t maxBodyBytes = 16ull * 1024 * 1024;
    // A multipart body handed to the body callback in chunks (uploads).
    uint64_t maxStreamedBodyBytes = 128ull * 1024 * 1024;
    // Any body of a request that names no signed-in session: the worker refuses a larger one
    // before reading it.
    uint64_t maxAnonymousBodyBytes = 64 * 1024;
    // A body the worker would gather whole that is larger than this goes to a temporary file
    // as it comes, not into memory.
    uint64_t bodyFileBytes = 1024 * 1024;
    // The seconds a request head may take to come whole, counted from when its connection was
    // ready for it (the worker refuses a slower one).
    unsigned int headSeconds = 10;
    // The seconds a whole body may take at most: no receive waits beyond them.
    unsigned int bodySeconds = 60;
    // The least rate a body must keep, in bytes a second: after rateGraceSeconds it may have
    // taken one second more for every bodyBytesPerSecond bytes that have come, so that a
    // body sent a byte at a time is cut off long before bodySeconds.
    unsigned int bodyBytesPerSecond = 1024;
    unsigned int rateGraceSeconds = 10;
};

// Content kinds of ClassifyContentType.
enum : int {
    HTTP_CONTENT_OTHER = 0,      // unsupported, or multipart without a boundary
    HTTP_CONTENT_NONE = 1,       // no Content-Type header
    HTTP_CONTENT_URLENCODED = 2, // empty, or application/x-www-form-urlencoded
    HTTP_CONTENT_MULTIPART = 3,  // multipart/form-data with a boundary
    HTTP_CONTENT_XML = 4,        // application/xml or text/xml
};

// Receives the body in chunks: the buffer holds count bytes; last is set for the chunk that
// completes the body. The result is not looked at.
using VHttpBodyCallback = int (*)(VBuffer& body, unsigned int count, int contentKind,
                                  const Vantrel::NarrowString& boundary, int last, void* data);

class VHttpRequest {
public:
    // Size of the chunks a large body is handed over in.
    static constexpr unsigned int kBodyChunk = 102400;

    VHttpRequest(const Vantrel::NarrowString& serverName, const Vantrel::String& htmlFolder,
                 const Vantrel::String& customHtmlFolder);
    VHttpRequest(const VHttpRequest&) = delete;
    VHttpRequest& operator=(const VHttpRequest&) = delete;
    virtual ~VHttpRequest();

    // Empties the texts and the body; the three texts given at construction stay.
    void Reset();

    // Kind of a content type; the boundary is set for kind 3 (the text after "boundary=",
    // trimmed, with any parameter that follows it).
    static int ClassifyContentType(const Vantrel::NarrowString& contentType,
                                   Vantrel::NarrowString& boundary);

    // Reads the request line (given, with or without its line break), then the headers and the
    // body that follow it. With a callback the body goes to it in chunks of at most kBodyChunk
    // bytes; without one it replaces the body buffer whole. Raises what the connection raises,
    // SocketException 78 for a body that ends early, and VHttpException for a broken limit, a
    // request out of form or a method other than GET, HEAD and POST.
    void Read(VSocketHandle& connection, const Vantrel::NarrowString& requestLine,
              VHttpBodyCallback callback = nullptr, void* callbackData = nullptr);
    // Read in two steps, so that the caller can look at the head before any of the body is
    // read: ReadHead reads the headers, ReadBody the body (when the head announced one) and
    // the line break some browsers send after it.
    void ReadHead(VSocketHandle& connection, const Vantrel::NarrowString& requestLine);
    // A body that came before the request was read is kept with the connection (its spool,
    // VBufferedSocket): ReadBody takes it from there first, then the rest from the connection.
    void ReadBody(VSocketHandle& connection, VHttpBodyCallback callback = nullptr,
                  void* callbackData = nullptr);
    // In place of ReadBody, when the whole body is kept with the connection: its file becomes
    // into's, unread, and the line break after the body is taken. False (nothing done) when
    // the connection does not hold the whole body; VHttpException when it is too large.
    bool TakeSpooledBody(VSocketHandle& connection, VBodyFile& into);

    // Responses. WriteStatus starts a header block that content headers complete: the status
    // line, Server, Date, Expires (end of today) when asked, Connection and the security headers
    // (AppendSecurityHeaders). StatusBlock is that block as text.
    std::string StatusBlock(std::string_view status, int keepAlive, int expiresToday) const;
    void WriteStatus(VResponseStream& stream, const char* status, int keepAlive, int expiresToday);
    // The status with "Connection: close" and the blank line: a response without a body.
    void WriteBareStatus(VResponseStream& stream, const char* status);
    // The answer to a request refused before it was served: the status with "Connection:
    // close" and the reason as a short plain text (no body for a HEAD request).
    void WriteRefusal(VResponseStream& stream, const char* status, std::string_view reason);
    // "301 Moved Permanently" to the location, with an empty body, the keep-alive flag's
    // connection line and the security headers; control characters of the location are
    // dropped so a request text can never add a header line.
    void Redirect(VResponseStream& stream, const Vantrel::NarrowString& location);
    // "404 Not found" with the body "<path> not found on this server." as plain text.
    void SendNotFound(VResponseStream& stream, const Vantrel::NarrowString& path);
    // The file with "200 OK", or "304 Not Modified" when If-Modified-Since names its time;
    // false when the file cannot be read or, its links followed, lies outside the folder.
    bool SendFile(VResponseStream& stream, const Vantrel::String& folder,
                  const Vantrel::String& filePath, int withBody);
    // Answers the request target from the static page folders (see the source for the rules).
    void ServeStaticFile(VResponseStream& stream, int keepAlive);

    // The current time for the Date and Expires lines, and the seconds a body's time is
    // counted in (a clock that a change of the time of day does not move); a test replaces
    // both with one.
    using Clock = int64_t (*)();
    void SetClock(Clock clock) {
        m_clock = clock;
        m_deadlineClock = clock;
    }

    const VHttpLimits& GetLimits() const { return m_limits; }
    void SetLimits(const VHttpLimits& limits) { m_limits = limits; }

    const Vantrel::NarrowString& GetServerName() const { return m_serverName; }
    const Vantrel::String& GetHtmlFolder() const { return m_htmlFolder; }
    const Vantrel::String& GetCustomHtmlFolder() const { return m_customHtmlFolder; }
    const Vantrel::NarrowString& GetUserAgent() const { return m_userAgent; }
    const Vantrel::NarrowString& GetMethod() const { return m_method; }
    const Vantrel::NarrowString& GetHost() const { return m_host; }
    const Vantrel::NarrowString& GetTarget() const { return m_target; }
    // The worker takes a company's path segment off the target before serving it.
    void SetTarget(const Vantrel::NarrowString& target) { m_target = target; }
    const Vantrel::NarrowString& GetCookie() const { return m_cookie; }
    const Vantrel::NarrowString& GetVersion() const { return m_version; }
    // Whether the request line named its version (a line without one has the default "1.1").
    bool HasVersion() const { return m_hasVersion; }
    const Vantrel::NarrowString& GetIfModifiedSince() const { return m_ifModifiedSince; }
    const Vantrel::NarrowString& GetAccept() const { return m_accept; }
    const Vantrel::NarrowString& GetSoapAction() const { return m_soapAction; }
    // The X-Forwarded-For header's value (the values of several such lines joined by ", ").
    const Vantrel::NarrowString& GetForwardedFor() const { return m_forwardedFor; }
    // The X-Forwarded-Proto header's value, joined the same way.
    const Vantrel::NarrowString& GetForwardedProto() const { return m_forwardedProto; }
    // The X-Forwarded-Host value, as the last such line gave it.
    const Vantrel::NarrowString& GetForwardedHost() const { return m_forwardedHost; }
    // The Origin and Referer values: the page that sent the request, where the browser says.
    const Vantrel::NarrowString& GetOrigin() const { return m_origin; }
    const Vantrel::NarrowString& GetReferer() const { return m_referer; }
    const Vantrel::NarrowString& GetContentType() const { return m_contentType; }
    int GetContentKind() const { return m_contentKind; }
    uint64_t GetContentLength() const { return m_contentLength; }
    int IsKeepAlive() const { return m_keepAlive; }
    void SetKeepAlive(int keepAlive) { m_keepAlive = keepAlive; }
    // The request target after the request line; the body once one was read whole.
    VBuffer& GetBody() { return m_body; }

private:
    // Method, target and version from the request line; VHttpException when it is out of form
    // or names a method the server does not implement.
    void ReadRequestLine(std::string_view line);
    // used: the bytes of the head before the headers (the request line and its line break).
    void ReadHeaders(VSocketHandle& connection, Vantrel::NarrowString& boundary, size_t used);
    void ReceiveBody(VSocketHandle& connection, VHttpBodyCallback callback, void* callbackData);
    static int ReceiveSome(VSocketHandle& connection, void* buffer, int size);
    // Exactly count bytes from where reading the spool stands; ERROR_SYSTEM when it has fewer.
    static size_t ReadSpool(VBodyFile& spool, void* buffer, uint64_t count);
    void Drain(VSocketHandle& connection);
    // The file a decoded static path names, and the page folder it is served from; empty when
    // it names none.
    Vantrel::String StaticFileName(const Vantrel::NarrowString& path,
                                   Vantrel::String& folder) const;
    // True when the If-Modified-Since value names exactly this UTC time.
    bool IsUnmodifiedSince(int64_t modified) const;

    Vantrel::NarrowString m_serverName;
    Vantrel::String m_htmlFolder;
    Vantrel::String m_customHtmlFolder;
    Vantrel::NarrowString m_userAgent;
    Vantrel::NarrowString m_method;
    Vantrel::NarrowString m_host;
    VBuffer m_body;
    Vantrel::NarrowString m_target;
    Vantrel::NarrowString m_cookie;
    Vantrel::NarrowString m_version;
    Vantrel::NarrowString m_ifModifiedSince;
    Vantrel::NarrowString m_accept;
    Vantrel::NarrowString m_soapAction;
    Vantrel::NarrowString m_forwardedFor;
    Vantrel::NarrowString m_forwardedProto;
    Vantrel::NarrowString m_forwardedHost;
    Vantrel::NarrowString m_origin;
    Vantrel::NarrowString m_referer;
    // The header line being read: its room serves every line of every request.
    std::string m_line;
    Vantrel::NarrowString m_contentType;
    // The multipart boundary of the content type, for the body callback.
    Vantrel::NarrowString m_boundary;
    int m_contentKind = HTTP_CONTENT_NONE;
    int m_keepAlive = 0;
    bool m_hasVersion = false;
    uint64_t m_contentLength = 0;
    VHttpLimits m_limits;
    Clock m_clock;
    Clock m_deadlineClock;
};
