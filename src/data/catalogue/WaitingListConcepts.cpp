// Select handlers of the approvers' waiting and history list concepts. Each reads its source
// procedure view for the approver named by the condition, sorts the rows in memory by the
// caller's sort order (last entry first, so the first entry decides), filters them, and hands
// back one page; the number of rows before paging is the row set's total, which is what a
// count of the concept answers.
#include "app/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/ConceptHandlers.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <set>

namespace ConceptHandlers {

namespace {

using Names = std::initializer_list<const char16_t*>;

bool Listed(Names names, const Vantrel::String& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char16_t* n) { return name.EqualsText(n); });
}

// The equality terms of the condition, by name (ignoring case).
class ListInputs {
public:
    ListInputs(const VSQLRowSet& rows, const VSQLQuery* condition) {
        if (condition)
            condition->GetEqualityPairs(*rows.GetTable(), m_names, m_values);
    }
    // The value of the term, or null when the term is absent.
    const VSQLDatum* Find(const char16_t* name) const {
        for (unsigned int i = 0; i < m_names.GetCount(); ++i)
            if (m_names.Get(i)->EqualsText(name))
                return m_values.Get(i);
        return nullptr;
    }

private:
    VSQLNameList m_names;
    VSQLDatumList m_values;
};

// The approver of the list; 551 with the list's text without one.
VSQLDatum Approver(const ListInputs& inputs, const char16_t* message) {
    const VSQLDatum* approver = inputs.Find(u"ApproverId");
    if (!approver || approver->IsNull())
        throw VTsHardException(551, message);
    return *approver;
}

// Sorts by each entry of the order, last to first, passing over the skipped fields.
void SortRows(VSQLRowSet& rows, const VSQLSortOrder* order, Names skipped = {}) {
    if (!order)
        return;
    for (int i = order->GetCount() - 1; i >= 0; --i) {
        const VSQLSortField& field = order->GetAt(i);
        if (Listed(skipped, field.GetName()))
            continue;
        rows.Sort(rows.GetFieldIndex(field.GetName().GetText()), field.GetDescending());
    }
}

// Copies the target's fields that are not keys and not excluded from the source's fields of
// the same names (fields the source lacks stay null).
void CopyByName(const Row& from, Row& to, Names excluded = {}) {
    for (int f = 0; f < to.GetFieldCount(); ++f) {
        if (to.IsPrimary(f))
            continue;
        Vantrel::String name;
        to.GetFieldName(name, f);
        if (Listed(excluded, name))
            continue;
        const int source = from.FindFieldIndex(name.GetText());
        if (source >= 0)
            to.GetFieldAt(f).Assign(from.GetFieldAt(source));
    }
}

// The rows from first up to first + count (count -1: all), copied into the output; the total
// is the number of rows before paging.
void Page(const VSQLRowSet& work, VSQLRowSet& out, int first, int count,
          const std::function<void(const Row&, Row&)>& copy) {
    const int total = work.GetRowCount();
    const int end = count < 0 ? total : std::min(total, first + count);
    for (int i = std::max(first, 0); i < end; ++i)
        copy(work.GetRow(i), *out.AddRow());
    out.GetSelectState().SetFirst(first);
    out.GetSelectState().SetTotal(total);
}

// The values of a column over the rows of a table or view matching "column = value"; a null
// value gives the values of every row whose column is set.
std::set<uint32_t> Members(ISQLDatabase& database, const char16_t* table, const char16_t* column,
                           const VSQLDatum& value, const char16_t* wanted) {
    VSQLRowSet rows(&database, table);
    if (value.IsNull())
        rows.Select();
    else
        rows.Select(WhereEqual(column, value));
    std::set<uint32_t> members;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        if (!row.GetField(column).IsNull() && !row.GetField(wanted).IsNull())
            members.insert(row.GetField(wanted).Value());
    }
    return members;
}

// A membership filter: the row's key must be among the members, or, for a term given with a
// null value, among none of them (the rows without such a membership).
struct Membership {
    const char16_t* rowField;
    std::set<uint32_t> members;
    bool inverted;
    bool Passes(const Row& row) const {
        const VSQLDatum& key = row.GetField(rowField);
        const bool found = !key.IsNull() && members.count(key.Value()) > 0;
        return inverted ? !found : found;
    }
};

