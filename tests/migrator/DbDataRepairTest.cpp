// The data repairs and conversions the update steps share, on small tables of the columns the
// older releases had, on both products.
#include "migrator/RepairFixture.h"

#include "data/VSQLDatum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DbDataRepair : public RepairFixture {};

TEST_P(DbDataRepair, PayrollRatesOfConfigurationsKeepOneEntryFromTheMinimumDate) {
    Sql("INSERT INTO SystemInformation (BaseCurrencyId) VALUES (3)");
    // Rate 10: two entries; rate 11: none; rate 12: one late entry; rate 13: one at the minimum
    // date; rate 14 is used by no configuration; a configuration without a rate is passed over.
    Sql("INSERT INTO TimesheetUserConfig VALUES (1, 10), (2, 11), (3, 12), (4, 13), (5, NULL), "
        "(6, 10)");
    Sql("INSERT INTO PayrollRateEntry (PayrollRateId, EffectiveDate, CurrencyId, HourlyRate) "
        "VALUES (10, '2005-01-01', 3, 20), (10, '2006-01-01', 3, 25), (12, '2004-02-01', 3, 30), "
        "(13, '1899-12-31', 3, 40), (14, '2007-01-01', 3, 50)");
    step->FixPayrollRateEntries();
    EXPECT_EQ(Rows("SELECT PayrollRateId, EffectiveDate, CurrencyId, CAST(HourlyRate AS INT) FROM "
                   "PayrollRateEntry ORDER BY PayrollRateId"),
              (Lines{"10\t1899-12-31\t3\t25", "11\t1899-12-31\t3\t0", "12\t1899-12-31\t3\t30",
                     "13\t1899-12-31\t3\t40", "14\t2007-01-01\t3\t50"}));
    EXPECT_EQ(step->GetErrorFlag(), 0);
}

TEST_P(DbDataRepair, PayrollRatesWithoutSystemInformationAreLeftAndFlagged) {
    Sql("INSERT INTO TimesheetUserConfig VALUES (1, 11)");
    step->FixPayrollRateEntries();
    EXPECT_TRUE(Rows("SELECT Id FROM PayrollRateEntry").empty());
    EXPECT_EQ(step->GetErrorFlag(), 1);
    EXPECT_NE(log.Text().find("SystemInformation table is empty!"), std::string::npos);
}

TEST_P(DbDataRepair, TaskRatesBeginAtTheMinimumDate) {
    Sql("INSERT INTO SystemInformation (BaseCurrencyId) VALUES (3)");
    // Rate 1 has no entry, rate 2 starts late, rate 3 starts at the minimum date.
    Sql("INSERT INTO TaskRate VALUES (1), (2), (3)");
    Sql("INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, CurrencyId, HourlyRate, "
        "Description) VALUES (2, '2005-06-01', 3, 12, 'Later'), (2, '2004-03-01', 3, 10, 'First'), "
        "(3, '1899-12-31', 3, 7, 'Own')");
    step->AddDefaultTaskRateEntries();
    EXPECT_EQ(Rows("SELECT TaskRateId, EffectiveDate, CurrencyId, CAST(HourlyRate AS INT), "
                   "Description FROM TaskRateEntry ORDER BY TaskRateId, EffectiveDate"),
              (Lines{"1\t1899-12-31\t3\t0\tDefault Rate.", "2\t1899-12-31\t3\t0\tDefault Rate.",
                     "2\t2004-03-01\t3\t10\tFirst", "2\t2005-06-01\t3\t12\tLater",
                     "3\t1899-12-31\t3\t7\tOwn"}));
}

TEST_P(DbDataRepair, DuplicateNamesAreNumberedAndARefusedRenameIsLogged) {
    // Top-level tasks only: the child named Admin keeps its name.
    Sql("INSERT INTO Task VALUES (5, 'Admin', NULL), (7, 'Admin', NULL), (9, 'Admin', NULL), "
        "(11, 'Admin', 5), (12, 'Travel', NULL)");
    step->MakeDuplicateNamesUnique(
        u"SELECT a.id, a.name FROM task a, task b WHERE a.parentid IS NULL AND b.parentid IS "
        u"NULL AND a.name = b.name AND a.id <> b.id ORDER BY a.name, a.id",
        u"Task");
    EXPECT_EQ(Rows("SELECT Id, Name FROM Task ORDER BY Id"),
              (Lines{"5\tAdmin", "7\tAdmin (2)", "9\tAdmin (3)", "11\tAdmin", "12\tTravel"}));

    // A database that reports "Vacation" and "vacation " as equal: id 8 is named from its own
    // trimmed name; "SICK (2)" is taken, so the second Sick keeps its name.
    Sql("INSERT INTO TimeOff VALUES (3, 'Vacation'), (8, 'vacation '), (20, 'Sick'), (21, 'SICK'), "
        "(22, 'SICK (2)')");
    step->MakeDuplicateNamesUnique(
        u"SELECT a.id, a.name FROM timeoff a, timeoff b WHERE UPPER(TRIM(a.name)) = "
        u"UPPER(TRIM(b.name)) AND a.id <> b.id ORDER BY UPPER(TRIM(a.name)), a.id",
        u"TimeOff");
    EXPECT_EQ(Rows("SELECT Id, Name FROM TimeOff ORDER BY Id"),
              (Lines{"3\tVacation", "8\tvacation (2)", "20\tSick", "21\tSICK", "22\tSICK (2)"}));
    EXPECT_NE(log.Text().find("Could not rename TimeOff 21 to \"SICK (2)\""), std::string::npos)
        << log.Text();
}

TEST_P(DbDataRepair, LastAccessInfoIsReplacedInEveryBody) {
    Sql("INSERT INTO EmailNotifyTmplt VALUES (1, 'Hello. $LASTACCESSINFO. Bye $LASTACCESSINFO'), "
        "(2, 'Nothing to replace'), (3, NULL)");
    step->ReplaceLastAccessInfo(u"you last saved on $LASTSAVED");
    EXPECT_EQ(Rows("SELECT Id, Body FROM EmailNotifyTmplt ORDER BY Id"),
              (Lines{"1\tHello. you last saved on $LASTSAVED. Bye you last saved on $LASTSAVED",
                     "2\tNothing to replace", "3\t\\N"}));
}

TEST_P(DbDataRepair, AGrantIsAddedOnceAndADuplicateIsRefused) {
    const VSQLReference role = VSQLReference::VSQLReferenceFromValue(4);
    EXPECT_TRUE(step->GrantRolePermission(role, 77));
    EXPECT_FALSE(step->GrantRolePermission(role, 77));
    EXPECT_TRUE(step->GrantRolePermission(role, 78));
    EXPECT_EQ(Rows("SELECT RoleId, ActionId FROM RolePermission ORDER BY ActionId"),
              (Lines{"4\t77", "4\t78"}));
}

INSTANTIATE_LIVE(DbDataRepair);

} // namespace
