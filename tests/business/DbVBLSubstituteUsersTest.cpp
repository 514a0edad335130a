// The substitute rows on both products: a substitution holds from its first to its last day,
// a row is read and written only as its owner's, and a save joins the caller's transaction.
#include "business/UserDbFixture.h"
#include "business/people/VBLSubstituteUsers.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <vector>

// Saves substitution rows through the static calls of VBLSubstituteUsers and checks what the
// queries then answer. SetUp creates three users whose Ids the helpers and tests share, so
// Expenses is only useful once SetUp has run. A test hands a VBLSubstitution to Save with an owner
// and a row Id, where 0 asks for a new row and another Id edits that row. The result is checked
// through FindActive, ActingFor, IsOwnRow and Overlaps, or by reading the bits back with Stored.
class DbVBLSubstituteUsers : public UserDb {
protected:
    void SetUp() override {
        UserDb::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // users would still be saved with no database set up for them.
        if (IsSkipped())
            return;
        owner = SavedUser(u"Owner").GetIdValue();
        substitute = SavedUser(u"Stand").GetIdValue();
        other = SavedUser(u"Other").GetIdValue();
    }
    static VSQLDatum Day(int year, int month, int day) {
        return VSQLDate::VSQLDateFromValue(sql_date(year, month, day));
    }
    // Expenses only, with every notice, from start to end.
    VBLSubstitution Expenses(const VSQLDatum& start, const VSQLDatum& end) {
        VBLSubstitution substitution;
        substitution.substituteId = substitute;
        substitution.start = start;
        substitution.end = end;
        substitution.access.expense = true;
        substitution.notify = {true, true, true, true};
        return substitution;
    }
    // The highest Id stands for the row just saved, so call this right after the Save that added
    // it.
    uint32_t LastRow() {
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM SubstituteUsers"));
    }
    // The stored row: "user substitute access-bits notify-bits".
    std::string Stored(uint32_t id) {
        VSQLRowSet rows(proxies[1].get(), u"SubstituteUsers");
        rows.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(id)));
        // A missing row becomes a text that no stored row can produce, so the comparison fails
        // cleanly and GetRow(0) is not reached.
        if (rows.GetRowCount() != 1)
            return "<none>";
        const Row& row = rows.GetRow(0);
        std::string text = std::to_string(row.GetField(u"UserId").Value()) + " " +
                           std::to_string(row.GetField(u"SubstituteUserId").Value()) + " ";
        // The column order fixes the digits: four for access, then four for notices. Expense
        // access with every notice reads 01001111.
        for (const char16_t* bit :
             {u"TimesheetAccess", u"ExpenseAccess", u"ApprovalsAccess", u"FullAccess",
              u"TimesheetNotify", u"ExpenseNotify", u"ApprovalsNotify", u"FullNotify"})
            text += row.GetField(bit).ValueBit() ? '1' : '0';
        return text;
    }

    uint32_t owner = 0;
    uint32_t substitute = 0;
    uint32_t other = 0;
};

TEST_P(DbVBLSubstituteUsers, ASubstitutionHoldsFromItsFirstToItsLastDay) {
    VBLSubstituteUsers::Save(*udb, owner, 0, Expenses(Day(2026, 3, 10), Day(2026, 3, 20)));
    // This range starts the day after the owner's ends, so on 21 March the substitute passes from
    // one user to the other without a gap or a shared day.
    VBLSubstitution approvals = Expenses(Day(2026, 3, 21), VSQLDatum::MaxDate());
    approvals.access = {false, false, true, false};
    VBLSubstituteUsers::Save(*udb, other, 0, approvals);

    const struct {
        sql_date day;
        bool forOwner;
        std::vector<uint32_t> actingFor;
    } cases[] = {{sql_date(2026, 3, 9), false, {}},
                 {sql_date(2026, 3, 10), true, {owner}},
                 {sql_date(2026, 3, 20), true, {owner}},
                 {sql_date(2026, 3, 21), false, {other}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.Day());
        // A new grant for each case keeps the rights found on one day from showing up on the next,
        // where FindActive may find nothing.
        VBLSubstituteGrant grant;
        EXPECT_EQ(c.forOwner,
                  VBLSubstituteUsers::FindActive(*udb, owner, substitute, c.day, grant));
        EXPECT_EQ(c.forOwner, grant.expense);
        EXPECT_FALSE(grant.timesheet || grant.approvals || grant.full) << "notices grant nothing";
        EXPECT_EQ(c.actingFor, VBLSubstituteUsers::ActingFor(*udb, substitute, c.day));
    }
    VBLSubstituteGrant grant;
    EXPECT_FALSE(
        VBLSubstituteUsers::FindActive(*udb, substitute, owner, sql_date(2026, 3, 12), grant))
        << "the substitution runs one way";
    EXPECT_TRUE(VBLSubstituteUsers::ActingFor(*udb, owner, sql_date(2026, 3, 12)).empty());
}

TEST_P(DbVBLSubstituteUsers, ARowIsReadAndWrittenOnlyAsItsOwners) {
    VBLSubstituteUsers::Save(*udb, owner, 0, Expenses(Day(2026, 3, 10), Day(2026, 3, 20)));
    const uint32_t id = LastRow();
    const std::string saved = Stored(id);
    EXPECT_EQ(std::to_string(owner) + " " + std::to_string(substitute) + " 01001111", saved);
    EXPECT_TRUE(VBLSubstituteUsers::IsOwnRow(*udb, owner, id));
    EXPECT_FALSE(VBLSubstituteUsers::IsOwnRow(*udb, other, id));
    EXPECT_FALSE(VBLSubstituteUsers::IsOwnRow(*udb, owner, 0));

    VBLSubstitution changed = Expenses(Day(2026, 3, 10), Day(2026, 3, 20));
    changed.access = {true, false, false, false};
    changed.notify = {};
    VBLSubstituteUsers::Save(*udb, other, id, changed);
    EXPECT_EQ(saved, Stored(id)) << "another user's row stays as it is";
    VBLSubstituteUsers::Save(*udb, owner, id, changed);
    EXPECT_EQ(std::to_string(owner) + " " + std::to_string(substitute) + " 10000000", Stored(id));
    EXPECT_EQ(id, LastRow()) << "an edit adds no row";

    // Ranges that share a day overlap, the edited row aside, and only among one user's rows.
    const VBLSubstitution touching = Expenses(Day(2026, 3, 20), Day(2026, 3, 25));
    // The stored range ends on 20 March and this one starts that day, so they overlap. The last
    // argument names the row to ignore, with 0 ignoring none.
    EXPECT_TRUE(VBLSubstituteUsers::Overlaps(*udb, owner, touching, 0));
    EXPECT_FALSE(VBLSubstituteUsers::Overlaps(*udb, owner, touching, id));
    EXPECT_FALSE(VBLSubstituteUsers::Overlaps(*udb, other, touching, 0));
    EXPECT_FALSE(
        VBLSubstituteUsers::Overlaps(*udb, owner, Expenses(Day(2026, 3, 21), Day(2026, 3, 25)), 0));
}

TEST_P(DbVBLSubstituteUsers, ASaveJoinsTheCallersTransaction) {
    {
        VSQLTransaction outer(udb);
        // A Save that committed on its own would leave one row behind after the outer scope ends.
        VBLSubstituteUsers::Save(*udb, owner, 0, Expenses(Day(2026, 3, 10), Day(2026, 3, 20)));
        // No commit: the outer scope rolls the save back.
    }
    EXPECT_EQ(0, CountRows(u"SubstituteUsers"));
}

INSTANTIATE_BUSINESS_DB(DbVBLSubstituteUsers);
