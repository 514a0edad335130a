// The nightly time-off batch on a live database: resets and accruals of the users'
// allowances on their schedules, their history, and the time-off types' last-run times.
#include "business/TimeOffDbFixture.h"
#include "business/timeoff/VBLTimeOffAccrual.h"
#include "data/VSQLException.h"

class DbTimeOffAccrual : public TimeOffDb {
protected:
    // The type's last runs at that moment of March 2026.
    void LastRun(uint32_t type, int day, int hour = 0) {
        Sql(u"UPDATE Timeoff SET AccrueLastTimeExecuted = '2026-03-" + Pad(day) + u" " + Pad(hour) +
            u":05:00', ResetLastTimeExecuted = '2026-03-" + Pad(day) + u" " + Pad(hour) +
            u":05:00' WHERE Id = " + Decimal(type));
    }
    static std::u16string Pad(int n) { return (n < 10 ? u"0" : u"") + Decimal(n); }
    // The owner's allowance of the type with its schedules (code, anchor date, hours).
    void Allowance(uint32_t type, double total, const char16_t* resetDate, int accrueCode,
                   const char16_t* accrueAnchor, double accrueHours, int resetCode = 0,
                   const char16_t* resetAnchor = u"2026-01-01", double resetHours = 0) {
        Sql(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed, "
            u"AccrueFrequencyType, AccrueExecuteDate, AccrueHours, ResetFrequencyType, "
            u"ResetExecuteDate, ResetHours) VALUES (" +
            Decimal(owner) + u", " + Decimal(type) + u", '" + resetDate + u"', " +
            Decimal(static_cast<long long>(total)) + u", " + Decimal(accrueCode) + u", '" +
            accrueAnchor + u" 00:00:00', " + Decimal(static_cast<long long>(accrueHours)) + u", " +
            Decimal(resetCode) + u", '" + resetAnchor + u" 00:00:00', " +
            Decimal(static_cast<long long>(resetHours)) + u")");
    }
    long long Total(uint32_t type) {
        return Sql(u"SELECT TotalHoursAllowed FROM UserTimeoff WHERE UserId = " + Decimal(owner) +
                   u" AND TimeoffId = " + Decimal(type));
    }
    long long History(uint32_t type, const std::u16string& where = u"1 = 1") {
        return Count(u"UserTimeOffHistory", u"TimeoffId = " + Decimal(type) + u" AND " + where);
    }
    void RunAt(int month, int day, int hour = 0, int minute = 30) {
        clock.Set(sql_datetime(2026, month, day, hour, minute, 0));
        VBLTimeOffAccrual::AccrueTimeOff(tdb);
    }
};

TEST_P(DbTimeOffAccrual, MonthlyAccrualAppliesOnceOnItsDay) {
    LastRun(vacation, 14);
    LastRun(sick, 14);
    Allowance(vacation, 40, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8);
    RunAt(3, 14, 23);
    EXPECT_EQ(Total(vacation), 40) << "not due before the 15th";
    RunAt(3, 15, 0, 10);
    EXPECT_EQ(Total(vacation), 48);
    EXPECT_EQ(History(vacation), 1);
    EXPECT_EQ(History(vacation, u"Action = 4 AND HoursAccrued = 8 AND TotalHoursAllowed = 48 AND "
                                u"ResetDate = '2026-01-01'"),
              1);
    RunAt(3, 15, 0, 20);
    EXPECT_EQ(Total(vacation), 48) << "the second run of the day changes nothing";
    EXPECT_EQ(History(vacation), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Timeoff WHERE AccrueLastTimeExecuted = "
                  u"'2026-03-15 00:20:00' AND ResetLastTimeExecuted = '2026-03-15 00:20:00'"),
              2);
}

