// A user's timesheet configuration and dated assignments on both products: the new user's
// configuration row and rate records, supervisors by date, the undated unit and employee
// type with their refusals, rate histories, overtime and timesheet rules, and the calendar.
#include "business/RefusalCheck.h"
#include "business/UserDbFixture.h"
#include "business/money/VBLRateBase.h"
#include "business/organisation/VBLClient.h"
#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLHolidayCalendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Tests save a user and read it back through a second VBLUser built from the Id, so they check
// what the database holds and not what the first object remembers. States that saving a user would
// not produce, such as a missing configuration row, are made with plain SQL before the object that
// reads them is built. Helpers build the ranges and histories handed to the setters, and turn
// stored rows and loaded histories into short texts, so that one comparison covers every item, its
// order and its dates.
class DbVBLUserConfiguration : public UserDb {
protected:
    // A user as the company's initial rows store the built-in accounts: information and
    // login, with neither timesheet settings nor hours per day.
    VSQLDatum ScriptedUser(const std::u16string& login) {
        // The UserInfo row comes first because the Login row needs its Id.
        Sql(u"INSERT INTO UserInfo (FirstName, LastName, Email, ExternalEmail, StartDate, "
            u"EndDate, ExternalId, Disabled, LanguageId) VALUES ('System', 'Administrator', "
            u"'', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        // The highest Id is that of the row just inserted, as long as Ids grow and nothing else
        // adds a user in between.
        const long long id = Sql(u"SELECT MAX(Id) FROM UserInfo");
        Sql(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
            u"ForcePasswordChange, DisablePasswordChange) VALUES (" +
            Decimal(id) + u", '" + login + u"', '', '2100-01-01', '2100-01-01', 0, 0)");
        return Ref(static_cast<uint32_t>(id));
    }

    static VBLDateRange Range(const VSQLDatum& start, const VSQLDatum& end) {
        return VBLDateRange(start, end);
    }
    // An assignment history of (Id, range) pairs.
    VBLUserAssignmentHistory Held(std::initializer_list<std::pair<uint32_t, VBLDateRange>> items) {
        // With no items the history stays empty. The setters differ on that: the unit, overtime
        // and supervisor setters take it as "none", the employee type setter refuses it.
        VBLUserAssignmentHistory history(udb);
        for (const auto& [id, range] : items)
            history.AddHistoricalObject(VBLUserDatedAssignment(udb, Ref(id), range));
        return history;
    }
    // The stored rows of a user's table as "id:start..end" (or "id" without dates).
    std::u16string Stored(const char16_t* table, const char16_t* idColumn, const VSQLDatum& user,
                          const char16_t* start = nullptr, const char16_t* end = nullptr) {
        // Reads the table directly, so the result does not depend on how VBLUser loads its rows.
        VSQLRowSet rows(proxies[1].get(), table);
        // Sorted by start date, or by the Id column when there are no dates, so the text does not
        // depend on the order in which rows were written.
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(start ? start : idColumn)});
        rows.Select(WhereEqual(u"UserId", user), &order);
        std::u16string out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // The space goes before the second and later items only: one unit row gives "5", two
            // give "5 9". Pass start and end together, since the end column is read whenever a
            // start column is named.
            out += (out.empty() ? u"" : u" ") + Decimal(row.GetField(idColumn).Value());
            if (start)
                out += u":" + Text(row.GetField(start).Format(u"%Y-%m-%d")) + u".." +
                       Text(row.GetField(end).Format(u"%Y-%m-%d"));
        }
        return out;
    }
    // The amounts of a rate history as "yyyy-mm-dd=amount" items.
    static std::u16string Amounts(const VBLRateHistory& history) {
        std::u16string out;
        for (unsigned int i = 0; i < history.GetCount(); ++i) {
            const VBLRateEntry& entry = history.ElementAt(i);
            char amount[32];
            // Two fixed decimals make amounts comparable as text: 38.5 becomes "38.50" and 40
            // becomes "40.00". An empty history gives an empty string, which the tests below use
            // to tell "no rate" from a rate of 0.
            std::snprintf(amount, sizeof amount, "%.2f",
                          entry.GetRate().GetAmount().ValueNumeric().Value());
            out += (out.empty() ? u"" : u" ") + Text(entry.GetEffectiveDate().Format(u"%Y-%m-%d")) +
                   u"=" + std::u16string(amount, amount + std::strlen(amount));
        }
        return out;
    }
    // Builds a rate history from (date, amount) pairs. An empty history is built directly as
    // VBLRateHistory(udb) where a test needs one to be refused.
    VBLRateHistory Rates(std::initializer_list<std::pair<VSQLDatum, double>> items) {
        VBLRateHistory history(udb);
        for (const auto& [date, amount] : items)
            history.AddHistoricalObject(VBLRateEntry(
                VBLMoney(udb, VSQLMoney::VSQLMoneyFromValue(sql_numeric(amount))), date));
        return history;
    }
};

