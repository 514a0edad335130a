// The conversions of the 4.x updates: saved filter dates, information fields, duplicate task
// timesheet entries and currency symbols, on both products.
#include "migrator/RepairFixture.h"
#include "migrator/engine/VMigratorException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the conversions of the repair step against real database tables and checks both the rows
// they leave and what they log. A test fills the tables through Sql, calls one conversion on step,
// and reads the result back through Rows, which gives one text per row with the columns parted by
// tabs and a NULL shown as \N. The helpers of the fixture hold the rows and queries that several
// filter date tests share. INSTANTIATE_LIVE at the end supplies the parameters with which each
// test is run.
class DbConversion : public RepairFixture {
protected:
    // Holds six filter dates: four of users, one of them NULL, and two of the system.
    // "R_5.Filter.optname" is there as a near miss: its value reads as a date, but its name lacks
    // the dot after "opt", so it must stay as it is.
    void FilterDates() {
        // User 1 has no format of their own, user 2 reads day first.
        Sql("INSERT INTO UserPreferences VALUES (1, 'R_5.Filter.opt.startdate', 'Mar 5, 2004'), "
            "(1, 'R_5.Filter.opt.enddate', 'no date'), (1, 'R_5.Filter.optname', 'Mar 5, 2004'), "
            "(2, 'DateFormat', '%d/%m/%Y'), (2, 'R_6.Filter.opt.startdate', '07/08/2005'), "
            "(3, 'R_6.Filter.opt.enddate', NULL)");
        // The system's filters read in the default form whatever the users' format.
        Sql("INSERT INTO SystemPreferences VALUES ('UserPrefs.DateFormat', '%d/%m/%Y'), "
            "('R_7.Filter.opt.startdate', '2006-01-02'), ('R_7.Filter.opt.enddate', 'someday')");
    }
    Lines UserValues() {
        return Rows("SELECT UserId, Name, PreferenceValue FROM UserPreferences ORDER BY UserId, "
                    "Name");
    }
    Lines SystemValues() {
        return Rows("SELECT Name, PreferenceValue FROM SystemPreferences ORDER BY Name");
    }
};

TEST_P(DbConversion, FilterDatesTakeTheNewFormAndTheUnreadableGo) {
    FilterDates();
    Sql("UPDATE SystemPreferences SET Name = 'UserPrefs.Other' WHERE Name = "
        "'UserPrefs.DateFormat'");
    // The count takes in the unreadable and the NULL values too, since the conversion deals with
    // them by removing them.
    EXPECT_EQ(step->CountFilterDatePreferences(true), 6);
    step->ConvertFilterDatePreferences();
    // "07/08/2005" becomes August 07 because user 2 reads day first. The "no date" row and the
    // NULL row are gone.
    EXPECT_EQ(UserValues(), (Lines{"1\tR_5.Filter.opt.startdate\tMarch 05, 2004",
                                   "1\tR_5.Filter.optname\tMar 5, 2004", "2\tDateFormat\t%d/%m/%Y",
                                   "2\tR_6.Filter.opt.startdate\tAugust 07, 2005"}));
    EXPECT_EQ(SystemValues(),
              (Lines{"R_7.Filter.opt.startdate\tJanuary 02, 2006", "UserPrefs.Other\t%d/%m/%Y"}));
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("The filter date \"no date\" of user 1 (R_5.Filter.opt.enddate)"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("The filter date \"someday\" of R_7.Filter.opt.enddate is no date"),
              std::string::npos)
        << logged;
}

TEST_P(DbConversion, TheSystemFormatReadsTheUsersWithoutTheirOwn) {
    Sql("INSERT INTO SystemPreferences VALUES ('UserPrefs.DateFormat', '%d/%m/%Y')");
    Sql("INSERT INTO UserPreferences VALUES (1, 'R_5.Filter.opt.startdate', '05/03/2004'), "
        "(4, 'DateFormat', '%m/%d/%Y'), (4, 'R_5.Filter.opt.startdate', '05/03/2004')");
    // The same text is read in two ways: "05/03/2004" is March 05 for user 1 by the system's
    // day-first format, and May 03 for user 4, whose own month-first format takes precedence.
    step->ConvertFilterDatePreferences();
    EXPECT_EQ(UserValues(),
              (Lines{"1\tR_5.Filter.opt.startdate\tMarch 05, 2004", "4\tDateFormat\t%m/%d/%Y",
                     "4\tR_5.Filter.opt.startdate\tMay 03, 2004"}));
}

