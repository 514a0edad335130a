#include "business/approval/VBLApprovalTables.h"

#include "base/VException.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/Row.h"

namespace {

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

class PathColumns : public VBLApprovalPathColumns {
public:
    PathColumns(const char16_t* table, const char16_t* sheetId)
        : m_table(table), m_sheet(sheetId) {}
    const char16_t* GetTableName() const override { return m_table; }
    const char16_t* GetSheetIdColumn() const override { return m_sheet; }

private:
    const char16_t* m_table;
    const char16_t* m_sheet;
};

// Timesheet rows name a task row or a time-off row.
template <class Base>
class TimesheetLines : public Base {
public:
    explicit TimesheetLines(const char16_t* table) : m_table(table) {}
    const char16_t* GetTableName() const override { return m_table; }
    const char16_t* GetSheetIdColumn() const override { return u"ReportPeriodId"; }
    VSQLDatum GetLineId(const Row& row) const override {
        if (!row.GetField(u"TaskTimesheetId").IsNull())
            return row.GetField(u"TaskTimesheetId");
        if (!row.GetField(u"TimeOffTimesheetId").IsNull())
            return row.GetField(u"TimeOffTimesheetId");
        return NullReference();
    }
    const char16_t* GetLineIdColumn(const VBLApprovableLineType& type) const override {
        return type.GetValue() == VBLTimesheetRowType::TIME_OFF ? u"TimeOffTimesheetId"
                                                                : u"TaskTimesheetId";
    }
    const VBLApprovableLineType* GetLineType(const Row& row) const override {
        if (!row.GetField(u"TaskTimesheetId").IsNull())
            return &g_timesheetTaskRowType;
        if (!row.GetField(u"TimeOffTimesheetId").IsNull())
            return &g_timesheetTimeOffRowType;
        return nullptr;
    }

private:
    const char16_t* m_table;
};

template <class Base>
class ExpenseLines : public Base {
public:
    explicit ExpenseLines(const char16_t* table) : m_table(table) {}
    const char16_t* GetTableName() const override { return m_table; }
    const char16_t* GetSheetIdColumn() const override { return u"ExpenseId"; }
    VSQLDatum GetLineId(const Row& row) const override { return row.GetField(u"ExpenseEntryId"); }
    const char16_t* GetLineIdColumn(const VBLApprovableLineType&) const override {
        return u"ExpenseEntryId";
    }
    const VBLApprovableLineType* GetLineType(const Row& row) const override {
        return row.GetField(u"ExpenseEntryId").IsNull() ? nullptr : &g_expenseLineType;
    }

private:
    const char16_t* m_table;
};

// Time-off requests have no lines.
template <class Base>
class NoLines : public Base {
public:
    explicit NoLines(const char16_t* table) : m_table(table) {}
    const char16_t* GetTableName() const override { return m_table; }
    const char16_t* GetSheetIdColumn() const override { return u"TimeOffRequestId"; }
    VSQLDatum GetLineId(const Row&) const override { return NullReference(); }
    const char16_t* GetLineIdColumn(const VBLApprovableLineType&) const override {
        throw VBLObjectSoftException(VBLErrorCode::INVALID_TIME_OFF,
                                     u"Lines should not be used for a time off request");
    }
    const VBLApprovableLineType* GetLineType(const Row&) const override { return nullptr; }

private:
    const char16_t* m_table;
};

// A timesheet's history grows by a line for each changed row at every save: the entries the
// upkeep reads are indexed by kind (the schema's TSHistory indexes).
class TimesheetHistoryTable : public TimesheetLines<VBLApprovalHistoryColumns> {
public:
    using TimesheetLines::TimesheetLines;
    bool IndexesUpkeepEntries() const override { return true; }
};

} // namespace

const VBLApprovalPathColumns& TimesheetPathColumns() {
    static const PathColumns columns(u"TSApprovalPath", u"ReportPeriodId");
    return columns;
}
const VBLApprovalRequestColumns& TimesheetRequestColumns() {
    static const TimesheetLines<VBLApprovalRequestColumns> columns(u"TSApprovalRequest");
    return columns;
}
const VBLApprovalHistoryColumns& TimesheetHistoryColumns() {
    static const TimesheetHistoryTable columns(u"TSHistory");
    return columns;
}
const VBLApprovalPathColumns& ExpensePathColumns() {
    static const PathColumns columns(u"ExpApprovalPath", u"ExpenseId");
    return columns;
}
const VBLApprovalRequestColumns& ExpenseRequestColumns() {
    static const ExpenseLines<VBLApprovalRequestColumns> columns(u"ExpApprovalRequest");
    return columns;
}
const VBLApprovalHistoryColumns& ExpenseHistoryColumns() {
    static const ExpenseLines<VBLApprovalHistoryColumns> columns(u"ExpHistory");
    return columns;
}
const VBLApprovalPathColumns& TimeOffRequestPathColumns() {
    static const PathColumns columns(u"TimeOffApprovalPath", u"TimeOffRequestId");
    return columns;
}
const VBLApprovalRequestColumns& TimeOffRequestRequestColumns() {
    static const NoLines<VBLApprovalRequestColumns> columns(u"TimeOffApprovalRequest");
    return columns;
}
const VBLApprovalHistoryColumns& TimeOffRequestHistoryColumns() {
    static const NoLines<VBLApprovalHistoryColumns> columns(u"TimeOffApprovalHistory");
    return columns;
}
