// Rows updated by their keys at once, on live SQLite and PostgreSQL databases: each stored row
// takes its own row's values, stored exactly as a row-by-row update stores them.
#include "DbFixture.h"

#include "base/Exception.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

std::u16string Decimal(int value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// The values an entry is given: every kind of column the entries hold, nulls among them.
struct Entry {
    int day; // of June 2026
    double hours;
    const char16_t* comment; // null for none
    int timeIn;              // hour of the day, or -1 for none
    int reportable;          // -1 for none
};

} // namespace

class UpdateEach : public LiveDatabase {
protected:
    // Stored entries with these Ids, one hour on 1 June each.
    void InsertEntries(std::initializer_list<int> ids) {
        for (int id : ids)
            company->Direct().Exec(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, "
                                   u"Duration, RowPosition) VALUES (" +
                                   Decimal(id) + u", 5, '2026-06-01', 1, 0)");
    }
    static void Fill(Row& row, int id, const Entry& entry) {
        row.GetField(u"Id").SetValue(static_cast<uint32_t>(id));
        row.GetField(u"TaskTimesheetId").SetValue(7u);
        row.GetField(u"EntryDate").SetValue(sql_date(2026, 6, entry.day));
        row.GetField(u"Duration").SetValue(sql_numeric(entry.hours));
        if (entry.comment)
            row.GetField(u"Comments").SetValue(entry.comment);
        if (entry.timeIn >= 0)
            row.GetField(u"TimeIn").SetValue(sql_time(entry.timeIn, 30, 0));
        row.GetField(u"RowPosition").SetValue(static_cast<int32_t>(entry.day));
        row.GetField(u"Info1").SetValue(u"x");
        if (entry.reportable >= 0)
            row.GetField(u"IsReportable").SetValue(static_cast<uint32_t>(entry.reportable));
    }
    // Whether two stored entries hold the same of every column (nulls alike), as stored.
    bool StoredAlike(int a, int b) {
        std::u16string same;
        for (const char16_t* column :
             {u"TaskTimesheetId", u"EntryDate", u"Duration", u"TimeIn", u"TimeOut", u"Comments",
              u"RowPosition", u"Info1", u"Info2", u"IsReportable"}) {
            const std::u16string c(column);
            same += u" AND (a." + c + u" = b." + c + u" OR (a." + c + u" IS NULL AND b." + c +
                    u" IS NULL))";
            if (GetParam() == Product::SQLite)
                same += u" AND typeof(a." + c + u") = typeof(b." + c + u")";
        }
        return company->Direct().Exec(u"SELECT COUNT(*) FROM TimesheetEntry a, TimesheetEntry b "
                                      u"WHERE a.Id = " +
                                      Decimal(a) + u" AND b.Id = " + Decimal(b) + same) == 1;
    }
    long long Sql(const std::u16string& text) { return company->Direct().Exec(text); }
};