TEST_P(DbConversion, TheUsersOnlyVariantLeavesWhatItCannotRead) {
    FilterDates();
    // Unlike ConvertFilterDatePreferences, this keeps "no date" and the NULL and does not touch
    // the system's rows. "Mar 5, 2004" of user 1 is still read although the system's format is a
    // numeric one.
    step->ConvertUserFilterDates();
    EXPECT_EQ(
        UserValues(),
        (Lines{"1\tR_5.Filter.opt.enddate\tno date", "1\tR_5.Filter.opt.startdate\tMarch 05, 2004",
               "1\tR_5.Filter.optname\tMar 5, 2004", "2\tDateFormat\t%d/%m/%Y",
               "2\tR_6.Filter.opt.startdate\tAugust 07, 2005", "3\tR_6.Filter.opt.enddate\t\\N"}));
    EXPECT_EQ(SystemValues(),
              (Lines{"R_7.Filter.opt.enddate\tsomeday", "R_7.Filter.opt.startdate\t2006-01-02",
                     "UserPrefs.DateFormat\t%d/%m/%Y"}));
}

TEST_P(DbConversion, FilterDatesAreConvertedPageAfterPage) {
    std::string values;
    // One row for each of 300 users. The remainder by 28 keeps the day between 1 and 28, so every
    // value is a real January date.
    for (int i = 0; i < 300; ++i)
        values += std::string(i ? ", " : "") + "(" + std::to_string(i + 1) +
                  ", 'R_1.Filter.opt.startdate', 'Jan " + std::to_string(i % 28 + 1) + ", 2010')";
    Sql("INSERT INTO UserPreferences VALUES " + values);
    step->ConvertFilterDatePreferences();
    // An unconverted "Jan 5, 2010" does not match the pattern, so 300 means that no row was passed
    // over between pages.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM UserPreferences WHERE PreferenceValue LIKE 'January %'"),
              Lines{"300"});
}

TEST_P(DbConversion, BlankInformationFieldsGoAndTheOthersGetATypeAndARequiredFlag) {
    Sql("INSERT INTO SystemPreferences VALUES ('Task.Info2', '  '), ('Task.EnableInfo2', '1'), "
        "('Task.Info3', ''), ('Task.EnableInfo3', '1'), ('User.Info1', 'Badge'), "
        "('User.EnableInfo1', '1'), ('Client.Info12', 'Region'), ('Client.EnableInfo1', '1'), "
        "('ExpenseType.Info1', NULL)");
    // A field whose text is blank, empty or NULL goes together with its enable flag, as Task.Info2
    // and Task.Info3 do. Client.EnableInfo1 stays: there is no Client.Info1, and Client.Info12
    // must not be taken for it.
    step->ConvertInfoFieldPreferences();
    EXPECT_EQ(Rows("SELECT Name, PreferenceValue FROM SystemPreferences ORDER BY Name"),
              (Lines{"Client.EnableInfo1\t1", "Client.Info12\tRegion", "Client.Info12.required\t0",
                     "Client.Info12.type\tText", "User.EnableInfo1\t1", "User.Info1\tBadge",
                     "User.Info1.required\t0", "User.Info1.type\tText"}));
}

