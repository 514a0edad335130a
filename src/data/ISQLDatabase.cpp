/*
 * Supplies the fallbacks a database gets when it does not override these operations, built on its
 * own Select and UpdateWhere. UpdateEach relies on SingleKeyColumn to find the column that
 * identifies each stored row.
 */
#include "data/ISQLDatabase.h"

#include "base/StringT.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"

int SingleKeyColumn(const ISQLRowDefinition& definition, const char16_t* method) {
    int key = -1;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (!definition.IsPrimary(f))
            continue;
        // The mask drops flags such as SQL_NULLABLE (0x100), so a nullable text key is still
        // recognised as text.
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        // A key found earlier makes this the second one, so a composite key is refused whatever
        // its types.
        if (key >= 0 || type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT)
            throw VSQLHardException(
                SQL_ERROR_NOT_ALLOWED,
                (Vantrel::String(method) + u": the key must be one column that is not a text")
                    .GetText());
        key = f;
    }
    if (key < 0)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                (Vantrel::String(method) + u": the rows have no key").GetText());
    return key;
}

VSQLManualFetch* ISQLDatabase::CreateDerivedFetch(RowSet&, const DerivedTable&, const VSQLQuery*,
                                                  const VSQLSortOrder*) {
    return nullptr;
}

void ISQLDatabase::SelectTogether(std::span<const TogetherSelect> selects) {
    for (const TogetherSelect& select : selects)
        Select(*select.rows, select.condition, select.order, 0, -1);
}

int ISQLDatabase::UpdateEach(RowSet& rows) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    // Checked before the loop, so an unsuitable key is refused before a row is written, even for
    // an empty row set.
    const int key = SingleKeyColumn(definition, u"ISQLDatabase::UpdateEach");
    int changed = 0;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        Row& row = rows.GetRow(r);
        // A null key identifies no stored row, so such a row is skipped and adds nothing to the
        // count.
        if (!row.GetFieldAt(key).IsNull())
            changed += UpdateWhere(row, WhereEqual(definition.FieldName(key), row.GetFieldAt(key)));
    }
    return changed;
}
