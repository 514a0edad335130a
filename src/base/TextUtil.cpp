/*
 * Tests and converts text one character at a time, with no state kept between calls. Class tests
 * and case changes go through the Ascii helpers, except for IsLetter, which searches a table of
 * ranges. Narrow hexadecimal input is first widened, so one wide routine decides what a digit is
 * and raises the error; the pair and quad readers build on it. The connection-string functions
 * scan views by index and treat braces as protecting a ';' inside a value.
 */
#include "base/TextUtil.h"

#include "base/AsciiText.h"

#include <string_view>

namespace Vantrel {

namespace {

// Narrow characters are sign-extended on their way to a 16-bit code, as the C library's
// classification functions see a plain char; bytes above 127 land above 0xFF00.
inline char16_t Widen(char c) {
    // The cast to signed char makes the result the same where plain char is unsigned: byte 0xE9
    // becomes 0xFFE9 on every platform, so it can't match a digit.
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
}

// Writes in place up to the terminator, so the text must be writable and zero-terminated; its
// length doesn't change.
template <typename CharT>
void UpperChars(CharT* text) {
    if (text)
        for (; *text; ++text)
            *text = Ascii::ToUpper(*text);
}

template <typename CharT>
void LowerChars(CharT* text) {
    if (text)
        for (; *text; ++text)
            *text = Ascii::ToLower(*text);
}

// Letters below 256 as [first, last] ranges of codes.
struct Range {
    unsigned char first, last;
};
constexpr Range latinLetters[] = {
    {0x41, 0x5A}, {0x61, 0x7A}, {0x80, 0x9C}, {0x9F, 0xA7}, {0xC0, 0xC2}, {0xC4, 0xC4},
    {0xC7, 0xCF}, {0xD2, 0xD4}, {0xD6, 0xD6}, {0xD9, 0xDD}, {0xE0, 0xE2}, {0xE4, 0xE4},
    {0xE7, 0xEF}, {0xF2, 0xF4}, {0xF6, 0xF6}, {0xF9, 0xFD}, {0xFF, 0xFF},
};

} // namespace

bool IsEmptyText(const char16_t* text) {
    return !text || !*text;
}

bool IsEmptyNarrowText(const char* text) {
    return !text || !*text;
}

bool IsBlankText(const char16_t* text) {
    if (text)
        for (; *text; ++text)
            if (!IsSpaceChar(*text))
                return false;
    return true;
}

bool IsSpaceChar(char16_t c) {
    return Ascii::IsBlank(c);
}

bool IsWhiteSpaceChar(char16_t c) {
    return Ascii::IsWhiteSpace(c);
}

bool IsDigitChar(char16_t c) {
    return Ascii::IsDigit(c);
}

bool IsHexDigit(char16_t c) {
    return Ascii::IsHexDigit(c);
}

bool IsHexDigitNarrow(char c) {
    return IsHexDigit(Widen(c));
}

bool IsLetter(char16_t c) {
    // The table's bounds are single bytes, so higher codes have to be answered before the search.
    if (c >= 256)
        return true;
    for (const Range& r : latinLetters)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

void UpperInPlace(char* text) {
    UpperChars(text);
}

void UpperInPlace(char16_t* text) {
    UpperChars(text);
}

void LowerInPlace(char* text) {
    LowerChars(text);
}

void LowerInPlace(char16_t* text) {
    LowerChars(text);
}

char HexDigitChar(unsigned int value) {
    return "0123456789ABCDEF"[value & 15];
}

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    // The terminator ends up here too, which is what stops HexQuadToWord at the end of a short
    // text.
    throw StringException(50);
}

int HexDigitValue(char c) {
    return HexDigitValue(Widen(c));
}

unsigned char HexPairToByte(char16_t high, char16_t low) {
    int h = HexDigitValue(high);
    return static_cast<unsigned char>(h * 16 + HexDigitValue(low));
}

unsigned char HexPairToByte(char high, char low) {
    return HexPairToByte(Widen(high), Widen(low));
}

uint16_t HexQuadToWord(const char16_t* digits) {
    if (!digits)
        throw StringException(50);
    unsigned int value = 0;
    // "00E9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
    for (int i = 0; i < 4; ++i)
        value = value * 16 + static_cast<unsigned int>(HexDigitValue(digits[i]));
    return static_cast<uint16_t>(value);
}

uint16_t HexQuadToWord(const char* digits) {
    if (!digits)
        throw StringException(50);
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i)
        value = value * 16 + static_cast<unsigned int>(HexDigitValue(digits[i]));
    return static_cast<uint16_t>(value);
}

StringT<char> HexEncode(const VBuffer& bytes) {
    const unsigned int count = bytes.GetSize();
    // Two digits are written per byte, so a larger count would overflow the 32-bit length count *
    // 2.
    if (count > 0x7FFFFFFFu)
        throw Exception(ERROR_OUTOFRANGE);
    StringT<char> result;
    result.SetGrowBy(32);
    char* out = result.GetBufferSetLength(count * 2);
    const unsigned char* in = bytes.GetData();
    for (unsigned int i = 0; i < count; ++i) {
        out[2 * i] = HexDigitChar(in[i] >> 4);
        // HexDigitChar masks its argument, so the whole byte can be passed for the low digit.
        out[2 * i + 1] = HexDigitChar(in[i]);
    }
    result.ReleaseBuffer();
    return result;
}

namespace {

// "pwd=" at text[at], in any case.
bool StartsWithPwd(std::u16string_view text, size_t at) {
    static constexpr std::u16string_view key = u"pwd=";
    // The subtraction is unsigned, so `at` must not exceed the size; MaskPassword's loop condition
    // ensures that.
    if (text.size() - at < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Ascii::ToLower(text[at + i]) != key[i])
            return false;
    return true;
}

} // namespace

// Copies the stretches between values and puts "***" in place of each value: in "A=1;PWD=x;B=2"
// the value is at 8 and ends at 9, giving "A=1;PWD=***;B=2". An empty value gets the asterisks as
// well, and an unclosed brace masks everything to the end.
String MaskPassword(const String& text) {
    std::u16string_view view = text.GetView();
    String out;
    size_t copied = 0; // view[0, copied) is in out
    size_t i = 0;
    while (i < view.size()) {
        if (!StartsWithPwd(view, i)) {
            ++i;
            continue;
        }
        size_t value = i + 4;
        size_t end = value;
        if (end < view.size() && view[end] == u'{') {
            // Braced value: may hold ';'; "}}" is a brace inside it.
            ++end;
            while (end < view.size()) {
                if (view[end] == u'}') {
                    if (end + 1 < view.size() && view[end + 1] == u'}') {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else {
            while (end < view.size() && view[end] != u';')
                ++end;
        }
        out.AppendView(view.substr(copied, value - copied));
        out.AppendText(u"***");
        // Scanning resumes after the value, so a "pwd=" inside it isn't matched again.
        copied = end;
        i = end;
    }
    // A match moves `copied` to at least 4, so zero means nothing was masked.
    if (copied == 0)
        return text;
    out.AppendView(view.substr(copied));
    return out;
}

// Returns the index of the ';' itself, so a caller moving to the next pair must step over it:
// "a={x;y};b" from 0 gives 7. A start at or past the end comes back unchanged, and an unclosed
// brace runs to the end.
size_t ConnectionPairEnd(std::u16string_view text, size_t start) {
    size_t end = start;
    bool braced = false;
    while (end < text.size() && (braced || text[end] != u';')) {
        if (text[end] == u'{')
            braced = true;
        else if (text[end] == u'}')
            braced = false;
        ++end;
    }
    return end;
}

} // namespace Vantrel