TEST_P(DbVBLUserConfiguration, NewUserGetsTheDefaultConfigurationAndItsRateRecords) {
    VBLUser user = SavedUser(u"Smith");
    // A second object, so the values below come from the stored rows.
    VBLUser stored(udb, user.GetId());
    EXPECT_EQ(3, stored.GetRPTypeLevel());
    // The three paths have different numbers, so two of them swapped on saving or loading would
    // show.
    EXPECT_EQ(11u, stored.GetTimesheetApprovalPathId().Value());
    EXPECT_EQ(12u, stored.GetExpenseApprovalPathId().Value());
    EXPECT_EQ(13u, stored.GetTimeOffRequestApprovalPathId().Value());
    EXPECT_EQ(staffType, stored.GetEmployeeTypeId().Value());
    // The employee type is held without dates, so a day in 1990 gives the same answer as today.
    EXPECT_EQ(staffType, stored.GetEmployeeTypeId(D(1990, 1, 1)).Value());
    EXPECT_FALSE(stored.HasUnit());
    EXPECT_TRUE(stored.GetSupervisor().IsNull());
    EXPECT_TRUE(stored.GetHolidayCalendarId().IsNull());
    EXPECT_TRUE(stored.GetOvertimeRuleId().IsNull());
    // One record of each kind, 0 from the minimum date on.
    EXPECT_EQ(1, AddedRateRows(u"TaskRate"));
    EXPECT_EQ(1, AddedRateRows(u"CostRate"));
    EXPECT_EQ(1, AddedRateRows(u"PayrollRate"));
    for (const VBLRateHistory& rates :
         {stored.GetTaskHistoricalRateSet(), stored.GetCostHistoricalRateSet(),
          stored.GetPayrollHistoricalRateSet()})
        EXPECT_EQ(u"1899-12-31=0.00", Amounts(rates));

    // The level, the paths and a rate change; a second save of the same user writes no new
    // rate records.
    stored.SetRPTypeLevel(2);
    // Only the expense path changes; the timesheet path is checked below to be still 11.
    stored.SetExpenseApprovalPathId(Ref(21));
    stored.SetCostHistoricalRateSet(Rates({{VSQLDatum::MinDate(), 40}, {D(2026, 4, 1), 45}}));
    stored.Save();
    VBLUser again(udb, user.GetId());
    EXPECT_EQ(2, again.GetRPTypeLevel());
    EXPECT_EQ(21u, again.GetExpenseApprovalPathId().Value());
    EXPECT_EQ(11u, again.GetTimesheetApprovalPathId().Value());
    EXPECT_EQ(u"1899-12-31=40.00 2026-04-01=45.00", Amounts(again.GetCostHistoricalRateSet()));
    EXPECT_EQ(u"1899-12-31=0.00", Amounts(again.GetPayrollHistoricalRateSet()));
    EXPECT_EQ(1, AddedRateRows(u"CostRate"));

    ExpectRefused([&] { again.SetCostHistoricalRateSet(VBLRateHistory(udb)); }, 611,
                  u"VBLUser::SetCostHistoricalRateSet - Set is empty.");
    ExpectRefused([&] { again.SetPayrollHistoricalRateSet(VBLRateHistory(udb)); }, 611,
                  u"VBLUser::SetPayrollHistoricalRateSet - Set is empty.");
    // The refused calls left the held history as it was.
    EXPECT_EQ(u"1899-12-31=40.00 2026-04-01=45.00", Amounts(again.GetCostHistoricalRateSet()));
}

