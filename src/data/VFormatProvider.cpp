/*
 * Supplies fixed English names and words and keeps one replaceable format string per type entry.
 * The name calls build on each other: an abbreviation is cut from the full name, and the month
 * search asks both virtual calls, so overriding GetMonthName changes all three. Type codes go
 * through FormatIndex before they reach the built-in table or m_formats. Calls that read or change
 * one format hold m_mutex for the access, while copying a whole provider takes no lock.
 */
#include "data/VFormatProvider.h"

#include "base/AsciiText.h"
#include "base/Exception.h"

using Vantrel::String;

namespace {

const char16_t* const monthNames[12] = {u"January",   u"February", u"March",    u"April",
                                        u"May",       u"June",     u"July",     u"August",
                                        u"September", u"October",  u"November", u"December"};
const char16_t* const weekDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};

// Entry 0 is the text of a null datum; 16 and 17 use entry 11.
const char16_t* const defaultFormats[FORMAT_COUNT] = {
    u"",                       // null
    u"%i",                     // SEQUENCE
    u"%i",                     // REFERENCE
    u"%i",                     // ENUM
    u"%i",                     // INT
    u"%#.1f",                  // REAL
    u"%i%p%4d",                // NUMERIC
    u"%i%p%2d",                // MONEY
    u"%s",                     // CHAR
    u"%s",                     // VARCHAR
    u"%s",                     // TEXT
    u"%B %#d, %Y",             // DATE, DATE_MIN, DATE_MAX
    u"%I:%M:%S%p",             // TIME
    u"%#3h:%M:%S",             // ELAPSEDTIME
    u"%B %#d, %#Y %I:%M:%S%p", // DATETIME
    u"%y",                     // BIT
};

} // namespace

String VTextProvider::GetMonthName(int month) const {
    if (month < 0 || month >= 12)
        return String();
    return String(monthNames[month]);
}

String VTextProvider::GetMonthAbbreviation(int month) const {
    return GetMonthName(month).Left(3);
}

bool RunStartsWithName(const char16_t* run, size_t runLength, std::u16string_view name) {
    // The length test keeps run[i] inside the run. Only the start has to fit, so the name "May"
    // fits both "may 5" and "Mayor".
    if (name.empty() || name.size() > runLength)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Vantrel::Ascii::ToLower(run[i]) != Vantrel::Ascii::ToLower(name[i]))
            return false;
    return true;
}

int VTextProvider::FindMonthAtStart(const char16_t* run, size_t length) const {
    // An empty run skips the loop. "marzo 3" gives 2 because it begins with "Mar"; the full name
    // decides only where an override's abbreviation is not the start of its name.
    for (int month = 0; length != 0 && month < 12; ++month)
        if (RunStartsWithName(run, length, GetMonthAbbreviation(month).GetView()) ||
            RunStartsWithName(run, length, GetMonthName(month).GetView()))
            return month;
    return -1;
}

String VTextProvider::GetWeekDayName(int weekday) const {
    if (weekday < 0 || weekday >= 7)
        return String();
    return String(weekDayNames[weekday]);
}

String VTextProvider::GetWeekDayAbbreviation(int weekday) const {
    // Tuesday and Thursday keep the letters that tell them apart: Tues, Thurs.
    unsigned int count = weekday == 2 ? 4 : weekday == 4 ? 5 : 3;
    return GetWeekDayName(weekday).Left(count);
}

char16_t VTextProvider::GetDecimalCharacter() const {
    return u'.';
}

String VTextProvider::GetYesNoText(bool value) const {
    return String(value ? u"yes" : u"no");
}

String VTextProvider::GetTrueFalseText(bool value) const {
    return String(value ? u"true" : u"false");
}

const VTextProvider& DefaultTextProvider() {
    static const VTextProvider provider;
    return provider;
}

int FormatIndex(int type) {
    // Tested before the range check, which would refuse both codes because FORMAT_COUNT is 16.
    if (type == 16 || type == 17)
        return 11;
    if (type < 0 || type >= FORMAT_COUNT)
        Vantrel::ThrowNeverHere();
    return type;
}

const char16_t* GetDefaultFormat(int type) {
    return defaultFormats[FormatIndex(type)];
}

VFormatProvider::VFormatProvider() {
    // Codes 16 and 17 need no pass of their own, since they land on entry 11.
    for (int type = 0; type < FORMAT_COUNT; ++type)
        ResetFormat(type);
}

VFormatProvider::VFormatProvider(const VFormatProvider& other) : VTextProvider(other) {
    for (int type = 0; type < FORMAT_COUNT; ++type)
        m_formats[type] = other.m_formats[type];
}

VFormatProvider& VFormatProvider::operator=(const VFormatProvider& other) {
    if (this != &other) {
        VTextProvider::operator=(other);
        for (int type = 0; type < FORMAT_COUNT; ++type)
            m_formats[type] = other.m_formats[type];
    }
    return *this;
}

VFormatProvider::~VFormatProvider() = default;

VFormatProvider* VFormatProvider::Clone() const {
    // The caller owns the result. A derived class that does not override this is cloned as a plain
    // VFormatProvider.
    return new VFormatProvider(*this);
}

const char16_t* VFormatProvider::GetFormat(int type) const {
    // Resolved before locking, so a bad type code throws without touching the mutex.
    int index = FormatIndex(type);
    VScopedLock lock(m_mutex);
    return m_formats[index].GetText();
}

String VFormatProvider::CopyFormat(int type) const {
    int index = FormatIndex(type);
    VScopedLock lock(m_mutex);
    // The returned string is built before the lock's destructor runs, so the copy is made under
    // the lock.
    return m_formats[index];
}

void VFormatProvider::SetFormat(int type, const char16_t* format) {
    // Types 11, 16 and 17 share one entry: setting the format of 16 also changes that of 11 and
    // 17.
    int index = FormatIndex(type);
    VScopedLock lock(m_mutex);
    m_formats[index] = format;
}

void VFormatProvider::ResetFormat(int type) {
    int index = FormatIndex(type);
    VScopedLock lock(m_mutex);
    m_formats[index] = defaultFormats[index];
}
