/*
 * Answers a format provider's calls for words from a VLanguageTextCache, handing it the registry
 * and the language Id at each call. Even the const getters may fill the cache, so each holds
 * m_textMutex until its result is ready. The same mutex covers m_languageId, and a change of
 * language empties the cache before the lock is released.
 */
#include "business/language/VLanguageFormatProvider.h"

#include "business/language/VLanguage.h"
#include "data/IDatabaseContext.h"

using Vantrel::String;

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

// The base part and the context are copied directly, the Id through GetLanguageId, which holds the
// other provider's mutex while reading it. m_texts is not copied and so starts empty, and the copy
// has a mutex of its own.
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
    m_texts.Reset();
}

void VLanguageFormatProvider::SetLanguageId(const VSQLDatum& languageId) {
    VScopedLock lock(m_textMutex);
    // A null Id is replaced by the context's default at the moment of the call; without a context
    // it stays null.
    if (languageId.IsNull() && m_context != nullptr)
        m_languageId = m_context->GetDefaultLanguageId();
    else
        m_languageId = languageId;
    // ResetTexts locks m_textMutex again while it is held here, so VMutex must let its owner
    // re-enter. Emptying the cache within this lock keeps a getter from returning the former
    // language's word under the new Id.
    ResetTexts();
}

VSQLDatum VLanguageFormatProvider::GetLanguageId() const {
    VScopedLock lock(m_textMutex);
    return m_languageId;
}

// Null without a context; the cache then answers with its lookup keys.
const VLanguageRegistry* VLanguageFormatProvider::Registry() const {
    return m_context ? m_context->GetLanguageRegistry() : nullptr;
}

String VLanguageFormatProvider::GetMonthName(int month) const {
    VScopedLock lock(m_textMutex);
    return m_texts.MonthName(month, Registry(), m_languageId);
}

String VLanguageFormatProvider::GetMonthAbbreviation(int month) const {
    VScopedLock lock(m_textMutex);
    return m_texts.MonthAbbreviation(month, Registry(), m_languageId);
}

int VLanguageFormatProvider::FindMonthAtStart(const char16_t* run, size_t length) const {
    VScopedLock lock(m_textMutex);
    return m_texts.FindMonthAtStart(run, length, Registry(), m_languageId);
}

String VLanguageFormatProvider::GetWeekDayName(int weekday) const {
    VScopedLock lock(m_textMutex);
    return m_texts.WeekDayName(weekday, Registry(), m_languageId);
}

String VLanguageFormatProvider::GetWeekDayAbbreviation(int weekday) const {
    VScopedLock lock(m_textMutex);
    return m_texts.WeekDayAbbreviation(weekday, Registry(), m_languageId);
}

char16_t VLanguageFormatProvider::GetDecimalCharacter() const {
    VScopedLock lock(m_textMutex);
    return m_texts.DecimalCharacter(Registry(), m_languageId);
}

String VLanguageFormatProvider::GetYesNoText(bool value) const {
    VScopedLock lock(m_textMutex);
    return m_texts.YesNo(value, Registry(), m_languageId);
}

String VLanguageFormatProvider::GetTrueFalseText(bool value) const {
    VScopedLock lock(m_textMutex);
    return m_texts.TrueFalse(value, Registry(), m_languageId);
}
