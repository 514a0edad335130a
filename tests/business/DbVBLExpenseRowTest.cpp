// The rows of an expense sheet: amounts of rated expenses, type changes, change flags, tax
// slots, user-defined values, copies and the keyed row set; on both products (the rows read
// currencies, expense types and the user-defined field settings of their database).
#include "business/ExpenseDbFixture.h"
#include "business/TestSystemContext.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/expenses/VBLExpenseRow.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// A sheet as far as its rows see it: a key counter, the keys of stored rows by Id, and the
// rows as edited.
class TestExpenseSheet : public VBLExpenseRowOwner {
public:
    // Members are built in order of declaration, so rows receives the sheet before m_database and
    // m_counter are set. At this point it may keep the reference but must not ask for a key or the
    // database.
    explicit TestExpenseSheet(ISQLDatabase* database) : rows(*this), m_database(database) {}

    // The rows are tested without an approvable sheet behind them, so they have to cope with null
    // here.
    VBLApprovableSheet* GetApprovableSheet() override { return nullptr; }
    ISQLDatabase* GetRowDatabase() override { return m_database; }
    // The first key is 1. Each row made for this sheet with a new key uses one up, even if it is
    // never added to the set, so the tests can predict keys by counting the rows made.
    int NextExpenseRowKey() override { return ++m_counter; }
    // Stands in for the lookup from a stored Id to a row key. The refusal names VBLExpenseSheet
    // because that is the text the row set test expects to see passed through.
    int GetExpenseRowUniqueKey(const VSQLDatum& id) override {
        auto found = keys.find(id.Value());
        if (found == keys.end())
            ThrowBLSoft(600, u"VBLExpenseSheet", u"GetExpenseRowUniqueKey", u"Invalid Id.");
        return found->second;
    }
    // The new row takes its key while it is constructed. The reference returned is to the row held
    // in the set, so changes made through it are kept.
    VBLExpenseRow& AddExpenseRow(const VBLExpenseType& type) override {
        return rows.AddObject(VBLExpenseRow(*this, type));
    }

    // Filled by hand in the tests; a row does not enter itself here.
    std::map<uint32_t, int> keys;
    VBLExpenseRowSet rows;

private:
    ISQLDatabase* m_database;
    int m_counter = 0;
};

// Noon on a day of March 2026. The value has a time of day, which makes it a different datum type
// from the plain dates of D.
VSQLDateTime When(int day) {
    return VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, day, 12, 0, 0));
}

} // namespace

class DbVBLExpenseRow : public ExpenseDb {
protected:
    void SetUp() override {
        ExpenseDb::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the company is used.
        if (IsSkipped())
            return;
        settings = std::make_unique<TestSystemContext>(*company);
        sdb = settings->db;
        // The settings come before the first row, because a row takes the kinds of its fields when
        // it is made.
        settings->Set(u"ExpenseEntry.info1.type", u"Text");
        settings->Set(u"ExpenseEntry.info1.maximum", u"5");
        settings->Set(u"ExpenseEntry.info2.type", u"Number");
        // The sheet copies the database pointer, so sdb must be set by now.
        sheet = std::make_unique<TestExpenseSheet>(sdb);

        VBLRatedExpenseType mileage(sdb);
        mileage.SetName(u"Mileage");
        mileage.Save();
        // Only the Ids outlive SetUp. The tests open a new type object from them whenever they
        // need one.
        rated = mileage.GetId();
        VBLExpenseType meals(sdb);
        meals.SetName(u"Meals");
        meals.Save();
        flat = meals.GetId();
    }
    void TearDown() override {
        // Reverse order of SetUp: the sheet and its rows work on the context's database, so they
        // go before the context does.
        sheet.reset();
        settings.reset();
        ExpenseDb::TearDown();
    }

