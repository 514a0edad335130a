// The language texts and per-type format strings of every formatting and parsing call.
//
// VTextProvider answers the language questions (month and weekday names, the decimal
// character, yes/no and true/false) with fixed English texts; DefaultTextProvider() is the
// process-wide instance used by every call that names no provider. VFormatProvider adds one
// changeable format string per datum type code; sessions, the page engine and the language
// providers derive from it and override the text operations.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"

#include <cstddef>
#include <string_view>

class VTextProvider {
public:
    VTextProvider() = default;
    VTextProvider(const VTextProvider&) = default;
    VTextProvider& operator=(const VTextProvider&) = default;
    virtual ~VTextProvider() = default;

    // Month index 0-11; any other index gives the empty text.
    virtual Vantrel::String GetMonthName(int month) const;
    // The first three characters of the month name.
    virtual Vantrel::String GetMonthAbbreviation(int month) const;
    // The month (0-11) whose abbreviation or name the run of length characters begins with,
    // ignoring the case of A-Z, trying each month's abbreviation and then its name in month
    // order; -1 when none fits. An empty name fits nothing. The parsers ask this for every
    // month name they read, so a provider whose names cost a lookup answers it at once.
    virtual int FindMonthAtStart(const char16_t* run, size_t length) const;
    // Weekday 0-6, 0 = Sunday; any other index gives the empty text.
    virtual Vantrel::String GetWeekDayName(int weekday) const;
    // Sun, Mon, Tues, Wed, Thurs, Fri, Sat.
    virtual Vantrel::String GetWeekDayAbbreviation(int weekday) const;
    virtual char16_t GetDecimalCharacter() const;
    virtual Vantrel::String GetYesNoText(bool value) const;
    virtual Vantrel::String GetTrueFalseText(bool value) const;
};

// The run of runLength characters begins with the whole name, ignoring the case of A-Z. An
// empty name fits no run.
bool RunStartsWithName(const char16_t* run, size_t runLength, std::u16string_view name);

// The English provider shared by the whole process; it never changes.
const VTextProvider& DefaultTextProvider();

// Number of format entries: type codes 0-15 (0 is the text of a null datum); the date-bound
// types 16 and 17 share the entry of DATE (11).
constexpr int FORMAT_COUNT = 16;

// The built-in format of a type code 0-17 (16 and 17 give DATE's); ERROR_NEVERHERE otherwise.
const char16_t* GetDefaultFormat(int type);

// The format entry of a type code 0-17: 16 and 17 map to 11; ERROR_NEVERHERE otherwise.
int FormatIndex(int type);

class VFormatProvider : public VTextProvider {
public:
    // Every format set to its default.
    VFormatProvider();
    // A copy of the other's formats (read without its lock) and a mutex of its own.
    VFormatProvider(const VFormatProvider& other);
    // Copies the other's formats without locking either provider.
    VFormatProvider& operator=(const VFormatProvider& other);
    ~VFormatProvider() override;

    // A new provider with a copy of the formats.
    virtual VFormatProvider* Clone() const;

    // The provider's own text for the type, read under the lock. A later SetFormat from any
    // thread replaces it, so use it at once and keep no copy of the pointer.
    const char16_t* GetFormat(int type) const;
    // A copy of the format, for callers that use it over a longer time.
    Vantrel::String CopyFormat(int type) const;
    void SetFormat(int type, const char16_t* format);
    void ResetFormat(int type);

private:
    Vantrel::String m_formats[FORMAT_COUNT];
    mutable VMutex m_mutex;
};
