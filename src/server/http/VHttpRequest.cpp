#include "server/http/VHttpRequest.h"

#include "base/Exception.h"
#include "base/MonotonicClock.h"
#include "base/TextEncoding.h"
#include "base/VFile.h"
#include "server/http/HttpText.h"
#include "server/http/VContentFiles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

using Vantrel::NarrowString;
using Vantrel::String;
using namespace Vantrel::Http;

namespace {

// The value after a header name of n characters, trimmed.
NarrowString ValueAfter(std::string_view line, size_t n) {
    return ToNarrow(TrimView(line.substr(n)));
}

int64_t SystemClock() {
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t DeadlineClock() {
    return static_cast<int64_t>(Vantrel::MonotonicSeconds());
}

const char* const kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

// Removes one trailing separator from a folder.
String FolderBase(const String& folder) {
    if (!folder.IsEmpty()) {
        char16_t last = folder[folder.GetLength() - 1];
        if (last == u'/' || last == u'\\')
            return folder.Left(folder.GetLength() - 1);
    }
    return folder;
}

} // namespace

const char* VHttpException::GetStatusText() const {
    switch (GetCode()) {
    case HTTP_ERROR_HEADER_TOO_LONG:
    case HTTP_ERROR_TOO_MANY_HEADERS:
        return "431 Request Header Fields Too Large";
    case HTTP_ERROR_BODY_TOO_LARGE:
        return "413 Payload Too Large";
    case HTTP_ERROR_BODY_TOO_SLOW:
        return "408 Request Timeout";
    case HTTP_ERROR_TRANSFER_CODING:
    case HTTP_ERROR_METHOD_NOT_IMPLEMENTED:
        return "501 Not Implemented";
    default:
        return "400 Bad Request";
    }
}

VHttpRequest::VHttpRequest(const NarrowString& serverName, const String& htmlFolder,
                           const String& customHtmlFolder)
    : m_serverName(serverName), m_htmlFolder(htmlFolder), m_customHtmlFolder(customHtmlFolder),
      m_clock(SystemClock), m_deadlineClock(DeadlineClock) {
    Reset();
}

VHttpRequest::~VHttpRequest() = default;

void VHttpRequest::Reset() {
    m_userAgent.Clear();
    m_method.Clear();
    m_host.Clear();
    m_target.Clear();
    m_cookie.Clear();
    m_version.Clear();
    m_hasVersion = false;
    m_ifModifiedSince.Clear();
    m_accept.Clear();
    m_soapAction.Clear();
    m_forwardedFor.Clear();
    m_forwardedProto.Clear();
    m_forwardedHost.Clear();
    m_origin.Clear();
    m_referer.Clear();
    m_contentType.Clear();
    m_boundary.Clear();
    m_contentLength = 0;
    if (m_body.GetSize() != 0)
        m_body.Release();
}

int VHttpRequest::ClassifyContentType(const NarrowString& contentType, NarrowString& boundary) {
    std::string_view type = ViewOf(contentType);
    if (type.empty() || StartsWithNoCase(type, "application/x-www-form-urlencoded"))
        return HTTP_CONTENT_URLENCODED;
    if (StartsWithNoCase(type, "application/xml") || StartsWithNoCase(type, "text/xml"))
        return HTTP_CONTENT_XML;
    if (!StartsWithNoCase(type, "multipart/form-data"))
        return HTTP_CONTENT_OTHER;
    size_t at = type.find("boundary=");
    if (at == std::string_view::npos)
        return HTTP_CONTENT_OTHER;
    boundary = ToNarrow(TrimView(type.substr(at + 9)));
    return HTTP_CONTENT_MULTIPART;
}

void VHttpRequest::Read(VSocketHandle& connection, const NarrowString& requestLine,
                        VHttpBodyCallback callback, void* callbackData) {
    ReadHead(connection, requestLine);
    ReadBody(connection, callback, callbackData);
}

void VHttpRequest::ReadHead(VSocketHandle& connection, const NarrowString& requestLine) {
    Reset();
    m_contentLength = 0;
    m_contentKind = HTTP_CONTENT_NONE;
    m_keepAlive = 0;
    const std::string_view line = ViewOf(requestLine);
    ReadRequestLine(line);
    m_body.SetBytes(m_target.GetLength(), m_target.GetText(), m_target.GetLength());

    // The caller has taken the line break off the request line.
    ReadHeaders(connection, m_boundary, line.size() + 2);
}

void VHttpRequest::ReadRequestLine(std::string_view line) {
    // "method target HTTP/d.d", "method target" (the version is then 1.1) or "method HTTP/d.d"
    // (the target is then empty); words apart by blanks and tabs, a run of them counting as one.
    const auto refuse = [] {
        throw VHttpException(HTTP_ERROR_BAD_REQUEST_LINE, u"The request line cannot be read");
    };
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    std::string_view words[3];
    size_t count = 0;
    for (size_t at = 0; at < line.size();) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        if (count == 3)
            refuse(); // a blank inside the target, or words after the version
        words[count++] = line.substr(at, end - at);
        at = end;
    }
    if (count < 2 || !IsToken(words[0]))
        refuse();
    if (count == 2 && words[1].starts_with("HTTP/"))
        words[count++] = std::exchange(words[1], std::string_view());
    // A control character (a bare carriage return above all) would end the line for another
    // reader of it.
    for (char c : words[1])
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            refuse();
    m_hasVersion = count == 3;
    if (m_hasVersion) {
        const std::string_view version = words[2];
        if (version.size() != 8 || !version.starts_with("HTTP/") ||
            !Vantrel::Ascii::IsDigit(version[5]) || version[6] != '.' ||
            !Vantrel::Ascii::IsDigit(version[7]))
            refuse();
        m_version = ToNarrow(version.substr(5));
    } else {
        m_version = "1.1";
    }
    m_method = ToNarrow(words[0]);
    m_target = ToNarrow(words[1]);
    // Methods are named in capitals, exactly.
    if (words[0] != "GET" && words[0] != "POST" && words[0] != "HEAD")
        throw VHttpException(HTTP_ERROR_METHOD_NOT_IMPLEMENTED,
                             u"The request's method is not implemented");
}

