// Select handlers of the approvers' waiting and history list concepts. Each reads its source
// procedure view for the approver named by the condition, sorts the rows in memory by the
// caller's sort order (last entry first, so the first entry decides), filters them, and hands
// back one page; the number of rows before paging is the row set's total, which is what a
// count of the concept answers.
#include "base/VTsException.h"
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
#include <map>
#include <optional>
#include <set>
#include <vector>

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

bool ContainsText(const Vantrel::String& text, const VSQLDatum& wanted) {
    if (wanted.IsNull())
        return true;
    unsigned int at = 0;
    return text.ToLower().Find(wanted.ValueString().ToLower(), at);
}

bool ContainsText(const VSQLDatum& field, const VSQLDatum& wanted) {
    if (wanted.IsNull())
        return true;
    return !field.IsNull() && ContainsText(field.ValueString(), wanted);
}

// The common start of a list: empties the output, reads the approver (551 with the list's
// text without one) and the source's rows for the approver, sorted. Returns the approver.
VSQLDatum ReadSource(VSQLRowSet& rows, const ListInputs& inputs, const char16_t* missingApprover,
                     VSQLRowSet& source, const VSQLSortOrder* order, Names skippedSorts = {}) {
    rows.RemoveAllRows();
    const VSQLDatum approver = Approver(inputs, missingApprover);
    source.Select(WhereEqual(u"ApproverId", approver));
    SortRows(source, order, skippedSorts);
    return approver;
}

// The given equality filters among the names, with their values.
using Terms = std::vector<std::pair<const char16_t*, const VSQLDatum*>>;

Terms Given(const ListInputs& inputs, Names names) {
    Terms terms;
    for (const char16_t* name : names)
        if (const VSQLDatum* value = inputs.Find(name))
            terms.emplace_back(name, value);
    return terms;
}

bool Matches(const Row& row, const Terms& terms) {
    return std::all_of(terms.begin(), terms.end(),
                       [&](const auto& term) { return row.GetField(term.first) == *term.second; });
}

// Copies every field of the target, keys included, from the source's field of the same name.
void CopyWhole(const Row& from, Row& to) {
    for (int f = 0; f < to.GetFieldCount(); ++f) {
        Vantrel::String name;
        to.GetFieldName(name, f);
        const int source = from.FindFieldIndex(name.GetText());
        if (source >= 0)
            to.GetFieldAt(f).Assign(from.GetFieldAt(source));
    }
}

// The rows of a filter view for the approver, found by the key they share with the list.
class FilterRows {
public:
    FilterRows(ISQLDatabase& database, const char16_t* view, const VSQLDatum& approver,
               const char16_t* key)
        : m_rows(&database, view), m_key(key) {
        m_rows.Select(WhereEqual(u"ApproverId", approver));
        for (int i = 0; i < m_rows.GetRowCount(); ++i) {
            const VSQLDatum& value = m_rows.GetRow(i).GetField(key);
            if (!value.IsNull())
                m_byKey.emplace(value.Value(), i);
        }
    }
    // Whether a filter row of the source row's key passes the test.
    bool Any(const Row& source, const std::function<bool(const Row&)>& test) const {
        const VSQLDatum& value = source.GetField(m_key);
        if (value.IsNull())
            return false;
        const auto [begin, end] = m_byKey.equal_range(value.Value());
        return std::any_of(begin, end,
                           [&](const auto& entry) { return test(m_rows.GetRow(entry.second)); });
    }

private:
    VSQLRowSet m_rows;
    const char16_t* m_key;
    std::multimap<uint32_t, int> m_byKey;
};

// The group membership filter of the history lists: the user group, or the group set when no
// group is given.
void AddGroupMembership(ISQLDatabase& database, const ListInputs& inputs,
                        std::vector<Membership>& memberships) {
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
}

bool PassesAll(const Row& row, const std::vector<Membership>& memberships) {
    return std::all_of(memberships.begin(), memberships.end(),
                       [&](const Membership& membership) { return membership.Passes(row); });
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

    const Terms equal = Given(
        inputs, {u"ApprovalStatus", u"UserId", u"ReportPeriodStartDate", u"ReportPeriodEndDate"});
    const VSQLDatum* userName = inputs.Find(u"UserName");
    std::vector<Membership> memberships;
    if (const VSQLDatum* department = inputs.Find(u"DepartmentId"))
        memberships.push_back({u"ReportPeriodId",
                               Members(database, u"ReportPeriod", u"UnitId", *department, u"Id"),
                               department->IsNull()});
    AddGroupMembership(database, inputs, memberships);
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
        if ((!userName || ContainsText(row.GetField(u"UserName"), *userName)) &&
            Matches(row, equal) && PassesAll(row, memberships))
            CopyByName(row, *work.AddRow(), excluded);
    }
    Page(work, rows, firstRow, rowCount,
         [&](const Row& from, Row& to) { CopyByName(from, to, excluded); });
}

