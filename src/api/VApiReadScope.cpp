// What an API read may return: what the same user may read on the pages. Holders of the
// administration or integration rights read everything; others read their own records, and of
// sheets also those of the people they supervise or are asked to approve.
#include "api/VApiHandler.h"
#include "app/VUserContext.h"
#include "base/VPointerArray.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <set>

using Vantrel::String;

namespace {

// The rights that open every record to the API, as they open the administration pages.
constexpr const char16_t* wholeReadRights[] = {u"AdminMenu", u"IntegrationSetup", u"GeneralImport"};

// The approval requests and histories of each kind of sheet, with their sheet's table.
struct ApprovalTables {
    const char16_t* request;
    const char16_t* history;
    const char16_t* sheetColumn;
    const char16_t* sheetTable;
};
constexpr ApprovalTables approvalTables[] = {
    {u"TSApprovalRequest", u"TSHistory", u"ReportPeriodId", u"ReportPeriod"},
    {u"ExpApprovalRequest", u"ExpHistory", u"ExpenseId", u"Expense"},
    {u"TimeOffApprovalRequest", u"TimeOffApprovalHistory", u"TimeOffRequestId", u"TimeOffRequest"},
};

void AddColumn(ISQLDatabase* database, const char16_t* table, const VSQLQuery& condition,
               const char16_t* column, std::set<uint32_t>& ids) {
    VSQLRowSet rows(database, table);
    rows.Select(condition);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const VSQLDatum& value = rows.GetRow(i).GetField(column);
        if (!value.IsNull())
            ids.insert(static_cast<uint32_t>(value.Value()));
    }
}

// The owners of the sheets that the user is asked to approve or approved.
void AddApprovedPeople(ISQLDatabase* database, const VSQLDatum& me, std::set<uint32_t>& ids) {
    for (const ApprovalTables& tables : approvalTables) {
        AddColumn(database, tables.sheetTable,
                  WhereInSelect(u"Id", tables.request, tables.sheetColumn,
                                WhereBound(WhereEqual(u"ApproverId", me))),
                  u"UserId", ids);
        AddColumn(database, tables.sheetTable,
                  WhereInSelect(u"Id", tables.history, tables.sheetColumn,
                                WhereBound(WhereEqual(u"ActualUserId", me))),
                  u"UserId", ids);
    }
}

} // namespace

bool VApiHandler::ReadsEverything() {
    VUserContext* session = m_request.session;
    for (const char16_t* right : wholeReadRights)
        if (session->HasPermission(String(right)))
            return true;
    return false;
}

VSQLQuery VApiHandler::ReadableUsers(const char16_t* column, bool sheets) {
    if (ReadsEverything())
        return VSQLQuery();
    ISQLDatabase* database = m_request.database;
    const VSQLDatum me = GetUserId();
    std::set<uint32_t> ids{m_request.session->GetUserId()};
    if (sheets) {
        AddColumn(database, u"UserHierarchy", WhereBound(WhereEqual(u"SupervisorId", me)),
                  u"UserId", ids);
        AddApprovedPeople(database, me, ids);
    }
    VOwnedRecordArray<VSQLDatum> values;
    for (uint32_t id : ids)
        values.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(id)));
    return MakeWhereColumnInList(column, values);
}

VSQLQuery VApiHandler::WithinScope(const VSQLQuery& condition, const VSQLQuery& scope) {
    if (scope.IsEmpty())
        return condition;
    return condition.IsEmpty() ? scope : WhereAnd(condition, scope);
}