    // The plain VBLExpenseType is used for both Ids. A row still behaves as rated with the mileage
    // Id, so that property comes from the stored type and not from the C++ class. Each call also
    // uses up a key of the sheet.
    VBLExpenseRow Row(const VSQLDatum& typeId) {
        return VBLExpenseRow(*sheet, VBLExpenseType(sdb, typeId));
    }
    VBLMoney Euros(double amount) { return VBLMoney(*euro, M(amount)); }
    double Amount(const VBLMoney& money) { return money.GetAmount().ValueNumeric().Value(); }
    uint32_t CurrencyOf(VBLMoney money) { return money.GetCurrency().GetId().Value(); }

    std::unique_ptr<TestSystemContext> settings;
    ISQLDatabase* sdb = nullptr;
    std::unique_ptr<TestExpenseSheet> sheet;
    VSQLDatum rated;
    VSQLDatum flat;
};

TEST_P(DbVBLExpenseRow, NewRowStartsEmptyInTheBaseCurrency) {
    VBLExpenseRow row = Row(flat);
    EXPECT_TRUE(row.GetId().IsNull());
    // The fixture is built anew for each test, so the counter starts at 0 and the first row gets
    // 1.
    EXPECT_EQ(1, row.GetUniqueKey());
    EXPECT_FALSE(row.IsChanged());
    // Amounts, rate and units start at 0, whereas the references, the date and the tax slots below
    // start as null.
    EXPECT_EQ(0.0, Amount(row.GetAmount()));
    EXPECT_EQ(dollar->GetId().Value(), CurrencyOf(row.GetAmount()));
    EXPECT_EQ(0.0, Amount(row.GetExpenseRate()));
    EXPECT_EQ(0.0, row.GetNumberOfUnits().ValueNumeric().Value());
    EXPECT_EQ(0.0, row.GetNetAmount().ValueNumeric().Value());
    EXPECT_TRUE(row.GetProjectId().IsNull());
    EXPECT_TRUE(row.GetEntryDate().IsNull());
    EXPECT_TRUE(row.GetTaxCodeId(4).IsNull());
    EXPECT_TRUE(row.GetTaxAmount(0).IsNull());
    EXPECT_EQ(u"Meals", Text(row.GetExpenseType().GetName()));
    // The next row takes the next key.
    EXPECT_EQ(2, Row(flat).GetUniqueKey());
}

TEST_P(DbVBLExpenseRow, RatedAmountIsRateTimesUnits) {
    VBLExpenseRow row = Row(rated);
    row.SetExpenseRate(Euros(12.5));
    row.SetNumberOfUnits(N(3));
    EXPECT_TRUE(row.IsChanged());
    // The amount is recomputed by the setters: 12.5 × 3 = 37.5. The units were still 0 when the
    // rate was set, so the second call is what brings the result.
    EXPECT_EQ(37.5, Amount(row.GetAmount()));
    // The currency comes from the rate, so the amount has moved from the base currency to euros.
    EXPECT_EQ(euro->GetId().Value(), CurrencyOf(row.GetAmount()));

    // The calls above have marked the row, so the mark is cleared to show that setting the same
    // units leaves it clear.
    row.ClearChanged();
    row.SetNumberOfUnits(N(3));
    EXPECT_FALSE(row.IsChanged());

    // The rate set again overrides an amount entered by hand.
    row.SetAmount(Euros(99));
    EXPECT_TRUE(row.IsChanged());
    // The rate is equal to the one held, yet the amount is computed again and goes from 99 back to
    // 37.5.
    row.SetExpenseRate(Euros(12.5));
    EXPECT_EQ(37.5, Amount(row.GetAmount()));

    // The product is kept as it is; the sheet rounds it where it stores it.
    row.SetNumberOfUnits(N(0.333));
    // The product is about 4.1625, with no rounding to cents. The comparison allows for the last
    // bits of a double.
    EXPECT_DOUBLE_EQ(12.5 * 0.333, Amount(row.GetAmount()));
}

