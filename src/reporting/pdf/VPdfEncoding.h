// Text in a PDF report is carried one byte per character in Windows-1252, the code page that
// the fonts' WinAnsiEncoding describes.
#pragma once

#include "base/StringT.h"

#include <string>
#include <string_view>

// The Windows-1252 byte of a character; "?" for a character the code page cannot carry.
char PdfAnsiByte(char16_t c);
// The text as Windows-1252 bytes, one per UTF-16 code unit ("?" for each unit it cannot carry,
// so a character outside the Basic Multilingual Plane becomes "??").
std::string PdfAnsiText(std::u16string_view text);