void VHttpRequest::ReadBody(VSocketHandle& connection, VHttpBodyCallback callback,
                            void* callbackData) {
    if (m_contentLength != 0)
        ReceiveBody(connection, callback, callbackData);
    Drain(connection);
}

void VHttpRequest::ReadHeaders(VSocketHandle& connection, NarrowString& boundary, size_t used) {
    // The line break may take two bytes beyond the line itself.
    const unsigned int maxLine = m_limits.maxHeaderLine + 2;
    unsigned int count = 0;
    bool lengthSeen = false;
    bool transferEncoding = false;
    for (;;) {
        // No line is read past the head's limit by more than a byte: a head gathered to one
        // byte beyond it is refused without waiting for more.
        const size_t left = used < m_limits.maxHeadBytes ? m_limits.maxHeadBytes - used : 0;
        try {
            connection.ReadLine(m_line,
                                static_cast<unsigned int>(std::min<size_t>(maxLine, left + 1)));
        } catch (const SocketException& failure) {
            if (failure.GetCode() == SOCKET_ERROR_LONG_LINE)
                throw VHttpException(HTTP_ERROR_HEADER_TOO_LONG, u"A header line is too long");
            throw;
        } catch (const VSocketException& failure) {
            if (failure.GetCode() == VSOCKET_ERROR_LINE_TOO_LONG)
                throw VHttpException(HTTP_ERROR_HEADER_TOO_LONG, u"A header line is too long");
            throw;
        }
        std::string_view line(m_line);
        if (TrimView(line).size() + 2 > maxLine)
            throw VHttpException(HTTP_ERROR_HEADER_TOO_LONG, u"A header line is too long");
        used += m_line.size();
        if (used > m_limits.maxHeadBytes)
            throw VHttpException(HTTP_ERROR_HEADER_TOO_LONG, u"The request head is too long");

        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.remove_suffix(1);
        if (content.empty()) {
            // Refused rather than ignored: read by its length alone, the coded body would be
            // taken for the next request on a kept connection.
            if (transferEncoding)
                throw VHttpException(HTTP_ERROR_TRANSFER_CODING,
                                     u"The request's transfer coding is not supported");
            return;
        }
        // A line that one reader joins to the one before it, or whose name another reader
        // trims, carries a header that the other does not see.
        if (content.front() == ' ' || content.front() == '\t')
            throw VHttpException(HTTP_ERROR_BAD_HEADER_LINE, u"A header line is folded");
        if (!IsFieldLine(content))
            throw VHttpException(HTTP_ERROR_BAD_HEADER_LINE,
                                 u"A header line has no name and colon before its value");

        if (StartsWithNoCase(line, "User-Agent: "))
            m_userAgent = ValueAfter(line, 12);
        else if (StartsWithNoCase(line, "Content-Length:")) {
            // The body's framing must be beyond doubt: one number, which a repeated length may
            // only repeat.
            uint64_t length = 0;
            if (!ParseContentLength(line.substr(15), length))
                throw VHttpException(HTTP_ERROR_BAD_LENGTH,
                                     u"The request's body length is not a number");
            if ((lengthSeen && length != m_contentLength) || transferEncoding)
                throw VHttpException(HTTP_ERROR_AMBIGUOUS_LENGTH,
                                     u"The request's body length is ambiguous");
            lengthSeen = true;
            m_contentLength = length;
        } else if (StartsWithNoCase(line, "Transfer-Encoding:")) {
            if (lengthSeen)
                throw VHttpException(HTTP_ERROR_AMBIGUOUS_LENGTH,
                                     u"The request's body length is ambiguous");
            transferEncoding = true;
        } else if (StartsWithNoCase(line, "Cookie: "))
            m_cookie = ValueAfter(line, 8);
        else if (StartsWithNoCase(line, "Content-Type: ")) {
            m_contentType = ValueAfter(line, 14);
            boundary.Clear();
            m_contentKind = ClassifyContentType(m_contentType, boundary);
        } else if (StartsWithNoCase(line, "Host: "))
            m_host = ValueAfter(line, 6);
        else if (StartsWithNoCase(line, "If-Modified-Since: "))
            m_ifModifiedSince = ValueAfter(line, 19);

        if (StartsWithNoCase(line, "Accept: "))
            m_accept = ValueAfter(line, 8);
        else if (StartsWithNoCase(line, "Connection: ")) {
            std::string_view value = TrimView(line.substr(12));
            m_keepAlive = value.size() == 10 && StartsWithNoCase(value, "Keep-Alive") ? 1 : 0;
        } else if (StartsWithNoCase(line, "SOAPAction: ")) {
            m_soapAction = ValueAfter(line, 12);
        } else if (StartsWithNoCase(line, "X-Forwarded-For: ")) {
            // Several lines are one list, in order.
            if (!m_forwardedFor.IsEmpty())
                m_forwardedFor += ", ";
            m_forwardedFor += ValueAfter(line, 17);
        } else if (StartsWithNoCase(line, "X-Forwarded-Proto: ")) {
            if (!m_forwardedProto.IsEmpty())
                m_forwardedProto += ", ";
            m_forwardedProto += ValueAfter(line, 19);
        } else if (StartsWithNoCase(line, "X-Forwarded-Host: ")) {
            m_forwardedHost = ValueAfter(line, 18);
        } else if (StartsWithNoCase(line, "Origin: ")) {
            m_origin = ValueAfter(line, 8);
        } else if (StartsWithNoCase(line, "Referer: ")) {
            m_referer = ValueAfter(line, 9);
        }

        if (++count > m_limits.maxHeaders)
            throw VHttpException(HTTP_ERROR_TOO_MANY_HEADERS, u"Too many header lines");
    }
}

