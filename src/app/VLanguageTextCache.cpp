#include "app/VLanguageTextCache.h"

#include "business/language/VLanguage.h"

using Vantrel::String;

namespace {

const char16_t* const g_months[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const g_weekDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

} // namespace

String VLanguageTextCache::Text(std::u16string& slot, const String& key,
                                const VLanguageRegistry* registry, const VSQLDatum& languageId) {
    if (slot.empty()) {
        String text = key;
        if (registry)
            registry->GetLanguageText(text, languageId, key);
        slot = text.GetView();
    }
    return String(std::u16string_view(slot));
}

String VLanguageTextCache::MonthName(int month, const VLanguageRegistry* registry,
                                     const VSQLDatum& languageId) {
    if (month < 0 || month > 11)
        return String();
    return Text(m_monthNames[month], String(u"Month") + g_months[month], registry, languageId);
}

String VLanguageTextCache::MonthAbbreviation(int month, const VLanguageRegistry* registry,
                                             const VSQLDatum& languageId) {
    if (month < 0 || month > 11)
        return String();
    return Text(m_monthAbbreviations[month], String(u"Month") + g_months[month] + u"Abbr", registry,
                languageId);
}

String VLanguageTextCache::WeekDayName(int weekday, const VLanguageRegistry* registry,
                                       const VSQLDatum& languageId) {
    if (weekday < 0 || weekday > 6)
        return String();
    return Text(m_weekDayNames[weekday], String(u"WeekDay") + g_weekDays[weekday], registry,
                languageId);
}

String VLanguageTextCache::WeekDayAbbreviation(int weekday, const VLanguageRegistry* registry,
                                               const VSQLDatum& languageId) {
    if (weekday < 0 || weekday > 6)
        return String();
    return Text(m_weekDayAbbreviations[weekday], String(u"WeekDay") + g_weekDays[weekday] + u"Abbr",
                registry, languageId);
}

char16_t VLanguageTextCache::DecimalCharacter(const VLanguageRegistry* registry,
                                              const VSQLDatum& languageId) {
    if (m_decimalCharacter == 0) {
        std::u16string slot;
        const String text = Text(slot, String(u"DecimalCharacter"), registry, languageId);
        m_decimalCharacter = text.IsEmpty() ? u'.' : text.GetText()[0];
    }
    return m_decimalCharacter;
}

String VLanguageTextCache::YesNo(bool value, const VLanguageRegistry* registry,
                                 const VSQLDatum& languageId) {
    return Text(m_yesNo[value ? 1 : 0], String(value ? u"Yes" : u"No"), registry, languageId);
}

String VLanguageTextCache::TrueFalse(bool value, const VLanguageRegistry* registry,
                                     const VSQLDatum& languageId) {
    return Text(m_trueFalse[value ? 1 : 0], String(value ? u"True" : u"False"), registry,
                languageId);
}

void VLanguageTextCache::Reset() {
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
