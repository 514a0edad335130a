/*
 * Builds a lookup key for a word, asks the registry for it and keeps the answer in a member
 * string. An empty string, or 0 for the decimal character, marks what has still to be looked up.
 * The cache does not remember the language Id, so a caller that passes a different one must call
 * Reset first, or words of the former language come back. Text and Month return references into
 * the slots, which the public methods turn into String values.
 */
#include "business/language/VLanguageTextCache.h"

#include "business/language/VLanguage.h"
#include "data/VFormatProvider.h"

using Vantrel::String;

namespace {

// Parts of the lookup keys, the same for every language; the index is the month number, 0 for
// January.
const char16_t* const g_months[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// Index 0 is Sunday, and the weekday arguments follow this numbering.
const char16_t* const g_weekDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

} // namespace

const std::u16string& VLanguageTextCache::Text(std::u16string& slot, const char16_t* stem,
                                               const char16_t* word, const char16_t* suffix,
                                               const VLanguageRegistry* registry,
                                               const VSQLDatum& languageId) {
    // Empty stands for not looked up, so a word whose text is itself empty is asked for again at
    // each call.
    if (slot.empty()) {
        // The key is made only for a text not yet looked up: the parsers and formatters ask
        // for these words many times a page.
        const String key = String(stem) + word + suffix;
        // text starts as the key, so that without a registry the key itself is stored. For March
        // the name's key is "MonthMar" and the abbreviation's is "MonthMarAbbr".
        String text = key;
        if (registry)
            registry->GetLanguageText(text, languageId, key);
        slot = text.GetView();
    }
    return slot;
}

const std::u16string& VLanguageTextCache::Month(int month, bool abbreviated,
                                                const VLanguageRegistry* registry,
                                                const VSQLDatum& languageId) {
    // There is no range check here: month indexes both the slots and g_months, so callers must
    // pass 0 to 11.
    return abbreviated
               ? Text(m_monthAbbreviations[month], u"Month", g_months[month], u"Abbr", registry,
                      languageId)
               : Text(m_monthNames[month], u"Month", g_months[month], u"", registry, languageId);
}

String VLanguageTextCache::MonthName(int month, const VLanguageRegistry* registry,
                                     const VSQLDatum& languageId) {
    if (month < 0 || month > 11)
        return String();
    return String(std::u16string_view(Month(month, false, registry, languageId)));
}

String VLanguageTextCache::MonthAbbreviation(int month, const VLanguageRegistry* registry,
                                             const VSQLDatum& languageId) {
    if (month < 0 || month > 11)
        return String();
    return String(std::u16string_view(Month(month, true, registry, languageId)));
}

int VLanguageTextCache::FindMonthAtStart(const char16_t* run, size_t length,
                                         const VLanguageRegistry* registry,
                                         const VSQLDatum& languageId) {
    // The abbreviation is tried before the name, and the lowest month that fits wins. An empty run
    // gives -1 without any lookup, while a run that fits no month asks for all 24 texts.
    for (int month = 0; length != 0 && month < 12; ++month)
        if (RunStartsWithName(run, length, Month(month, true, registry, languageId)) ||
            RunStartsWithName(run, length, Month(month, false, registry, languageId)))
            return month;
    return -1;
}

String VLanguageTextCache::WeekDayName(int weekday, const VLanguageRegistry* registry,
                                       const VSQLDatum& languageId) {
    if (weekday < 0 || weekday > 6)
        return String();
    return String(std::u16string_view(
        Text(m_weekDayNames[weekday], u"WeekDay", g_weekDays[weekday], u"", registry, languageId)));
}

String VLanguageTextCache::WeekDayAbbreviation(int weekday, const VLanguageRegistry* registry,
                                               const VSQLDatum& languageId) {
    if (weekday < 0 || weekday > 6)
        return String();
    return String(std::u16string_view(Text(m_weekDayAbbreviations[weekday], u"WeekDay",
                                           g_weekDays[weekday], u"Abbr", registry, languageId)));
}

char16_t VLanguageTextCache::DecimalCharacter(const VLanguageRegistry* registry,
                                              const VSQLDatum& languageId) {
    if (m_decimalCharacter == 0) {
        // A local slot starts empty, so Text does the lookup here; only the first character
        // outlives the call, in m_decimalCharacter.
        std::u16string slot;
        const std::u16string& text =
            Text(slot, u"DecimalCharacter", u"", u"", registry, languageId);
        m_decimalCharacter = text.empty() ? u'.' : text[0];
    }
    return m_decimalCharacter;
}

String VLanguageTextCache::YesNo(bool value, const VLanguageRegistry* registry,
                                 const VSQLDatum& languageId) {
    return String(std::u16string_view(
        Text(m_yesNo[value ? 1 : 0], value ? u"Yes" : u"No", u"", u"", registry, languageId)));
}

String VLanguageTextCache::TrueFalse(bool value, const VLanguageRegistry* registry,
                                     const VSQLDatum& languageId) {
    return String(std::u16string_view(Text(m_trueFalse[value ? 1 : 0], value ? u"True" : u"False",
                                           u"", u"", registry, languageId)));
}

void VLanguageTextCache::Reset() {
    // An empty slot sends the next Text call back to the registry. A new array of slots must be
    // added to the loop of its size, or its words would survive a change of language.
    for (std::u16string* group : {m_monthNames, m_monthAbbreviations})
        for (int i = 0; i < 12; ++i)
            group[i].clear();
    for (std::u16string* group : {m_weekDayNames, m_weekDayAbbreviations})
        for (int i = 0; i < 7; ++i)
            group[i].clear();
    for (std::u16string* group : {m_yesNo, m_trueFalse})
        for (int i = 0; i < 2; ++i)
            group[i].clear();
    m_decimalCharacter = 0;
}