TEST_P(DbVBLUserConfiguration, ConfigurationNeedsAnEmployeeType) {
    // Removed before the user is built, so there is no type left to serve as the default.
    Sql(u"DELETE FROM EmployeeType");
    VBLUser user(udb);
    user.SetLastName(u"Smith");
    // Reading one setting is enough to load the configuration, so the refusal comes before any
    // save.
    ExpectRefused([&] { user.GetRPTypeLevel(); }, 600,
                  u"VBLUser::LoadTimesheetUserConfig - There are no employee types for this user.");
    user.SetLoginNameAndPassword(u"smith", u"secret1");
    ExpectRefused([&] { user.Save(); }, 600,
                  u"VBLUser::LoadTimesheetUserConfig - There are no employee types for this user.");
    // The refused save leaves neither an Id on the object nor a row in the table. The count of 0
    // holds only here, because the scripted user is added further down.
    EXPECT_TRUE(user.IsNull());
    EXPECT_EQ(0, CountRows(u"UserInfo"));

    // A stored user without a configuration row still needs an employee type to follow.
    VBLUser stored(udb, ScriptedUser(u"jones"));
    ExpectRefused([&] { stored.GetRPTypeLevel(); }, 600,
                  u"VBLUser::LoadTimesheetUserConfig - There are no employee types for this user.");
}

// A user stored as the built-in accounts and the scripts of a sample company store one (its
// information and login, no timesheet settings, no hours per day): it follows the company's
// defaults wherever they are read, and saving it stores them.
TEST_P(DbVBLUserConfiguration, AUserStoredWithoutSettingsFollowsTheCompanyDefaults) {
    const VSQLDatum id = ScriptedUser(u"admin");
    VBLUser user(udb, id);
    EXPECT_EQ(3, user.GetRPTypeLevel());
    EXPECT_EQ(11u, user.GetTimesheetApprovalPathId().Value());
    EXPECT_EQ(12u, user.GetExpenseApprovalPathId().Value());
    EXPECT_EQ(13u, user.GetTimeOffRequestApprovalPathId().Value());
    EXPECT_EQ(staffType, user.GetEmployeeTypeId().Value());
    // The scripted row stores no hours per day, so the 8 is the default.
    EXPECT_EQ(8.0, user.GetHoursPerDay());
    // No rate of the company's: none of the user's either.
    EXPECT_EQ(u"", Amounts(user.GetCostHistoricalRateSet()));
    EXPECT_EQ(u"", Amounts(user.GetPayrollHistoricalRateSet()));
    // The user is at level 3, the system level, where a table without rows gives an empty set and
    // no refusal.
    EXPECT_NO_THROW(user.GetTimesheetPeriodDefinitionSet());
    // The reads above worked with defaults in memory and wrote no configuration row.
    EXPECT_EQ(0, UserRows(u"TimesheetUserConfig", id));

    // Saved, the user's row holds the defaults; rate records come only with rates.
    user.Save();
    // The row is read directly: through VBLUser the same defaults would appear whether or not the
    // save had stored them.
    VSQLRowSet rows(proxies[1].get(), u"TimesheetUserConfig");
    rows.Select(WhereEqual(u"UserId", id));
    ASSERT_EQ(1, rows.GetRowCount());
    const Row& row = rows.GetRow(0);
    EXPECT_EQ(staffType, row.GetField(u"EmployeeTypeId").Value());
    EXPECT_EQ(3, row.GetField(u"RPTypeLevel").ValueInt());
    EXPECT_EQ(11u, row.GetField(u"TSApprPathId").Value());
    EXPECT_EQ(12u, row.GetField(u"ExpApprPathId").Value());
    EXPECT_EQ(13u, row.GetField(u"TimeOffReqApprPathId").Value());
    // Unlike a user created through SavedUser, which gets one record of each kind, this one had no
    // rates to store.
    for (const char16_t* table : {u"TaskRate", u"CostRate", u"PayrollRate"})
        EXPECT_EQ(0, AddedRateRows(table)) << Narrow(table);

    // A path chosen later changes the stored row; nothing else is added.
    VBLUser again(udb, id);
    again.SetTimesheetApprovalPathId(Ref(21));
    again.Save();
    EXPECT_EQ(21u, VBLUser(udb, id).GetTimesheetApprovalPathId().Value());
    // Still one row: the second save changed it and did not insert another.
    EXPECT_EQ(1, UserRows(u"TimesheetUserConfig", id));
}

