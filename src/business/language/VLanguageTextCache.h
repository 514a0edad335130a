// The words of a format provider in one language: month and weekday names and their
// abbreviations, the decimal character and the yes/no and true/false words, each looked up
// once, on first use, until Reset. A session and a page's provider each keep one; the caller
// guards it with its own lock.
#pragma once

#include "base/StringT.h"

#include <cstddef>
#include <string>

class VLanguageRegistry;
class VSQLDatum;

class VLanguageTextCache {
public:
    // Each looks the key up in the language (with the registry's fallback to the default
    // language and then to the key itself); without a registry the text is the key. An index
    // out of range gives the empty text.
    Vantrel::String MonthName(int month, const VLanguageRegistry* registry,
                              const VSQLDatum& languageId);
    Vantrel::String MonthAbbreviation(int month, const VLanguageRegistry* registry,
                                      const VSQLDatum& languageId);
    // The month (0-11) whose abbreviation or name the run begins with, as
    // VTextProvider::FindMonthAtStart tells it, from the same texts; -1 when none fits.
    int FindMonthAtStart(const char16_t* run, size_t length, const VLanguageRegistry* registry,
                         const VSQLDatum& languageId);
    Vantrel::String WeekDayName(int weekday, const VLanguageRegistry* registry,
                                const VSQLDatum& languageId);
    Vantrel::String WeekDayAbbreviation(int weekday, const VLanguageRegistry* registry,
                                        const VSQLDatum& languageId);
    // The first character of "DecimalCharacter" ('.' when the text is empty).
    char16_t DecimalCharacter(const VLanguageRegistry* registry, const VSQLDatum& languageId);
    Vantrel::String YesNo(bool value, const VLanguageRegistry* registry,
                          const VSQLDatum& languageId);
    Vantrel::String TrueFalse(bool value, const VLanguageRegistry* registry,
                              const VSQLDatum& languageId);
    // Forgets every text.
    void Reset();

private:
    // The slot's text, looked up under the key stem + word + suffix when the slot is empty.
    const std::u16string& Text(std::u16string& slot, const char16_t* stem, const char16_t* word,
                               const char16_t* suffix, const VLanguageRegistry* registry,
                               const VSQLDatum& languageId);
    // The month's name or abbreviation (month 0-11).
    const std::u16string& Month(int month, bool abbreviated, const VLanguageRegistry* registry,
                                const VSQLDatum& languageId);

    // Plain standard strings: short words need no block of their own, and every session
    // holds a cache.
    std::u16string m_monthNames[12];
    std::u16string m_monthAbbreviations[12];
    std::u16string m_weekDayNames[7];
    std::u16string m_weekDayAbbreviations[7];
    std::u16string m_yesNo[2];
    std::u16string m_trueFalse[2];
    char16_t m_decimalCharacter = 0;
};
