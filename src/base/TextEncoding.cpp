#include "base/TextEncoding.h"

#include "base/AsciiText.h"
#include "base/TextUtil.h"

#include <string>
#include <string_view>

namespace Vantrel {

namespace {

using Ascii::Code;
using Ascii::IsLetterOrDigit;
constexpr unsigned int maxLength = Ascii::maxTextLength;

// Collects the output of one call and turns it into a string at the end, so that long texts
// (mail bodies) are built without a reallocation per grow step.
template <typename CharT>
class Output {
public:
    explicit Output(size_t expected) { m_text.reserve(expected); }

    void Char(unsigned int u) { m_text.push_back(static_cast<CharT>(u)); }
    void Chars(const char* ascii) {
        for (; *ascii; ++ascii)
            m_text.push_back(static_cast<CharT>(*ascii));
    }
    void Hex2(unsigned int u) {
        Char(static_cast<unsigned char>(HexDigitChar(u >> 4)));
        Char(static_cast<unsigned char>(HexDigitChar(u)));
    }
    void Insert(size_t position, CharT c) { m_text.insert(m_text.begin() + position, c); }
    size_t Size() const { return m_text.size(); }

    StringT<CharT> Finish(unsigned int growBy) {
        if (m_text.size() > maxLength)
            throw Exception(ERROR_OUTOFRANGE);
        const auto count = static_cast<unsigned int>(m_text.size());
        StringT<CharT> result;
        if constexpr (std::is_same_v<CharT, char16_t>)
            result = StringFromChars(count, m_text.data());
        else
            result = NarrowStringFromChars(count, m_text.data());
        result.SetGrowBy(growBy);
        return result;
    }

private:
    std::basic_string<CharT> m_text;
};

// True when the text at p (remaining characters long) starts with word, ignoring the case of
// ASCII letters; word is lower case.
template <typename CharT>
bool StartsWithNoCase(const CharT* p, size_t remaining, std::string_view word) {
    if (remaining < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Ascii::FoldedCode(p[i]) != static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

struct Entity {
    std::string_view name; // after the '&', lower case, with the ';'
    char value;
};

constexpr Entity htmlEntities[] = {{"quot;", '"'}, {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}};
constexpr Entity noWrapEntities[] = {{"nbsp;", ' '}, {"#8209;", '-'}};
constexpr Entity xmlEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

// Matches an entity after the '&' at p; returns its length (with the '&') or 0.
template <typename CharT, size_t N>
size_t MatchEntity(const CharT* p, size_t remaining, const Entity (&table)[N], char& value) {
    for (const Entity& e : table)
        if (StartsWithNoCase(p + 1, remaining - 1, e.name)) {
            value = e.value;
            return e.name.size() + 1;
        }
    return 0;
}

// --- Encoding ---

template <typename CharT>
void EncodeScript(std::basic_string_view<CharT> text, Output<CharT>& out) {
    for (CharT c : text) {
        const unsigned int u = Code(c);
        if (IsLetterOrDigit(u) || u == '*' || u == ',' || u == '.' || u == '/' || u == '\\' ||
            u == '_') {
            out.Char(u);
        } else if (sizeof(CharT) == 1 && u >= 128) {
            // Narrow text is UTF-8: its bytes from 128 up are written as they are, %XX each, so
            // that the decoder (which reads %uXXXX as a character) gives the same bytes back.
            out.Char('%');
            out.Hex2(u);
        } else if (u < 32 || u >= 127) {
            // A narrow byte here is below 128, so this writes "%u00" and its two digits.
            out.Chars("%u");
            out.Hex2(u >> 8);
            out.Hex2(u & 0xFF);
        } else {
            out.Char('%');
            out.Hex2(u);
        }
    }
}

template <typename CharT>
void EncodeUrl(std::basic_string_view<CharT> text, Output<CharT>& out) {
    for (CharT c : text) {
        const unsigned int u = Code(c);
        if (IsLetterOrDigit(u)) {
            out.Char(u);
        } else {
            out.Char('%');
            out.Hex2(u & 0xFF);
        }
    }
}

// Whether XML 1.0 lets the unit at i stand in a document: not a control character other than
// tab, line feed and carriage return, nor U+FFFE, U+FFFF or half of a surrogate pair. A narrow
// text is UTF-8, whose bytes from 128 on are parts of characters.
template <typename CharT>
bool IsXmlUnit(std::basic_string_view<CharT> text, size_t i) {
    const unsigned int u = Code(text[i]);
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r';
    if constexpr (sizeof(CharT) == 1) {
        return true;
    } else {
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF)
            return i + 1 < text.size() && Code(text[i + 1]) >= 0xDC00 &&
                   Code(text[i + 1]) <= 0xDFFF;
        if (u >= 0xDC00 && u <= 0xDFFF)
            return i > 0 && Code(text[i - 1]) >= 0xD800 && Code(text[i - 1]) <= 0xDBFF;
        return true;
    }
}

// Kinds 3, 4, 5, 10 and 11. Kind 11 leaves out what XML cannot hold at all: stored text may
// carry such characters from elsewhere, and one of them would make the whole document
// unreadable.
template <typename CharT>
void EncodeMarkup(std::basic_string_view<CharT> text, int kind, Output<CharT>& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned int u = Code(text[i]);
        if (kind == TextKind::Xml && !IsXmlUnit(text, i))
            continue;
        switch (u) {
        case '"':
            out.Chars("&quot;");
            continue;
        case '&':
            out.Chars("&amp;");
            continue;
        case '<':
            out.Chars("&lt;");
            continue;
        case '>':
            out.Chars("&gt;");
            continue;
        case '\n':
            if (kind == TextKind::HtmlLineBreaks) {
                out.Chars("<BR>\n");
                continue;
            }
            break;
        case ' ':
            if (kind == TextKind::HtmlNoWrap) {
                out.Chars("&nbsp;");
                continue;
            }
            break;
        case '-':
            if (kind == TextKind::HtmlNoWrap) {
                out.Chars("&#8209;");
                continue;
            }
            break;
        case '$':
            if (kind == TextKind::ServerPage) {
                out.Chars("$$");
                continue;
            }
            break;
        case '\'':
            if (kind == TextKind::Xml) {
                out.Chars("&apos;");
                continue;
            }
            break;
        }
        out.Char(u);
    }
}

template <typename CharT>
void EncodeScriptString(std::basic_string_view<CharT> text, Output<CharT>& out) {
    for (CharT c : text) {
        const unsigned int u = Code(c);
        if (u == '\n') {
            out.Chars("\\n");
        } else if (u == '\r') {
            // dropped
        } else {
            if (u == '"' || u == '\'' || u == '\\')
                out.Char('\\');
            out.Char(u);
        }
    }
}

template <typename CharT>
void EncodeSqlLike(std::basic_string_view<CharT> text, Output<CharT>& out) {
    for (CharT c : text) {
        const unsigned int u = Code(c);
        if (u == '%')
            out.Chars("[%]");
        else if (u == '[')
            out.Chars("[[]");
        else if (u == '_')
            out.Chars("[_]");
        else
            out.Char(u);
    }
}

template <typename CharT>
void EncodeCsv(std::basic_string_view<CharT> text, int kind, Output<CharT>& out) {
    bool quoted = false;
    for (CharT c : text) {
        const unsigned int u = Code(c);
        if (u == '\n') {
            out.Char(' ');
        } else if (u == '\r') {
            // dropped
        } else if (u == '"') {
            quoted = true;
            if (kind == TextKind::Csv)
                out.Chars("\"\"");
            else
                out.Char('\'');
        } else {
            if (u == ',')
                quoted = true;
            out.Char(u);
        }
    }
    if (quoted) {
        out.Insert(0, static_cast<CharT>('"'));
        out.Char('"');
    }
}

inline bool IsQuotedPrintableLiteral(unsigned int u) {
    if (IsLetterOrDigit(u))
        return true;
    switch (u) {
    case '$':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '>':
    case '?':
    case '~':
        return true;
    }
    return false;
}

template <typename CharT>
void EncodeQuotedPrintable(std::basic_string_view<CharT> text, Output<CharT>& out) {
    unsigned int column = 0;
    for (CharT c : text) {
        const unsigned int u = Code(c);
        const unsigned int low = u & 0xFF;
        // A wide character from 256 up with a printable low byte goes out whole.
        const bool literal = low >= 32 && low < 127 && (u >= 256 || IsQuotedPrintableLiteral(u));
        if (literal) {
            if (column >= 75) {
                out.Chars("=\r\n");
                column = 0;
            }
            out.Char(u);
            column += 1;
        } else {
            if (column >= 73) {
                out.Chars("=\r\n");
                column = 0;
            }
            out.Char('=');
            out.Hex2(low);
            column += 3;
        }
    }
}

// --- Decoding ---

template <typename CharT>
bool IsWideEscape(const CharT* p, size_t at, size_t n) {
    return at + 5 < n && Code(p[at]) == '%' && p[at + 1] == 'u' && Ascii::IsHexDigit(p[at + 2]) &&
           Ascii::IsHexDigit(p[at + 3]) && Ascii::IsHexDigit(p[at + 4]) &&
           Ascii::IsHexDigit(p[at + 5]);
}

// The narrow form's %uXXXX: the character's UTF-8 bytes, as the form decoder writes them (a
// surrogate pair as one character, a lone surrogate as the replacement character), never a
// low byte that could be a '.' or a zero. Returns the escapes taken (1 or 2).
int AppendNarrowEscape(const char* p, size_t at, size_t n, Output<char>& out) {
    unsigned int value = HexQuadToWord(p + at + 2);
    int taken = 1;
    if (value >= 0xD800 && value < 0xDC00 && IsWideEscape(p, at + 6, n)) {
        const unsigned int low = HexQuadToWord(p + at + 8);
        if (low >= 0xDC00 && low < 0xE000) {
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
            taken = 2;
        }
    }
    if (value >= 0xD800 && value < 0xE000)
        value = 0xFFFD;
    if (value < 0x80) {
        out.Char(value);
    } else if (value < 0x800) {
        out.Char(0xC0 | (value >> 6));
        out.Char(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out.Char(0xE0 | (value >> 12));
        out.Char(0x80 | ((value >> 6) & 0x3F));
        out.Char(0x80 | (value & 0x3F));
    } else {
        out.Char(0xF0 | (value >> 18));
        out.Char(0x80 | ((value >> 12) & 0x3F));
        out.Char(0x80 | ((value >> 6) & 0x3F));
        out.Char(0x80 | (value & 0x3F));
    }
    return taken;
}

template <typename CharT>
void DecodeScript(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n;) {
        if (Code(p[i]) == '%') {
            if (IsWideEscape(p, i, n)) {
                if constexpr (sizeof(CharT) == 1) {
                    i += 6 * AppendNarrowEscape(p, i, n, out);
                } else {
                    out.Char(HexQuadToWord(p + i + 2));
                    i += 6;
                }
                continue;
            }
            if (i + 2 < n && Ascii::IsHexDigit(p[i + 1]) && Ascii::IsHexDigit(p[i + 2])) {
                out.Char(HexPairToByte(p[i + 1], p[i + 2]));
                i += 3;
                continue;
            }
        }
        out.Char(Code(p[i]));
        ++i;
    }
}

// Kinds 3, 4, 5 and 10: a known entity becomes its character, any other '&' is dropped.
template <typename CharT>
void DecodeHtml(std::basic_string_view<CharT> text, int kind, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n;) {
        const unsigned int u = Code(p[i]);
        if (u == '&') {
            char value = 0;
            size_t length = MatchEntity(p + i, n - i, htmlEntities, value);
            if (!length && kind == TextKind::HtmlNoWrap)
                length = MatchEntity(p + i, n - i, noWrapEntities, value);
            if (length)
                out.Char(static_cast<unsigned char>(value));
            i += length ? length : 1;
        } else if (u == '<' && kind == TextKind::HtmlLineBreaks &&
                   StartsWithNoCase(p + i + 1, n - i - 1, "br>")) {
            out.Char('\n');
            i += 4;
        } else if (u == '$' && kind == TextKind::ServerPage && i + 1 < n && p[i + 1] == '$') {
            out.Char('$');
            i += 2;
        } else {
            out.Char(u);
            ++i;
        }
    }
}

template <typename CharT>
void DecodeScriptString(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n; ++i) {
        if (Code(p[i]) == '\\' && i + 1 < n)
            ++i;
        out.Char(Code(p[i]));
    }
}