int VHttpRequest::ReceiveSome(VSocketHandle& connection, void* buffer, int size) {
    int got = connection.Receive(buffer, size);
    if (got <= 0)
        throw SocketException(SOCKET_ERROR_CLOSED);
    return got;
}

void VHttpRequest::ReceiveBody(VSocketHandle& connection, VHttpBodyCallback callback,
                               void* callbackData) {
    const NarrowString& boundary = m_boundary;
    const uint64_t length = m_contentLength;
    const int64_t start = m_deadlineClock();
    // Waits for the next bytes no longer than the body's time allows: the total deadline, and
    // before it the time that the bytes received so far have earned at the least rate.
    // What came before the request was read, kept with the connection, comes first.
    VBodyFile* spool = connection.GetSpool();
    const uint64_t spooled = spool ? std::min(spool->GetSize(), length) : 0;
    if (spool)
        spool->Rewind();
    auto awaitMore = [&](uint64_t received) {
        const uint64_t earned =
            m_limits.rateGraceSeconds + received / std::max(1u, m_limits.bodyBytesPerSecond);
        const uint64_t allowed = std::min<uint64_t>(m_limits.bodySeconds, earned);
        const int64_t elapsed = std::max<int64_t>(0, m_deadlineClock() - start);
        if (static_cast<uint64_t>(elapsed) >= allowed ||
            !connection.WaitReadable(static_cast<int>(allowed - static_cast<uint64_t>(elapsed)), 0))
            throw VHttpException(HTTP_ERROR_BODY_TOO_SLOW, u"The request body came too slowly");
    };
    if (callback != nullptr) {
        // Only a multipart body is streamed to its end (its files go to disk); any other is
        // gathered whole by the callback and has the limit of a gathered body.
        const uint64_t limit = m_contentKind == HTTP_CONTENT_MULTIPART
                                   ? m_limits.maxStreamedBodyBytes
                                   : m_limits.maxBodyBytes;
        if (length > limit)
            throw VHttpException(HTTP_ERROR_BODY_TOO_LARGE, u"The request body is too large");
        const uint64_t chunk = length >= kBodyChunk ? kBodyChunk : length;
        uint64_t received = 0;
        while (received < length) {
            const uint64_t missing = length - received;
            const unsigned int size = static_cast<unsigned int>(missing < chunk ? missing : chunk);
            m_body.Resize(size);
            int got = 0;
            if (received < spooled) {
                got = static_cast<int>(ReadSpool(*spool, m_body.GetData(),
                                                 std::min<uint64_t>(size, spooled - received)));
            } else {
                awaitMore(received);
                got = ReceiveSome(connection, m_body.GetData(), static_cast<int>(size));
            }
            received += static_cast<unsigned int>(got);
            callback(m_body, static_cast<unsigned int>(got), m_contentKind, boundary,
                     received == length ? 1 : 0, callbackData);
        }
        connection.DropSpool();
        return;
    }
    if (length > m_limits.maxBodyBytes || length > 0x7FFFFFFFu)
        throw VHttpException(HTTP_ERROR_BODY_TOO_LARGE, u"The request body is too large");
    const unsigned int size = static_cast<unsigned int>(length);
    m_body.Resize(size);
    unsigned int received = 0;
    if (spooled > 0)
        received = static_cast<unsigned int>(ReadSpool(*spool, m_body.GetData(), spooled));
    connection.DropSpool();
    while (received < size) {
        awaitMore(received);
        received += static_cast<unsigned int>(
            ReceiveSome(connection, m_body.GetAt(received), static_cast<int>(size - received)));
    }
}

