/*
 * Loads the SystemInformation rows, hands out the form's columns of the first one for editing and
 * writes the changes back in a transaction.
 */
#include "business/configuration/VBLSystemInformation.h"

#include "business/base/VBLWritableColumns.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLTransaction.h"

VBLSystemInformation::VBLSystemInformation(ISQLDatabase* database)
    : m_rows(database, u"SystemInformation") {}

bool VBLSystemInformation::Load() {
    m_rows.Select();
    return m_rows.GetRowCount() > 0;
}

bool VBLSystemInformation::Writes(std::u16string_view column) {
    return IsOneOfColumns(column, {u"SystemMinDate", u"SystemMaxDate", u"DftTSApprPathId",
                                   u"DftExpApprPathId", u"DftTimeOffReqApprPathId",
                                   u"DefaultLanguageId", u"DefaultThemeId"});
}

VSQLDatum& VBLSystemInformation::Column(std::u16string_view name) {
    // The check comes before the row is touched, so a column outside the list is refused even when
    // nothing is loaded.
    if (!Writes(name))
        RefuseColumn(u"SystemInformation", name);
    return m_rows.GetRow(0).GetField(Vantrel::String(name));
}

void VBLSystemInformation::Save() {
    VSQLTransaction transaction(m_rows.GetDatabase());
    m_rows.Update();
    // Reached only when the update went through; if it throws, nothing is committed here.
    transaction.Commit();
}

// Reads the table afresh through a row set of its own, so it needs no Load and does not see edits
// that are not yet saved.
bool VBLSystemInformation::IsDefaultTheme(ISQLDatabase* database, const VSQLDatum& themeId) {
    VSQLRowSet information(database, u"SystemInformation");
    information.Select(nullptr, nullptr, 0, 1);
    return information.GetRowCount() > 0 &&
           information.GetRow(0).GetField(u"DefaultThemeId") == themeId;
}