TEST_P(DbVBLExpenseRow, NullUnitsRefuseTheComputationButStay) {
    VBLExpenseRow row = Row(rated);
    row.SetExpenseRate(Euros(2));
    row.ClearChanged();
    // The units are stored and the row is marked before the product is computed. The exception
    // from the null value therefore leaves both changes in place, and a caller that catches it
    // holds an edited row.
    ExpectFailure<VException>([&] { row.SetNumberOfUnits(VSQLNumeric(SQL_NULLABLE)); }, 269,
                              u"VSQLDatum::Value: is null");
    EXPECT_TRUE(row.GetNumberOfUnits().IsNull());
    EXPECT_TRUE(row.IsChanged());
}

TEST_P(DbVBLExpenseRow, ChangingTheTypeResetsOrRecomputes) {
    VBLExpenseRow row = Row(rated);
    row.SetExpenseRate(Euros(12.5));
    row.SetNumberOfUnits(N(3));
    row.ClearChanged();

    // The same type, even as another object, changes nothing.
    row.SetExpenseType(VBLRatedExpenseType(sdb, rated));
    EXPECT_FALSE(row.IsChanged());
    // The units are still 3, so the reset that goes with a change of type was not run.
    EXPECT_EQ(3.0, row.GetNumberOfUnits().ValueNumeric().Value());

    // To a flat type: rate and units 0, the amount stays.
    row.SetExpenseType(VBLExpenseType(sdb, flat));
    EXPECT_TRUE(row.IsChanged());
    EXPECT_EQ(u"Meals", Text(row.GetExpenseType().GetName()));
    EXPECT_EQ(0.0, Amount(row.GetExpenseRate()));
    // The rate does not just become 0 euros: it returns to the base currency, while the amount
    // below keeps its 37.5.
    EXPECT_EQ(dollar->GetId().Value(), CurrencyOf(row.GetExpenseRate()));
    EXPECT_EQ(0.0, row.GetNumberOfUnits().ValueNumeric().Value());
    EXPECT_EQ(37.5, Amount(row.GetAmount()));

    // Back to the rated type: the amount follows the rate and units held (0 × 0).
    row.SetExpenseType(VBLExpenseType(sdb, rated));
    EXPECT_EQ(0.0, Amount(row.GetAmount()));

    // A new type (null Id) differs from a stored one.
    row.ClearChanged();
    row.SetExpenseType(VBLExpenseType(sdb));
    EXPECT_TRUE(row.IsChanged());
}