TEST_P(DbTimeOffAccrual, ResetsApplyOnTheirDatesBeforeAccruals) {
    LastRun(vacation, 31 - 17); // 14 March
    // Reset to 40 every year on 15 March, accrue 8 on the 15th of every month.
    Allowance(vacation, 70, u"2025-03-15", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8,
              VBLTimeOffAccrual::YEARLY, u"2020-03-15", 40);
    RunAt(3, 15);
    EXPECT_EQ(Total(vacation), 48) << "set back to 40, then 8 more";
    EXPECT_EQ(History(vacation, u"Action = 5 AND TotalHoursAllowed = 40 AND "
                                u"ResetDate = '2026-03-15' AND HoursAccrued IS NULL"),
              1);
    EXPECT_EQ(History(vacation, u"Action = 4 AND TotalHoursAllowed = 48"), 1);
    RunAt(4, 15);
    EXPECT_EQ(Total(vacation), 56) << "a month later only the accrual";
    EXPECT_EQ(History(vacation, u"Action = 5"), 1);
}

TEST_P(DbTimeOffAccrual, FirstRunsDisabledTypesAndNeverResetAllowances) {
    // A type seen for the first time only takes the run time.
    Allowance(vacation, 40, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8);
    RunAt(3, 15);
    EXPECT_EQ(Total(vacation), 40);
    EXPECT_EQ(Count(u"Timeoff", u"AccrueLastTimeExecuted IS NULL OR ResetLastTimeExecuted IS NULL"),
              0);

    // A disabled type accrues nothing, but its last runs move on.
    LastRun(sick, 14);
    Sql(u"UPDATE Timeoff SET Disabled = 1 WHERE Id = " + Decimal(sick));
    Allowance(sick, 10, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8);
    RunAt(3, 15, 1);
    EXPECT_EQ(Total(sick), 10);
    EXPECT_EQ(Count(u"Timeoff", u"Id = " + Decimal(sick) +
                                    u" AND AccrueLastTimeExecuted = '2026-03-15 01:30:00'"),
              1);

    // The first accrual of an allowance never reset counts as its reset; 0 hours do nothing.
    Sql(u"UPDATE Timeoff SET Disabled = 0 WHERE Id = " + Decimal(sick));
    Sql(u"DELETE FROM UserTimeoff");
    Allowance(vacation, 40, u"1899-12-31", VBLTimeOffAccrual::MONTHLY, u"2026-01-16", 8);
    Allowance(sick, 10, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-16", 0);
    RunAt(3, 16);
    EXPECT_EQ(Total(vacation), 48);
    EXPECT_EQ(History(vacation, u"Action = 5 AND ResetDate = '2026-03-16' AND "
                                u"HoursAccrued IS NULL"),
              1);
    EXPECT_EQ(Total(sick), 10);
    EXPECT_EQ(History(sick), 0);
}

TEST_P(DbTimeOffAccrual, AFailingTypeKeepsItsLastRunAndIsNotAccruedTwice) {
    LastRun(vacation, 14);
    LastRun(sick, 14);
    Allowance(vacation, 40, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8);
    Allowance(sick, 10, u"2026-01-01", VBLTimeOffAccrual::MONTHLY, u"2026-01-15", 8);
    // The sick allowance's accrual has no anchor date: the run stops on it.
    const uint32_t failing = sick > vacation ? sick : vacation;
    const uint32_t fine = failing == sick ? vacation : sick;
    Sql(u"UPDATE UserTimeoff SET AccrueExecuteDate = NULL WHERE TimeoffId = " + Decimal(failing));
    EXPECT_ANY_THROW(RunAt(3, 15));
    EXPECT_EQ(Total(fine), fine == vacation ? 48 : 18);
    EXPECT_EQ(Total(failing), failing == vacation ? 40 : 10);
    EXPECT_EQ(Count(u"Timeoff", u"Id = " + Decimal(failing) +
                                    u" AND AccrueLastTimeExecuted = '2026-03-14 00:05:00'"),
              1);

    // Mended, the next run accrues the failed type once and leaves the other alone.
    Sql(u"UPDATE UserTimeoff SET AccrueExecuteDate = '2026-01-15 00:00:00' WHERE TimeoffId = " +
        Decimal(failing));
    RunAt(3, 15, 0, 40);
    EXPECT_EQ(Total(fine), fine == vacation ? 48 : 18);
    EXPECT_EQ(Total(failing), failing == vacation ? 48 : 18);
    EXPECT_EQ(History(fine), 1);
    EXPECT_EQ(History(failing), 1);
}

INSTANTIATE_BUSINESS_DB(DbTimeOffAccrual);
