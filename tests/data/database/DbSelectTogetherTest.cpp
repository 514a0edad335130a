// Several row sets read at once, on live SQLite and PostgreSQL databases: each gets what its
// own select gives (a procedure view's among them), whether the product sends them together
// (PostgreSQL, by statements it prepares once a session) or one after the other; a read that fails
// leaves the transaction going, with its writes, and the reads after it work.
#include "DbFixture.h"

#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

std::u16string Decimal(int value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Every value of every row, in order, as text: what two reads are compared by.
std::u16string Listed(const VSQLRowSet& rows) {
    std::u16string out;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& row = rows.GetRow(r);
        for (int f = 0; f < row.GetFieldCount(); ++f) {
            const VSQLDatum& value = row.GetFieldAt(f);
            out += value.IsNull() ? std::u16string(u"null") : value.ValueString().GetText();
            out += u'|';
        }
        out += u'\n';
    }
    return out;
}

} // namespace

class SelectTogether : public LiveDatabase {
protected:
    void SetUp() override {
        LiveDatabase::SetUp();
        if (IsSkipped())
            return;
        // Entries of two lines on three days, one comment with a quote in it.
        const char16_t* comments[] = {u"'it''s'", u"NULL", u"'plain'"};
        for (int id = 1; id <= 6; ++id)
            company->Direct().Exec(
                u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, "
                u"RowPosition, Comments) VALUES (" +
                Decimal(id) + u", " + Decimal(id % 2 == 0 ? 7 : 8) + u", '2026-06-0" +
                Decimal(1 + id % 2) + u"', " + Decimal(id) + u".5, 0, " + comments[id % 3] + u")");
    }

    const VSQLQuery ofLine =
        WhereEqual(u"TaskTimesheetId", VSQLReference::VSQLReferenceFromValue(7));
    const VSQLQuery fromTheSecond =
        WhereAnd(WhereGreaterEqual(u"EntryDate", VSQLDate::VSQLDateFromValue(sql_date(2026, 6, 2))),
                 WhereEqual(u"Comments", VSQLChar::VSQLCharFromValue(u"it's")));
    const VSQLQuery ofNoLine =
        WhereEqual(u"TaskTimesheetId", VSQLReference::VSQLReferenceFromValue(99));
    const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});

    // PostgreSQL: the selects that the session of the test's connection prepared for joint
    // reads.
    String PreparedTogether() {
        VSQLRowSet prepared(db, u"TimesheetEntry");
        db->SelectManual(prepared,
                         String(u"SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE "
                                u"'zq\\_together\\_%'"),
                         0, -1, {});
        return prepared.GetRowCount() == 1 ? prepared.GetRow(0).GetFieldAt(0).ValueString()
                                           : String(u"no count");
    }
};

// Three reads of one table (one of a few columns, one that finds nothing): each row set holds
// what its own select gives, read again the same; on PostgreSQL the session prepared each
// select once, whatever its values.
TEST_P(SelectTogether, EachRowSetGetsWhatItsOwnSelectGives) {
    VSQLRowSet line(db, u"TimesheetEntry");
    VSQLRowSet quoted(db, u"TimesheetEntry", VSQLFieldList::OfNames({u"Id", u"Comments"}));
    VSQLRowSet none(db, u"TimesheetEntry");
    VSQLRowSet lineAlone(db, u"TimesheetEntry");
    VSQLRowSet quotedAlone(db, u"TimesheetEntry", VSQLFieldList::OfNames({u"Id", u"Comments"}));
    lineAlone.Select(ofLine, &byId);
    quotedAlone.Select(fromTheSecond, &byId);
    ASSERT_EQ(lineAlone.GetRowCount(), 3);
    ASSERT_EQ(quotedAlone.GetRowCount(), 1);

    VSQLTransaction transaction(db); // one connection for the whole test
    const ISQLDatabase::TogetherSelect reads[] = {
        {&line, &ofLine, &byId}, {&quoted, &fromTheSecond, &byId}, {&none, &ofNoLine, nullptr}};
    for (int round = 0; round < 2; ++round) {
        db->SelectTogether(reads);
        EXPECT_EQ(Listed(line), Listed(lineAlone)) << "round " << round;
        EXPECT_EQ(Listed(quoted), Listed(quotedAlone)) << "round " << round;
        EXPECT_EQ(none.GetRowCount(), 0) << "round " << round;
        EXPECT_EQ(quoted.GetRow(0).GetField(u"Comments").ValueString(), String(u"it's"));
    }
    EXPECT_EQ(db->ReadsTogether(), GetParam() == Product::PostgreSQL);
    // The first and the last read are one select with other values.
    if (GetParam() == Product::PostgreSQL) {
        EXPECT_EQ(PreparedTogether(), String(u"2"));
    }
    transaction.Commit();
}