// A rate whose record the user's row does not name, or names but no longer holds, is no rate;
// one set then gets a record of its own, which the row names from then on.
TEST_P(DbVBLUserConfiguration, ARateWithoutItsRecordIsNoneUntilOneIsSet) {
    // Two ways to lose a cost rate: the link in the user's row is cleared, or the record it points
    // to is deleted while the link stays.
    const struct {
        const char16_t* what;
        const char16_t* last;
        const char16_t* change;
    } cases[] = {
        {u"the row names no cost rate", u"Nobody",
         u"UPDATE TimesheetUserConfig SET CostRateId = NULL"},
        {u"the row names a cost rate that is gone", u"Gone", u"DELETE FROM CostRate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.what));
        VBLUser saved = SavedUser(c.last);
        // The entries go first in both cases, so no old amount can be mistaken for a loaded rate,
        // and none is left pointing to a deleted CostRate row.
        Sql(u"DELETE FROM CostRateEntry");
        // The statement has no WHERE, so in the second pass it also removes the record made for
        // the first pass's user. That user is not read again.
        Sql(c.change);
        VBLUser user(udb, saved.GetId());
        EXPECT_EQ(u"", Amounts(user.GetCostHistoricalRateSet()));
        // Losing the cost rate does not touch the payroll rate, which keeps its entry of 0.
        EXPECT_EQ(u"1899-12-31=0.00", Amounts(user.GetPayrollHistoricalRateSet()));

        user.SetCostHistoricalRateSet(Rates({{VSQLDatum::MinDate(), 38.5}}));
        user.Save();
        VBLUser stored(udb, saved.GetId());
        EXPECT_EQ(u"1899-12-31=38.50", Amounts(stored.GetCostHistoricalRateSet()));
        // Follows the link from the user's row: the record it names must exist and must hold the
        // 38.5 entry. A new record that the row did not name would fail here.
        const long long named = Sql(u"SELECT CostRateId FROM TimesheetUserConfig WHERE UserId = " +
                                    Decimal(saved.GetId().Value()));
        EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM CostRate WHERE Id = " + Decimal(named)));
        EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM CostRateEntry WHERE HourlyRate = 38.5 AND "
                         u"CostRateId = " +
                         Decimal(named)));
    }

    // A first rate from a date on: before it the user had none, kept as 0.
    VBLUser stored(udb, ScriptedUser(u"later"));
    // The scripted user starts with no rate at all, and this history begins on 2026-04-01. Saving
    // it adds an entry of 0 from the minimum date, so one item handed in comes back as two. The
    // 38.5 above already began on the minimum date and came back as one.
    stored.SetCostHistoricalRateSet(Rates({{D(2026, 4, 1), 45}}));
    stored.Save();
    EXPECT_EQ(u"1899-12-31=0.00 2026-04-01=45.00",
              Amounts(VBLUser(udb, stored.GetId()).GetCostHistoricalRateSet()));
}

