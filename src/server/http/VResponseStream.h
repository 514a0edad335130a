// The response stream of a worker: the connection it answers on, seen as a text output stream
// that writes header lines as 8-bit text and page text either as UTF-16 little-endian or, after
// content headers that declared "utf-8", as UTF-8. Also the date texts of HTTP headers.
#pragma once

#include "base/StringT.h"
#include "server/http/VAppSocket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sql_datetime;

// "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 1123) for seconds since 1970, UTC.
Vantrel::NarrowString FormatHttpDate(int64_t seconds);
// The same date with the time 23:59:59 (the end of that day in GMT).
Vantrel::NarrowString FormatHttpEndOfDay(int64_t seconds);
// Appends FormatHttpDate or FormatHttpEndOfDay of the seconds.
void AppendHttpDate(std::string& out, int64_t seconds, bool endOfDay);
// Appends the header lines every answer carries, so that a browser neither guesses another type
// than the one given, nor tells other sites which address linked to them, nor shows the answer
// inside another site's frame, nor runs or applies a script or style sheet that is not one of the
// server's own files.
void AppendSecurityHeaders(std::string& out);

class VResponseStream : public VAppSocket {
public:
    // A new unconnected connection.
    VResponseStream() = default;
    VResponseStream(const VResponseStream& other) = default;
    VResponseStream& operator=(const VResponseStream& other) = default;
    // Shares the connection; UTF-8 mode off.
    explicit VResponseStream(const VAppSocket& connection);
    ~VResponseStream() override;

    // Shares the connection for the next request; UTF-8 mode off, no head held, cookies not
    // secure.
    void Attach(const VAppSocket& connection);

    // The lines that open an answer's head (its status line, or a relayed answer's first
    // header lines).
    using HeadOpener = std::function<std::string()>;
    // Holds the answer's head back: the header lines written from now on (cookies, cache and
    // disposition lines) wait, and go out behind the opener's lines when the head is sent, which
    // the content headers do. So the status can still be chosen after those lines were written.
    void HoldHead(HeadOpener opener);
    bool IsHoldingHead() const { return m_holding; }
    // The held head, opener's lines first; nothing when no head is held.
    void SendHead();
    // Cookies carry "Secure" from now on (the request came over HTTPS): a browser sends them back
    // over HTTPS only.
    void SetSecureCookies(int secure) { m_secureCookies = secure; }

    // The text as it is (the system code page is UTF-8): into the output buffer when it fits
    // there, else past it after what waits.
    void WriteNarrow(const Vantrel::NarrowString& text);
    void WriteNarrow(const char* text);
    void WriteNarrowView(std::string_view text);

    // VOutputStream: UTF-8 mode: UTF-8; otherwise UTF-16 little-endian; past the buffer.
    // WriteBytes goes through the buffer.
    void WriteChar(char16_t c) override;
    void WriteText(const Vantrel::StringT<char16_t>& text) override;

    // A held head first. "Content-type: " type ("text/html" when empty) ["; charset=" charset],
    // the length line when the length is not 0, the blank line. They wait in the output buffer for
    // the body (a small response leaves in one send). UTF-8 mode follows the charset.
    void WriteContentHeaders(const Vantrel::NarrowString& contentType,
                             const Vantrel::NarrowString& charset, uint64_t contentLength);

    // "Set-Cookie: name=value" with the value escaped for a URL (UTF-8 bytes as %XX); with an
    // expiry (local date and time) "; expires=" and that moment as an RFC 1123 date in GMT;
    // then "; HttpOnly; SameSite=Lax", so page scripts cannot read the cookie and other sites
    // cannot post with it, and "; Secure" after SetSecureCookies.
    void SetCookie(const Vantrel::String& name, const Vantrel::String& value,
                   const sql_datetime* expiry = nullptr);
    // The same with the expiry in seconds since 1970, UTC.
    void SetCookieAt(const Vantrel::String& name, const Vantrel::String& value,
                     int64_t expirySeconds);

    int IsUtf8Mode() const { return m_utf8; }

private:
    void WriteCookie(const Vantrel::String& name, const Vantrel::String& value,
                     const int64_t* expirySeconds);

    int m_utf8 = 0;
    int m_secureCookies = 0;
    bool m_holding = false;
    std::string m_held;
    HeadOpener m_opener;
};
