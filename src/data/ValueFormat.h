// Turning values into text under %-directive format strings.
//
// Each value kind has its own directives (see ValueFormat.cpp for the tables); a directive
// that a kind does not know writes nothing, and formatting never fails on a value. The
// functions below append to `out` and take a non-null format; the choice of the default format
// for a null or empty one is made by FormatDatum (and by VSQLDatum::Format, which calls it).
//
// VSQLDatum's text operations Format, FormatWithProvider and ToString are defined in
// ValueFormat.cpp.
#pragma once

#include "base/StringT.h"
#include "data/VFormatProvider.h"
#include "data/sql_date.h"
#include "data/sql_numeric.h"

#include <cstdint>
#include <string_view>

class VSQLDatum;

// SEQUENCE, REFERENCE, ENUM: i (decimal), x (lower-case hexadecimal).
void FormatUnsignedValue(Vantrel::String& out, uint32_t value, const char16_t* format);
// INT: i (signed decimal).
void FormatIntValue(Vantrel::String& out, int32_t value, const char16_t* format);
// REAL: f (fixed point with the provider's decimal character).
void FormatRealValue(Vantrel::String& out, double value, const char16_t* format,
                     const VTextProvider& texts);
// NUMERIC, MONEY: i (integer part with the rounding carry), p (decimal character), d (decimals).
// A negative value starts with "-" ahead of everything the format writes.
void FormatNumericValue(Vantrel::String& out, const sql_numeric& value, const char16_t* format,
                        const VTextProvider& texts);
// CHAR, VARCHAR, TEXT: s (the text, padded on the right to the width).
void FormatTextValue(Vantrel::String& out, std::u16string_view value, const char16_t* format);
// DATE: A a B b d m Y y w.
void FormatDateValue(Vantrel::String& out, const sql_date& value, const char16_t* format,
                     const VTextProvider& texts);
// TIME: H I M S, p (AM/PM) and P (am/pm).
void FormatTimeValue(Vantrel::String& out, const sql_time& value, const char16_t* format);
// DATETIME: the date and time directives, f (seven zeros) and z (the local zone's standard
// offset from UTC, such as -05:00).
void FormatDateTimeValue(Vantrel::String& out, const sql_datetime& value, const char16_t* format,
                         const VTextProvider& texts);
// ELAPSEDTIME (seconds): d h m s (whole days, hours, minutes, seconds), H M S (hours within the
// day, minutes within the hour, seconds within the minute).
void FormatElapsedTimeValue(Vantrel::String& out, uint32_t seconds, const char16_t* format);
// BIT: i (1 or 0), y (yes/no text), t (true/false text).
void FormatBitValue(Vantrel::String& out, bool value, const char16_t* format,
                    const VTextProvider& texts);

// The text of a datum under the format with the provider's texts: empty for a null datum;
// a null format means the type's default format. An empty format gives the default format too,
// except for the number types SEQUENCE to REAL, which then give the empty text.
// ERROR_NEVERHERE for an untyped datum or an unknown type code.
Vantrel::String FormatDatum(const VSQLDatum& datum, const char16_t* format,
                            const VTextProvider& texts);