size_t VHttpRequest::ReadSpool(VBodyFile& spool, void* buffer, uint64_t count) {
    // The file holds every byte it was given: fewer is a failure of the file.
    size_t done = 0;
    while (done < count) {
        const size_t got = spool.Read(static_cast<unsigned char*>(buffer) + done,
                                      static_cast<size_t>(count - done));
        if (got == 0)
            throw Vantrel::Exception(Vantrel::ERROR_SYSTEM);
        done += got;
    }
    return done;
}

bool VHttpRequest::TakeSpooledBody(VSocketHandle& connection, VBodyFile& into) {
    VBodyFile* spool = connection.GetSpool();
    if (m_contentLength == 0 || !spool || spool->GetSize() != m_contentLength)
        return false;
    const uint64_t limit = m_contentKind == HTTP_CONTENT_MULTIPART ? m_limits.maxStreamedBodyBytes
                                                                   : m_limits.maxBodyBytes;
    if (m_contentLength > limit)
        throw VHttpException(HTTP_ERROR_BODY_TOO_LARGE, u"The request body is too large");
    into.Adopt(*spool);
    connection.DropSpool();
    Drain(connection);
    return true;
}

void VHttpRequest::Drain(VSocketHandle& connection) {
    // Swallows the line break some browsers send after a body, stopping at the first byte of a
    // pipelined request; bounded so that a peer cannot keep the worker here.
    for (unsigned int n = 0; n < m_limits.maxHeaderLine; ++n) {
        // After a request without a body only what has come with it is looked at: asking the
        // system for more would cost a receive per keep-alive request, nearly always in vain.
        if (m_contentLength == 0 && connection.GetReadAheadView().empty())
            return;
        if (!connection.WaitReadable(0, 0))
            return;
        unsigned char byte = 0;
        if (connection.Peek(&byte, 1) != 1 || !IsBlank(static_cast<char>(byte)))
            return;
        connection.Receive(&byte, 1);
    }
}

