// Escaping of text for the syntaxes it leaves the system in, by numbered kind, and decoding of
// the few that come back. The kind numbers are part of the system's vocabulary: the
// server-page engine picks one from a variable's format name, other code passes the number.
//
// Common rules: kind 0, a null text and an empty text give a copy (null gives an empty
// string); an unknown kind gives an empty string, and so does decoding kind 2, which has no
// decoder. Results have case flag 0 and keep the grow step they were built with (callers pass
// 64, and 1024 for mail bodies). The narrow forms work on bytes and implement the same kinds.
//
// Decoding never fails and never reads past the terminator; a malformed escape is kept as
// text (or, where a kind says so, its introducing character is dropped) and decoding goes on:
//   1      %uXXXX and %XX become their character (the narrow form keeps the low byte); any
//          other % is kept ("%zz", "%4", "%u12" and a lone "%" come back as they are).
//   3-5    &quot; &amp; &lt; &gt; (any case) become their character, in kind 5 also &nbsp; and
//          &#8209;; any other & is dropped. Kind 4 also turns <BR> (any case) into a line feed.
//   6      a backslash and the character after it become that character.
//   7      each [ gives the character after it; the text up to the next ] is skipped.
//   8, 9   one field: a quoted one up to its closing quote ("" inside is one quote), an
//          unquoted one up to its first comma.
//   10     as kind 3, and $$ becomes $.
//   11     &amp; &lt; &gt; &quot; &apos; (any case) become their character; any other & stays.
//   12     =XX becomes the byte XX, = with any character and a line feed is a soft line break
//          and gives nothing; an = followed by anything else, or too near the end, stays.
#pragma once

#include "base/StringT.h"

namespace Vantrel {

namespace TextKind {
constexpr int None = 0;
// As a browser's script unescape function reads it: %XX, and %uXXXX for control characters
// and every character from 127 on (URLs and values written into pages and redirects).
constexpr int Script = 1;
// URL component: ASCII letters and digits kept, every other character %XX of its low byte.
constexpr int Url = 2;
// HTML text: " & < > as entities.
constexpr int Html = 3;
// As Html, and a line feed as "<BR>" and the line feed.
constexpr int HtmlLineBreaks = 4;
// As Html, and a space as "&nbsp;", a hyphen as the non-breaking "&#8209;".
constexpr int HtmlNoWrap = 5;
// Script string literal: \n for a line feed, carriage returns dropped, \" \' \\.
constexpr int ScriptString = 6;
// SQL LIKE pattern: [%] [[] [_].
constexpr int SqlLike = 7;
// CSV field: line feed as a space, carriage return dropped, quote doubled; quoted when the
// text held a quote or a comma.
constexpr int Csv = 8;
// As Csv, but a double quote is written as an apostrophe.
constexpr int CsvApostrophe = 9;
// Server-page text: as Html, and $ as $$.
constexpr int ServerPage = 10;
// XML text and attribute values: & < > " ' as entities.
constexpr int Xml = 11;
// Quoted-printable mail body, lines of at most 76 characters.
constexpr int QuotedPrintable = 12;
} // namespace TextKind

StringT<char16_t> EncodeTextW(const char16_t* text, int kind, unsigned int growBy = 64);
StringT<char16_t> EncodeTextW(const StringT<char16_t>& text, int kind, unsigned int growBy = 64);
StringT<char> EncodeTextA(const char* text, int kind, unsigned int growBy = 64);
StringT<char> EncodeTextA(const StringT<char>& text, int kind, unsigned int growBy = 64);

StringT<char16_t> DecodeTextW(const char16_t* text, int kind, unsigned int growBy = 64);
StringT<char16_t> DecodeTextW(const StringT<char16_t>& text, int kind, unsigned int growBy = 64);
StringT<char> DecodeTextA(const char* text, int kind, unsigned int growBy = 64);
StringT<char> DecodeTextA(const StringT<char>& text, int kind, unsigned int growBy = 64);

} // namespace Vantrel