TEST_P(DbConversion, FurtherEntriesOfATaskTimesheetAndDateMoveToCopies) {
    Sql("INSERT INTO TaskTimesheet (TaskId, ReportPeriodId) VALUES (40, 50), (41, 51)");
    // The database hands out the ids, so they are read back; the sheet of task 40 was inserted
    // first and is expected to have the lower one.
    const Lines sheets = Rows("SELECT Id FROM TaskTimesheet ORDER BY Id");
    const std::string a = sheets[0], b = sheets[1];
    // Three entries of sheet a on one date, one on another date; two of b on different dates.
    Sql("INSERT INTO TimesheetEntry VALUES (1, " + a + ", '2006-03-01'), (2, " + a +
        ", '2006-03-01'), (3, " + a + ", '2006-03-01'), (4, " + a + ", '2006-03-02'), (5, " + b +
        ", '2006-03-01'), (6, " + b + ", '2006-03-02')");
    // Counts all three entries that share a sheet and a date, not just the two that have to move.
    EXPECT_EQ(step->CountDuplicateTaskTimesheetEntries(), 3);
    step->SplitDuplicateTaskTimesheets();
    // Grouping by sheet id keeps the copies apart, as they share task 40 and period 50 with their
    // original. Sheet a keeps one entry for each of its two dates, and the two further entries get
    // a copy each.
    EXPECT_EQ(Rows("SELECT t.TaskId, t.ReportPeriodId, COUNT(*) FROM TimesheetEntry e, "
                   "TaskTimesheet t WHERE e.TaskTimesheetId = t.Id GROUP BY t.Id, t.TaskId, "
                   "t.ReportPeriodId ORDER BY t.TaskId, t.Id"),
              (Lines{"40\t50\t2", "40\t50\t1", "40\t50\t1", "41\t51\t2"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TimesheetEntry WHERE TaskTimesheetId = " + a), Lines{"2"});
    // Nothing is left to split, so a second run would find no work.
    EXPECT_EQ(step->CountDuplicateTaskTimesheetEntries(), 0);
}

TEST_P(DbConversion, ADuplicateEntryOfAMissingTaskTimesheetStopsTheRepair) {
    // No sheet 99 exists, so there is no row from which a copy could be made for the second entry.
    Sql("INSERT INTO TimesheetEntry VALUES (1, 99, '2006-03-01'), (2, 99, '2006-03-01')");
    try {
        step->SplitDuplicateTaskTimesheets();
        FAIL();
    } catch (const VMigratorException& e) {
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "TimesheetEntry belongs to non-existant TaskTimesheet.");
    } catch (const VException& e) {
        // Another error of the library fails the test with its own text instead of an uncaught
        // exception.
        ADD_FAILURE() << Vantrel::WideToUtf8(e.GetMessage()).GetText();
    }
}

TEST_P(DbConversion, CurrencySymbolsAreFilledAndNumbered) {
    Sql("INSERT INTO CurrencyInfo VALUES (1, '$', 'US Dollar'), (2, '$', 'Canadian Dollar'), "
        "(3, '$', 'Australian Dollar'), (4, '', 'Peso'), (5, ' ', 'Rand'), (6, NULL, 'euro'), "
        "(7, 'CHF', 'Swiss Franc')");
    // Missing symbols are filled first and then numbered with the rest: Peso gets SYM and Rand,
    // with a blank one, SYM(2). The first holder of "$" keeps it. The currency named euro gets its
    // own sign instead of SYM.
    step->MakeCurrencySymbolsUnique();
    EXPECT_EQ(
        Rows("SELECT Id, Symbol FROM CurrencyInfo ORDER BY Id"),
        (Lines{"1\t$", "2\t$(2)", "3\t$(3)", "4\tSYM", "5\tSYM(2)", "6\t\xe2\x82\xac", "7\tCHF"}));
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("Converted duplicate symbol for \"Australian Dollar\" to \"$(3)\" in "
                          "CurrencyInfo"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("Converted duplicate symbol for \"Rand\" to \"SYM(2)\""),
              std::string::npos);
}

// A symbol filled in meets a stored one that sorts apart from it, an empty symbol sorts apart
// from a missing one on one product, or a number is already some currency's symbol: every
// currency still ends with a symbol of its own.
TEST_P(DbConversion, CurrencySymbolsEndDistinctWhereverTheySort) {
    struct Case {
        const char* rows;
        Lines symbols;
        const char* logged;
    };
    // In the first two rows a filled-in SYM collides with a stored or another filled-in one, and
    // the higher id takes the number. In the third, "$(2)" already belongs to Old Dollar, so
    // Canadian Dollar moves on to "$(3)".
    const Case cases[] = {
        {"(1, '', 'Peso'), (2, 'SYM', 'Old Peso'), (3, '$', 'Dollar')",
         {"1\tSYM", "2\tSYM(2)", "3\t$"},
         "Converted duplicate symbol for \"Old Peso\" to \"SYM(2)\" in CurrencyInfo"},
        {"(1, '', 'Peso'), (2, '$', 'Dollar'), (3, NULL, 'Rand')",
         {"1\tSYM", "2\t$", "3\tSYM(2)"},
         "Converted duplicate symbol for \"Rand\" to \"SYM(2)\" in CurrencyInfo"},
        {"(1, '$', 'US Dollar'), (2, '$', 'Canadian Dollar'), (3, '$(2)', 'Old Dollar')",
         {"1\t$", "2\t$(3)", "3\t$(2)"},
         "Converted duplicate symbol for \"Canadian Dollar\" to \"$(3)\" in CurrencyInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The cases reuse the ids 1 to 3, so the rows of the round before have to go first.
        Sql("DELETE FROM CurrencyInfo");
        Sql(std::string("INSERT INTO CurrencyInfo VALUES ") + c.rows);
        step->MakeCurrencySymbolsUnique();
        EXPECT_EQ(Rows("SELECT Id, Symbol FROM CurrencyInfo ORDER BY Id"), c.symbols);
        // DISTINCT leaves NULL out, so the difference is above 0 for a symbol held twice and for a
        // missing one: three rows with one NULL give 3 - 2 = 1.
        EXPECT_EQ(Rows("SELECT COUNT(*) - COUNT(DISTINCT Symbol) FROM CurrencyInfo"), (Lines{"0"}));
        const std::string logged = log.Text();
        // The three cases name different currencies, so a line logged in an earlier round cannot
        // satisfy a later one.
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
}

INSTANTIATE_LIVE(DbConversion);

} // namespace
