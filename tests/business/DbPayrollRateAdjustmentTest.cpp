// Payroll rate adjustments and their selection by user and dates, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/RefusalCheck.h"
#include "business/rules/VBLPayrollRateAdjustment.h"
#include "data/VSQLQuery.h"

// Saves rate adjustments through their business object, then checks them by reloading, by raw SQL
// and by counting table rows. The fixture's helpers add a row on a day of April 2026 and count the
// rows a user has left. Both tests end on such counts, so they depend on users 7 and 8 starting
// with no rows.
class DbPayrollRateAdjustment : public BusinessDb {
protected:
    uint32_t Add(uint32_t user, int day, double hours, double factor) {
        VBLPayrollRateAdjustment adjustment(db, Ref(user), D(2026, 4, day), hours, factor);
        adjustment.Save();
        return adjustment.GetId().Value();
    }
    int Rows(uint32_t user) {
        const VSQLQuery condition = WhereEqual(u"UserId", Ref(user));
        return CountRows(u"PayrollRateAdjustment", &condition);
    }
};

TEST_P(DbPayrollRateAdjustment, SavesAndReadsBackItsValues) {
    const uint32_t id = Add(7, 3, 1.5, 1.5);
    VBLPayrollRateAdjustment stored(db, Ref(id));
    EXPECT_EQ(7u, stored.GetUserId().Value());
    EXPECT_EQ(sql_date(2026, 4, 3), stored.GetEntryDate().ValueDate());
    EXPECT_DOUBLE_EQ(1.5, stored.GetHours());
    EXPECT_DOUBLE_EQ(1.5, stored.GetAdjustmentFactor());
    // An adjustment saved without a date takes today's.
    VBLPayrollRateAdjustment undated(db, Ref(7), NullDate(), 0, 1);
    undated.Save();
    VBLPayrollRateAdjustment reread(db, undated.GetId());
    // The fixed date holds only while the fixture keeps today at 16 March 2026.
    EXPECT_EQ(sql_date(2026, 3, 16), reread.GetEntryDate().ValueDate());
    EXPECT_DOUBLE_EQ(1.0, reread.GetAdjustmentFactor());

    // Saving a loaded adjustment that did not change writes nothing.
    EXPECT_DOUBLE_EQ(1.5, stored.GetHours());
    // The row changes behind the loaded object, which still holds 1.5; a write by Save would put
    // 1.5 back over the 4.
    Sql(u"UPDATE PayrollRateAdjustment SET Hours = 4 WHERE Id = " + Decimal(id));
    stored.Save();
    VBLPayrollRateAdjustment after(db, Ref(id));
    EXPECT_DOUBLE_EQ(4.0, after.GetHours());

    after.Delete();
    EXPECT_TRUE(after.IsNull());
    ExpectRefused([&] { VBLPayrollRateAdjustment(db, Ref(id)).GetHours(); }, 600,
                  u"VBLPayrollRateAdjustment::Load - Record does not exist.");
    // Deleting a new adjustment does nothing.
    VBLPayrollRateAdjustment fresh(db, Ref(7), D(2026, 4, 1), 1, 2);
    fresh.Delete();
    // Only the undated row is left: the first was deleted and the fresh one was never saved.
    EXPECT_EQ(1, Rows(7));
}

TEST_P(DbPayrollRateAdjustment, SetSelectsByUserAndInclusiveDatesAndDeletesThem) {
    const uint32_t first = Add(7, 1, 2, 1.5);
    Add(7, 2, 1, 1.5);
    Add(7, 2, 2, 2.0);
    Add(7, 5, 1, 1.5);
    Add(8, 2, 3, 1.5);

    VBLPayrollRateAdjustmentSet set(db);
    set.LoadByUserAndDates(Ref(7), D(2026, 4, 1), D(2026, 4, 2));
    // Loading twice must replace the objects, not append: three rows match, so appending would
    // give 6.
    set.LoadByUserAndDates(Ref(7), D(2026, 4, 1), D(2026, 4, 2));
    ASSERT_EQ(3u, set.GetCount());
    EXPECT_EQ(first, set.GetObject(0).GetId().Value());
    EXPECT_DOUBLE_EQ(2.0, set.GetObject(2).GetAdjustmentFactor());
    ExpectRefused([&] { set.GetObject(3); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");

    VBLPayrollRateAdjustmentSet backwards(db);
    // A start after the end selects nothing and raises no error, and deleting that empty set must
    // leave the rows alone.
    backwards.LoadByUserAndDates(Ref(7), D(2026, 4, 5), D(2026, 4, 1));
    EXPECT_EQ(0u, backwards.GetCount());
    backwards.DeleteAll();

    set.DeleteAll();
    EXPECT_EQ(0u, set.GetCount());
    ExpectRefused([&] { set.GetObject(0); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");
    // Of user 7's four rows the three loaded ones are gone and 5 April stays; user 8's row was
    // never selected.
    EXPECT_EQ(1, Rows(7));
    EXPECT_EQ(1, Rows(8));
}

INSTANTIATE_BUSINESS_DB(DbPayrollRateAdjustment);
