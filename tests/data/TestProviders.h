// A provider with texts other than the default English ones, for formatting and parsing tests.
#pragma once

#include "data/VFormatProvider.h"

// The texts and the decimal comma differ from the English defaults, so a test can tell whether the
// provider was really asked.
class GermanTestProvider : public VFormatProvider {
public:
    Vantrel::String GetMonthName(int month) const override {
        static const char16_t* const names[12] = {
            u"Januar", u"Februar", u"M\u00e4rz", u"April",   u"Mai",      u"Juni",
            u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
        // Months count from 0, so 2 is the third name. Other numbers give an empty string instead
        // of reading past the array.
        return month >= 0 && month < 12 ? Vantrel::String(names[month]) : Vantrel::String();
    }
    Vantrel::String GetMonthAbbreviation(int month) const override {
        // Cut from the full name, so the range check there covers this as well; September becomes
        // "Sep".
        return GetMonthName(month).Left(3);
    }
    Vantrel::String GetWeekDayName(int weekday) const override {
        static const char16_t* const names[7] = {
            u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"};
        // Weekdays count from 0 for Sunday.
        return weekday >= 0 && weekday < 7 ? Vantrel::String(names[weekday]) : Vantrel::String();
    }
    Vantrel::String GetWeekDayAbbreviation(int weekday) const override {
        // Two letters here, not three: Montag becomes "Mo".
        return GetWeekDayName(weekday).Left(2);
    }
    char16_t GetDecimalCharacter() const override { return u','; }
    Vantrel::String GetYesNoText(bool value) const override {
        return Vantrel::String(value ? u"ja" : u"nein");
    }
    Vantrel::String GetTrueFalseText(bool value) const override {
        return Vantrel::String(value ? u"wahr" : u"falsch");
    }
};
