#include "email/MimeHeaders.h"

#include "base/AsciiText.h"
#include "base/Base64.h"
#include "base/LocalTime.h"
#include "base/VMutex.h"
#include "email/VMimeMessage.h"

#include <ctime>

namespace Vantrel::Email {

namespace {

const char* const kEncodingNames[] = {"", "quoted-printable", "base64", "7bit"};
constexpr int kEncodingCount = 4;

// The longest encoded word a header may carry.
constexpr unsigned int kEncodedWordLimit = 75;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// White space of header text: tab, line feed, vertical tab, form feed, carriage return, space.
using Vantrel::Ascii::IsWhiteSpace;
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters an encoded word in a phrase may carry as they are; everything else is escaped.
bool IsEncodedWordLiteral(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

// Reads a decimal number of at most nine digits at position; false without a digit.
bool ReadNumber(const NarrowString& text, unsigned int& position, int& value) {
    unsigned int length = text.GetLength();
    unsigned int start = position;
    value = 0;
    while (position < length && IsDigit(text[position])) {
        if (position - start == 9)
            return false;
        value = value * 10 + (text[position] - '0');
        ++position;
    }
    return position > start;
}

void SkipBlanks(const NarrowString& text, unsigned int& position) {
    while (position < text.GetLength() && IsWhiteSpace(text[position]))
        ++position;
}

} // namespace

NarrowString GetEncodingName(int index) {
    if (index < 0 || index >= kEncodingCount)
        return NarrowString();
    return NarrowString(kEncodingNames[index]);
}

int GetEncodingIndex(const NarrowString& name) {
    if (name.IsEmpty())
        return 0;
    for (int i = 1; i < kEncodingCount; ++i)
        if (name.EqualsText(kEncodingNames[i]))
            return i;
    return 0;
}

NarrowString EncodeHeaderText(const String& text, const NarrowString& charset) {
    NarrowString result;
    if (charset.IsEmpty()) {
        // A quoted string: the quote and the backslash are escaped inside it.
        NarrowString bytes = WideToAnsi(text);
        result.SetGrowBy(bytes.GetLength() / 8 + 8);
        result.AppendChar('"');
        for (unsigned int i = 0; i < bytes.GetLength(); ++i) {
            char c = bytes[i];
            if (c == '"' || c == '\\')
                result.AppendChar('\\');
            result.AppendChar(c);
        }
        result.AppendChar('"');
        return result;
    }
    const bool utf8 = charset.EqualsText("utf-8");
    NarrowString bytes = utf8 ? WideToUtf8(text) : WideToAnsi(text);
    static const char hex[] = "0123456789ABCDEF";
    // An encoded word holds at most kEncodedWordLimit characters, its "=?charset?Q?" and "?="
    // included; a longer text becomes several words, each ending on a whole character.
    const unsigned int overhead = charset.GetLength() + 7;
    const unsigned int room = overhead + 12 < kEncodedWordLimit ? kEncodedWordLimit - overhead : 12;
    result.SetGrowBy(bytes.GetLength() * 3 + 16);
    const unsigned int length = bytes.GetLength();
    unsigned int used = 0;
    unsigned int i = 0;
    result.AppendText("=?");
    result.AppendString(charset);
    result.AppendText("?Q?");
    while (i < length) {
        // One character: a UTF-8 lead byte and its continuation bytes, or one byte.
        unsigned int end = i + 1;
        if (utf8)
            while (end < length && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
                ++end;
        unsigned int size = 0;
        for (unsigned int k = i; k < end; ++k)
            size += IsEncodedWordLiteral(static_cast<unsigned char>(bytes[k])) ? 1 : 3;
        if (used != 0 && used + size > room) {
            result.AppendText("?= =?");
            result.AppendString(charset);
            result.AppendText("?Q?");
            used = 0;
        }
        for (unsigned int k = i; k < end; ++k) {
            unsigned char c = static_cast<unsigned char>(bytes[k]);
            if (IsEncodedWordLiteral(c)) {
                result.AppendChar(static_cast<char>(c));
            } else {
                result.AppendChar('=');
                result.AppendChar(hex[c >> 4]);
                result.AppendChar(hex[c & 15]);
            }
        }
        used += size;
        i = end;
    }
    result.AppendText("?=");
    return result;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes the encoded word at position ("=?charset?Q?text?=" or with B) into bytes; false
// when the text there is not one. end receives the index after its "?=".
bool DecodeEncodedWord(const NarrowString& text, unsigned int position, NarrowString& bytes,
                       unsigned int& end) {
    unsigned int length = text.GetLength();
    unsigned int charsetEnd, textEnd;
    if (text.CompareAt("=?", position, 2) != 0 || !text.Find('?', charsetEnd, position + 2))
        return false;
    if (charsetEnd + 3 >= length || text[charsetEnd + 2] != '?')
        return false;
    char kind = text[charsetEnd + 1];
    if (!text.Find("?=", textEnd, charsetEnd + 3))
        return false;
    NarrowString encoded = text.Mid(charsetEnd + 3, textEnd - charsetEnd - 3);
    bytes.Clear();
    if (kind == 'B' || kind == 'b') {
        bytes = NarrowStringFromBuffer(Base64Decode(encoded));
    } else if (kind == 'Q' || kind == 'q') {
        for (unsigned int i = 0; i < encoded.GetLength(); ++i) {
            char c = encoded[i];
            if (c == '_') {
                bytes.AppendChar(' ');
            } else if (c == '=' && i + 2 < encoded.GetLength() && HexValue(encoded[i + 1]) >= 0 &&
                       HexValue(encoded[i + 2]) >= 0) {
                bytes.AppendChar(
                    static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2])));
                i += 2;
            } else {
                bytes.AppendChar(c);
            }
        }
    } else {
        return false;
    }
    end = textEnd + 2;
    return true;
}

} // namespace

