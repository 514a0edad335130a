// The tax code and time-off code writers on both products: a tax code is in use while any of
// an expense type's five tax codes is it, a new time-off code is stamped once and keeps its
// stamps when written back, and a code that is not stored is not found.
#include "base/TextUtil.h"
#include "business/BusinessDbFixture.h"
#include "business/expenses/VBLTaxCodeWriter.h"
#include "business/timeoff/VBLTimeOffCodeWriter.h"
#include "data/Row.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

// Drives each writer along the same path, StartNew or Find, then the new values, then Save, and
// checks the result with plain SQL instead of asking the writer. Rows a test needs are stored
// first and their Ids read back by a query. Sql also changes rows behind a writer that has already
// found its code, which shows whether its answers follow the database.
class DbVBLLookupCodeWriters : public BusinessDb {
protected:
    static VSQLDatum Ref(long long id) {
        return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
    }
    long long AddTaxCode(const char16_t* name) {
        VBLTaxCodeWriter code(db);
        code.StartNew();
        code.SetName(String(name));
        code.SetFormula(String(u"$net * 0.2"));
        code.Save();
        // The name goes into the SQL literal as it is, so it must hold no quote, and it must be
        // new to the table for the query to give the Id of the row just saved.
        return Sql(std::u16string(u"SELECT Id FROM TaxCode WHERE Name = '") + name + u"'");
    }
};

TEST_P(DbVBLLookupCodeWriters, ATaxCodeIsInUseWhileAnyOfAnExpenseTypesFiveCodesIsIt) {
    const long long vat = AddTaxCode(u"VAT");
    const long long other = AddTaxCode(u"Other");
    const std::u16string vatId = std::u16string(Vantrel::DecimalText(vat).GetView());
    const std::u16string otherId = std::u16string(Vantrel::DecimalText(other).GetView());
    for (int slot = 1; slot <= 5; ++slot) {
        const std::u16string column =
            u"TaxCodeId" + std::u16string(Vantrel::DecimalText(slot).GetView());
        // The row of the slot before still holds vat: on slot 2 it has TaxCodeId1 = vat, and the
        // code would count as used before the update.
        Sql(u"DELETE FROM ExpenseType");
        // The column starts with another code's Id, so a check that looked just for a filled
        // column would fail.
        Sql(u"INSERT INTO ExpenseType (Name, Disabled, " + column + u") VALUES ('Hotel', 0, " +
            otherId + u")");
        VBLTaxCodeWriter code(db);
        ASSERT_TRUE(code.Find(Ref(vat)));
        EXPECT_FALSE(code.IsUsedByExpenseTypes()) << slot;
        // The table holds a single row, so no WHERE is needed. The same writer is asked again and
        // must not repeat its first answer.
        Sql(u"UPDATE ExpenseType SET " + column + u" = " + vatId);
        EXPECT_TRUE(code.IsUsedByExpenseTypes()) << slot;
    }
    VBLTaxCodeWriter code(db);
    ASSERT_TRUE(code.Find(Ref(vat)));
    code.SetName(String(u"Sales tax"));
    code.Save();
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaxCode WHERE Name = 'Sales tax' AND Id = " + vatId));
    EXPECT_EQ(2, Sql(u"SELECT COUNT(*) FROM TaxCode"));
    // The sum lies above both stored Ids: for 1 and 2 it asks for 4.
    VBLTaxCodeWriter missing(db);
    EXPECT_FALSE(missing.Find(Ref(vat + other + 1)));
}

TEST_P(DbVBLLookupCodeWriters, ACodeInUseStaysEnabledWhoeverWritesIt) {
    const long long vat = AddTaxCode(u"VAT");
    const long long spare = AddTaxCode(u"Spare");
    const std::u16string vatId = std::u16string(Vantrel::DecimalText(vat).GetView());
    Sql(u"INSERT INTO ExpenseType (Name, Disabled, TaxCodeId3) VALUES ('Hotel', 0, " + vatId +
        u")");
    VBLTaxCodeWriter used(db);
    ASSERT_TRUE(used.Find(Ref(vat)));
    used.SetName(String(u"VAT 20"));
    used.SetDisabled(true);
    try {
        used.Save();
        ADD_FAILURE() << "a code in use was disabled";
    } catch (const VBLTaxCodeInUseException& e) {
        EXPECT_EQ(String(e.GetMessage()),
                  String(u"This Tax Code is used by one or more Expense Codes."));
    }
    // The old name is looked for because the refusal must hold back the rename of the same save as
    // well.
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaxCode WHERE Name = 'VAT' AND Disabled = 0 AND "
                     u"Id = " +
                     vatId));
    // Kept enabled, the same code is written; a code nobody uses is disabled.
    used.SetDisabled(false);
    // The name is not set again: the writer must still hold 'VAT 20' after the refused save.
    used.Save();
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaxCode WHERE Name = 'VAT 20' AND Disabled = 0"));
    VBLTaxCodeWriter unused(db);
    ASSERT_TRUE(unused.Find(Ref(spare)));
    unused.SetDisabled(true);
    unused.Save();
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaxCode WHERE Name = 'Spare' AND Disabled = 1"));
}

TEST_P(DbVBLLookupCodeWriters, ANewTimeOffCodeIsStampedOnceAndKeepsItsStampsWhenWrittenBack) {
    VBLTimeOffCodeWriter added(db);
    added.StartNew();
    added.Column(u"Name").FromText(u"Vacation");
    added.Column(u"Disabled").FromText(u"0");
    added.Save();
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM Timeoff WHERE Name = 'Vacation' AND "
                     u"SystemRequired = 0 AND AccrueLastTimeExecuted IS NOT NULL AND "
                     u"ResetLastTimeExecuted IS NOT NULL"));
    const long long id = Sql(u"SELECT Id FROM Timeoff WHERE Name = 'Vacation'");
    // A stamp the accrual run moved on stays as it is when the code is edited.
    Sql(u"UPDATE Timeoff SET AccrueLastTimeExecuted = NULL, SystemRequired = 1");

    VBLTimeOffCodeWriter found(db);
    ASSERT_TRUE(found.Find(Ref(id)));
    found.Column(u"Name").FromText(u"Holiday");
    found.Save();
    // 1 and NULL are values a new code does not get, so stamping the row again on this save would
    // show here.
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM Timeoff WHERE Name = 'Holiday' AND "
                     u"SystemRequired = 1 AND AccrueLastTimeExecuted IS NULL"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM Timeoff"));
    VBLTimeOffCodeWriter missing(db);
    EXPECT_FALSE(missing.Find(Ref(id + 1)));
}

INSTANTIATE_BUSINESS_DB(DbVBLLookupCodeWriters);
