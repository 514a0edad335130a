// The response stream of a worker: the connection it answers on, seen as a text output stream
// that writes header lines as 8-bit text and page text either as UTF-16 little-endian or, after
// content headers that declared "utf-8", as UTF-8. Also the date texts of HTTP headers.
#pragma once

#include "base/StringT.h"
#include "server/http/VAppSocket.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sql_datetime;

// "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 1123) for seconds since 1970, UTC.
Vantrel::NarrowString FormatHttpDate(int64_t seconds);
// The same date with the time 23:59:59 (the end of that day in GMT).
Vantrel::NarrowString FormatHttpEndOfDay(int64_t seconds);
// Appends FormatHttpDate or FormatHttpEndOfDay of the seconds.
void AppendHttpDate(std::string& out, int64_t seconds, bool endOfDay);

class VResponseStream : public VAppSocket {
public:
    // A new unconnected connection.
    VResponseStream() = default;
    VResponseStream(const VResponseStream& other) = default;
    VResponseStream& operator=(const VResponseStream& other) = default;
    // Shares the connection; UTF-8 mode off.
    explicit VResponseStream(const VAppSocket& connection);
    ~VResponseStream() override;

    // Shares the connection for the next request; UTF-8 mode off.
    void Attach(const VAppSocket& connection);

    // The text as it is (the system code page is UTF-8): into the output buffer when it fits
    // there, else past it after what waits.
    void WriteNarrow(const Vantrel::NarrowString& text);
    void WriteNarrow(const char* text);
    void WriteNarrowView(std::string_view text);

    // VOutputStream: UTF-8 mode: UTF-8; otherwise UTF-16 little-endian; past the buffer.
    // WriteBytes goes through the buffer.
    void WriteChar(char16_t c) override;
    void WriteText(const Vantrel::StringT<char16_t>& text) override;

    // "Content-type: " type ("text/html" when empty) ["; charset=" charset], the length line
    // when the length is not 0, the blank line. They wait in the output buffer for the body
    // (a small response leaves in one send). UTF-8 mode follows the charset.
    void WriteContentHeaders(const Vantrel::NarrowString& contentType,
                             const Vantrel::NarrowString& charset, uint64_t contentLength);

    // "Set-Cookie: name=value" with the value escaped for a URL (UTF-8 bytes as %XX); with an
    // expiry (local date and time) "; expires=" and that moment as an RFC 1123 date in GMT;
    // "; HttpOnly; SameSite=Lax" when asked, so page scripts cannot read the cookie (the
    // session cookie) and other sites cannot post with it.
    void SetCookie(const Vantrel::String& name, const Vantrel::String& value,
                   const sql_datetime* expiry = nullptr, int httpOnly = 0);
    // The same with the expiry in seconds since 1970, UTC.
    void SetCookieAt(const Vantrel::String& name, const Vantrel::String& value,
                     int64_t expirySeconds, int httpOnly = 0);

    int IsUtf8Mode() const { return m_utf8; }

    // Holds the status block, and the header lines written after it, back until the content
    // headers end the header block (or the stream is flushed), so that the status may change
    // while the answer is made.
    void HoldStatus(std::string statusBlock);
    // Replaces the held status block; false when the header block has gone.
    bool ReplaceHeldStatus(std::string statusBlock);
    // While a status is held, what is sent joins the held header block.
    int Send(const void* data, int count) override;
    int SendDirect(const void* data, int count) override;
    void Flush() override;

private:
    void ReleaseHead();

    void WriteCookie(const Vantrel::String& name, const Vantrel::String& value,
                     const int64_t* expirySeconds, int httpOnly);

    int m_utf8 = 0;
    // The held header block, the status block first.
    std::string m_head;
    size_t m_statusLength = 0;
};