String DecodeHeaderText(const NarrowString& text) {
    unsigned int length = text.GetLength();
    if (length >= 2 && text[0] == '"' && text[length - 1] == '"') {
        NarrowString unquoted;
        for (unsigned int i = 1; i + 1 < length; ++i) {
            if (text[i] == '\\' && i + 2 < length)
                ++i;
            unquoted.AppendChar(text[i]);
        }
        return AnsiToWide(unquoted);
    }
    NarrowString bytes;
    unsigned int position = 0;
    unsigned int afterWord = 0; // where the last encoded word ended, 0 before the first
    bool afterEncodedWord = false;
    while (position < length) {
        unsigned int end;
        NarrowString word;
        if (text[position] == '=' && DecodeEncodedWord(text, position, word, end)) {
            // White space between two encoded words is not part of the text.
            if (!afterEncodedWord)
                bytes.Append(text.GetText() + afterWord, position - afterWord);
            bytes.AppendString(word);
            position = afterWord = end;
            afterEncodedWord = true;
            continue;
        }
        if (!IsWhiteSpace(text[position]) && afterEncodedWord) {
            bytes.Append(text.GetText() + afterWord, position - afterWord);
            afterWord = position;
            afterEncodedWord = false;
        }
        ++position;
    }
    bytes.Append(text.GetText() + afterWord, length - afterWord);
    return AnsiToWide(bytes);
}

NarrowString UnfoldHeaderLine(const NarrowString& text, unsigned int position) {
    unsigned int length = text.GetLength();
    if (position >= length || IsWhiteSpace(text[position]))
        return NarrowString();
    unsigned int end;
    if (!text.Find('\n', end, position))
        return text.MidToEnd(position);
    // The current line runs from start to end (its line feed); a continuation line after it
    // means its line end goes and the continuation joins it.
    NarrowString line;
    unsigned int start = position;
    unsigned int next = end + 1;
    while (next < length && IsWhiteSpace(text[next]) && text[next] != '\r' && text[next] != '\n') {
        unsigned int cut = end;
        if (cut > start && text[cut - 1] == '\r')
            --cut;
        line.Append(text.GetText() + start, cut - start);
        start = next;
        if (!text.Find('\n', end, next)) {
            end = length - 1; // the last line has no line end: the value ends with it
            break;
        }
        next = end + 1;
    }
    line.Append(text.GetText() + start, end + 1 - start);
    return StripHeaderComments(line.Trim());
}

NarrowString StripHeaderComments(const NarrowString& text) {
    NarrowString result;
    unsigned int length = text.GetLength();
    result.SetGrowBy(length);
    int depth = 0;
    for (unsigned int i = 0; i < length; ++i) {
        char c = text[i];
        bool escaped = i > 0 && text[i - 1] == '\\';
        if (c == '(' && !escaped) {
            ++depth;
        } else if (depth > 0) {
            if (c == ')' && !escaped)
                --depth;
        } else if ((c == '(' || c == ')') && escaped && !result.IsEmpty()) {
            // "\(" at the top level stands for the parenthesis itself.
            result.SetAt(result.GetLength() - 1, c);
        } else {
            result.AppendChar(c);
        }
    }
    return result.Trim();
}