bool ContainsText(const VSQLDatum& field, const VSQLDatum& wanted) {
    if (wanted.IsNull())
        return true;
    if (field.IsNull())
        return false;
    unsigned int at = 0;
    return field.ValueString().ToLower().Find(wanted.ValueString().ToLower(), at);
}

// The common start of a list: empties the output, reads the approver (551 with the list's
// text without one) and the source's rows for the approver, sorted.
void ReadSource(VSQLRowSet& rows, const ListInputs& inputs, const char16_t* missingApprover,
                VSQLRowSet& source, const VSQLSortOrder* order, Names skippedSorts = {}) {
    rows.RemoveAllRows();
    const VSQLDatum approver = Approver(inputs, missingApprover);
    source.Select(WhereEqual(u"ApproverId", approver));
    SortRows(source, order, skippedSorts);
}

} // namespace

void SelectSortableTimesheetWaitingList(ISQLDatabase& database, VSQLRowSet& rows,
                                        const VSQLQuery* condition, const VSQLSortOrder* order,
                                        int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    VSQLRowSet source(&database, u"TimesheetWaitingList");
    ReadSource(rows, inputs,
               u"VTsSortableTimesheetWaitingListSet::Select: ApproverId not specified.", source,
               order);
    Page(source, rows, firstRow, rowCount, [](const Row& from, Row& to) { CopyByName(from, to); });
}

void SelectSortableTimesheetHistoryList(ISQLDatabase& database, VSQLRowSet& rows,
                                        const VSQLQuery* condition, const VSQLSortOrder* order,
                                        int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    VSQLRowSet source(&database, u"TimesheetHistoryList2");
    ReadSource(rows, inputs,
               u"VTsSortableTimesheetHistoryListSet::Select: ApproverId not specified.", source,
               order);

    // The given equality filters and memberships.
    std::vector<std::pair<const char16_t*, const VSQLDatum*>> equal;
    for (const char16_t* name :
         {u"ApprovalStatus", u"UserId", u"ReportPeriodStartDate", u"ReportPeriodEndDate"})
        if (const VSQLDatum* value = inputs.Find(name))
            equal.emplace_back(name, value);
    const VSQLDatum* userName = inputs.Find(u"UserName");
    std::vector<Membership> memberships;
    if (const VSQLDatum* department = inputs.Find(u"DepartmentId"))
        memberships.push_back({u"ReportPeriodId",
                               Members(database, u"ReportPeriod", u"UnitId", *department, u"Id"),
                               department->IsNull()});
    const VSQLDatum* group = inputs.Find(u"UserGroupId");
    const char16_t* groupColumn = u"UserGroupId";
    if (!group) {
        group = inputs.Find(u"UserGroupSetId");
        groupColumn = u"UserGroupSetId";
    }
    if (group)
        memberships.push_back({u"UserId",
                               Members(database, u"UserDeptGroup", groupColumn, *group, u"UserId"),
                               group->IsNull()});
    if (const VSQLDatum* project = inputs.Find(u"ProjectId"))
        memberships.push_back(
            {u"ReportPeriodId",
             Members(database, u"ReportPeriodProjects", u"ProjectId", *project, u"ReportPeriodId"),
             project->IsNull()});

    const Names excluded = {u"DepartmentId", u"UserGroupSetId", u"UserGroupId", u"ClientId",
                            u"ProjectId"};
    VSQLRowSet work(&database, rows.GetTable());
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& row = source.GetRow(i);
        bool passes = !userName || ContainsText(row.GetField(u"UserName"), *userName);
        for (const auto& [name, value] : equal)
            passes = passes && row.GetField(name) == *value;
        for (const Membership& membership : memberships)
            passes = passes && membership.Passes(row);
        if (passes)
            CopyByName(row, *work.AddRow(), excluded);
    }
    Page(work, rows, firstRow, rowCount,
         [&](const Row& from, Row& to) { CopyByName(from, to, excluded); });
}

// Not built yet: each handler below reports so.
ZQ_NOT_BUILT_SELECT(SortableExpenseWaitingList)
ZQ_NOT_BUILT_SELECT(SortableExpenseHistoryList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestWaitingList)
ZQ_NOT_BUILT_SELECT(SortableTimeOffRequestHistoryList)
ZQ_NOT_BUILT_SELECT(NewTimesheetWaitingListConcept)

} // namespace ConceptHandlers