TEST_P(DbVBLUserConfiguration, SupervisorsByDate) {
    VBLUser boss = SavedUser(u"Boss");
    VBLUser chief = SavedUser(u"Chief");
    VBLUser user = SavedUser(u"Smith");

    // Three ranges with a gap: boss to 31 January, chief for February, nobody in March, boss again
    // from 1 April.
    VBLUserSupervisorHistory supervisors(udb);
    supervisors.AddHistoricalObject(
        VBLUserSupervisorAssignment(boss, Range(VSQLDatum::MinDate(), D(2026, 1, 31))));
    // The next one starts the day after: both days have a supervisor.
    supervisors.AddHistoricalObject(
        VBLUserSupervisorAssignment(chief, Range(D(2026, 2, 1), D(2026, 2, 28))));
    // A range given only a start is open at the end, which is stored as 2100-01-01.
    supervisors.AddHistoricalObject(VBLUserSupervisorAssignment(boss, VBLDateRange(D(2026, 4, 1))));
    // Ranges that share a day cannot both be held.
    ExpectRefused(
        [&] {
            // End dates are inclusive, so a range starting on 28 February shares that day with the
            // chief's range ending on it.
            supervisors.AddHistoricalObject(
                VBLUserSupervisorAssignment(chief, Range(D(2026, 2, 28), D(2026, 3, 5))));
        },
        608,
        u"VBLHistoricalObjectSet::AddHistoricalObject - Historical object overlaps with existing "
        u"historical data.");
    // The refused range was not added: the history saved here still has the three ranges from
    // before.
    user.SetSupervisorSet(supervisors);
    user.Save();
    EXPECT_EQ(u"" + Decimal(boss.GetIdValue()) + u":1899-12-31..2026-01-31 " +
                  Decimal(chief.GetIdValue()) + u":2026-02-01..2026-02-28 " +
                  Decimal(boss.GetIdValue()) + u":2026-04-01..2100-01-01",
              Stored(u"UserHierarchy", u"SupervisorId", user.GetId(), u"StartDate", u"EndDate"));

    // The dates below sit on both sides of each boundary: 31 January and 1 February for the
    // handover, 28 February and 1 March for the start of the gap, 31 March and 1 April for its
    // end.
    VBLUser stored(udb, user.GetId());
    struct Case {
        VSQLDatum date;
        uint32_t supervisor; // 0: none
    } cases[] = {
        {D(2000, 5, 5), boss.GetIdValue()},
        {D(2026, 1, 31), boss.GetIdValue()},
        {D(2026, 2, 1), chief.GetIdValue()},
        {D(2026, 2, 28), chief.GetIdValue()},
        {D(2026, 3, 1), 0},
        {D(2026, 3, 31), 0},
        {D(2026, 4, 1), boss.GetIdValue()},
        {D(2099, 12, 31), boss.GetIdValue()},
    };
    for (const Case& c : cases) {
        // Called for days in the gap too: without a supervisor it returns a null user and does not
        // refuse, so callers have to check IsNull or HasSupervisor.
        const VBLUser found = stored.GetSupervisor(c.date);
        EXPECT_EQ(c.supervisor != 0, stored.HasSupervisor(c.date)) << Narrow(c.date.Format());
        if (c.supervisor)
            EXPECT_EQ(c.supervisor, found.GetIdValue()) << Narrow(c.date.Format());
        else
            EXPECT_TRUE(found.IsNull()) << Narrow(c.date.Format());
    }
    // Today (16 March 2026) is in the gap.
    EXPECT_TRUE(stored.GetSupervisor().IsNull());
    // Without a date, GetSupervisor goes by the clock. The same object answers differently once
    // the day moves from the gap to 2 April, so the answer is not kept from the earlier call.
    clock.Set(sql_datetime(2026, 4, 2, 8, 0, 0));
    EXPECT_EQ(u"Boss", Text(stored.GetSupervisor().GetLastName()));
    EXPECT_EQ(3u, stored.GetSupervisorSet().GetCount());

    // An emptied history deletes the rows.
    stored.SetSupervisorSet(VBLUserSupervisorHistory(udb));
    // The rows go only at this save; setting the empty history changes just the object.
    stored.Save();
    EXPECT_EQ(0, UserRows(u"UserHierarchy", user.GetId()));
}