bool NextHeaderParameter(const NarrowString& text, int& position, NarrowString& item) {
    while (position >= 0 && static_cast<unsigned int>(position) < text.GetLength()) {
        unsigned int start = static_cast<unsigned int>(position);
        unsigned int end;
        if (text.Find(';', end, start)) {
            item = text.Mid(start, end - start).Trim();
            position = static_cast<int>(end + 1);
        } else {
            item = text.MidToEnd(start).Trim();
            position = -1;
        }
        if (!item.IsEmpty())
            return true;
    }
    return false;
}

bool ParseMailDate(const NarrowString& text, sql_datetime& date) {
    unsigned int length = text.GetLength();
    if (length <= 19)
        return false;
    unsigned int at = 0;
    unsigned int comma;
    if (text.Find(',', comma, 0))
        at = comma + 1;
    SkipBlanks(text, at);
    int day, year, hour, minute, second;
    if (!ReadNumber(text, at, day))
        return false;
    if (at >= length || !IsWhiteSpace(text[at]))
        return false;
    SkipBlanks(text, at);
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (text.CompareAt(kMonths[m], at, 3) == 0) {
            month = m + 1;
            break;
        }
    if (month == 0)
        return false;
    at += 3;
    if (at >= length || !IsWhiteSpace(text[at]))
        return false;
    SkipBlanks(text, at);
    if (!ReadNumber(text, at, year) || year < 1900 || year > 2100)
        return false;
    SkipBlanks(text, at);
    if (!ReadNumber(text, at, hour) || at >= length)
        return false;
    ++at; // the separator
    if (!ReadNumber(text, at, minute) || at >= length)
        return false;
    ++at;
    if (!ReadNumber(text, at, second) || at >= length)
        return false;
    ++at; // the character after the seconds
    SkipBlanks(text, at);
    if (at >= length)
        return false;
    bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-')
        ++at;
    int zone;
    if (!ReadNumber(text, at, zone))
        return false;
    // A date the calendar does not hold is not a date.
    if (day < 1 || day > DaysInMonth(month, year) || hour > 23 || minute > 59 || second > 60)
        return false;
    if (second == 60)
        second = 59; // a leap second
    sql_datetime result(year, month, day, hour, minute, second);
    int64_t offset = static_cast<int64_t>(zone / 100) * 3600 + (zone % 100) * 60;
    // To universal time ...
    result.AddSeconds(negative ? offset : -offset);
    // ... and on to the server's local time.
    int64_t localMinusUtc;
    {
        VScopedLock lock(GetTimeMutex());
        std::time_t now = std::time(nullptr);
        std::tm local{}, utc{};
        localtime_r(&now, &local);
        gmtime_r(&now, &utc);
        utc.tm_isdst = local.tm_isdst;
        localMinusUtc = static_cast<int64_t>(std::mktime(&local) - std::mktime(&utc));
    }
    result.AddSeconds(localMinusUtc);
    date.SetYear(result.year);
    date.SetMonth(result.month);
    date.SetDay(result.day);
    date.SetHour(result.hour);
    date.SetMinute(result.minute);
    date.SetSecond(result.second);
    return true;
}

bool HasControlCharacter(const NarrowString& text) {
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == 127)
            return true;
    }
    return false;
}

bool HasControlCharacter(const String& text) {
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        char16_t c = text[i];
        if (c < 32 || c == 127)
            return true;
    }
    return false;
}

namespace {

bool IsUnsafe(const VMailAddress& address) {
    return HasControlCharacter(address.GetAddress()) || HasControlCharacter(address.GetDisplay());
}

bool IsUnsafe(const VMailAddressList& list) {
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        if (IsUnsafe(list.GetAddress(i)))
            return true;
    return false;
}

} // namespace

const char* FindUnsafeHeaderField(const VMimeMessage& message) {
    if (IsUnsafe(message.GetFrom()))
        return "From";
    if (IsUnsafe(message.GetReplyTo()))
        return "Reply-To";
    if (IsUnsafe(message.To()))
        return "To";
    if (IsUnsafe(message.CC()))
        return "CC";
    if (IsUnsafe(message.BCC()))
        return "BCC";
    if (HasControlCharacter(message.GetSubject()))
        return "Subject";
    for (unsigned int i = 0; i < message.GetPartCount(); ++i) {
        const VMimePart& part = message.GetPart(i);
        if (HasControlCharacter(part.GetContentType()))
            return "Content-Type";
        if (HasControlCharacter(part.GetCharset()))
            return "Charset";
        if (HasControlCharacter(part.GetFileName()))
            return "File name";
    }
    return nullptr;
}

} // namespace Vantrel::Email