// Each [ gives the character after it, and the text up to the next ] is skipped.
template <typename CharT>
void DecodeSqlLike(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n;) {
        if (Code(p[i]) == '[' && i + 1 < n) {
            out.Char(Code(p[i + 1]));
            const size_t close = text.find(static_cast<CharT>(']'), i + 2);
            i = close == text.npos ? i + 2 : close + 1;
        } else {
            out.Char(Code(p[i]));
            ++i;
        }
    }
}

// A field that begins with a double quote runs to its closing quote ("" inside stands for
// one quote, commas stay); an unquoted field ends at its first comma. Anything after the
// field is ignored.
template <typename CharT>
void DecodeCsv(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    if (Code(p[0]) != '"') {
        for (size_t i = 0; i < n && Code(p[i]) != ','; ++i)
            out.Char(Code(p[i]));
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        if (Code(p[i]) == '"') {
            if (i + 1 < n && Code(p[i + 1]) == '"')
                ++i;
            else
                return;
        }
        out.Char(Code(p[i]));
    }
}

// A known entity becomes its character; any other '&' stays.
template <typename CharT>
void DecodeXml(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n;) {
        char value = 0;
        const size_t length = Code(p[i]) == '&' ? MatchEntity(p + i, n - i, xmlEntities, value) : 0;
        if (length) {
            out.Char(static_cast<unsigned char>(value));
            i += length;
        } else {
            out.Char(Code(p[i]));
            ++i;
        }
    }
}

