#include "base/Utf8.h"

#include "base/AsciiText.h"
#include "base/StringT.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace Vantrel {

namespace Utf8 {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one character at text[i]; advances i past it, or past the maximal ill-formed
// subpart (at least one byte) giving U+FFFD.
inline char32_t Decode(const unsigned char* text, size_t count, size_t& i) {
    unsigned char b = text[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (b == 0xED)
            hi = 0x9F; // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        ++i;
        return replacement;
    }
    size_t j = i + 1;
    for (size_t k = 0; k < need; ++k, ++j) {
        if (j >= count) {
            i = j;
            return replacement;
        }
        unsigned char c = text[j];
        unsigned char low = k == 0 ? lo : 0x80, high = k == 0 ? hi : 0xBF;
        if (c < low || c > high) {
            i = j; // the offending byte starts the next character
            return replacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i = j;
    return cp;
}

} // namespace

size_t ToUtf16(const char* text, size_t count, char16_t* out, size_t room) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t produced = 0, i = 0;
    while (i < count) {
        if (s[i] < 0x80) {
            if (produced == room)
                break;
            if (out)
                out[produced] = s[i];
            ++produced;
            ++i;
            continue;
        }
        size_t next = i;
        char32_t cp = Decode(s, count, next);
        size_t units = cp >= 0x10000 ? 2 : 1;
        if (room - produced < units)
            break;
        if (out) {
            if (units == 1) {
                out[produced] = static_cast<char16_t>(cp);
            } else {
                cp -= 0x10000;
                out[produced] = static_cast<char16_t>(0xD800 + (cp >> 10));
                out[produced + 1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            }
        }
        produced += units;
        i = next;
    }
    return produced;
}

size_t FromUtf16(const char16_t* text, size_t count, char* out, size_t room) {
    size_t produced = 0;
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            if (produced == room)
                break;
            if (out)
                out[produced] = static_cast<char>(cp);
            ++produced;
            continue;
        }
        size_t used = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            used = 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacement;
        }
        unsigned char bytes[4];
        size_t n;
        if (cp < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            bytes[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            n = 4;
        }
        if (room - produced < n)
            break;
        if (out)
            std::memcpy(out + produced, bytes, n);
        produced += n;
        i += used - 1;
    }
    return produced;
}

size_t CodePoints(std::u16string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ++count;
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return count;
}

} // namespace Utf8

namespace {

void CheckLength(size_t count) {
    if (count > Ascii::maxTextLength)
        throw Exception(ERROR_OUTOFRANGE);
}

// The length of the leading run of ASCII characters other than zero; eight bytes, or four
// 16-bit units, are tested at a time while they all are.
template <typename CharT>
size_t AsciiRun(const CharT* text, size_t count) {
    using Unit = std::make_unsigned_t<CharT>;
    constexpr size_t perWord = sizeof(uint64_t) / sizeof(CharT);
    constexpr uint64_t ones = ~uint64_t(0) / static_cast<Unit>(~Unit(0)); // 1 in every lane
    constexpr uint64_t highs = ones << (8 * sizeof(CharT) - 1);           // each lane's top bit
    // Lanes at or above 0x80, and lanes that are zero (the usual test for a zero lane).
    constexpr uint64_t nonAscii = sizeof(CharT) == 1 ? highs : ones * 0xFF80;
    size_t i = 0;
    for (; i + perWord <= count; i += perWord) {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if ((word & nonAscii) || ((word - ones) & ~word & highs))
            break;
    }
    while (i < count && text[i] != 0 && static_cast<Unit>(text[i]) < 0x80)
        ++i;
    return i;
}

// Copies a text that is ASCII up to its end or its first zero (the usual case: names, numbers,
// dates), in one pass; false, with nothing done, when another character comes first.
template <typename To, typename From>
bool CopyAscii(const From* text, size_t count, StringT<To>& result) {
    const size_t run = AsciiRun(text, count);
    if (run < count && text[run] != 0)
        return false;
    CheckLength(run);
    if (run == 0)
        return true;
    if constexpr (std::is_same_v<To, char16_t>)
        result = StringFromAscii(static_cast<unsigned int>(run), text);
    else
        result = NarrowStringFromAscii(static_cast<unsigned int>(run), text);
    return true;
}

StringT<char16_t> Widen(const char* text, size_t count) {
    StringT<char16_t> result;
    if (!text || !count || CopyAscii(text, count, result))
        return result;
    size_t units = Utf8::ToUtf16(text, count, nullptr, Utf8::unlimited);
    CheckLength(units);
    char16_t* out = result.GetBufferSetLength(static_cast<unsigned int>(units));
    Utf8::ToUtf16(text, count, out, units);
    // Decoded zeros end the text as the terminator did for the system converter.
    result.ReleaseBuffer();
    return result;
}

StringT<char> Narrow(const char16_t* text, size_t count) {
    StringT<char> result;
    if (!text || !count || CopyAscii(text, count, result))
        return result;
    size_t bytes = Utf8::FromUtf16(text, count, nullptr, Utf8::unlimited);
    CheckLength(bytes);
    char* out = result.GetBufferSetLength(static_cast<unsigned int>(bytes));
    Utf8::FromUtf16(text, count, out, bytes);
    result.ReleaseBuffer();
    return result;
}

size_t Length(const char* text) {
    return text ? std::strlen(text) : 0;
}
size_t Length(const char16_t* text) {
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

} // namespace

StringT<char> WideToUtf8(const char16_t* text) {
    return Narrow(text, Length(text));
}
StringT<char> WideToUtf8(const StringT<char16_t>& text) {
    return Narrow(text.GetText(), text.GetLength());
}
StringT<char> WideToUtf8(std::u16string_view text) {
    return Narrow(text.data(), text.size());
}
StringT<char16_t> Utf8ToWide(const StringT<char>& text) {
    return Widen(text.GetText(), text.GetLength());
}
StringT<char16_t> Utf8ToWide(const char* text) {
    return Widen(text, Length(text));
}
StringT<char16_t> Utf8ToWide(std::string_view text) {
    return Widen(text.data(), text.size());
}

StringT<char> WideToAnsi(const char16_t* text) {
    return Narrow(text, Length(text));
}
StringT<char> WideToAnsi(const StringT<char16_t>& text) {
    return Narrow(text.GetText(), text.GetLength());
}
StringT<char16_t> AnsiToWide(const char* text) {
    return Widen(text, Length(text));
}
StringT<char16_t> AnsiToWide(const StringT<char>& text) {
    return Widen(text.GetText(), text.GetLength());
}
// With the ANSI code page being UTF-8 the round trip through UTF-16 only mends ill-formed
// sequences, as the two-step conversion does.
StringT<char> AnsiToUtf8(const char* text) {
    return WideToUtf8(AnsiToWide(text));
}

} // namespace Vantrel
