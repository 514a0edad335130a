/*
 * Turns the rows of the stuck-approval statements into notices whose children are the receivers.
 * The factory at the end pairs a query with the row service for its template. For a row, Accept
 * loads the receiver's date format and marks the request, FormatValue writes the values in that
 * format, and CreateChildren supplies the receivers. The format is kept in the service between
 * these calls, so Accept has to come first for each row.
 */
#include "notify/StuckApprovalsService.h"

#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "notify/EmailNotificationActions.h"
#include "notify/StuckApprovalTexts.h"
#include "notify/VNotificationTypes.h"
#include "notify/VXmlSqlQuery.h"

#include <memory>

using Vantrel::String;

namespace {

constexpr int blockSize = 256;
// Zero-based place of the request's Id in the select list; it has to move when columns are added
// to the statement.
constexpr int timesheetRequestColumn = 7;
constexpr int expenseRequestColumn = 6;

// A null reference becomes 0, the value with which a row without a receiver is reported.
int IdOf(const VSQLDatum& value) {
    return value.IsNull() ? 0 : static_cast<int>(value.Value());
}

} // namespace

StuckApprovalsService::StuckApprovalsService(EmailNotificationActions& actions, int templateId,
                                             int requestColumn)
    : m_actions(actions), m_templateId(templateId), m_requestColumn(requestColumn) {}

// The format is looked up before the marking, so an exception from the lookup leaves the request
// unmarked.
bool StuckApprovalsService::Accept(VXmlQuery&, Row& row, VVariableList& ownAttributes) {
    m_actions.GetUserDateFormat(m_dateFormat, IdOf(row.GetFieldAt(0)));
    ownAttributes.SetValue(String(u"notify"), String(u"true"));
    MarkReminded(IdOf(row.GetFieldAt(m_requestColumn)));
    return true;
}

// Goes by the value's type, not its column: dates take the receiver's format loaded by Accept,
// numerics are shown as hours, and null gives an empty text.
void StuckApprovalsService::FormatValue(String& out, int, const String&, const VSQLDatum& value) {
    if (value.IsNull())
        out.Clear();
    else if (value.GetType() == TYPE_DATE)
        out = value.Format(m_dateFormat.GetText());
    else if (value.GetType() == TYPE_NUMERIC)
        out = value.Format(u"%i%p%2d");
    else
        out = value.Format();
}

VCountedPtr<VXmlIterator> StuckApprovalsService::CreateChildren(VXmlQuery&, Row& row) {
    return m_actions.CreateUserIterator(IdOf(row.GetFieldAt(0)), m_templateId);
}

StuckTimesheetApprovalsService::StuckTimesheetApprovalsService(EmailNotificationActions& actions)
    : StuckApprovalsService(actions, VNotificationTypes::StuckTimesheetApprovals,
                            timesheetRequestColumn) {}

void StuckTimesheetApprovalsService::MarkReminded(int requestId) {
    GetActions().MarkApprovalRequestReminded(requestId);
}

StuckExpenseApprovalsService::StuckExpenseApprovalsService(EmailNotificationActions& actions)
    : StuckApprovalsService(actions, VNotificationTypes::StuckExpenseApprovals,
                            expenseRequestColumn) {}

void StuckExpenseApprovalsService::MarkReminded(int requestId) {
    GetActions().MarkExpenseApprovalRequestReminded(requestId);
}

namespace {

constexpr int reference = TYPE_REFERENCE | SQL_NULLABLE;
constexpr int varchar = TYPE_VARCHAR | SQL_NULLABLE;
constexpr int date = TYPE_DATE | SQL_NULLABLE;

// The names of the receiver, the approver and the employee, in the first five columns.
void MapNames(VXmlSqlQuery& query) {
    query.MapAttribute(u"receiver-id", 0);
    query.MapAttribute(u"approver-last-name", 1);
    query.MapAttribute(u"approver-first-name", 2);
    query.MapAttribute(u"last-name", 3);
    query.MapAttribute(u"first-name", 4);
}

} // namespace

// The type list has to match the select list entry by entry: eight types for columns 0 to 7.
// Column 7, the request's Id, gets no attribute because it is there for the row service.
VCountedPtr<VXmlIterator> CreateStuckTimesheetQuery(ISQLDatabase* database) {
    auto* query = new VXmlSqlQuery(
        u"timesheet", database, GetStuckTimesheetApprovalsQuery(),
        {reference, varchar, varchar, varchar, varchar, date, date, reference}, blockSize);
    VCountedPtr<VXmlIterator> handle(query);
    MapNames(*query);
    query->MapAttribute(u"report-period-start-date", 5);
    query->MapAttribute(u"report-period-end-date", 6);
    return handle;
}

// Seven types for columns 0 to 6; the description takes column 5 and the request's Id, again
// without an attribute, column 6.
VCountedPtr<VXmlIterator> CreateStuckExpenseQuery(ISQLDatabase* database) {
    auto* query = new VXmlSqlQuery(
        u"expense", database, GetStuckExpenseApprovalsQuery(),
        {reference, varchar, varchar, varchar, varchar, varchar, reference}, blockSize);
    VCountedPtr<VXmlIterator> handle(query);
    MapNames(*query);
    query->MapAttribute(u"expense-description", 5);
    return handle;
}

VCountedPtr<VXmlIterator> CreateStuckApprovalNotices(EmailNotificationActions& actions,
                                                     ISQLDatabase* database, int templateId) {
    VCountedPtr<VXmlIterator> query;
    std::shared_ptr<VXmlQueryService> service;
    if (templateId == VNotificationTypes::StuckTimesheetApprovals) {
        query = CreateStuckTimesheetQuery(database);
        service = std::make_shared<StuckTimesheetApprovalsService>(actions);
    } else if (templateId == VNotificationTypes::StuckExpenseApprovals) {
        query = CreateStuckExpenseQuery(database);
        service = std::make_shared<StuckExpenseApprovalsService>(actions);
    } else {
        return {};
    }
    // The cast holds because both branches put a VXmlSqlQuery into the handle; a new branch has to
    // do the same.
    static_cast<VXmlQuery*>(query.Get())->SetService(std::move(service));
    return query;
}
