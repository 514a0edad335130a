// How the expression language and the conditions read texts as numbers and write numbers as
// texts. Both work on texts only: a number is a text that looks like one.
#pragma once

#include "base/StringT.h"

namespace Vantrel::ServerPages {

// Whether a text reads as a number: after an optional leading '-', only digits and points
// (the empty text counts).
bool IsNumericText(const char16_t* text, unsigned int length);
bool IsNumericText(const Vantrel::String& text);

// The number a text starts with, read as the C library's text-to-double conversion reads it
// (leading white space, sign, digits, one point, an exponent); 0 when it starts with none.
double TextToNumber(const Vantrel::String& text);

// A result as the expression language writes it: eight decimals, then trimmed as below.
Vantrel::String NumberToText(double value);

// Trims a numeric text that contains a point: trailing zeros, then a trailing point (so
// "2.50000000" is written 2.5 and "3.00000000" 3). Other texts are returned unchanged.
Vantrel::String TrimNumericText(const Vantrel::String& text);

} // namespace Vantrel::ServerPages