// Rows in any order, one whose key is not stored: each stored row takes its own row's values,
// byte for byte what UpdateWhere on its key stores; rows not named keep theirs. A single row
// takes the one-row statement; a key posted twice keeps its last row's values.
TEST_P(UpdateEach, EachStoredRowTakesItsRowsValuesAsAnUpdateByItsKeyWould) {
    const Entry entries[] = {
        {2, 1.25, u"it's done; -- \"quoted\"", 9, 1},
        {3, 0, nullptr, -1, -1},
        {30, 7.5, u"Grüße aus 北京", -1, 0},
    };
    InsertEntries({1, 2, 3, 4, 11, 12, 13});
    VSQLRowSet rows(db, u"TimesheetEntry");
    Fill(*rows.AddRow(), 3, entries[2]);
    Fill(*rows.AddRow(), 1, entries[1]);
    Fill(*rows.AddRow(), 9, entries[0]);
    Fill(*rows.AddRow(), 2, entries[0]);
    EXPECT_EQ(3, db->UpdateEach(rows));
    for (int i = 0; i < 3; ++i) {
        VSQLRowSet one(db, u"TimesheetEntry");
        Row& row = *one.AddRow();
        Fill(row, 11 + i, entries[i]);
        EXPECT_EQ(1, db->UpdateWhere(row, WhereEqual(u"Id", row.GetField(u"Id"))));
    }
    EXPECT_TRUE(StoredAlike(2, 11));
    EXPECT_TRUE(StoredAlike(1, 12));
    EXPECT_TRUE(StoredAlike(3, 13));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Id = 4 AND Duration = 1 AND "
                  u"TaskTimesheetId = 5"),
              1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Id = 9"), 0);
    // Found by their days as the load finds them: 1, 2, 11 and 12.
    VSQLRowSet june(proxies[1].get(), u"TimesheetEntry");
    june.Select(WhereAnd(WhereGreaterEqual(u"EntryDate", VSQLDate(2026, 6, 2)),
                         WhereLessEqual(u"EntryDate", VSQLDate(2026, 6, 3))));
    EXPECT_EQ(june.GetRowCount(), 4);

    VSQLRowSet single(db, u"TimesheetEntry");
    Fill(*single.AddRow(), 4, entries[2]);
    EXPECT_EQ(1, db->UpdateEach(single));
    EXPECT_TRUE(StoredAlike(4, 13));
    VSQLRowSet twice(db, u"TimesheetEntry");
    Fill(*twice.AddRow(), 2, entries[2]);
    Fill(*twice.AddRow(), 1, entries[0]);
    Fill(*twice.AddRow(), 2, entries[1]);
    EXPECT_EQ(3, db->UpdateEach(twice)) << "the row posted twice changes twice";
    EXPECT_TRUE(StoredAlike(2, 12));
    EXPECT_TRUE(StoredAlike(1, 11));
    VSQLRowSet none(db, u"TimesheetEntry");
    EXPECT_EQ(0, db->UpdateEach(none));
}

// A column is written as one value only where every row gives exactly that value: texts that
// differ only in case stay each row's own.
TEST_P(UpdateEach, TextsThatDifferOnlyInCaseStayEachRowsOwn) {
    InsertEntries({1, 2});
    VSQLRowSet updates(db, u"TimesheetEntry");
    Fill(*updates.AddRow(), 1, Entry{2, 1, u"Review", -1, -1});
    Fill(*updates.AddRow(), 2, Entry{2, 1, u"review", -1, -1});
    EXPECT_EQ(2, db->UpdateEach(updates));
    // Compared with case: SQLite's text columns ignore it unless told.
    const std::u16string comments =
        GetParam() == Product::SQLite ? u"Comments COLLATE BINARY" : u"Comments";
    EXPECT_EQ(
        Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Id = 1 AND " + comments + u" = 'Review'"),
        1);
    EXPECT_EQ(
        Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Id = 2 AND " + comments + u" = 'review'"),
        1);
}

// Rows that give a column the same value share it, the others keep their own: a column of two
// values over six rows, one of them given by a single row.
TEST_P(UpdateEach, RowsGivingTheSameValueShareItAndTheOthersKeepTheirOwn) {
    InsertEntries({1, 2, 3, 4, 5, 6});
    VSQLRowSet updates(db, u"TimesheetEntry");
    for (int id = 1; id <= 6; ++id)
        Fill(*updates.AddRow(), id, Entry{id == 4 ? 9 : 2, id % 2 ? 1.5 : 4, nullptr, -1, -1});
    EXPECT_EQ(6, db->UpdateEach(updates));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Duration = 1.5 AND Id IN (1, 3, 5)"),
              3);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Duration = 4 AND Id IN (2, 4, 6)"),
              3);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE RowPosition = 9 AND Id = 4"), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE RowPosition = 2"), 5);
}