// "=XX" gives the byte XX and '=', any character and a line feed are a soft line break. An
// '=' followed by anything else, or too near the end for either, is kept as it is.
template <typename CharT>
void DecodeQuotedPrintable(std::basic_string_view<CharT> text, Output<CharT>& out) {
    const size_t n = text.size();
    const CharT* p = text.data();
    for (size_t i = 0; i < n;) {
        if (Code(p[i]) == '=' && i + 2 < n) {
            if (Code(p[i + 2]) == '\n') {
                i += 3;
                continue;
            }
            if (Ascii::IsHexDigit(p[i + 1]) && Ascii::IsHexDigit(p[i + 2])) {
                out.Char(HexPairToByte(p[i + 1], p[i + 2]));
                i += 3;
                continue;
            }
        }
        out.Char(Code(p[i]));
        ++i;
    }
}

template <typename CharT>
std::basic_string_view<CharT> ViewOf(const CharT* text) {
    return text ? std::basic_string_view<CharT>(text) : std::basic_string_view<CharT>();
}

template <typename CharT>
StringT<CharT> Encode(std::basic_string_view<CharT> text, int kind, unsigned int growBy) {
    if (kind == TextKind::None || text.empty()) {
        StringT<CharT> copy(text);
        copy.SetGrowBy(growBy);
        return copy;
    }
    Output<CharT> out(text.size() + text.size() / 8 + 16);
    switch (kind) {
    case TextKind::Script:
        EncodeScript(text, out);
        break;
    case TextKind::Url:
        EncodeUrl(text, out);
        break;
    case TextKind::Html:
    case TextKind::HtmlLineBreaks:
    case TextKind::HtmlNoWrap:
    case TextKind::ServerPage:
    case TextKind::Xml:
        EncodeMarkup(text, kind, out);
        break;
    case TextKind::ScriptString:
        EncodeScriptString(text, out);
        break;
    case TextKind::SqlLike:
        EncodeSqlLike(text, out);
        break;
    case TextKind::Csv:
    case TextKind::CsvApostrophe:
        EncodeCsv(text, kind, out);
        break;
    case TextKind::QuotedPrintable:
        EncodeQuotedPrintable(text, out);
        break;
    default:
        break; // unknown kind: empty
    }
    return out.Finish(growBy);
}

