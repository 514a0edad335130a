// Waiting approvals of 3.x and 4.x: the current schema keeps them as requests on an approval
// path of the sheet, and shows them through views of the old names. A source request becomes
// the request of its approver on a one-step supervisor path, still waiting.
#include "migrator/from3x4x/VOldReleaseMigrator.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/sql_date.h"

#include <cstdint>
#include <string_view>

using Vantrel::String;

namespace {

// The creation script's approver type of a sheet owner's supervisor.
constexpr int32_t kSupervisorApproverType = 4;
// Rights of a sheet approver as the Permissions column keeps them.
constexpr uint32_t kView = 0x1;
constexpr uint32_t kApprove = 0x2;
constexpr uint32_t kEdit = 0x4;
constexpr uint32_t kAllTaskLines = 0x20000;
constexpr uint32_t kAllTimeOffLines = 0x40000;
constexpr uint32_t kApproveTaskLines = 0x80000;
constexpr uint32_t kApproveTimeOffLines = 0x100000;
constexpr uint32_t kEditTaskLines = 0x200000;
constexpr uint32_t kEditTimeOffLines = 0x400000;

struct WaitingTables {
    const char16_t* view;
    const char16_t* requests;
    const char16_t* path;
    const char16_t* sheetColumn;
};
const WaitingTables kWaiting[] = {
    {u"TimesheetApprovalRequest", u"TSApprovalRequest", u"TSApprovalPath", u"ReportPeriodId"},
    {u"ExpenseApprovalRequest", u"ExpApprovalRequest", u"ExpApprovalPath", u"ExpenseId"},
};

const WaitingTables* WaitingTablesOf(const String& name) {
    for (const WaitingTables& tables : kWaiting)
        if (name.EqualsText(tables.view) || name.EqualsText(tables.requests))
            return &tables;
    return nullptr;
}

} // namespace

bool VOldReleaseMigrator::DestinationHas(const char16_t* table) {
    // Only a table holds rows: a view of the same name is no place to copy to.
    ISQLCatalog& catalog = *Destination().GetCatalog();
    const int index = catalog.FindTableIfAny(table);
    return index != -1 && catalog.GetTable(index)->GetKind() == SQL_KIND_TABLE;
}

const char16_t* VOldReleaseMigrator::WaitingApprovalTable(const char16_t* table) {
    const WaitingTables* tables = WaitingTablesOf(String(table));
    return tables && std::u16string_view(tables->view) == table && DestinationHas(tables->requests)
               ? tables->requests
               : nullptr;
}

uint32_t VOldReleaseMigrator::SupervisorRights(bool timesheet) {
    VSQLRowSet types(&Destination(), u"ApproverType");
    const VSQLQuery supervisor =
        WhereEqual(u"Id", VSQLInt::VSQLIntFromValue(kSupervisorApproverType));
    types.Select(&supervisor, nullptr, 0, 1);
    if (types.GetRowCount() == 0)
        return kView | kApprove;
    const Row& type = types.GetRow(0);
    auto holds = [&](const char16_t* column) { return type.GetField(column).ValueBit() != 0; };
    uint32_t mask = 0;
    if (!timesheet) {
        if (holds(u"ApproveExpense"))
            mask |= kView | kApprove | (holds(u"EditExpense") ? kEdit : 0);
        return mask;
    }
    if (holds(u"ApproveTask"))
        mask |= kView | kApprove | kAllTaskLines | kApproveTaskLines |
                (holds(u"EditTask") ? kEdit | kEditTaskLines : 0);
    if (holds(u"ApproveTimeOff"))
        mask |= kView | kApprove | kAllTimeOffLines | kApproveTimeOffLines |
                (holds(u"EditTimeOff") ? kEdit | kEditTimeOffLines : 0);
    return mask;
}

int VOldReleaseMigrator::MapWaitingApprovalRow(const Row& source, VSQLRowSet& destination,
                                               VStringIntMap& columns) {
    ColumnRules rules;
    rules.anyId = true;
    rules.zeroRule = false;
    Row row = ConvertStrictly(source, destination, columns, rules);
    const WaitingTables& tables = *WaitingTablesOf(destination.GetTable()->GetName());
    const bool timesheet = std::u16string_view(tables.requests) == u"TSApprovalRequest";
    const VSQLDatum sheet = row.GetField(tables.sheetColumn);
    VSQLDatum submitted = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    if (source.FindFieldIndex(u"SubmittedOn") != -1 && !source.GetField(u"SubmittedOn").IsNull())
        submitted = source.GetField(u"SubmittedOn");
    else
        submitted.SetValue(sql_datetime::Now());
    row.GetField(u"EffectiveDate").Assign(submitted);
    if (row.GetField(u"DueDate").IsNull()) {
        // The sheet's own due date, else the day it was handed in.
        VSQLDatum due = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
        due.SetValue(submitted.ValueDateTime().Date());
        if (timesheet) {
            VSQLRowSet periods(&Destination(), u"ReportPeriod");
            const VSQLQuery ofSheet = WhereEqual(u"Id", sheet);
            periods.Select(&ofSheet, nullptr, 0, 1);
            if (periods.GetRowCount() > 0 && !periods.GetRow(0).GetField(u"DueDate").IsNull())
                due = periods.GetRow(0).GetField(u"DueDate");
        }
        row.GetField(u"DueDate").Assign(due);
    }
    row.GetField(u"NodeId").SetValue(1);
    row.GetField(u"ApproverTypeId").SetValue(kSupervisorApproverType);
    row.GetField(u"Permissions").SetValue(SupervisorRights(timesheet));
    row.GetField(u"IsForwardGenerated").SetBit(0);
    // One step per sheet, not approved yet, however many approvers it waits for.
    VSQLRowSet path(&Destination(), tables.path);
    const VSQLQuery ofSheet = WhereEqual(tables.sheetColumn, sheet);
    path.Select(&ofSheet, nullptr, 0, 1);
    if (path.GetRowCount() == 0) {
        Row& node = *path.AddRow();
        node.GetField(tables.sheetColumn).Assign(sheet);
        node.GetField(u"NodeId").SetValue(1);
        node.GetField(u"ToNodeId").SetValue(1);
        node.GetField(u"ApproverTypeId").SetValue(kSupervisorApproverType);
        node.GetField(u"AndOr").SetValue(1);
        node.GetField(u"IsApproved").SetBit(0);
        path.Insert(0);
    }
    destination.AddRowObject(std::move(row));
    return 1;
}