std::string VHttpRequest::StatusBlock(std::string_view status, int keepAlive,
                                      int expiresToday) const {
    const int64_t now = m_clock();
    std::string block("HTTP/1.1 ");
    block.reserve(400);
    block += status;
    block += "\r\nServer: ";
    block += ViewOf(m_serverName);
    block += "\r\nDate: ";
    AppendHttpDate(block, now, false);
    block += "\r\n";
    if (expiresToday) {
        block += "Expires: ";
        AppendHttpDate(block, now, true);
        block += "\r\n";
    }
    block += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    AppendSecurityHeaders(block);
    return block;
}

void VHttpRequest::WriteStatus(VResponseStream& stream, const char* status, int keepAlive,
                               int expiresToday) {
    stream.WriteNarrowView(StatusBlock(status, keepAlive, expiresToday));
}

void VHttpRequest::WriteBareStatus(VResponseStream& stream, const char* status) {
    WriteStatus(stream, status, 0, 0);
    stream.WriteNarrow("\r\n");
    stream.Flush();
}

void VHttpRequest::WriteRefusal(VResponseStream& stream, const char* status,
                                std::string_view reason) {
    std::string body(reason);
    body += "\r\n";
    std::string block = StatusBlock(status, 0, 0);
    block += "Content-Type: text/plain; charset=utf-8\r\nContent-Length: ";
    block += std::to_string(body.size());
    block += "\r\n\r\n";
    if (!m_method.EqualsText("HEAD"))
        block += body;
    stream.WriteNarrowView(block);
    stream.Flush();
}

void VHttpRequest::Redirect(VResponseStream& stream, const NarrowString& location) {
    std::string clean;
    for (char c : ViewOf(location))
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            clean.push_back(c);
    std::string block("HTTP/1.1 301 Moved Permanently\r\nServer: ");
    block += ViewOf(m_serverName);
    block += "\r\nLocation: ";
    block += clean;
    // Framed, so that a keep-alive client knows the answer has ended.
    block += m_keepAlive ? "\r\nContent-Length: 0\r\nConnection: keep-alive\r\n"
                         : "\r\nContent-Length: 0\r\nConnection: close\r\n";
    AppendSecurityHeaders(block);
    block += "\r\n";
    stream.WriteNarrowView(block);
    stream.Flush();
}

void VHttpRequest::SendNotFound(VResponseStream& stream, const NarrowString& path) {
    NarrowString body = path + " not found on this server.";
    WriteStatus(stream, "404 Not found", m_keepAlive, 0);
    NarrowString block("Content-type: text/plain\r\nContent-length: ");
    block += NarrowString(std::to_string(body.GetLength()).c_str());
    block += "\r\n\r\n";
    block += body;
    stream.WriteNarrow(block);
    stream.Flush();
}

bool VHttpRequest::IsUnmodifiedSince(int64_t modified) const {
    // "Sat, 29 Oct 1994 19:43:31 GMT": day, month name, year and time from position 5.
    std::string_view value = ViewOf(m_ifModifiedSince);
    if (value.size() < 25)
        return false;
    std::string part(value.substr(5, 20));
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char monthName[4] = {};
    if (std::sscanf(part.c_str(), "%d %3s %d %d:%d:%d", &day, monthName, &year, &hour, &minute,
                    &second) != 6)
        return false;
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (StartsWithNoCase(kMonthNames[i], monthName) && std::strlen(monthName) == 3)
            month = i + 1;
    NarrowString expected = FormatHttpDate(modified);
    char mine[40];
    std::snprintf(mine, sizeof mine, "%02d %s %04d %02d:%02d:%02d", day, kMonthNames[month - 1],
                  year, hour, minute, second);
    std::string_view fileText = ViewOf(expected).substr(5, 20);
    return StartsWithNoCase(fileText, mine) && std::strlen(mine) == fileText.size();
}