TEST_P(DbVBLUserConfiguration, UnitAndEmployeeTypeAreHeldWithoutDates) {
    VBLUser user = SavedUser(u"Smith");
    // A range built without dates is open at both ends, the one form that the unit and employee
    // type setters accept below.
    const VBLDateRange open;
    const std::u16string unitRange = u"VBLUser::SetHistoricalUnitSet - Invalid date range.";
    const std::u16string typeRange = u"VBLUser::SetHistoricalEmployeeTypeSet - Invalid date range.";
    // Each range has just one end fixed, first the start and then the end. Either is enough for a
    // refusal.
    for (const VBLDateRange& range :
         {VBLDateRange(D(2026, 1, 1)), Range(VSQLDatum::MinDate(), D(2026, 1, 1))}) {
        ExpectRefused([&] { user.SetHistoricalUnitSet(Held({{5, range}})); }, 641, unitRange);
        ExpectRefused(
            [&] {
                user.SetHistoricalEmployeeTypeSet(Held({{contractorType, range}}));
            },
            641, typeRange);
    }
    // A user may be without a unit but not without an employee type, so the empty history accepted
    // for units further down is refused here.
    ExpectRefused([&] { user.SetHistoricalEmployeeTypeSet(Held({})); }, 611,
                  u"VBLUser::SetHistoricalEmployeeTypeSet - Set is empty.");
    // None of the refused calls changed the user: still no unit, and still the default type.
    EXPECT_FALSE(user.HasUnit());
    EXPECT_EQ(staffType, user.GetEmployeeTypeId().Value());

    user.SetHistoricalUnitSet(Held({{5, open}}));
    user.SetHistoricalEmployeeTypeSet(Held({{contractorType, open}}));
    user.Save();
    EXPECT_EQ(u"5", Stored(u"UserUnit", u"UnitId", user.GetId()));
    VBLUser stored(udb, user.GetId());
    EXPECT_TRUE(stored.HasUnit());
    // A day long before the user was stored still gives unit 5, as no dates limit it.
    EXPECT_EQ(5u, stored.GetUnitId(D(1950, 1, 1)).Value());
    EXPECT_EQ(contractorType, stored.GetEmployeeTypeId().Value());

    // Only the first stored unit row counts; an empty history removes the unit.
    Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (" + Decimal(user.GetIdValue()) + u", 9)");
    // A new object is needed to see the row just added by SQL.
    VBLUser twoRows(udb, user.GetId());
    EXPECT_EQ(1u, twoRows.GetHistoricalUnitSet().GetCount());
    EXPECT_EQ(5u, twoRows.GetUnitId().Value());
    twoRows.SetHistoricalUnitSet(Held({}));
    twoRows.Save();
    // Both rows are gone, including the one for unit 9 that the loaded history never showed:
    // saving clears the user's rows by user and not one by one from the history.
    EXPECT_EQ(0, UserRows(u"UserUnit", user.GetId()));
    EXPECT_FALSE(VBLUser(udb, user.GetId()).HasUnit());
}

