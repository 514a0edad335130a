// The formats that value parsing tries after the expected one failed.
//
// A date that does not fit its expected format is tried under the other forms of the same
// field order (month first, day first, year-month-day, year-day-month), chosen from the failed
// format; a date-time under those forms combined with every time form. After that list comes
// the type's built-in list (VSQLDatum::GetDefaultParseFormat).
#pragma once

#include "base/StringT.h"

class VSQLParseFormatList {
public:
    // The list for a type code and the format that failed: DATE, DATE_MIN and DATE_MAX take
    // the field-order list that contains the format (every # removed); DATETIME the first
    // field-order list with an entry that begins the format, combined with the time forms.
    // Every other case (other types, a null format, no match) gives the empty list.
    static VSQLParseFormatList ForFormat(int type, const char16_t* format);

    // Entry index: a date form, or date form (index / time count) + " " + time form
    // (index mod time count); the empty text past the end.
    Vantrel::String GetFormat(int index) const;
    // The number of entries.
    int GetCount() const;
    int GetType() const { return m_type; }

private:
    VSQLParseFormatList() = default;

    int m_type = 0;
    const char16_t* const* m_dates = nullptr;
    const char16_t* const* m_times = nullptr;
    int m_dateCount = -1;
    int m_timeCount = -1;
};