bool VHttpRequest::SendFile(VResponseStream& stream, const String& folder, const String& filePath,
                            int withBody) {
    VContentFile entry;
    if (!VContentFiles::Instance().GetFile(folder, filePath, entry))
        return false;
    if (!m_ifModifiedSince.IsEmpty() && IsUnmodifiedSince(entry.modified)) {
        WriteStatus(stream, "304 Not Modified", m_keepAlive, 1);
        stream.WriteNarrow("Content-length: 0\r\n\r\n");
        stream.Flush();
        return true;
    }
    WriteStatus(stream, "200 OK", m_keepAlive, 1);
    std::string lastModified("Last-Modified: ");
    AppendHttpDate(lastModified, entry.modified, false);
    lastModified += "\r\n";
    stream.WriteNarrowView(lastModified);
    const unsigned int size = entry.bytes ? entry.bytes->GetSize() : 0;
    if (size == 0) {
        // The length line is what tells a keep-alive client that the empty body has ended.
        NarrowString block("Content-type: ");
        block += entry.contentType;
        block += "\r\nContent-length: 0\r\n\r\n";
        stream.WriteNarrow(block);
        stream.Flush();
        return true;
    }
    stream.WriteContentHeaders(entry.contentType, NarrowString(), size);
    if (withBody)
        stream.SendDirect(entry.bytes->GetData(), static_cast<int>(size));
    stream.Flush();
    return true;
}

String VHttpRequest::StaticFileName(const NarrowString& path, String& folder) const {
    std::string_view view = ViewOf(path);
    folder.Clear();
    auto under = [&](std::string_view prefix, const String& root) -> String {
        std::string_view rest = view.substr(prefix.size());
        // "/htmlx" is no path inside the folder "html".
        if (!rest.empty() && rest.front() != '/' && rest.front() != '\\')
            return String();
        if (root.IsEmpty())
            return String();
        folder = root;
        return FolderBase(root) + Vantrel::AnsiToWide(ToNarrow(rest));
    };
    if (StartsWithNoCase(view, "/html"))
        return under("/html", m_htmlFolder);
    if (StartsWithNoCase(view, "/customhtml"))
        return under("/customhtml", m_customHtmlFolder);
    if (view.size() == 12 && StartsWithNoCase(view, "/favicon.ico") && !m_htmlFolder.IsEmpty()) {
        folder = m_htmlFolder;
        return FolderBase(m_htmlFolder) + u"/favicon.ico";
    }
    // The pages' one style sheet, at a short address of its own.
    if (view.size() == 9 && StartsWithNoCase(view, "/site.css") && !m_htmlFolder.IsEmpty()) {
        folder = m_htmlFolder;
        return FolderBase(m_htmlFolder) + u"/site.css";
    }
    return String();
}

void VHttpRequest::ServeStaticFile(VResponseStream& stream, int keepAlive) {
    m_keepAlive = keepAlive;
    NarrowString decoded = Vantrel::DecodeTextA(m_target, Vantrel::TextKind::Script);
    std::string path(ViewOf(decoded));
    size_t query = path.find('?');
    if (query != std::string::npos)
        path.resize(query);

    if (path.find("..") != std::string::npos) {
        if (StartsWithNoCase(path, "../html") || StartsWithNoCase(path, "../customhtml"))
            path.erase(0, 2);
        else if (StartsWithNoCase(path, "/../html") || StartsWithNoCase(path, "/../customhtml"))
            path.erase(0, 3);
        if (path.find("..") != std::string::npos) {
            SendNotFound(stream, ToNarrow(path));
            return;
        }
    }
    // A decoded control character (a zero byte above all) would cut or bend the file name.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 32) {
            SendNotFound(stream, m_target);
            return;
        }

    String folder;
    String fileName = StaticFileName(ToNarrow(path), folder);
    const int withBody = m_method.EqualsText("HEAD") ? 0 : 1;
    // A file is served as it is found (a folder is no file to serve); only what is not served
    // is looked at again. A link that leads out of its page folder is answered as a missing
    // file: the server's account may read far more than the folder holds.
    if (!fileName.IsEmpty() && SendFile(stream, folder, fileName, withBody))
        return;
    if (!fileName.IsEmpty() && VContentFiles::IsFolder(fileName) && !path.empty() &&
        path.back() != '/' && path.back() != '\\' &&
        !Vantrel::ResolveInsideFolder(folder, fileName).IsEmpty()) {
        // A folder asked for without its slash: send the browser to the folder itself, so that
        // relative links resolve; a folder with its slash has no file to serve.
        std::string target(ViewOf(m_target));
        size_t q = target.find('?');
        std::string location =
            q == std::string::npos ? target + "/" : target.substr(0, q) + "/" + target.substr(q);
        Redirect(stream, ToNarrow(location));
        return;
    }
    SendNotFound(stream, m_target);
}