TEST_P(DbVBLExpenseRow, SettersMarkTheRowChangedOnlyByANewValue) {
    // first sets a value on an untouched row and again repeats it with an equal value built anew,
    // so the setters must compare contents and not objects.
    struct Setter {
        const char* name;
        std::function<void(VBLExpenseRow&)> first;
        std::function<void(VBLExpenseRow&)> again; // null: every call is a change
    };
    const Setter setters[] = {
        {"project", [](VBLExpenseRow& r) { r.SetProjectId(Ref(7)); },
         [](VBLExpenseRow& r) { r.SetProjectId(Ref(7)); }},
        {"client", [&](VBLExpenseRow& r) { r.SetClient(VBLClient(sdb, Ref(3))); },
         [&](VBLExpenseRow& r) { r.SetClient(VBLClient(sdb, Ref(3))); }},
        {"description", [](VBLExpenseRow& r) { r.SetDescription(u"Taxi home"); },
         [](VBLExpenseRow& r) { r.SetDescription(u"Taxi home"); }},
        {"entry date", [](VBLExpenseRow& r) { r.SetEntryDate(D(2026, 3, 2)); },
         [](VBLExpenseRow& r) { r.SetEntryDate(D(2026, 3, 2)); }},
        {"net amount", [](VBLExpenseRow& r) { r.SetNetAmount(M(8.4)); },
         [](VBLExpenseRow& r) { r.SetNetAmount(M(8.4)); }},
        {"amount", [&](VBLExpenseRow& r) { r.SetAmount(Euros(10)); },
         [&](VBLExpenseRow& r) { r.SetAmount(Euros(10)); }},
        {"reimbursement", [](VBLExpenseRow& r) { r.SetRequestReimbursement(true); },
         [](VBLExpenseRow& r) { r.SetRequestReimbursement(true); }},
        {"bill to client", [](VBLExpenseRow& r) { r.SetBillToClient(true); },
         [](VBLExpenseRow& r) { r.SetBillToClient(true); }},
        {"exchange value", [](VBLExpenseRow& r) { r.SetExchangeValue(N(0.5)); },
         [](VBLExpenseRow& r) { r.SetExchangeValue(N(0.5)); }},
        {"payment method", [](VBLExpenseRow& r) { r.SetPaymentMethodId(Ref(2)); },
         [](VBLExpenseRow& r) { r.SetPaymentMethodId(Ref(2)); }},
        {"tax code", [](VBLExpenseRow& r) { r.SetTaxCodeId(2, Ref(5)); },
         [](VBLExpenseRow& r) { r.SetTaxCodeId(2, Ref(5)); }},
        {"tax amount", [](VBLExpenseRow& r) { r.SetTaxAmount(4, M(0.7)); },
         [](VBLExpenseRow& r) { r.SetTaxAmount(4, M(0.7)); }},
        {"paid on", [](VBLExpenseRow& r) { r.SetPaidOn(When(3)); }, nullptr},
        {"invoiced on", [](VBLExpenseRow& r) { r.SetInvoicedOn(When(4)); }, nullptr},
    };
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        // A new row for each setter keeps the mark of one from hiding a missing mark of the next.
        VBLExpenseRow row = Row(flat);
        setter.first(row);
        EXPECT_TRUE(row.IsChanged());
        row.ClearChanged();
        (setter.again ? setter.again : setter.first)(row);
        // The expectation follows from the table. For "project", again is set, so the row must be
        // unchanged; for "paid on" it is null, first runs twice, and the second call must mark the
        // row again.
        EXPECT_EQ(!setter.again, row.IsChanged());
    }

    VBLExpenseRow row = Row(flat);
    // A change of letter case only is a change the user means.
    row.SetDescription(u"Taxi home");
    row.ClearChanged();
    row.SetDescription(u"TAXI HOME");
    EXPECT_TRUE(row.IsChanged());
    EXPECT_EQ(u"TAXI HOME", Text(row.GetDescription()));
    // Code and amount share the slot number but are set and read separately.
    row.SetTaxCodeId(2, Ref(5));
    row.SetTaxAmount(2, M(1.25));
    EXPECT_EQ(5u, row.GetTaxCodeId(2).Value());
    EXPECT_EQ(1.25, row.GetTaxAmount(2).ValueNumeric().Value());
    // A datum of another type is refused and changes nothing.
    row.ClearChanged();
    EXPECT_THROW(row.SetEntryDate(When(5)), VException);
    EXPECT_FALSE(row.IsChanged());
}

TEST_P(DbVBLExpenseRow, TaxSlotsOutsideZeroToFourAreRefused) {
    VBLExpenseRow row = Row(flat);
    EXPECT_REFUSED(row.GetTaxCodeId(5), 616, u"VBLExpenseRow::GetTaxCodeId - Invalid index.");
    EXPECT_REFUSED(row.SetTaxCodeId(5, Ref(1)), 616,
                   u"VBLExpenseRow::SetTaxCodeId - Invalid index.");
    EXPECT_REFUSED(row.GetTaxAmount(5), 616, u"VBLExpenseRow::GetTaxAmount - Invalid index.");
    EXPECT_REFUSED(row.SetTaxAmount(5, M(1)), 616, u"VBLExpenseRow::SetTaxAmount - Invalid index.");
    // The setters check the index before they touch the row, so the two refused calls left no
    // mark.
    EXPECT_FALSE(row.IsChanged());
}

