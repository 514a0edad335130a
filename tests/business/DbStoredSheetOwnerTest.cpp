// The owner of a stored sheet named by its Id, on both products.
#include "business/BusinessDbFixture.h"
#include "business/approval/StoredSheetOwner.h"

#include <gtest/gtest.h>

// Asks for the owner of a sheet by kind and Id and compares the answer with rows the fixture has
// just inserted. SetUp seeds two users and one sheet of each kind, and both it and the test stand
// aside when company is false.
class DbStoredSheetOwner : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
            u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', '', "
            u"'1899-12-31', '2100-01-01', '', 1), (5, 'Ed', 'Other', 0, '', '', '1899-12-31', "
            u"'2100-01-01', '', 1)");
        // A period of Olga's and an expense sheet of Ed's, whose Ids each name nothing in the
        // other table.
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
            u"Paid) VALUES (7, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        // The owners differ, 3 for the period and 5 for the expense, so a lookup that ignored the
        // kind would show.
        Sql(u"INSERT INTO Expense (Id, ApprovalStatus, UserId, UsersUnitId, ExpenseDate, "
            u"Description, SavedOn, Paid) VALUES (9, 0, 5, 1, '2026-06-02', 'Trip', "
            u"'2026-06-02 09:00:00', 0)");
    }
};

TEST_P(DbStoredSheetOwner, EachKindReadsItsOwnTableAndAMissingSheetHasNoOwner) {
    if (!company)
        GTEST_SKIP();
    struct Case {
        StoredSheet kind;
        uint32_t id;
        long long owner; // 0: none
    };
    // Ids 7 and 9 are each asked of both kinds: 7 gives owner 3 as a timesheet but none as an
    // expense sheet.
    const Case cases[] = {
        {StoredSheet::Timesheet, 7, 3},    {StoredSheet::ExpenseSheet, 9, 5},
        {StoredSheet::Timesheet, 9, 0},    {StoredSheet::ExpenseSheet, 7, 0},
        {StoredSheet::Timesheet, 4242, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " id " << c.id);
        const VSQLDatum owner =
            StoredSheetOwner(*db, c.kind, VSQLReference::VSQLReferenceFromValue(c.id));
        if (c.owner == 0) {
            EXPECT_TRUE(owner.IsNull());
        } else {
            // Value is read only once an owner is known to be there; a null ends the test here.
            ASSERT_FALSE(owner.IsNull());
            EXPECT_EQ(owner.Value(), static_cast<uint32_t>(c.owner));
        }
    }
}

INSTANTIATE_BUSINESS_DB(DbStoredSheetOwner);