TEST_P(DbVBLUserConfiguration, OvertimeRulesTimesheetRulesAndCalendar) {
    Sql(u"INSERT INTO ValidationRule (Name, Enabled, Type) VALUES ('Timesheet rule', 1, 1)");
    // Read right after its own insert, before the next rule is added, since the highest Id moves
    // with every row.
    const uint32_t timesheetRule =
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ValidationRule"));
    Sql(u"INSERT INTO ValidationRule (Name, Enabled, Type) VALUES ('Other rule', 1, 2)");
    const uint32_t otherRule = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ValidationRule"));
    VBLHolidayCalendar calendar(udb, NullRef());
    calendar.SetName(u"Holidays");
    // Saved before it is given to the user, so that the calendar has an Id the user's row can
    // hold.
    calendar.Save();

    VBLUser user = SavedUser(u"Smith");
    // The ranges meet without sharing a day: rule 7 ends on 15 March and rule 8 starts on the
    // 16th, which is today by the test clock.
    user.SetOvertimeRuleSet(Held(
        {{7, Range(VSQLDatum::MinDate(), D(2026, 3, 15))}, {8, VBLDateRange(D(2026, 3, 16))}}));
    user.SetTimesheetRuleSet(Held({{timesheetRule, VBLDateRange(D(2026, 1, 1))}}));
    user.SetHolidayCalendar(calendar);
    user.Save();
    // A rule of another kind, stored beside it, is not one of the user's timesheet rules.
    Sql(u"INSERT INTO UserValidationRule (UserId, ValidationRuleId, EffectiveDate, EndDate) "
        u"VALUES (" +
        Decimal(user.GetIdValue()) + u", " + Decimal(otherRule) + u", '2020-01-01', '2020-12-31')");

    // Built after the extra row was inserted, so that loading has both kinds of rule in front of
    // it and must leave out the one of type 2.
    VBLUser stored(udb, user.GetId());
    EXPECT_EQ(7u, stored.GetOvertimeRuleId(D(2026, 3, 15)).Value());
    // Without a date the rule is today's, 16 March 2026, the first day of rule 8.
    EXPECT_EQ(8u, stored.GetOvertimeRuleId().Value());
    const VBLUserAssignmentHistory rules = stored.GetTimesheetRuleSet();
    ASSERT_EQ(1u, rules.GetCount());
    EXPECT_EQ(timesheetRule, rules.ElementAt(0).GetId().Value());
    EXPECT_TRUE(rules.ElementAt(0).GetDateRange().IsEndOpen());
    EXPECT_EQ(u"Holidays", Text(stored.GetHolidayCalendar().GetName()));

    // Without a calendar the row goes.
    stored.SetHolidayCalendar(VBLHolidayCalendar(udb, NullRef()));
    stored.SetOvertimeRuleSet(Held({}));
    stored.Save();
    EXPECT_EQ(0, UserRows(u"UserCalendar", user.GetId()));
    EXPECT_EQ(0, UserRows(u"UserOvertimeRule", user.GetId()));
    EXPECT_TRUE(VBLUser(udb, user.GetId()).GetHolidayCalendarId().IsNull());
}

TEST_P(DbVBLUserConfiguration, CopyGetsRateRecordsOfItsOwn) {
    VBLUser user = SavedUser(u"Smith");
    // Gives the original a unit, so that the copy has an assignment to carry over.
    user.SetHistoricalUnitSet(Held({{5, VBLDateRange()}}));
    user.Save();
    std::shared_ptr<VBLUser> copy = user.CreateCopy();
    // The copy gets a login of its own before its first save.
    copy->SetLoginNameAndPassword(u"smith2", u"secret2");
    copy->Save();
    ASSERT_FALSE(copy->IsNull());
    // One record for the original and one for the copy. If the two shared a record the count would
    // stay 1, and changing one user's rate would change the other's.
    EXPECT_EQ(2, AddedRateRows(u"TaskRate"));
    EXPECT_EQ(2, AddedRateRows(u"PayrollRate"));
    EXPECT_EQ(u"5", Stored(u"UserUnit", u"UnitId", copy->GetId()));
    VBLUser stored(udb, copy->GetId());
    EXPECT_EQ(staffType, stored.GetEmployeeTypeId().Value());
    EXPECT_EQ(u"1899-12-31=0.00", Amounts(stored.GetTaskHistoricalRateSet()));
}