TEST_P(DbVBLExpenseRow, UserDefinedValuesAreValidatedAgainstTheirFields) {
    VBLExpenseRow row = Row(flat);
    EXPECT_EQ(UDF_TEXT, row.GetUserDefinedFieldValue(0).GetKind());
    EXPECT_EQ(UDF_NUMBER, row.GetUserDefinedFieldValue(1).GetKind());
    // No setting exists for the fifth field, so it has the kind UDF_NONE. That is still a valid
    // index; 5 is the first that is not.
    EXPECT_EQ(UDF_NONE, row.GetUserDefinedFieldValue(4).GetKind());
    EXPECT_REFUSED(row.GetUserDefinedFieldValue(5), 616,
                   u"VBLExpenseRow::GetUserDefinedFieldValue - Invalid index.");
    EXPECT_REFUSED(row.SetUserDefinedFieldValue(5, VBLUserDefinedFieldValueText(u"x")), 616,
                   u"VBLExpenseRow::SetUserDefinedFieldValue - Invalid index.");

    // The value is fetched again at each call, so the lambda shows the present state after a
    // setter has run. The cast relies on field 0 being a text.
    auto text = [&] {
        return Text(
            static_cast<VBLUserDefinedFieldValueText&>(row.GetUserDefinedFieldValue(0)).GetText());
    };
    row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"Lunch"));
    EXPECT_TRUE(row.IsChanged());
    EXPECT_EQ(u"Lunch", text());
    row.ClearChanged();
    // Field values are compared without regard to case, unlike the description of a row. "LUNCH"
    // counts as the value already held, and the spelling "Lunch" stays, as the check after the
    // refusals shows.
    row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"LUNCH"));
    EXPECT_FALSE(row.IsChanged());

    // Refusals of the field and of the value leave the row as it was.
    EXPECT_REFUSED(row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"Dinner")), 640,
                   u"VBLUserDefinedFieldText::Validate - String too long.");
    // The last argument turns off the check against the field, such as the maximum length, but not
    // the one on the kind: a number is refused by a text value even so.
    EXPECT_THROW(row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueNumber(N(2)), false),
                 VBLObjectSoftException);
    EXPECT_EQ(u"Lunch", text());
    EXPECT_FALSE(row.IsChanged());

    // The sheet's load stores what it read without validation.
    row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"Dinner"), false);
    // "Dinner" has 6 characters against a maximum of 5 and was refused above; with validation off
    // it is stored.
    EXPECT_EQ(u"Dinner", text());
    // The row is marked on this path too, so code that fills rows this way has to call
    // ClearChanged if they are to count as unchanged.
    EXPECT_TRUE(row.IsChanged());

    // The kinds are those of the definitions when the row was made.
    settings->Set(u"ExpenseEntry.info1.type", u"Date");
    // An existing row keeps its text field after the setting has changed; the new row below is
    // made as a date.
    EXPECT_EQ(UDF_TEXT, row.GetUserDefinedFieldValue(0).GetKind());
    EXPECT_EQ(UDF_DATE, Row(flat).GetUserDefinedFieldValue(0).GetKind());
}

TEST_P(DbVBLExpenseRow, CopiesKeepIdAndKeyAssignmentsKeepTheirOwn) {
    // A row opened with an Id takes a key like any other but has no expense type until one is set.
    VBLExpenseRow row(*sheet, Ref(11));
    EXPECT_TRUE(row.GetExpenseType().IsNull());
    // The type is set before the rate and units because the amount follows them only for a rated
    // type; here 2 × 4 gives the 8 checked on the copy.
    row.SetExpenseType(VBLExpenseType(sdb, rated));
    row.SetExpenseRate(Euros(2));
    row.SetNumberOfUnits(N(4));
    row.SetDescription(u"Trip");
    row.SetTaxCodeId(0, Ref(taxCodes[0]));
    row.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"A1"));

    VBLExpenseRow copy(row);
    EXPECT_EQ(11u, copy.GetId().Value());
    EXPECT_EQ(row.GetUniqueKey(), copy.GetUniqueKey());
    // The mark is copied with the rest, so a copy of an edited row counts as edited.
    EXPECT_TRUE(copy.IsChanged());
    EXPECT_EQ(8.0, Amount(copy.GetAmount()));
    EXPECT_EQ(u"Trip", Text(copy.GetDescription()));
    EXPECT_TRUE(copy.GetUserDefinedFieldValue(0) == row.GetUserDefinedFieldValue(0));
    // The copy's values are its own.
    copy.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"B2"));
    EXPECT_FALSE(copy.GetUserDefinedFieldValue(0) == row.GetUserDefinedFieldValue(0));

    VBLExpenseRow other = Row(flat);
    // Kept before the assignment, to show that the key of the target survives it.
    const int key = other.GetUniqueKey();
    other = row;
    EXPECT_TRUE(other.GetId().IsNull());
    EXPECT_EQ(key, other.GetUniqueKey());
    // other was made with the flat type, so the type really came from row.
    EXPECT_TRUE(other.GetExpenseType().HasTaskRate());
    EXPECT_EQ(4.0, other.GetNumberOfUnits().ValueNumeric().Value());
    EXPECT_EQ(taxCodes[0], other.GetTaxCodeId(0).Value());
    EXPECT_TRUE(other.IsChanged());
    row.ClearChanged();
    other = row;
    // The mark is taken from the source here as well: assigning an unchanged row clears it, even
    // though the target has just been overwritten.
    EXPECT_FALSE(other.IsChanged());
}

