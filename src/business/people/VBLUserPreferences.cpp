#include "business/people/VBLUserPreferences.h"

#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

VBLPreferenceSource::~VBLPreferenceSource() = default;

namespace {

VSQLQuery PreferenceOf(const VSQLDatum& userId, const Vantrel::String& name) {
    return WhereAnd(WhereEqual(u"UserId", userId),
                    WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
}

} // namespace

VBLUserPreferences::VBLUserPreferences(ISQLDatabase* database, const VSQLDatum& userId)
    : m_database(database), m_userId(userId) {}

Vantrel::String VBLUserPreferences::GetPreference(const Vantrel::String& name) {
    VSQLRowSet rows(m_database, u"UserPreferences");
    rows.Select(PreferenceOf(m_userId, name), nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return Vantrel::String();
    return rows.GetRow(0).GetField(u"PreferenceValue").Format();
}

void VBLUserPreferences::SetPreference(const Vantrel::String& name, const Vantrel::String& value) {
    VSQLRowSet rows(m_database, u"UserPreferences");
    rows.Select(PreferenceOf(m_userId, name), nullptr, 0, 1);
    if (rows.GetRowCount() > 0) {
        rows.GetRow(0).GetField(u"PreferenceValue").SetValue(value);
        rows.Update();
        return;
    }
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").Assign(m_userId);
    row.GetField(u"Name").SetValue(name);
    row.GetField(u"PreferenceValue").SetValue(value);
    rows.Insert();
}
