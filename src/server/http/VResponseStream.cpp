/*
 * Writes HTTP responses over a shared connection: dates, cookies, content headers and page text.
 * While m_statusLength is not 0, whatever passes through Send gathers in m_head behind the status
 * block, and ReleaseHead hands it on in one piece. WriteContentHeaders adds the blank line that
 * ends the header block, releases the head and sets m_utf8, which decides how WriteChar and
 * WriteText encode afterwards. So cookies and other header lines have to be written before it, and
 * page text after it.
 */
#include "server/http/VResponseStream.h"

#include "base/TextEncoding.h"
#include "data/sql_date.h"

#include <cstdio>
#include <cstring>
#include <string>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// Starts at Thursday because day 0, 1970-01-01, was one; ToCivil can then index with the day count
// modulo 7.
const char* const kWeekdays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CivilTime {
    int64_t year;
    int month, day, hour, minute, second, weekday; // weekday index into kWeekdays
};

// Gregorian date of a day count from 1970-01-01 (days-from-civil inverted), so that the
// header dates need no time-zone conversion from the system.
CivilTime ToCivil(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need moving to the day before: -1 becomes
    // day -1 with 86399 seconds left, 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CivilTime t{};
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.weekday = static_cast<int>(((days % 7) + 7) % 7);
    // Counts from 1 March of year 0, so that a leap day falls at the end of the counted year. An
    // era is 400 years, 146097 days.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here: 0 is March and 11 is February. Day 250 of such a year gives
    // month 8, November, and day 6.
    int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, so the calendar
    // year is one higher.
    t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
    return t;
}

void AppendCivil(std::string& out, const CivilTime& t) {
    // The template further down has exactly four places for the year; other years take the slower
    // formatted route.
    if (t.year < 0 || t.year > 9999) {
        char text[64];
        std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d:%02d GMT",
                      kWeekdays[t.weekday], t.day, kMonths[t.month - 1],
                      static_cast<long long>(t.year), t.hour, t.minute, t.second);
        out += text;
        return;
    }
    // Every response carries two or three of these: written digit by digit.
    char text[] = "Www, DD Mmm YYYY HH:MM:SS GMT";
    // Writes two digits over the template at a fixed offset; the value must lie in 0 to 99. The
    // year takes two calls, 1994 as 19 and 94.
    auto two = [&](int at, int value) {
        text[at] = static_cast<char>('0' + value / 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    std::memcpy(text, kWeekdays[t.weekday], 3);
    two(5, t.day);
    std::memcpy(text + 8, kMonths[t.month - 1], 3);
    two(12, static_cast<int>(t.year / 100));
    two(14, static_cast<int>(t.year % 100));
    two(17, t.hour);
    two(20, t.minute);
    two(23, t.second);
    out.append(text, sizeof text - 1);
}

} // namespace

void AppendHttpDate(std::string& out, int64_t seconds, bool endOfDay) {
    CivilTime t = ToCivil(seconds);
    // Only the time of day is replaced, so the date remains the GMT day on which the seconds fall.
    if (endOfDay) {
        t.hour = 23;
        t.minute = 59;
        t.second = 59;
    }
    AppendCivil(out, t);
}

NarrowString FormatHttpDate(int64_t seconds) {
    std::string text;
    AppendHttpDate(text, seconds, false);
    return NarrowString(text.c_str());
}

NarrowString FormatHttpEndOfDay(int64_t seconds) {
    std::string text;
    AppendHttpDate(text, seconds, true);
    return NarrowString(text.c_str());
}

VResponseStream::VResponseStream(const VAppSocket& connection)
    : VAppSocket(static_cast<const VSocketPtr&>(connection)) {}

VResponseStream::~VResponseStream() = default;

// A head still held from the previous request is dropped here, not sent.
void VResponseStream::Attach(const VAppSocket& connection) {
    VSocketPtr::operator=(static_cast<const VSocketPtr&>(connection));
    m_utf8 = 0;
    m_head.clear();
    m_statusLength = 0;
}

void VResponseStream::HoldStatus(std::string statusBlock) {
    // A block held earlier goes out first, so two held blocks never mix.
    ReleaseHead();
    m_head = std::move(statusBlock);
    m_statusLength = m_head.size();
}

bool VResponseStream::ReplaceHeldStatus(std::string statusBlock) {
    if (m_statusLength == 0)
        return false;
    // Only the status bytes change; header lines gathered behind them stay. Replacing a 17-byte
    // "HTTP/1.1 200 OK" line with a 24-byte "HTTP/1.1 404 Not Found" line shifts them by 7, and
    // m_statusLength has to follow for the next replacement.
    m_head.replace(0, m_statusLength, statusBlock);
    m_statusLength = statusBlock.size();
    return true;
}

void VResponseStream::ReleaseHead() {
    if (m_statusLength == 0)
        return;
    std::string head;
    // The members are emptied before the send, so a send that throws cannot lead to the same head
    // going out twice.
    head.swap(m_head);
    m_statusLength = 0;
    VAppSocket::Send(head.data(), static_cast<int>(head.size()));
}