INSTANTIATE_BUSINESS_DB(DbVBLUserConfiguration);

TEST_P(DbVBLUserConfiguration, PeriodDefinitionsFollowTheUsersLevel) {
    // Validate also stores the units, as their Ids are used below.
    VBLDepartment sales(udb);
    sales.SetName(u"Sales");
    sales.Validate();
    VBLClient acme(udb);
    acme.SetName(u"Acme");
    acme.Validate();
    // Adds one definition to the table of a level. The owner is a column name with its trailing
    // comma, and must be given together with a non-zero id: "UnitId, " with an id gives five
    // columns and five values, while an empty owner with 0 gives four of each, as SystemRPType
    // needs.
    const auto add = [&](const std::u16string& table, const std::u16string& owner, uint32_t id,
                         int kind) {
        Sql(u"INSERT INTO " + table + u" (" + owner +
            u"EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, PeriodCorrectionType) "
            u"VALUES (" +
            (id ? Decimal(id) + u", " : u"") + u"'1899-12-31', " + Decimal(kind) + u", 1, 0)");
    };
    // Each level gets a different kind, 2, 3 or 4, so the kind read back tells which table it came
    // from.
    add(u"UnitRPType", u"UnitId, ", sales.GetId().Value(), 2);
    add(u"EmployeeTypeRPType", u"EmployeeTypeId, ", staffType, 3);
    add(u"SystemRPType", u"", 0, 4);

    struct Case {
        int level;
        uint32_t unit; // 0: none
        int expectedLevel;
        int kind; // 0: no definitions
    };
    // At level 1 a user without a unit, or with one that has no definitions, gets an empty set of
    // the unit level. It does not fall back to the employee type or the system, although both have
    // a definition here.
    const Case cases[] = {
        {1, 0, VBLTimesheetPeriodDefinitionSet::UnitLevel, 0},
        {1, static_cast<uint32_t>(sales.GetId().Value()),
         VBLTimesheetPeriodDefinitionSet::UnitLevel, 2},
        {1, static_cast<uint32_t>(acme.GetId().Value()), VBLTimesheetPeriodDefinitionSet::UnitLevel,
         0},
        {2, 0, VBLTimesheetPeriodDefinitionSet::EmployeeTypeLevel, 3},
        {3, 0, VBLTimesheetPeriodDefinitionSet::SystemLevel, 4},
    };
    VBLUser user = SavedUser(u"Smith");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", unit " << c.unit);
        // The same user goes through all the cases, so each pass sets both the level and the unit;
        // otherwise the unit of the pass before would stay.
        user.SetRPTypeLevel(c.level);
        user.SetHistoricalUnitSet(c.unit ? Held({{c.unit, VBLDateRange()}}) : Held({}));
        user.Save();
        VBLUser stored(udb, user.GetId());
        const VBLTimesheetPeriodDefinitionSet set = stored.GetTimesheetPeriodDefinitionSet();
        EXPECT_EQ(c.expectedLevel, set.GetLevel());
        ASSERT_EQ(c.kind ? 1u : 0u, set.GetCount());
        // Element 0 is read only when a definition is expected, since the set is empty in the
        // other cases.
        if (c.kind) {
            EXPECT_EQ(c.kind, static_cast<int>(set.ElementAt(0).GetKind()));
        }
    }
    // The setter accepts 4; the refusal comes when the definitions are read. No save is needed, as
    // the object works from the level it holds.
    user.SetRPTypeLevel(4);
    ExpectRefused([&] { user.GetTimesheetPeriodDefinitionSet(); }, 618,
                  u"VBLUser::GetTimesheetPeriodDefinitionSet - Invalid type.");
}
