// The words of a format provider in one language: month and weekday names and their
// abbreviations, the decimal character and the yes/no and true/false words, each looked up
// once, on first use, until Reset. A session and a page's provider each keep one; the caller
// guards it with its own lock.
#pragma once

#include "base/StringT.h"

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
    Vantrel::String Text(std::u16string& slot, const Vantrel::String& key,
                         const VLanguageRegistry* registry, const VSQLDatum& languageId);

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
