// The header texts of mail: the transfer encodings table, encoded words, unfolding and comment
// stripping of received header lines, their parameters, their dates, and the check that keeps
// line breaks and other control characters out of the headers we write.
#pragma once

#include "base/StringT.h"
#include "data/sql_date.h"

class VMimeMessage;

namespace Vantrel::Email {

// The "Content-Transfer-Encoding" name of an encoding: "" (0), "quoted-printable",
// "base64", "7bit"; "" for a number outside the table.
NarrowString GetEncodingName(int index);
// The table index of a name, case ignored; 0 for an empty name or one not in the table.
int GetEncodingIndex(const NarrowString& name);

// A display name or subject as header text: with an empty charset the text between double
// quotes (a quote or backslash in it escaped by a backslash); otherwise encoded words
// "=?charset?Q?...?=" of the text in that charset (UTF-8 or the system code page), each of at
// most 75 characters and ending on a whole character, separated by one space. Every byte outside
// letters, digits and a few safe punctuation marks is escaped, so a word never carries "?", "=",
// "_", a space or a line break: a space in the result always separates two words.
NarrowString EncodeHeaderText(const String& text, const NarrowString& charset);

// The reverse, for reading a received subject or display name: a quoted string loses its
// quotes and escapes; encoded words ("Q" or "B") are decoded, and the white space between two
// of them dropped; other text is taken as it is. Text in a charset other than UTF-8 is read
// as the system code page.
String DecodeHeaderText(const NarrowString& text);

// The header line that starts at position with its continuation lines joined, trimmed and
// without comments; empty when position is at or past the end or at white space.
NarrowString UnfoldHeaderLine(const NarrowString& text, unsigned int position);
// The text without its parenthesised comments (nested ones too), trimmed; "\(" and "\)"
// stand for the parentheses themselves.
NarrowString StripHeaderComments(const NarrowString& text);
// The next non-empty ";"-separated item of a header value, trimmed, from position; position
// moves past the ";" (to -1 after the last item). False when nothing is left.
bool NextHeaderParameter(const NarrowString& text, int& position, NarrowString& item);
// Reads a date such as "Tue, 1 Jul 2025 14:05:09 -0500" into the server's local time;
// false (and the date untouched) for anything else.
bool ParseMailDate(const NarrowString& text, sql_datetime& date);

// Whether the text holds a control character (0-31 or 127) that must not reach a header.
bool HasControlCharacter(const NarrowString& text);
bool HasControlCharacter(const String& text);
// The name of the first field of the message whose text would break a header line or the
// mail dialogue: "From", "Reply-To", "To", "CC" or "BCC" for an address or display name,
// "Subject", "Content-Type" or "Charset" or "File name" for a part; null when all are clean.
const char* FindUnsafeHeaderField(const VMimeMessage& message);

} // namespace Vantrel::Email
