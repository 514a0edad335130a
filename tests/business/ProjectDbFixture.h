// A company database for the project tests: the task fixture's currencies, a system context
// whose proxy `pdb` the projects work on (they read the cost allocation preferences through
// it), and helpers that store roles, expense types and entries and read back link rows.
#pragma once

#include "business/CompanyContext.h"
#include "business/TaskDbFixture.h"
#include "business/projects/VBLProject.h"

#include <string>
#include <vector>

class ProjectDb : public TaskDb {
protected:
    void SetUp() override {
        TaskDb::SetUp();
        if (!company)
            return;
        context = OpenCompanyContext(*company);
        pdb = context->GetProxy(0);
    }
    void TearDown() override {
        context.reset();
        TaskDb::TearDown();
    }

    void Allow(const char16_t* preference, const char16_t* value = u"1") {
        context->SetSystemPreference(*pdb, preference, value);
    }

    uint32_t InsertRole(const char16_t* name, double rate) {
        Sql(u"INSERT INTO ProjectRole (Name, CurrencyId, Rate, Disabled) VALUES ('" +
            std::u16string(name) + u"', " + Decimal(euro->GetId().Value()) + u", " +
            Decimal(static_cast<long long>(rate)) + u", 0)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ProjectRole"));
    }

    uint32_t InsertExpenseType(const char16_t* name) {
        Sql(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('" + std::u16string(name) +
            u"', 0)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ExpenseType"));
    }

    uint32_t InsertActivity(const char16_t* name) {
        Sql(u"INSERT INTO Activities (Name, Enabled) VALUES ('" + std::u16string(name) + u"', 1)");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Activities"));
    }

    // An expense entry on the project.
    void InsertExpenseEntry(uint32_t projectId, uint32_t expenseTypeId) {
        Sql(u"INSERT INTO ExpenseEntry (ProjectId, ExpenseTypeId, EntryDate, Amount, NetAmount, "
            u"CurrencyId, RequestReimbursement, BillToClient, ExchangeValue) VALUES (" +
            Decimal(projectId) + u", " + Decimal(expenseTypeId) + u", '2026-03-02', 10, 10, " +
            Decimal(dollar->GetId().Value()) + u", 1, 1, 1)");
    }

    // A timesheet entry on a timesheet row of the task.
    void InsertTimesheetEntry(uint32_t taskId) {
        Sql(u"INSERT INTO TaskTimesheet (TaskId, Billable, ReportPeriodId) VALUES (" +
            Decimal(taskId) + u", 1, 1)");
        const long long row = Sql(u"SELECT MAX(Id) FROM TaskTimesheet");
        Sql(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, TimeOut) "
            u"VALUES (" +
            Decimal(row) + u", '2026-03-02', 2, '09:00:00', '11:00:00')");
    }

    // The values of the column in the rows of the table whose column `where` is the value,
    // ascending.
    std::vector<uint32_t> Ids(const std::u16string& table, const std::u16string& column,
                              const std::u16string& where, uint32_t value) {
        std::vector<uint32_t> ids;
        VSQLRowSet rows(proxies[1].get(), table.c_str());
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(column.c_str())});
        rows.Select(WhereEqual(where.c_str(), Ref(value)), &order);
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const VSQLDatum id = rows.GetRow(i).GetField(column.c_str());
            ids.push_back(id.IsNull() ? 0 : id.Value());
        }
        return ids;
    }

    // A column of the project's row.
    VSQLDatum ProjectColumn(uint32_t id, const char16_t* column) {
        VSQLRowSet rows(proxies[1].get(), u"Project");
        rows.Select(WhereEqual(u"Id", Ref(id)));
        return rows.GetRowCount() ? rows.GetRow(0).GetField(column) : VSQLDatum();
    }

    // The amounts of the rate's entries in date order.
    std::vector<double> RateAmounts(uint32_t taskRateId) {
        std::vector<double> amounts;
        VSQLRowSet rows(proxies[1].get(), u"TaskRateEntry");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(u"TaskRateId", Ref(taskRateId)), &order);
        for (int i = 0; i < rows.GetRowCount(); ++i)
            amounts.push_back(rows.GetRow(i).GetField(u"HourlyRate").ValueReal());
        return amounts;
    }

    std::unique_ptr<VSystemContext> context;
    ISQLDatabase* pdb = nullptr;
};
