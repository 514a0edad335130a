// Small text functions shared by the whole system: empty and blank tests, character classes,
// in-place case conversion and hexadecimal digits. All classes are ASCII-based, as the C
// library's default locale classifies characters; the one exception is IsLetter.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Vantrel {

// --- Numbers ---
// The decimal digits of an integer, "-" first when negative (a bool writes 0 or 1).
template <class I>
requires std::is_integral_v<I> String DecimalText(I value) {
    return String(value, 10);
}

// --- Empty and blank text ---
// True for a null pointer or a text whose first character is the terminator. A null pointer raises
// 50 too.
bool IsEmptyText(const char16_t* text);
bool IsEmptyNarrowText(const char* text);
// True for a null pointer, an empty text, or one holding only tab, line feed, carriage return
// and space (a vertical tab or form feed makes it not blank).
bool IsBlankText(const char16_t* text);

// --- Character classes ---
// Tab, line feed, carriage return and space.
bool IsSpaceChar(char16_t c);
// Characters 9 to 13 and space: what String::Trim removes.
bool IsWhiteSpaceChar(char16_t c);
// 0-9.
bool IsDigitChar(char16_t c);
// 0-9, a-f, A-F.
bool IsHexDigit(char16_t c);
// As IsHexDigit; bytes above 127 are never digits.
bool IsHexDigitNarrow(char c);
// Every character from 256 up and the Latin-1 letters below (the date and number parsers use
// it to tell words from digits and separators). The multiplication and division signs, the
// currency and punctuation signs are not letters.
bool IsLetter(char16_t c);

// --- In-place case conversion of a zero-terminated text (ASCII letters only; null ignored) ---
void UpperInPlace(char* text);
void UpperInPlace(char16_t* text);
void LowerInPlace(char* text);
void LowerInPlace(char16_t* text);

// --- Hexadecimal ---
// The upper-case digit for value & 15.
char HexDigitChar(unsigned int value);
// 0-15 for a hexadecimal digit; any other character raises StringException 50. Narrow bytes
// above 127 count as characters above 0xFF00 (sign extension), so they raise as well.
int HexDigitValue(char16_t c);
int HexDigitValue(char c);
// high * 16 + low as one byte; StringException 50 when either is not a digit.
unsigned char HexPairToByte(char16_t high, char16_t low);
unsigned char HexPairToByte(char high, char low);
// The value of four hexadecimal digits, most significant first. The digits are read in order
// and the first non-digit raises StringException 50, so a shorter text is never read past its
// terminator. A null pointer raises 50 too.
uint16_t HexQuadToWord(const char16_t* digits);
uint16_t HexQuadToWord(const char* digits);
// Two upper-case digits per byte, high nibble first: 0x01 0xAB gives "01AB".
StringT<char> HexEncode(const VBuffer& bytes);

// --- Connection-string passwords ---
// "PWD=<value>" (any case) with the value replaced by "***": the value runs to the next ';' or
// the end, or, when it is written in braces, to the closing brace ("}}" stands for a brace in
// the value). For every place that logs or shows a connection string.
String MaskPassword(const String& text);

// --- Connection-string pairs ---
// Where the "key=value" pair of a connection string that starts at `start` ends: at the next
// ';' outside braces, or at the end of the text (braces hold values that may have ';' in them).
size_t ConnectionPairEnd(std::u16string_view text, size_t start);

} // namespace Vantrel
