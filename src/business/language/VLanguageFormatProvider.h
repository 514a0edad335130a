// A format provider whose month and weekday names, decimal character and yes/no and true/false
// words come from a language of the company database, for pages and mails that must speak a
// user's language. Each text is looked up once, on first use, and kept until the language
// changes.
#pragma once

#include "base/VMutex.h"
#include "business/language/VLanguageTextCache.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"

class IDatabaseContext;

class VLanguageFormatProvider : public VFormatProvider {
public:
    // Default formats; a null language Id means the context's default language. The context
    // (a proxy's context interface, not owned) leads to the database's languages.
    VLanguageFormatProvider(IDatabaseContext* context, const VSQLDatum& languageId);
    // The source's formats.
    VLanguageFormatProvider(IDatabaseContext* context, const VFormatProvider& source,
                            const VSQLDatum& languageId);
    // Formats, context and language; the texts are looked up again.
    VLanguageFormatProvider(const VLanguageFormatProvider& other);
    ~VLanguageFormatProvider() override;

    VFormatProvider* Clone() const override;

    Vantrel::String GetMonthName(int month) const override;
    Vantrel::String GetMonthAbbreviation(int month) const override;
    int FindMonthAtStart(const char16_t* run, size_t length) const override;
    Vantrel::String GetWeekDayName(int weekday) const override;
    Vantrel::String GetWeekDayAbbreviation(int weekday) const override;
    // The first character of the language's "DecimalCharacter" ('.' when it is empty).
    char16_t GetDecimalCharacter() const override;
    Vantrel::String GetYesNoText(bool value) const override;
    Vantrel::String GetTrueFalseText(bool value) const override;

    // Forgets the texts looked up so far.
    void ResetTexts();
    void SetLanguageId(const VSQLDatum& languageId);
    VSQLDatum GetLanguageId() const;

private:
    const VLanguageRegistry* Registry() const;

    IDatabaseContext* m_context;
    VSQLReference m_languageId;
    mutable VLanguageTextCache m_texts;
    mutable VMutex m_textMutex;
};
