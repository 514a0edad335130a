// The timesheet period that the timesheet pages ask for by user and date: the stored one, else
// one made from the user's period definitions and stored, within the months ahead that the
// system preferences allow; a date that can have no period gives no row.
#include "app/VStartupConstants.h"
#include "app/VTimesheetPeriodCreation.h"
#include "base/VMutex.h"
#include "base/VTsException.h"
#include "business/UserDbFixture.h"
#include "data/catalogue/TimesheetPeriodMaker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>

class DbCreateTimesheetPeriod : public UserDb {
protected:
    void SetUp() override {
        UserDb::SetUp();
        if (IsSkipped())
            return;
        RegisterTimesheetPeriodCreation();
        // Weekly periods from Sunday 1 March 2026; today is Monday 16 March.
        Sql(u"DELETE FROM SystemRPType");
        Sql(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
            u"PeriodCorrectionType) VALUES ('2026-03-01', 1, 0, 0)");
        VBLUser made(udb);
        made.SetLastName(u"Walker");
        made.SetLoginNameAndPassword(u"walker", u"secret1");
        made.SetDateRange(VBLDateRange(D(2026, 3, 1), D(2026, 12, 31)));
        made.Save();
        user = made.GetIdValue();
    }
    void TearDown() override {
        ConceptHandlers::SetTimesheetPeriodMaker(nullptr);
        UserDb::TearDown();
    }

    // "start..end" of the concept's row for the date, "none" without one.
    std::string Period(const VSQLDatum& date) {
        VSQLRowSet rows(udb, u"CreateTimesheetPeriod");
        rows.Select(WhereAnd(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(user)),
                             WhereEqual(u"CurrentDate", date)));
        if (rows.GetRowCount() == 0)
            return "none";
        EXPECT_EQ(1, rows.GetRowCount());
        const Row& row = rows.GetRow(0);
        EXPECT_EQ(user, row.GetField(u"UserId").Value());
        EXPECT_EQ(0, row.GetField(u"CurrentDate").Compare(date));
        return Iso(row.GetField(u"StartDate")) + ".." + Iso(row.GetField(u"EndDate"));
    }
    long long Stored() {
        return Sql(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = " +
                   std::u16string(Vantrel::String(user, 10).GetView()));
    }
    void Limit(const char16_t* months) {
        udb->GetContext()->SetSystemPreference(u"Timesheet.SystemRPEndDate", months);
    }
    static std::string Iso(const VSQLDatum& datum) {
        const sql_date d = datum.ValueDate();
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
        return text;
    }

    uint32_t user = 0;
};

TEST_P(DbCreateTimesheetPeriod, AStoredPeriodIsFoundAndAMissingOneMadeOnce) {
    EXPECT_EQ("2026-03-15..2026-03-21", Period(D(2026, 3, 18)));
    EXPECT_EQ(1, Stored());
    // Asked again, and for another day of it: the stored one.
    EXPECT_EQ("2026-03-15..2026-03-21", Period(D(2026, 3, 21)));
    EXPECT_EQ(1, Stored());
    // Only the period asked for is stored, not those before it.
    EXPECT_EQ("2026-03-29..2026-04-04", Period(D(2026, 4, 1)));
    EXPECT_EQ(2, Stored());
    // A day the user can have no period for: no row and no error.
    EXPECT_EQ("none", Period(D(2026, 2, 20)));
    EXPECT_EQ(2, Stored());
}

TEST_P(DbCreateTimesheetPeriod, PeriodsAreMadeOnlyUpToTheMonthsAhead) {
    // One month from 16 March: a period may start up to 16 April.
    Limit(u"1");
    EXPECT_EQ("none", Period(D(2026, 4, 20)));
    EXPECT_EQ(0, Stored());
    EXPECT_EQ("2026-04-12..2026-04-18", Period(D(2026, 4, 15)));
    EXPECT_EQ(1, Stored());
    // A stored period is found whatever the limit; a negative number is none.
    Limit(u"-3");
    EXPECT_EQ("2026-04-12..2026-04-18", Period(D(2026, 4, 15)));
    EXPECT_EQ("none", Period(D(2026, 3, 25)));
    EXPECT_EQ("2026-03-15..2026-03-21", Period(D(2026, 3, 16)));
    // Without the preference there is no limit.
    Limit(u"");
    EXPECT_EQ("2026-11-29..2026-12-05", Period(D(2026, 12, 1)));
    EXPECT_EQ(3, Stored());
}

TEST_P(DbCreateTimesheetPeriod, TheUserAndTheDateAreNeeded) {
    auto fault = [&](const VSQLQuery* condition) {
        try {
            VSQLRowSet rows(udb, u"CreateTimesheetPeriod");
            rows.Select(condition);
        } catch (const VTsHardException& e) {
            return std::make_pair(static_cast<int>(e.GetCode()),
                                  std::u16string(e.GetMessage().GetView()));
        }
        return std::make_pair(0, std::u16string());
    };
    EXPECT_EQ(std::make_pair(551, std::u16string(u"VTsTimesheetDateListSet::Select: Primary key "
                                                 u"for record has not been specified.")),
              fault(nullptr));
    const VSQLQuery userOnly = WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(user));
    EXPECT_EQ(std::make_pair(551, std::u16string(u"VTsTimesheetRowDateSet::Select: Primary key "
                                                 u"for record has not been specified.")),
              fault(&userOnly));
}

TEST_P(DbCreateTimesheetPeriod, PeriodsAreMadeOneAtATimeInTheProcess) {
    // While the daily work holds the generation lock, the page waits for it.
    std::future<std::string> made;
    {
        VScopedLock lock(GetPeriodGenerationMutex());
        made = std::async(std::launch::async, [&] { return Period(D(2026, 3, 18)); });
        EXPECT_EQ(std::future_status::timeout, made.wait_for(std::chrono::milliseconds(0)));
        EXPECT_EQ(0, Stored());
    }
    EXPECT_EQ("2026-03-15..2026-03-21", made.get());
    EXPECT_EQ(1, Stored());
}

INSTANTIATE_BUSINESS_DB(DbCreateTimesheetPeriod);