TEST_P(DbVBLExpenseRow, RowSetKeepsRowsByKey) {
    VBLExpenseRowSet& rows = sheet->rows;
    // first takes key 1 and unheld takes key 2 without being in the set, so the row added next
    // gets 3.
    VBLExpenseRow first(*sheet, Ref(21));
    // GetObject looks a row up by Id through the sheet, so the key has to be registered by hand.
    sheet->keys[21] = first.GetUniqueKey();
    VBLExpenseRow unheld(*sheet, Ref(22));
    sheet->keys[22] = unheld.GetUniqueKey();
    VBLExpenseRow& added = rows.AddNewRow(VBLExpenseType(sdb, flat));
    EXPECT_EQ(3, added.GetUniqueKey());
    // The row of the lower key goes first although it comes later.
    rows.AddObject(first).SetDescription(u"stored");
    ASSERT_EQ(2u, rows.GetCount());
    // AddObject returned the held row, and the description was set on that one; first itself still
    // has none.
    EXPECT_EQ(21u, rows.GetObjectAt(0).GetId().Value());
    EXPECT_EQ(u"Meals", Text(rows.GetObjectAt(1).GetExpenseType().GetName()));

    // A key already held keeps its row.
    VBLExpenseRow same(first);
    same.SetDescription(u"replacement");
    // same has key 1 like the row held. The set returns the held row and drops the argument, so a
    // caller must go on with the returned reference.
    VBLExpenseRow& held = rows.AddObject(same);
    EXPECT_EQ(u"stored", Text(held.GetDescription()));
    // The lookup goes from Id 21 to key 1 by way of the sheet, then from the key to the row, and
    // ends at the very same object.
    EXPECT_EQ(&held, &rows.GetObject(Ref(21)));
    EXPECT_EQ(2u, rows.GetCount());

    // The lookup can fail at either step. Id 99 has no key, so the sheet refuses it; Id 22 has key
    // 2, but the set holds no row under it.
    EXPECT_REFUSED(rows.GetObject(Ref(99)), 600,
                   u"VBLExpenseSheet::GetExpenseRowUniqueKey - Invalid Id.");
    EXPECT_REFUSED(rows.GetObject(Ref(22)), 616, u"VBLObjectSet::GetObject - Out of range.");
    EXPECT_REFUSED(rows.GetObjectAt(2), 616, u"VBLObjectSet::GetObject - Out of range.");

    // held refers into the set, so it must not be used after this call.
    rows.RemoveObject(held);
    // Removing a row the set does not hold is no error and changes nothing: the count goes from 2
    // to 1 for both calls together.
    rows.RemoveObject(unheld);
    ASSERT_EQ(1u, rows.GetCount());
    EXPECT_EQ(3, rows.GetObjectAt(0).GetUniqueKey());
}

INSTANTIATE_BUSINESS_DB(DbVBLExpenseRow);