void SelectSortableExpenseWaitingList(ISQLDatabase& database, VSQLRowSet& rows,
                                      const VSQLQuery* condition, const VSQLSortOrder* order,
                                      int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    VSQLRowSet source(&database, u"ExpenseWaitingList");
    const VSQLDatum approver = ReadSource(
        rows, inputs, u"Ts_Concept_SortableExpenseWaitingList::Select: ApproverId not specified.",
        source, order);
    const Terms terms = Given(inputs, {u"DepartmentId", u"ProjectId", u"ClientId"});
    VSQLRowSet work(&database, u"ExpenseWaitingList");
    if (!terms.empty()) {
        // A sheet passes when one of its entries (or the sheet itself) matches every filter.
        const FilterRows filters(database, u"ExpenseApprovalFilters", approver, u"ExpenseId");
        for (int i = 0; i < source.GetRowCount(); ++i)
            if (filters.Any(source.GetRow(i),
                            [&](const Row& filter) { return Matches(filter, terms); }))
                CopyWhole(source.GetRow(i), *work.AddRow());
    }
    Page(terms.empty() ? source : work, rows, firstRow, rowCount,
         [](const Row& from, Row& to) { CopyByName(from, to); });
}

void SelectSortableExpenseHistoryList(ISQLDatabase& database, VSQLRowSet& rows,
                                      const VSQLQuery* condition, const VSQLSortOrder* order,
                                      int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    // The filter-only fields are no columns of the source: sorting by them does nothing.
    const Names filterOnly = {u"DepartmentId", u"UserName", u"UserGroupSetId",
                              u"UserGroupId",  u"ClientId", u"ProjectId"};
    VSQLRowSet source(&database, u"ExpenseHistoryList");
    const char16_t* missing = u"Ts_Concept_SortableExpenseHistoryList::Select: ApproverId not "
                              u"specified.";
    rows.RemoveAllRows();
    Approver(inputs, missing);
    const VSQLDatum* from = inputs.Find(u"DateFrom");
    const VSQLDatum* to = inputs.Find(u"DateTo");
    if (from && to && !from->IsNull() && !to->IsNull() && to->ValueDate() < from->ValueDate())
        throw VTsHardException(552, u"Submitted From date cannot be later than Submitted To date.");
    ReadSource(rows, inputs, missing, source, order, filterOnly);

    const Terms equal = Given(inputs, {u"ApprovalStatus", u"UserId"});
    const VSQLDatum* userName = inputs.Find(u"UserName");
    std::vector<Membership> memberships;
    if (const VSQLDatum* department = inputs.Find(u"DepartmentId"))
        memberships.push_back({u"ExpenseId",
                               Members(database, u"Expense", u"UsersUnitId", *department, u"Id"),
                               department->IsNull()});
    if (const VSQLDatum* client = inputs.Find(u"ClientId"))
        memberships.push_back(
            {u"ExpenseId", Members(database, u"ExpenseClients", u"ClientId", *client, u"ExpenseId"),
             client->IsNull()});
    if (const VSQLDatum* project = inputs.Find(u"ProjectId"))
        memberships.push_back(
            {u"ExpenseId", Members(database, u"ExpenseEntry", u"ProjectId", *project, u"ExpenseId"),
             project->IsNull()});
    AddGroupMembership(database, inputs, memberships);

    // The date part of the submission against the given bounds; a sheet never submitted fails
    // either bound.
    auto submittedWithin = [&](const Row& row) {
        if (!from && !to)
            return true;
        const VSQLDatum& submitted = row.GetField(u"SubmittedOn");
        if (submitted.IsNull())
            return false;
        const sql_date day = submitted.ValueDateTime();
        return (!from || from->IsNull() || !(day < from->ValueDate())) &&
               (!to || to->IsNull() || !(to->ValueDate() < day));
    };
    VSQLRowSet work(&database, u"ExpenseHistoryList");
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& row = source.GetRow(i);
        if (Matches(row, equal) && submittedWithin(row) &&
            (!userName || ContainsText(row.GetField(u"UserFirstName").ValueString() + u" " +
                                           row.GetField(u"UserLastName").ValueString(),
                                       *userName)) &&
            PassesAll(row, memberships))
            CopyWhole(row, *work.AddRow());
    }
    Page(work, rows, firstRow, rowCount,
         [&](const Row& from, Row& to) { CopyByName(from, to, filterOnly); });
}

