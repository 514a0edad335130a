// Additions in place: every matching row's numeric columns grow by the row's values in one
// statement, or each row's by its own values, on live SQLite and PostgreSQL databases.
#include "DbFixture.h"

#include "base/Exception.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

class AddToWhere : public LiveDatabase {
protected:
    // A client share of a project: (project, unit, percentage or none).
    void InsertShare(uint32_t project, uint32_t unit, const double* percentage) {
        VSQLRowSet rows(db, u"ProjectClient");
        Row& row = *rows.AddRow();
        row.GetField(u"ProjectId").SetValue(project);
        row.GetField(u"UnitId").SetValue(unit);
        if (percentage)
            row.GetField(u"BillingPercentage").SetValue(sql_numeric(*percentage));
        rows.Insert();
    }
    double Share(uint32_t project, uint32_t unit) {
        VSQLRowSet rows(proxies[1].get(), u"ProjectClient");
        rows.Select(
            WhereAnd(WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(project)),
                     WhereEqual(u"UnitId", VSQLReference::VSQLReferenceFromValue(unit))));
        return rows.GetRow(0).GetField(u"BillingPercentage").ValueNumeric().Value();
    }
};

TEST_P(AddToWhere, AddsToEveryMatchingRowANullCountingAsZero) {
    const double forty = 40.5;
    InsertShare(1, 1, &forty);
    InsertShare(1, 2, nullptr);
    InsertShare(2, 1, &forty);
    VSQLFieldList fields;
    fields.AddField(u"BillingPercentage");
    VSQLRowSet rows(db, u"ProjectClient", fields);
    Row& amount = *rows.AddRow();
    amount.GetField(u"BillingPercentage").SetValue(sql_numeric(-0.25));
    EXPECT_EQ(2, db->AddToWhere(
                     amount, WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(1))));
    EXPECT_EQ(40.25, Share(1, 1));
    EXPECT_EQ(-0.25, Share(1, 2));
    EXPECT_EQ(40.5, Share(2, 1));
    EXPECT_EQ(0, db->AddToWhere(
                     amount, WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(9))));
}

TEST_P(AddToWhere, OnlyNumericColumnsCanBeAddedTo) {
    VSQLFieldList fields;
    fields.AddField(u"Name");
    VSQLRowSet rows(db, u"Role", fields);
    Row& row = *rows.AddRow();
    row.GetField(u"Name").SetValue(u"1");
    try {
        db->AddToWhere(row, WhereIsNotNull(u"Id"));
        ADD_FAILURE() << "a text column was added to";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(SQL_ERROR_NOT_ALLOWED, e.GetCode());
    }
}

INSTANTIATE_LIVE(AddToWhere);

class AddToEach : public LiveDatabase {
protected:
    // A task with its hours.
    void InsertTask(int id, const char16_t* hours, const char16_t* rolledUp) {
        company->Direct().Exec(
            u"INSERT INTO Task (Id, ProjectId, Name, TimeEntryAllowed, ActualHours, "
            u"ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
            u"ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
            u"ApprovalRequired, HierarchyTaskName) VALUES (" +
            std::u16string(Decimal(id)) + u", 1, 'Build', 1, " + hours + u", " + rolledUp +
            u", '2000-01-01', '2100-01-01', '2000-01-01', '2100-01-01', 0, 0, 1, 0, 0, 'Build')");
    }
    static std::u16string Decimal(int value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }
    // A column of a task in hundredths.
    long long Hundredths(int id, const char16_t* column) {
        return company->Direct().Exec(u"SELECT CAST(ROUND(" + std::u16string(column) +
                                      u" * 100) AS INTEGER) FROM Task WHERE Id = " + Decimal(id));
    }
    // The amounts to add, a row per task (a null amount given as a negative one).
    static void AddAmounts(VSQLRowSet& rows, int id, double hours, double rolledUp) {
        Row& row = *rows.AddRow();
        row.GetField(u"Id").SetValue(static_cast<uint32_t>(id));
        if (hours >= 0)
            row.GetField(u"ActualHours").SetValue(sql_numeric(hours));
        if (rolledUp >= 0)
            row.GetField(u"ActualHours_RU").SetValue(sql_numeric(rolledUp));
    }
    static VSQLFieldList Hours() {
        VSQLFieldList fields;
        fields.AddField(u"Id");
        fields.AddField(u"ActualHours");
        fields.AddField(u"ActualHours_RU");
        return fields;
    }
};

