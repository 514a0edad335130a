#include "data/ISQLDatabase.h"

#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"

int ISQLDatabase::UpdateEach(RowSet& rows) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    int key = -1;
    for (int f = 0; f < definition.GetFieldCount(); ++f)
        if (definition.IsPrimary(f)) {
            const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
            if (key >= 0 || type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT)
                throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                        u"ISQLDatabase::UpdateEach: the key must be one column "
                                        u"that is not a text");
            key = f;
        }
    if (key < 0)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"ISQLDatabase::UpdateEach: the rows have no key");
    int changed = 0;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        Row& row = rows.GetRow(r);
        if (!row.GetFieldAt(key).IsNull())
            changed += UpdateWhere(row, WhereEqual(definition.FieldName(key), row.GetFieldAt(key)));
    }
    return changed;
}
