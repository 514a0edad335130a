// What the refreshers share: the rows of a source read under conditions, and the typed
// conditions and values they build.
#pragma once

#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sql_date.h"

class KestrixContext;

class KestrixSource {
public:
    // Reads the rows at once; no condition: all of them.
    KestrixSource(KestrixContext& context, const char16_t* name, const VSQLQuery* condition);
    KestrixSource(KestrixContext& context, const char16_t* name, const VSQLQuery& condition)
        : KestrixSource(context, name, &condition) {}
    int GetCount() const { return m_rows.GetRowCount(); }
    const Row& Get(int index) const { return m_rows.GetRow(index); }

private:
    VSQLRowSet m_rows;
};

VSQLQuery KestrixIntEqual(const char16_t* field, int value);
// StartDate = first and EndDate = last.
VSQLQuery KestrixPeriodParameters(const sql_date& first, const sql_date& last);
// The name, or the name with 1 (approved entries only) when the preference asks for it.
const char16_t* KestrixSourceName(KestrixContext& context, const char16_t* plain,
                                  const char16_t* approved);