void SelectSortableTimeOffRequestWaitingList(ISQLDatabase& database, VSQLRowSet& rows,
                                             const VSQLQuery* condition, const VSQLSortOrder* order,
                                             int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    VSQLRowSet source(&database, u"TimeOffRequestWaitingList");
    const VSQLDatum approver = ReadSource(
        rows, inputs,
        u"Ts_Concept_SortableTimeOffRequestWaitingList::Select: ApproverId not specified.", source,
        order);
    const Terms terms = Given(inputs, {u"DepartmentId", u"TimeOffId"});
    // The source holds a request once for each request of the approver on it: each request is
    // shown once, on its first row.
    std::set<uint32_t> shown;
    auto firstTime = [&](const Row& row) {
        return shown.insert(row.GetField(u"TimeOffRequestId").Value()).second;
    };
    if (terms.empty()) {
        // The duplicates keep their places, so pages and the total count every source row.
        const int total = source.GetRowCount();
        const int end = rowCount < 0 ? total : std::min(total, firstRow + rowCount);
        for (int i = 0; i < end; ++i)
            if (firstTime(source.GetRow(i)) && i >= firstRow)
                CopyByName(source.GetRow(i), *rows.AddRow());
        rows.GetSelectState().SetFirst(firstRow);
        rows.GetSelectState().SetTotal(total);
        return;
    }
    const FilterRows filters(database, u"TimeOffRequestApprovalFilters", approver,
                             u"TimeOffRequestId");
    VSQLRowSet work(&database, u"TimeOffRequestWaitingList");
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& row = source.GetRow(i);
        if (!shown.count(row.GetField(u"TimeOffRequestId").Value()) &&
            filters.Any(row, [&](const Row& filter) { return Matches(filter, terms); })) {
            firstTime(row);
            CopyWhole(row, *work.AddRow());
        }
    }
    Page(work, rows, firstRow, rowCount, [](const Row& from, Row& to) { CopyByName(from, to); });
}

void SelectSortableTimeOffRequestHistoryList(ISQLDatabase& database, VSQLRowSet& rows,
                                             const VSQLQuery* condition, const VSQLSortOrder* order,
                                             int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    const ListInputs inputs(rows, condition);
    VSQLRowSet source(&database, u"TimeOffRequestHistoryList");
    const VSQLDatum approver = ReadSource(
        rows, inputs,
        u"Ts_Concept_SortableTimeOffRequestWaitingList::Select: ApproverId not specified.", source,
        order);
    const Terms terms =
        Given(inputs, {u"DepartmentId", u"TimeOffId", u"UserId", u"ApprovalStatus"});
    const VSQLDatum* start = inputs.Find(u"StartDate");
    const VSQLDatum* end = inputs.Find(u"EndDate");
    // An answer of the approver (not the submission) on a request within the given dates.
    auto passes = [&](const Row& filter) {
        if (filter.GetField(u"Action").ValueInt() == 1 || !Matches(filter, terms))
            return false;
        const VSQLDatum& from = filter.GetField(u"StartDate");
        const VSQLDatum& to = filter.GetField(u"EndDate");
        if (start && !start->IsNull() && (from.IsNull() || from.ValueDate() < start->ValueDate()))
            return false;
        return !end || end->IsNull() || (!to.IsNull() && !(end->ValueDate() < to.ValueDate()));
    };
    const FilterRows filters(database, u"TimeOffRequestApprHistFilters", approver,
                             u"TimeOffRequestId");
    std::set<uint32_t> passed;
    VSQLRowSet work(&database, u"TimeOffRequestHistoryList");
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& row = source.GetRow(i);
        if (!passed.count(row.GetField(u"TimeOffRequestId").Value()) && filters.Any(row, passes)) {
            passed.insert(row.GetField(u"TimeOffRequestId").Value());
            CopyWhole(row, *work.AddRow());
        }
    }
    Page(work, rows, firstRow, rowCount, [](const Row& from, Row& to) { CopyByName(from, to); });
}