// Each row's amounts go to its own task whatever order the rows come in; a null amount leaves
// its column alone, a key with no row changes nothing. The same with
// a single row, which takes the one-row statement.
TEST_P(AddToEach, AddsEachRowsAmountsToTheRowWithItsKey) {
    InsertTask(1, u"1.5", u"4");
    InsertTask(2, u"0", u"0");
    InsertTask(3, u"2", u"2");
    VSQLRowSet rows(db, u"Task", Hours());
    AddAmounts(rows, 3, 1, 1.25);
    AddAmounts(rows, 1, -1, 2);
    AddAmounts(rows, 9, 1, 1);
    AddAmounts(rows, 2, 0.25, -1);
    EXPECT_EQ(3, db->AddToEach(rows));
    const struct {
        int id;
        long long hours, rolledUp;
    } expected[] = {{1, 150, 600}, {2, 25, 0}, {3, 300, 325}};
    for (const auto& task : expected) {
        EXPECT_EQ(task.hours, Hundredths(task.id, u"ActualHours")) << task.id;
        EXPECT_EQ(task.rolledUp, Hundredths(task.id, u"ActualHours_RU")) << task.id;
    }

    VSQLRowSet one(db, u"Task", Hours());
    AddAmounts(one, 2, -1, 0.5);
    EXPECT_EQ(1, db->AddToEach(one));
    EXPECT_EQ(25, Hundredths(2, u"ActualHours"));
    EXPECT_EQ(50, Hundredths(2, u"ActualHours_RU"));
    VSQLRowSet none(db, u"Task", Hours());
    AddAmounts(none, 1, -1, -1);
    EXPECT_EQ(0, db->AddToEach(none));
    EXPECT_EQ(600, Hundredths(1, u"ActualHours_RU"));
}

// Rows adding the same amount share it; a row without an amount for a column keeps that column
// even when every other row adds the same to it.
TEST_P(AddToEach, RowsAddingTheSameAmountShareItAndOthersKeepTheirColumn) {
    for (int id = 1; id <= 6; ++id)
        InsertTask(id, u"1", u"1");
    VSQLRowSet rows(db, u"Task", Hours());
    for (int id = 1; id <= 5; ++id)
        AddAmounts(rows, id, 0.5, id == 5 ? 2 : 0.25);
    AddAmounts(rows, 6, -1, 0.25);
    EXPECT_EQ(6, db->AddToEach(rows));
    for (int id = 1; id <= 6; ++id) {
        EXPECT_EQ(id == 6 ? 100 : 150, Hundredths(id, u"ActualHours")) << id;
        EXPECT_EQ(id == 5 ? 300 : 125, Hundredths(id, u"ActualHours_RU")) << id;
    }
}

// Savers of one project add to the same tasks at once, each listing them in an order of its
// own: every addition counts, and none fails (a deadlock between them would surface here or
// cost a replay).
TEST_P(AddToEach, ConcurrentAdditionsToOverlappingRowsAllCount) {
    constexpr int kTasks = 12;
    constexpr int kThreads = 6;
    constexpr int kRounds = 15;
    for (int t = 1; t <= kTasks; ++t)
        InsertTask(t, u"0", u"0");
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::mt19937> randoms;
    for (int i = 0; i < kThreads; ++i) {
        randoms.emplace_back(static_cast<unsigned>(i));
        for (int t = 1; t <= kTasks; ++t)
            ids[static_cast<size_t>(i)].push_back(t);
    }
    EXPECT_EQ(0, FailedConcurrentRounds(kThreads, kRounds, [&](int i, int) {
                  const size_t at = static_cast<size_t>(i);
                  std::shuffle(ids[at].begin(), ids[at].end(), randoms[at]);
                  VSQLRowSet rows(proxies[at].get(), u"Task", Hours());
                  for (int id : ids[at])
                      AddAmounts(rows, id, 1, 0.5);
                  return proxies[at]->AddToEach(rows) == kTasks;
              }));
    for (int t = 1; t <= kTasks; ++t) {
        EXPECT_EQ(kThreads * kRounds * 100, Hundredths(t, u"ActualHours")) << t;
        EXPECT_EQ(kThreads * kRounds * 50, Hundredths(t, u"ActualHours_RU")) << t;
    }
}

TEST_P(AddToEach, OnlyNumericColumnsCanBeAddedTo) {
    VSQLFieldList fields;
    fields.AddField(u"Id");
    fields.AddField(u"Name");
    VSQLRowSet rows(db, u"Role", fields);
    Row& row = *rows.AddRow();
    row.GetField(u"Id").SetValue(1u);
    row.GetField(u"Name").SetValue(u"1");
    try {
        db->AddToEach(rows);
        ADD_FAILURE() << "a text column was added to";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(SQL_ERROR_NOT_ALLOWED, e.GetCode());
    }
}

INSTANTIATE_LIVE(AddToEach);