int VResponseStream::Send(const void* data, int count) {
    // Held bytes are reported as sent, although they leave only with ReleaseHead.
    if (m_statusLength != 0 && count > 0) {
        m_head.append(static_cast<const char*>(data), static_cast<size_t>(count));
        return count;
    }
    return VAppSocket::Send(data, count);
}

int VResponseStream::SendDirect(const void* data, int count) {
    // The held head must go first, or these bytes would overtake the status line. Afterwards
    // ReplaceHeldStatus returns false.
    ReleaseHead();
    return VAppSocket::SendDirect(data, count);
}

void VResponseStream::Flush() {
    ReleaseHead();
    VAppSocket::Flush();
}

void VResponseStream::WriteNarrow(const NarrowString& text) {
    WriteNarrowView(std::string_view(text.GetText(), text.GetLength()));
}

void VResponseStream::WriteNarrowView(std::string_view text) {
    if (text.empty())
        return;
    // Header lines gather in the output buffer and leave with what follows them (often in one
    // send with the body); a text that does not fit goes out at once, after what waits.
    VBufferedSocket& socket = Socket();
    // A text that fits exactly still counts as fitting. One that does not goes through SendDirect,
    // which also ends the holding of a status.
    if (text.size() <= socket.GetCapacity() - socket.GetWaiting())
        Send(text.data(), static_cast<int>(text.size()));
    else
        SendDirect(text.data(), static_cast<int>(text.size()));
}

void VResponseStream::WriteNarrow(const char* text) {
    WriteNarrowView(text ? std::string_view(text) : std::string_view());
}

void VResponseStream::WriteChar(char16_t c) {
    if (m_utf8) {
        WriteNarrow(Vantrel::WideToUtf8(std::u16string_view(&c, 1)));
        return;
    }
    // Low byte first whatever the machine's own byte order: U+20AC goes out as AC 20.
    unsigned char bytes[2] = {static_cast<unsigned char>(c & 0xFF),
                              static_cast<unsigned char>(c >> 8)};
    SendDirect(bytes, 2);
}

void VResponseStream::WriteText(const Vantrel::StringT<char16_t>& text) {
    if (text.IsEmpty())
        return;
    if (m_utf8) {
        WriteNarrow(Vantrel::WideToUtf8(text));
        return;
    }
    // Converted as a whole first, so the text goes out in one call instead of one per character.
    std::string bytes;
    bytes.reserve(text.GetLength() * 2);
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        char16_t c = text[i];
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    SendDirect(bytes.data(), static_cast<int>(bytes.size()));
}

void VResponseStream::WriteContentHeaders(const NarrowString& contentType,
                                          const NarrowString& charset, uint64_t contentLength) {
    std::string block("Content-type: ");
    if (contentType.IsEmpty())
        block += "text/html";
    else
        block.append(contentType.GetText(), contentType.GetLength());
    if (!charset.IsEmpty()) {
        block += "; charset=";
        block.append(charset.GetText(), charset.GetLength());
    }
    block += "\r\n";
    if (contentLength != 0) {
        block += "Content-length: ";
        block += std::to_string(contentLength);
        block += "\r\n";
    }
    block += "\r\n";
    WriteNarrowView(block);
    // The header block is whole: a held status goes out with it.
    ReleaseHead();
    // Set last and on each call: a charset other than utf-8, or none, returns the stream to
    // UTF-16.
    m_utf8 = charset.EqualsText("utf-8") ? 1 : 0;
}

void VResponseStream::SetCookie(const String& name, const String& value, const sql_datetime* expiry,
                                int httpOnly) {
    if (expiry == nullptr) {
        WriteCookie(name, value, nullptr, httpOnly);
        return;
    }
    // The caller gives local date and time; the header wants the same moment in GMT.
    int64_t seconds = static_cast<int64_t>(expiry->ToTimeT());
    WriteCookie(name, value, &seconds, httpOnly);
}

void VResponseStream::SetCookieAt(const String& name, const String& value, int64_t expirySeconds,
                                  int httpOnly) {
    WriteCookie(name, value, &expirySeconds, httpOnly);
}

// Both public forms end here; a null expirySeconds leaves out the expires part, which makes a
// cookie that lasts for the browser session.
void VResponseStream::WriteCookie(const String& name, const String& value,
                                  const int64_t* expirySeconds, int httpOnly) {
    NarrowString line("Set-Cookie: ");
    // Kind 1 keeps letters, digits and * , . / \ _ only, so a blank, ";" or a line break
    // in either text can never end the cookie or the header line.
    line += Vantrel::EncodeTextA(Vantrel::WideToUtf8(name), Vantrel::TextKind::Script);
    line += "=";
    line += Vantrel::EncodeTextA(Vantrel::WideToUtf8(value), Vantrel::TextKind::Script);
    if (expirySeconds != nullptr) {
        line += "; expires=";
        line += FormatHttpDate(*expirySeconds);
    }
    // A cookie that scripts may not read is not sent along with requests that other sites
    // start either (except plain links), which keeps it out of forged form posts.
    if (httpOnly)
        line += "; HttpOnly; SameSite=Lax";
    line += "\r\n";
    WriteNarrow(line);
}