template <typename CharT>
StringT<CharT> Decode(std::basic_string_view<CharT> text, int kind, unsigned int growBy) {
    if (kind == TextKind::None || text.empty()) {
        StringT<CharT> copy(text);
        copy.SetGrowBy(growBy);
        return copy;
    }
    Output<CharT> out(text.size());
    switch (kind) {
    case TextKind::Script:
        DecodeScript(text, out);
        break;
    case TextKind::Html:
    case TextKind::HtmlLineBreaks:
    case TextKind::HtmlNoWrap:
    case TextKind::ServerPage:
        DecodeHtml(text, kind, out);
        break;
    case TextKind::ScriptString:
        DecodeScriptString(text, out);
        break;
    case TextKind::SqlLike:
        DecodeSqlLike(text, out);
        break;
    case TextKind::Csv:
    case TextKind::CsvApostrophe:
        DecodeCsv(text, out);
        break;
    case TextKind::Xml:
        DecodeXml(text, out);
        break;
    case TextKind::QuotedPrintable:
        DecodeQuotedPrintable(text, out);
        break;
    default:
        break; // kind 2 has no decoder; unknown kinds: empty
    }
    return out.Finish(growBy);
}

} // namespace

StringT<char16_t> EncodeTextW(const char16_t* text, int kind, unsigned int growBy) {
    return Encode(ViewOf(text), kind, growBy);
}

StringT<char16_t> EncodeTextW(const StringT<char16_t>& text, int kind, unsigned int growBy) {
    return Encode(ViewOf(text.GetText()), kind, growBy);
}

StringT<char> EncodeTextA(const char* text, int kind, unsigned int growBy) {
    return Encode(ViewOf(text), kind, growBy);
}

StringT<char> EncodeTextA(const StringT<char>& text, int kind, unsigned int growBy) {
    return Encode(ViewOf(text.GetText()), kind, growBy);
}

StringT<char16_t> DecodeTextW(const char16_t* text, int kind, unsigned int growBy) {
    return Decode(ViewOf(text), kind, growBy);
}

StringT<char16_t> DecodeTextW(const StringT<char16_t>& text, int kind, unsigned int growBy) {
    return Decode(ViewOf(text.GetText()), kind, growBy);
}

StringT<char> DecodeTextA(const char* text, int kind, unsigned int growBy) {
    return Decode(ViewOf(text), kind, growBy);
}

StringT<char> DecodeTextA(const StringT<char>& text, int kind, unsigned int growBy) {
    return Decode(ViewOf(text.GetText()), kind, growBy);
}

} // namespace Vantrel