// Savers rewriting overlapping rows at once, each listing them in an order of its own: none
// fails (a deadlock between them would surface here or cost a replay), and every row ends
// with the values of one whole statement.
TEST_P(UpdateEach, ConcurrentUpdatesOfOverlappingRowsAllSucceed) {
    constexpr int kRows = 12;
    constexpr int kThreads = 6;
    constexpr int kRounds = 10;
    for (int id = 1; id <= kRows; ++id)
        InsertEntries({id});
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::mt19937> randoms;
    for (int i = 0; i < kThreads; ++i) {
        randoms.emplace_back(static_cast<unsigned>(i));
        for (int id = 1; id <= kRows; ++id)
            ids[static_cast<size_t>(i)].push_back(id);
    }
    EXPECT_EQ(0, FailedConcurrentRounds(kThreads, kRounds, [&](int i, int round) {
                  const size_t at = static_cast<size_t>(i);
                  std::shuffle(ids[at].begin(), ids[at].end(), randoms[at]);
                  VSQLRowSet rows(proxies[at].get(), u"TimesheetEntry");
                  for (int id : ids[at])
                      Fill(*rows.AddRow(), id, Entry{1 + i, 1.0 + round, nullptr, -1, -1});
                  return proxies[at]->UpdateEach(rows) == kRows;
              }));
    EXPECT_EQ(Sql(u"SELECT COUNT(DISTINCT RowPosition * 100 + Duration) FROM TimesheetEntry"), 1)
        << "every row written by the same statement last";
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Duration = " + Decimal(kRounds)),
              kRows);
}

// PostgreSQL keeps a rewrite that recurs, as a save's rewrite of its rows does with other
// values: each run, the first of its transaction's writes or after another one (as in a save),
// stores its own values, and the connection holds one statement for it, prepared once and run
// by its name (the server's own list of the connection's prepared statements tells).
TEST_P(UpdateEach, ARewriteThatRecursIsPreparedOnceAndEachRunStoresItsOwnValues) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "the server's list of prepared statements is PostgreSQL's";
    InsertEntries({1, 2, 3, 4});
    constexpr int kRuns = 8;
    for (int run = 0; run < kRuns; ++run) {
        {
            VSQLTransaction transaction(db);
            if (run % 2 == 1)
                db->DeleteWhere(u"TimesheetEntry",
                                WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(99)));
            VSQLRowSet rows(db, u"TimesheetEntry");
            for (int id = 1; id <= 4; ++id)
                Fill(*rows.AddRow(), id, Entry{2, (id % 2 ? 1.0 : 0.5) + run, nullptr, -1, -1});
            ASSERT_EQ(4, db->UpdateEach(rows));
            transaction.Commit();
        }
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimesheetEntry WHERE (Id IN (1, 3) AND Duration = " +
                      Decimal(run) + u" + 1) OR (Id IN (2, 4) AND Duration = " + Decimal(run) +
                      u" + 0.5)"),
                  4)
            << "run " << run;
    }
    VSQLRowSet prepared;
    db->SelectManual(
        prepared,
        Vantrel::String(u"SELECT CAST(generic_plans + custom_plans AS VARCHAR) FROM "
                        u"pg_prepared_statements WHERE statement LIKE '%UPDATE TimesheetEntry%'"),
        0, -1, {});
    ASSERT_EQ(1, prepared.GetRowCount()) << "one statement kept for the rewrite";
    // The first run goes with its values written in; every later one by the statement's name.
    EXPECT_EQ(u"7", prepared.GetRow(0).GetFieldAt(0).ValueString().GetView());
}

TEST_P(UpdateEach, TheKeyMustBeOneColumnThatIsNotAText) {
    VSQLFieldList fields;
    fields.AddField(u"Name");
    VSQLRowSet rows(db, u"Role", fields);
    rows.AddRow()->GetField(u"Name").SetValue(u"1");
    try {
        db->UpdateEach(rows);
        ADD_FAILURE() << "rows without a key were written";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(SQL_ERROR_NOT_ALLOWED, e.GetCode());
    }
}

INSTANTIATE_LIVE(UpdateEach);
