// The time entries' report view read a sheet line at a time. A report that totals hours by
// columns of the sheet line (user, department, project, client, task, approval status) gets the
// same sums when the entries of each line inside the date range are summed first and the line's
// names joined to those sums afterwards: the database then joins some thousands of lines
// instead of every entry of the range and groups them on their names. Any other report (a
// column of the entry itself, a rate on the entry's day, a condition on more than the entry's
// date) reads the view as it is.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <memory>
#include <vector>

class VReportLineSelect {
public:
    // Whether the report's select (table, fields, order and the condition's terms) can be read
    // as sums per line; if so the derived table and the remaining condition are built.
    VReportLineSelect(ISQLDatabase& database, const Vantrel::String& table,
                      const VSQLFieldList& fields, const VSQLSortOrder& order,
                      const std::vector<VSQLQuery>& terms);
    VReportLineSelect(const VReportLineSelect&) = delete;
    VReportLineSelect& operator=(const VReportLineSelect&) = delete;

    bool Applies() const { return m_applies; }
    // The select of the lines' sums, standing for the view (its values point into this
    // object).
    const ISQLDatabase::DerivedTable& GetDerivedTable() const { return m_derived; }
    // The terms on the line's columns, AND-ed (empty for none): the select's condition.
    const VSQLQuery& GetLineCondition() const { return m_lineCondition; }

private:
    bool m_applies = false;
    VSQLQuery m_entryCondition;
    VSQLQuery m_lineCondition;
    std::unique_ptr<VSQLRowSet> m_entries;
    ISQLDatabase::DerivedTable m_derived;
};