// A procedure view that runs as a select of the product goes with the others: its rows are
// those it gives read alone; on PostgreSQL it is read in the same exchange, by a statement the
// session prepared.
TEST_P(SelectTogether, AProcedureViewRunAsASelectGoesAlong) {
    for (const int id : {10, 11, 12})
        company->Direct().Exec(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, "
                               u"ParentId, SortOrder, ToolTip) VALUES (" +
                               Decimal(id) + u", 1, 'Action" + Decimal(id) + u"', '', 0, '', '')");
    for (const char16_t* grant : {u"1, 10", u"1, 11", u"2, 11", u"2, 12", u"3, 10"})
        company->Direct().Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (" +
                               std::u16string(grant) + u")");
    for (const char16_t* role : {u"5, 1", u"5, 2", u"6, 3"})
        company->Direct().Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (" +
                               std::u16string(role) + u")");
    const VSQLQuery ofUser = WhereEqual(u"UserId", VSQLInt::VSQLIntFromValue(5));
    VSQLRowSet alone(db, u"ActionsByUserRoles");
    alone.Select(ofUser);
    ASSERT_EQ(alone.GetRowCount(), 3);

    VSQLTransaction transaction(db);
    VSQLRowSet line(db, u"TimesheetEntry");
    VSQLRowSet actions(db, u"ActionsByUserRoles");
    const ISQLDatabase::TogetherSelect reads[] = {{&line, &ofLine, &byId},
                                                  {&actions, &ofUser, nullptr}};
    db->SelectTogether(reads);
    EXPECT_EQ(line.GetRowCount(), 3);
    EXPECT_EQ(Listed(actions), Listed(alone));
    if (GetParam() == Product::PostgreSQL) {
        EXPECT_EQ(PreparedTogether(), String(u"2"));
    }
    transaction.Commit();
}

// A read of a table that is gone fails the whole read, after a write of the transaction: the
// write stays and commits, and reads together after it work.
TEST_P(SelectTogether, AFailedReadLeavesTheTransactionAndTheReadsAfterIt) {
    company->Direct().Exec(u"DROP TABLE PayrollRateAdjustment");
    VSQLRowSet line(db, u"TimesheetEntry");
    VSQLRowSet gone(db, u"PayrollRateAdjustment");
    VSQLRowSet quoted(db, u"TimesheetEntry");
    {
        VSQLTransaction transaction(db);
        VSQLRowSet change(db, u"TimesheetEntry", VSQLFieldList::OfNames({u"Duration"}));
        change.AddRow()->GetField(u"Duration").SetValue(sql_numeric(9.0));
        EXPECT_EQ(db->UpdateWhere(change.GetRow(0),
                                  WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(1))),
                  1);

        const ISQLDatabase::TogetherSelect failing[] = {{&line, &ofLine, &byId},
                                                        {&gone, nullptr, nullptr}};
        EXPECT_ANY_THROW(db->SelectTogether(failing));
        const ISQLDatabase::TogetherSelect reads[] = {{&line, &ofLine, &byId},
                                                      {&quoted, &fromTheSecond, &byId}};
        db->SelectTogether(reads);
        EXPECT_EQ(line.GetRowCount(), 3);
        EXPECT_EQ(quoted.GetRowCount(), 1);
        transaction.Commit();
    }
    EXPECT_EQ(company->Direct().Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE Id = 1 AND "
                                     u"Duration = 9"),
              1);
}

INSTANTIATE_LIVE(SelectTogether);
