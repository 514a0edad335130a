#include "app/VLanguageFormatProvider.h"

#include "app/VLanguage.h"
#include "data/IDatabaseContext.h"

using Vantrel::String;

namespace {

const char16_t* const g_months[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                      u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const g_weekDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

} // namespace

VLanguageFormatProvider::VLanguageFormatProvider(IDatabaseContext* context,
                                                 const VSQLDatum& languageId)
    : m_context(context), m_languageId(SQL_NULLABLE) {
    SetLanguageId(languageId);
}

VLanguageFormatProvider::VLanguageFormatProvider(IDatabaseContext* context,
                                                 const VFormatProvider& source,
                                                 const VSQLDatum& languageId)
    : VFormatProvider(source), m_context(context), m_languageId(SQL_NULLABLE) {
    SetLanguageId(languageId);
}

VLanguageFormatProvider::VLanguageFormatProvider(const VLanguageFormatProvider& other)
    : VFormatProvider(other), m_context(other.m_context), m_languageId(SQL_NULLABLE) {
    m_languageId = other.GetLanguageId();
}

VLanguageFormatProvider::~VLanguageFormatProvider() = default;

VFormatProvider* VLanguageFormatProvider::Clone() const {
    return new VLanguageFormatProvider(*this);
}

void VLanguageFormatProvider::ResetTexts() {
    VScopedLock lock(m_textMutex);
    for (String* group : {m_monthNames, m_monthAbbreviations})
        for (int i = 0; i < 12; ++i)
            group[i].Clear();
    for (String* group : {m_weekDayNames, m_weekDayAbbreviations})
        for (int i = 0; i < 7; ++i)
            group[i].Clear();
    for (String* group : {m_yesNoTexts, m_trueFalseTexts})
        for (int i = 0; i < 2; ++i)
            group[i].Clear();
    m_decimalCharacter = 0;
}

void VLanguageFormatProvider::SetLanguageId(const VSQLDatum& languageId) {
    VScopedLock lock(m_textMutex);
    if (languageId.IsNull() && m_context != nullptr)
        m_languageId = m_context->GetDefaultLanguageId();
    else
        m_languageId = languageId;
    ResetTexts();
}

VSQLDatum VLanguageFormatProvider::GetLanguageId() const {
    VScopedLock lock(m_textMutex);
    return m_languageId;
}

const String& VLanguageFormatProvider::Text(String& slot, const String& key) const {
    VScopedLock lock(m_textMutex);
    if (slot.IsEmpty() && m_context != nullptr) {
        String text;
        m_context->GetLanguageRegistry()->GetLanguageText(text, m_languageId, key);
        slot = text;
    }
    return slot;
}

String VLanguageFormatProvider::GetMonthName(int month) const {
    if (month < 0 || month > 11)
        return String();
    return Text(m_monthNames[month], String(u"Month") + g_months[month]);
}

String VLanguageFormatProvider::GetMonthAbbreviation(int month) const {
    if (month < 0 || month > 11)
        return String();
    return Text(m_monthAbbreviations[month], String(u"Month") + g_months[month] + u"Abbr");
}

String VLanguageFormatProvider::GetWeekDayName(int weekday) const {
    if (weekday < 0 || weekday > 6)
        return String();
    return Text(m_weekDayNames[weekday], String(u"WeekDay") + g_weekDays[weekday]);
}

String VLanguageFormatProvider::GetWeekDayAbbreviation(int weekday) const {
    if (weekday < 0 || weekday > 6)
        return String();
    return Text(m_weekDayAbbreviations[weekday],
                String(u"WeekDay") + g_weekDays[weekday] + u"Abbr");
}

char16_t VLanguageFormatProvider::GetDecimalCharacter() const {
    VScopedLock lock(m_textMutex);
    if (m_decimalCharacter == 0) {
        String text;
        Text(text, String(u"DecimalCharacter"));
        m_decimalCharacter = text.IsEmpty() ? u'.' : text[0];
    }
    return m_decimalCharacter;
}

String VLanguageFormatProvider::GetYesNoText(bool value) const {
    return Text(m_yesNoTexts[value ? 0 : 1], String(value ? u"Yes" : u"No"));
}

String VLanguageFormatProvider::GetTrueFalseText(bool value) const {
    return Text(m_trueFalseTexts[value ? 0 : 1], String(value ? u"True" : u"False"));
}