void SelectNewTimesheetWaitingListConcept(ISQLDatabase& database, VSQLRowSet& rows,
                                          const VSQLQuery* condition, const VSQLSortOrder* order,
                                          int firstRow, int rowCount) {
    VSQLDatabaseLock lock(&database);
    rows.RemoveAllRows();
    if (!condition)
        throw VTsHardException(551, u"NewTimesheetWaitingListConcept::Select: parameters not "
                                    u"specified.");
    const ListInputs inputs(rows, condition);
    const VSQLDatum approver =
        Approver(inputs, u"NewTimesheetWaitingListConcept::Select: ApproverId not specified.");
    // A term given with a null value does not filter: the fields are the list's optional keys.
    auto given = [&](const char16_t* name) {
        const VSQLDatum* value = inputs.Find(name);
        return value && !value->IsNull() ? value : nullptr;
    };
    const VSQLDatum* department = given(u"DepartmentId");
    // The periods of the approver's sheets with a line of the project or client.
    auto periods = [&](const char16_t* view, const char16_t* name, const VSQLDatum& value) {
        VSQLRowSet found(&database, view);
        found.Select(WhereAnd(WhereEqual(u"ApproverId", approver), WhereEqual(name, value)));
        std::set<uint32_t> ids;
        for (int i = 0; i < found.GetRowCount(); ++i)
            ids.insert(found.GetRow(i).GetField(u"ReportPeriodId").Value());
        return ids;
    };
    std::optional<std::set<uint32_t>> projectPeriods, clientPeriods;
    if (const VSQLDatum* project = given(u"ProjectId"))
        projectPeriods = periods(u"TsApprovalProjectRP", u"ProjectId", *project);
    if (const VSQLDatum* client = given(u"ClientId"))
        clientPeriods = periods(u"TsApprovalClientRP", u"ClientId", *client);

    VSQLRowSet source(&database, u"TimesheetWaitingList2");
    source.Select(WhereEqual(u"ApproverId", approver));
    VSQLRowSet work(&database, rows.GetTable());
    const int firstCopied = work.GetFieldIndex(u"UserId");
    const int lastCopied = work.GetFieldIndex(u"TimeOffHours");
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& row = source.GetRow(i);
        const VSQLDatum& rowDepartment = row.GetField(u"DepartmentId");
        const uint32_t period = row.GetField(u"ReportPeriodId").Value();
        if (department && !rowDepartment.IsNull() && !(rowDepartment == *department))
            continue;
        if ((projectPeriods && !projectPeriods->count(period)) ||
            (clientPeriods && !clientPeriods->count(period)))
            continue;
        Row& out = *work.AddRow();
        for (int f = firstCopied; f <= lastCopied; ++f) {
            Vantrel::String name;
            out.GetFieldName(name, f);
            out.GetFieldAt(f).Assign(row.GetField(name.GetText()));
        }
        // The hours of the lines the approver answers for, and the comments on them.
        const VSQLQuery forApprover =
            WhereAnd(WhereEqual(u"ReportPeriodId", row.GetField(u"ReportPeriodId")),
                     WhereEqual(u"ApproverId", approver));
        VSQLRowSet own(&database, u"TimesheetWaiting_OwnHours");
        own.Select(forApprover);
        const Row& hours = own.GetRow(0);
        const double billable = hours.GetField(u"Billable_Hours").ValueNumeric().Value();
        const double nonBillable = hours.GetField(u"Non_Billable_Hours").ValueNumeric().Value();
        const double timeOff = hours.GetField(u"Time_Off_Hours").ValueNumeric().Value();
        out.GetField(u"Billable") = billable;
        out.GetField(u"NonBillable") = nonBillable;
        out.GetField(u"TimeOffHours") = timeOff;
        VSQLRowSet comments(&database, u"ReportPeriodTSCommentCounts");
        comments.Select(forApprover);
        if (comments.GetRowCount() > 0)
            out.GetField(u"CommentCount").Assign(comments.GetRow(0).GetField(u"CommentCount"));
        else
            out.GetField(u"CommentCount") = 0;
        out.GetField(u"TotalHours") = timeOff + billable + nonBillable;
        out.GetField(u"ProjectTotal") = billable + nonBillable;
    }
    SortRows(work, order);
    Page(work, rows, firstRow, rowCount, [](const Row& from, Row& to) { CopyWhole(from, to); });
}

} // namespace ConceptHandlers
