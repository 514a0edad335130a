// The SystemInformation row on both products: loaded, written back in one transaction that
// joins the caller's, and asked whether it names a theme as the default one.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLSystemInformation.h"
#include "data/Row.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

// Loads, changes and saves the system row through VBLSystemInformation and checks the outcome with
// plain SQL. The table has no row until a test calls InsertRow, which is what lets the first test
// see Load fail. InsertRow stores theme 7, and the tests switch it to 8, so those two numbers tell
// the old state from the new one.
class DbVBLSystemInformation : public BusinessDb {
protected:
    void InsertRow() {
        Sql(u"INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
            u"BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
            u"DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
            u"NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 1, "
            u"'$', 1, 1, 1, 1, 7, '1', 1)");
    }
    static VSQLDatum Ref(uint32_t id) { return VSQLReference::VSQLReferenceFromValue(id); }
};

TEST_P(DbVBLSystemInformation, WithoutARowNothingLoadsAndNoThemeIsTheDefault) {
    VBLSystemInformation information(db);
    EXPECT_FALSE(information.Load());
    EXPECT_FALSE(VBLSystemInformation::IsDefaultTheme(db, Ref(7)));
}

TEST_P(DbVBLSystemInformation, TheRowIsWrittenBackInTheCallersTransaction) {
    InsertRow();
    EXPECT_TRUE(VBLSystemInformation::IsDefaultTheme(db, Ref(7)));
    EXPECT_FALSE(VBLSystemInformation::IsDefaultTheme(db, Ref(8)));
    {
        VSQLTransaction outer(db);
        VBLSystemInformation information(db);
        ASSERT_TRUE(information.Load());
        information.Column(u"DefaultThemeId") = Ref(8);
        information.Save();
        // No commit: the outer scope rolls the change back.
    }
    // Theme 7 is still there although Save ran, which shows that Save left the final commit to the
    // outer transaction.
    EXPECT_EQ(7, Sql(u"SELECT DefaultThemeId FROM SystemInformation"));

    VBLSystemInformation information(db);
    ASSERT_TRUE(information.Load());
    information.Column(u"DefaultThemeId") = Ref(8);
    information.Column(u"DefaultLanguageId") = Ref(2);
    information.Save();
    // The root user and the currency symbol were never assigned here, so finding them unchanged
    // shows that Save keeps the loaded values of the other columns.
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM SystemInformation WHERE DefaultThemeId = 8 AND "
                     u"DefaultLanguageId = 2 AND RootUserId = 1 AND BaseCurrencySymbol = '$'"));
    EXPECT_TRUE(VBLSystemInformation::IsDefaultTheme(db, Ref(8)));
}

INSTANTIATE_BUSINESS_DB(DbVBLSystemInformation);
