/*
 * Looks up a template's subject and body by template and language, with a second try in the
 * default language.
 */
#include "notify/TemplateContentReader.h"

#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

VSQLDatum Reference(int value) {
    return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(value));
}

} // namespace

bool TemplateContentReader::Read(int templateId, const VSQLDatum& languageId, String& subject,
                                 String& body) {
    VSQLRowSet rows(m_database, u"EmailNotifyTmpltContent");
    rows.Select(WhereAnd(WhereEqual(u"TemplateId", Reference(templateId)),
                         WhereEqual(u"LanguageId", languageId)));
    if (rows.GetRowCount() == 0)
        return false;
    // If several rows match the template and language, the first one returned counts.
    const Row& row = rows.GetRow(0);
    subject = row.GetField(u"Subject").ValueString();
    body = row.GetField(u"Body").ValueString();
    return true;
}

void TemplateContentReader::GetContent(int templateId, int languageId, String& subject,
                                       String& body) {
    if (Read(templateId, Reference(languageId), subject, body))
        return;
    const VSQLDatum fallback = m_database->GetContext()->GetDefaultLanguageId();
    // The second try is skipped when there is no default language or it is the one just tried. Its
    // result is not needed, as a Read that finds no row leaves both texts untouched.
    if (!fallback.IsNull() && fallback.Value() != static_cast<uint32_t>(languageId))
        Read(templateId, fallback, subject, body);
}
