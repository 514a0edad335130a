// A company database of either product with two currencies, an employee type, three overtime rules,
// two timesheet validation rules and one saved user, "Tess Test"; the administrator's page host; a
// clock fixed on 2024-05-10; and readers of the dated rows the user's histories are stored in.
#pragma once

#include "app/AppTestSupport.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUser.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "pages/AdminModuleStandIn.h"
#include "pages/host/VUserStatusModuleContext.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

class UserPeriodsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // Besides the new company's base currency (1, "$"), a second one.
        database->Exec(u"INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (2, 'E', "
                       u"'Euro', 0)");
        for (const char16_t* rule : {u"1, 'A'", u"2, 'B'", u"3, 'C'"})
            database->Exec(u"INSERT INTO OvertimeRule (Id, Name, Enabled, TemplateType) VALUES (" +
                           std::u16string(rule) + u", 1, 1)");
        for (const char16_t* rule : {u"1, 'Weekly'", u"2, 'Daily'", u"3, 'Monthly'"})
            database->Exec(u"INSERT INTO ValidationRule (Id, Name, Enabled, Type) VALUES (" +
                           std::u16string(rule) + u", 1, 1)");
        Start();
        admin = std::make_unique<AdminModuleStandIn>(context.get(), db, 2);
        VBLUser user(db);
        user.SetLastName(Vantrel::String(u"Test"));
        user.SetFirstName(Vantrel::String(u"Tess"));
        user.SetLoginNameAndPassword(Vantrel::String(u"tess"), Vantrel::String(u"Secret-9"));
        user.Save();
        userId = user.GetId();
    }
    void TearDown() override {
        admin.reset();
        ContextTest::TearDown();
    }
    // The saved user, loaded afresh.
    VBLUser User() { return VBLUser(db, userId); }

    static std::string Iso(const VSQLDatum& date) {
        const sql_date d = date.ValueDate();
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
        return text;
    }
    static VSQLDatum Date(int y, int m, int d) {
        return VSQLDateMin::VSQLDateMinFromValue(sql_date(y, m, d));
    }

    // The rows of a rate's entries as "start..end amount/currency", in date order.
    std::vector<std::string> RateRows(const char16_t* rateColumn, const char16_t* entryTable,
                                      const char16_t* entryColumn) {
        VSQLRowSet config(db, u"TimesheetUserConfig");
        config.Select(WhereEqual(u"UserId", userId));
        if (config.GetRowCount() != 1)
            return {"no configuration"};
        VSQLRowSet rows(db, entryTable);
        VSQLSortOrder order;
        order.Add(VSQLSortField(Vantrel::String(u"EffectiveDate")));
        rows.Select(WhereEqual(entryColumn, config.GetRow(0).GetField(rateColumn)), &order);
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            char amount[32];
            std::snprintf(amount, sizeof amount, "%g",
                          row.GetField(u"HourlyRate").ValueNumeric().Value());
            out.push_back(Iso(row.GetField(u"EffectiveDate")) + ".." +
                          Iso(row.GetField(u"EndDate")) + " " + amount + "/" +
                          std::to_string(row.GetField(u"CurrencyId").Value()));
        }
        return out;
    }
    std::vector<std::string> PayrollRows() {
        return RateRows(u"PayrollRateId", u"PayrollRateEntry", u"PayrollRateId");
    }
    std::vector<std::string> CostRows() {
        return RateRows(u"CostRateId", u"CostRateEntry", u"CostRateId");
    }
    // The rows of a dated assignment table as "start..end #id", in date order.
    std::vector<std::string> DatedRows(const char16_t* table, const char16_t* idColumn) {
        VSQLRowSet rows(db, table);
        VSQLSortOrder order;
        order.Add(VSQLSortField(Vantrel::String(u"EffectiveDate")));
        rows.Select(WhereEqual(u"UserId", userId), &order);
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            out.push_back(Iso(row.GetField(u"EffectiveDate")) + ".." +
                          Iso(row.GetField(u"EndDate")) + " #" +
                          std::to_string(row.GetField(idColumn).Value()));
        }
        return out;
    }
    std::vector<std::string> OvertimeRows() {
        return DatedRows(u"UserOvertimeRule", u"OvertimeRuleId");
    }
    std::vector<std::string> ValidationRows() {
        return DatedRows(u"UserValidationRule", u"ValidationRuleId");
    }

    VBLFixedClock clock{sql_datetime(2024, 5, 10, 9, 0, 0)};
    VBLClockOverride fixed{clock};
    std::unique_ptr<AdminModuleStandIn> admin;
    VSQLDatum userId;
};

using Rows = std::vector<std::string>;
