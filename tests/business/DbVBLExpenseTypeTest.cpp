// Tax codes, the tax codes of an expense type, and expense types with their formulas, rates
// and unit labels, saved and loaded on both products.
#include "business/ExpenseDbFixture.h"
#include "business/money/VBLRateBase.h"

#include <gtest/gtest.h>

// Saves, loads, changes and deletes tax codes and expense types, then checks the result in the
// table columns and in objects built again from the Id. The helpers keep those two views apart: a
// value read through a new object must have come from the row, while the object that was saved
// could simply repeat what it was given. Plain SQL is used to change or remove rows behind an
// object's back, which shows when an object reads its row and when it writes it. Several refusals
// are followed by checks that the object and the tables are as they were before the call.
class DbVBLExpenseType : public ExpenseDb {
protected:
    // Saves a new flat type with the name and returns its Id.
    VSQLDatum SavedType(const char16_t* name) {
        VBLExpenseType type(db);
        type.SetName(name);
        type.Save();
        // The Id exists only after Save; until then the type is null.
        return type.GetId();
    }
    // The rates of a type as (effective date, amount, currency Id), from a fresh object.
    std::vector<std::tuple<sql_date, double, uint32_t>> Rates(const VSQLDatum& typeId) {
        VBLExpenseType type(db, typeId);
        const VBLRateHistory history = type.GetExpenseHistoricalRateSet();
        std::vector<std::tuple<sql_date, double, uint32_t>> out;
        for (unsigned int i = 0; i < history.GetCount(); ++i) {
            VBLMoney rate = history.GetAt(i).GetRate();
            out.emplace_back(history.GetAt(i).GetEffectiveDate().ValueDate(),
                             rate.GetAmount().ValueNumeric().Value(),
                             rate.GetCurrency().GetId().Value());
        }
        return out;
    }
    // Builds a history in memory and saves nothing. It does not check that the entries reach back
    // to the minimum date, so a test can use it to build a history that a save will refuse.
    VBLRateHistory History(std::initializer_list<std::pair<VSQLDatum, double>> entries,
                           const VBLCurrency* currency = nullptr) {
        VBLRateHistory history(db);
        // The pairs are written date first, but VBLRateEntry takes the money first and the date
        // second.
        for (const auto& [date, amount] : entries)
            history.AddHistoricalObject(VBLRateEntry(
                currency ? VBLMoney(*currency, M(amount)) : VBLMoney(db, M(amount)), date));
        return history;
    }
};

TEST_P(DbVBLExpenseType, TaxCodeReadsItsRowWithoutCheckingItsFormula) {
    // The divisor $net-1 is zero when $net is 1, so the text would fail a trial with that value.
    // The tax code still hands it back unchanged, and the last argument shows up as the disabled
    // flag.
    const uint32_t broken = InsertTaxCode(u"Broken", u"$net/($net-1)", 1);
    VBLTaxCode taxCode(db, Ref(broken));
    EXPECT_EQ(u"Broken", Text(taxCode.GetName().Trim()));
    EXPECT_TRUE(taxCode.IsDisabled());
    EXPECT_EQ(u"$net/($net-1)", Text(taxCode.GetFormula().GetText().Trim()));

    // The reads below load this object while its row still exists. The copy made after the DELETE
    // depends on that, because it has nothing left to read.
    VBLTaxCode first(db, Ref(taxCodes[0]));
    EXPECT_FALSE(first.IsDisabled());
    EXPECT_EQ(u"$net*0.01", Text(first.GetFormula().GetText().Trim()));

    // A copy of a loaded tax code needs no row of its own.
    Sql(u"DELETE FROM TaxCode WHERE Id = " + Decimal(taxCodes[0]));
    VBLTaxCode copy(first);
    EXPECT_EQ(u"Tax 1", Text(copy.GetName().Trim()));
    // An object built from the Id has to find the row, so it is refused where the copy above still
    // answers.
    EXPECT_REFUSED(VBLTaxCode(db, Ref(taxCodes[0])).GetName(), 600,
                   u"VBLTaxCode::Load - Record does not exist.");
}

TEST_P(DbVBLExpenseType, TaxCodeSetKeepsTheFirstEntryPerIdInAscendingOrder) {
    VBLExpenseTypeTaxCodeSet set(db);
    // The entries go in as 6, 2, 2 and come out as 2, 6. The second entry for taxCodes[2] is
    // dropped and does not replace the first, so the formula stays $net*0.3 and not $net*0.9.
    set.AddObject(Entry(taxCodes[6], u"$net*0.7"));
    set.AddObject(Entry(taxCodes[2], u"$net*0.3"));
    set.AddObject(Entry(taxCodes[2], u"$net*0.9"));
    // Removing an entry that the set does not hold is no error and leaves the count at two.
    set.RemoveObject(Entry(taxCodes[4], u""));
    ASSERT_EQ(2u, set.GetCount());
    EXPECT_EQ(taxCodes[2], set.GetObjectAt(0).GetId().Value());
    EXPECT_EQ(u"$net*0.3", Text(set.GetObjectAt(0).GetFormula().GetText()));
    // An entry has a formula of its own, here $net*0.3, beside the formula of the tax code it
    // refers to, here $net*0.03. The two must not be mixed up.
    EXPECT_EQ(u"$net*0.03", Text(set.GetObjectAt(0).GetTaxCode().GetFormula().GetText().Trim()));
    EXPECT_EQ(taxCodes[6], set.GetObjectAt(1).GetId().Value());
    // Membership goes by Id alone: the probe has an empty formula and still matches the entry
    // holding $net*0.7.
    EXPECT_TRUE(set.Contains(Entry(taxCodes[6], u"")));
    EXPECT_REFUSED(set.GetObjectAt(2), 616, u"VBLObjectSet<Object>::GetObject - Out of range.");
    // The set is ordered by Id, and an entry whose tax code has no Id is refused.
    EXPECT_THROW(set.AddObject(VBLExpenseTypeTaxCode(VBLTaxCode(db))), VException);
}

TEST_P(DbVBLExpenseType, NewTypeSavesAndLoadsEveryField) {
    VBLExpenseType type(db);
    EXPECT_EQ(u"", Text(type.GetName()));
    EXPECT_FALSE(type.HasTaskRate());
    type.SetName(u"Meals");
    type.SetDescription(u"Meals while travelling");
    type.SetCode(u"ML");
    type.SetDisabled(true);
    // A type without a rate still stores the unit label it is given.
    type.SetExpenseUnitLabel(u"unused");
    type.SetNetFormula(VBLExpenseFormula(VBLExpenseFormula::NET, u"$gross/1.2"));
    // Info fields are numbered from 0 in the object and from 1 in the table, so index 0 goes to
    // Info1 and index 4 to Info5.
    type.SetInfoField(0, u"first");
    type.SetInfoField(4, u"fifth");
    VBLExpenseTypeTaxCodeSet set(db);
    // Added in the order 6, 2, 4 so that the slots checked below can only be right if the set
    // sorted them by Id.
    set.AddObject(Entry(taxCodes[6], u"$net*0.7"));
    set.AddObject(Entry(taxCodes[2], u"$net*0.3"));
    set.AddObject(Entry(taxCodes[4], u""));
    type.SetTaxCodeSet(set);
    type.Save();
    ASSERT_FALSE(type.IsNull());
    const VSQLDatum id = type.GetId();

    // Tax codes in ascending Id order, each with its own formula; the rest empty.
    const std::pair<const char16_t*, const char16_t*> slots[] = {{u"TaxCodeId1", u"Formula1"},
                                                                 {u"TaxCodeId2", u"Formula2"},
                                                                 {u"TaxCodeId3", u"Formula3"},
                                                                 {u"TaxCodeId4", u"Formula4"},
                                                                 {u"TaxCodeId5", u"Formula5"}};
    const std::vector<std::pair<uint32_t, std::u16string>> expected = {
        {taxCodes[2], u"$net*0.3"}, {taxCodes[4], u""}, {taxCodes[6], u"$net*0.7"}};
    // All five slots are checked, not just the three in use: n = 0 to 2 must match the expected
    // pairs, and n = 3 and 4 must have a null Id and no formula.
    for (unsigned int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const VSQLDatum taxCodeId = Column(u"ExpenseType", id, slots[n].first);
        if (n < expected.size()) {
            EXPECT_EQ(expected[n].first, taxCodeId.Value());
            EXPECT_EQ(expected[n].second, TextColumn(u"ExpenseType", id, slots[n].second));
        } else {
            EXPECT_TRUE(taxCodeId.IsNull());
            EXPECT_EQ(u"", TextColumn(u"ExpenseType", id, slots[n].second));
        }
    }
    EXPECT_EQ(u"first", TextColumn(u"ExpenseType", id, u"Info1"));
    EXPECT_EQ(u"fifth", TextColumn(u"ExpenseType", id, u"Info5"));
    // No rate row is linked to a flat type, which is why the loaded object below reports no task
    // rate and an empty history.
    EXPECT_TRUE(Column(u"ExpenseType", id, u"TaskRateId").IsNull());

    VBLExpenseType loaded(db, id);
    EXPECT_EQ(u"Meals", Text(loaded.GetName()));
    EXPECT_EQ(u"Meals while travelling", Text(loaded.GetDescription()));
    EXPECT_EQ(u"ML", Text(loaded.GetCode()));
    EXPECT_TRUE(loaded.IsDisabled());
    EXPECT_EQ(u"unused", Text(loaded.GetExpenseUnitLabel()));
    EXPECT_EQ(u"$gross/1.2", Text(loaded.GetNetFormula().GetText()));
    EXPECT_FALSE(loaded.HasTaskRate());
    EXPECT_EQ(0u, loaded.GetExpenseHistoricalRateSet().GetCount());
    VBLExpenseTypeTaxCodeSet read = loaded.GetTaxCodeSet();
    ASSERT_EQ(3u, read.GetCount());
    for (unsigned int n = 0; n < 3; ++n) {
        EXPECT_EQ(expected[n].first, read.GetObjectAt(n).GetId().Value());
        EXPECT_EQ(expected[n].second, Text(read.GetObjectAt(n).GetFormula().GetText()));
    }
}

TEST_P(DbVBLExpenseType, RatedTypeKeepsItsRatesInATaskRate) {
    VBLRatedExpenseType mileage(db);
    EXPECT_TRUE(mileage.HasTaskRate());
    mileage.SetName(u"Mileage");
    mileage.SetExpenseUnitLabel(u"km");
    mileage.Save();
    const VSQLDatum id = mileage.GetId();
    // The link to the rate is read from the row, since a rated type is one whose TaskRateId is not
    // null.
    const VSQLDatum rateId = Column(u"ExpenseType", id, u"TaskRateId");
    ASSERT_FALSE(rateId.IsNull());
    // Without a history of its own: 0 in the base currency from the minimum date.
    using Rate = std::tuple<sql_date, double, uint32_t>;
    EXPECT_EQ((std::vector<Rate>{{minDate, 0.0, dollar->GetId().Value()}}), Rates(id));
    // The default history is really stored as one entry; it is not just made up when the type is
    // read.
    const VSQLQuery ofRate = WhereEqual(u"TaskRateId", rateId);
    EXPECT_EQ(1, CountRows(u"TaskRateEntry", &ofRate));

    // Loaded through the base class on purpose: being rated comes from the row and not from the
    // C++ type.
    VBLExpenseType stored(db, id);
    EXPECT_TRUE(stored.HasTaskRate());
    EXPECT_EQ(u"km", Text(stored.GetExpenseUnitLabel()));
    // The first entry starts at the minimum date because a history that leaves the past undefined
    // is refused on Save.
    stored.SetExpenseHistoricalRateSet(
        History({{VSQLDatum::MinDate(), 0.3}, {D(2026, 1, 1), 0.4}}, euro.get()));
    stored.Save();
    // New rates are written under the rate the type already has. A changed Id here would mean that
    // saving had replaced the rate row.
    EXPECT_EQ(rateId, Column(u"ExpenseType", id, u"TaskRateId"));
    EXPECT_EQ((std::vector<Rate>{{minDate, 0.3, euro->GetId().Value()},
                                 {sql_date(2026, 1, 1), 0.4, euro->GetId().Value()}}),
              Rates(id));

    // The rated flag of a stored type follows its row.
    VBLRatedExpenseType flat(db, SavedType(u"Taxi"));
    EXPECT_FALSE(flat.HasTaskRate());
}

TEST_P(DbVBLExpenseType, UnitLabelOrRatesAloneAreSaved) {
    VBLRatedExpenseType created(db);
    created.SetName(u"Mileage");
    created.Save();
    const VSQLDatum id = created.GetId();

    // A fresh object with the label as its only change, so nothing else can be the reason that
    // Save writes.
    VBLExpenseType label(db, id);
    label.SetExpenseUnitLabel(u"miles");
    label.Save();
    EXPECT_EQ(u"miles", TextColumn(u"ExpenseType", id, u"ExpenseUnitLabel"));

    // The same for the history: no field of the type itself is set, yet Save must notice the
    // change and store the rates.
    VBLExpenseType rates(db, id);
    rates.SetExpenseHistoricalRateSet(History({{VSQLDatum::MinDate(), 0.5}}));
    rates.Save();
    EXPECT_EQ(0.5, std::get<1>(Rates(id).at(0)));
}

TEST_P(DbVBLExpenseType, UnchangedTypeWritesNothing) {
    const VSQLDatum id = SavedType(u"Hotel");
    VBLExpenseType type(db, id);
    // This read loads the row and has to come before the UPDATE; otherwise the object would pick
    // up the changed name and the test would show nothing.
    EXPECT_EQ(u"Hotel", Text(type.GetName()));
    Sql(u"UPDATE ExpenseType SET Name = 'Changed elsewhere' WHERE Id = " + Decimal(id.Value()));
    // With no setter called the object is unchanged, so Save leaves the other writer's name in
    // place.
    type.Save();
    EXPECT_EQ(u"Changed elsewhere", TextColumn(u"ExpenseType", id, u"Name"));
    type.SetCode(u"HT");
    type.Save();
    // Once one field has changed, the loaded values are written along with it: the object still
    // holds Hotel, and that overwrites the name set by the UPDATE.
    EXPECT_EQ(u"Hotel", TextColumn(u"ExpenseType", id, u"Name"));
    EXPECT_EQ(u"HT", TextColumn(u"ExpenseType", id, u"Code"));
}

// A type stored with its texts NULL, as older companies hold them, given the same empty texts
// again (as its form posts them) keeps them NULL; a text given is stored.
TEST_P(DbVBLExpenseType, EmptyTextsLeaveNullColumnsNull) {
    Sql(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Parking', 0)");
    VSQLRowSet rows(db, u"ExpenseType");
    rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"Parking")));
    ASSERT_EQ(1, rows.GetRowCount());
    const VSQLDatum id = rows.GetRow(0).GetField(u"Id");
    // The first and last of the numbered columns stand for their series, and these are tested with
    // IsNull because an empty string and NULL are different results here.
    const char16_t* const texts[] = {u"Description", u"Code",     u"Info1",     u"Info5",
                                     u"Formula1",    u"Formula5", u"NetFormula"};
    {
        VBLExpenseType type(db, id);
        type.SetName(u"Parking");
        type.SetDescription(u"");
        type.SetCode(u"");
        for (unsigned int i = 0; i < VBLExpenseType::infoCount; ++i)
            type.SetInfoField(i, u"");
        // An empty tax code set must not turn the NULL formulas into empty strings either.
        type.SetTaxCodeSet(VBLExpenseTypeTaxCodeSet(db));
        type.Save();
    }
    for (const char16_t* column : texts)
        EXPECT_TRUE(Column(u"ExpenseType", id, column).IsNull()) << Narrow(column);
    // This time Save has a real change to write, and the untouched Code must still come through as
    // NULL.
    VBLExpenseType type(db, id);
    type.SetDescription(u"Car parks");
    type.Save();
    EXPECT_EQ(u"Car parks", TextColumn(u"ExpenseType", id, u"Description"));
    EXPECT_TRUE(Column(u"ExpenseType", id, u"Code").IsNull());
}

TEST_P(DbVBLExpenseType, NameNamesOneTypeWhateverItsCaseOrBlanks) {
    const VSQLDatum meals = SavedType(u"Meals");
    // Blanks around a name are removed before it is stored, as the next check shows.
    const VSQLDatum hotel = SavedType(u"  Hotel ");
    EXPECT_EQ(u"Hotel", TextColumn(u"ExpenseType", hotel, u"Name"));

    // The same name exactly, in another case, and in another case with blanks around it. Each is
    // tried on both paths, inserting a new type and renaming a stored one.
    for (const char16_t* name : {u"Meals", u"meals", u" MEALS  "}) {
        SCOPED_TRACE(Narrow(Vantrel::String(name)));
        VBLExpenseType twin(db);
        twin.SetName(name);
        EXPECT_REFUSED(twin.Save(), 601,
                       u"VBLExpenseType::SaveExpenseType - Record already exists.");
        // A refused insert must not leave an Id behind, or the object would seem to be stored.
        EXPECT_TRUE(twin.IsNull());
        VBLExpenseType renamed(db, hotel);
        renamed.SetName(name);
        EXPECT_REFUSED(renamed.Save(), 601,
                       u"VBLExpenseType::SaveExpenseType - Record already exists.");
    }
    EXPECT_EQ(2, CountRows(u"ExpenseType"));
    EXPECT_EQ(u"Hotel", TextColumn(u"ExpenseType", hotel, u"Name"));

    // A type keeps its own name in another case, and a name like another one is a new name.
    VBLExpenseType same(db, meals);
    // The duplicate check has to leave out the type's own row, or changing only the case of a name
    // would be refused.
    same.SetName(u"MEALS");
    same.Save();
    EXPECT_EQ(u"MEALS", TextColumn(u"ExpenseType", meals, u"Name"));
    // Meal is the beginning of MEALS, so a check that compared prefixes would refuse it.
    SavedType(u"Meal");
    EXPECT_EQ(3, CountRows(u"ExpenseType"));
}

TEST_P(DbVBLExpenseType, RefusalsLeaveTheTypeAsItWas) {
    VBLExpenseType type(db);
    // Valid indexes are 0 to 4. The index is refused before anything is loaded, which the IsLoaded
    // check confirms.
    EXPECT_REFUSED(type.SetInfoField(5, u"x"), 616,
                   u"VBLExpenseType::SetInfoField - Invalid index.");
    EXPECT_FALSE(type.IsLoaded());

    // Five is the limit because a row has five tax code slots; for n = 5 only the larger set gets
    // an entry.
    VBLExpenseTypeTaxCodeSet five(db), six(db);
    for (unsigned int n = 0; n < 6; ++n) {
        if (n < 5)
            five.AddObject(Entry(taxCodes[n], u""));
        six.AddObject(Entry(taxCodes[n], u""));
    }
    type.SetTaxCodeSet(five);
    EXPECT_REFUSED(type.SetTaxCodeSet(six), 616,
                   u"VBLExpenseType::SetTaxCodeSet - Too many tax codes.");
    EXPECT_EQ(5u, type.GetTaxCodeSet().GetCount());

    EXPECT_REFUSED(type.SetExpenseHistoricalRateSet(VBLRateHistory(db)), 611,
                   u"VBLExpenseType::SetExpenseHistoricalRateSet - Set is empty.");
    // An unsaved type answers a default history of one entry, so a count of 1 shows that the empty
    // set did not take its place.
    EXPECT_EQ(1u, type.GetExpenseHistoricalRateSet().GetCount());
}

TEST_P(DbVBLExpenseType, FailedSaveOfRatedTypeKeepsItNewAndChanged) {
    VBLRatedExpenseType type(db);
    type.SetName(u"Mileage");
    // The only entry starts in 2026 and leaves all earlier dates without a rate. The setter
    // accepts this; the refusal comes from Save.
    type.SetExpenseHistoricalRateSet(History({{D(2026, 1, 1), 0.3}}));
    // Counted beforehand so that the later check holds whatever rate rows are already there.
    const int rates = CountRows(u"TaskRate");
    EXPECT_REFUSED(type.Save(), 610, u"VBLRateBase::SetHistoricalRateSet - Undefined at Past.");
    EXPECT_TRUE(type.IsNull());
    // Staying null and dirty is what lets the same object be corrected and saved again below.
    EXPECT_TRUE(type.IsDirty());
    // The failed save must leave neither a rate without a type nor a type without a rate.
    EXPECT_EQ(rates, CountRows(u"TaskRate"));
    EXPECT_EQ(0, CountRows(u"ExpenseType"));

    type.SetExpenseHistoricalRateSet(History({{VSQLDatum::MinDate(), 0.3}}));
    type.Save();
    EXPECT_FALSE(type.IsNull());
    EXPECT_EQ(0.3, std::get<1>(Rates(type.GetId()).at(0)));
}

TEST_P(DbVBLExpenseType, StoredFormulaFailingItsTrialMakesTheLoadFail) {
    const VSQLDatum id = SavedType(u"Parking");
    const std::u16string where = u" WHERE Id = " + Decimal(id.Value());
    // The divisor is zero only when $gross is 1, so the formula fails when it is tried with that
    // value.
    Sql(u"UPDATE ExpenseType SET NetFormula = '1/($gross-1)'" + where);
    EXPECT_REFUSED(VBLExpenseType(db, id).GetName(), 0,
                   u"There is division by zero in the formula.");

    // The same text that a tax code holds harmlessly fails as a type's tax formula.
    Sql(u"UPDATE ExpenseType SET NetFormula = '', TaxCodeId1 = " + Decimal(taxCodes[0]) +
        u", Formula1 = '$net/($net-1)'" + where);
    EXPECT_REFUSED(VBLExpenseType(db, id).GetName(), 0,
                   u"There is division by zero in the formula.");
    // $gross is a variable of the net formula only; a tax formula that uses it is refused.
    Sql(u"UPDATE ExpenseType SET Formula1 = '$gross'" + where);
    EXPECT_REFUSED(VBLExpenseType(db, id).GetName(), 0,
                   u"There is an unknown variable in the formula.");
    // Variable names ignore case, so $NET is accepted as $net.
    Sql(u"UPDATE ExpenseType SET Formula1 = '$NET*2'" + where);
    EXPECT_EQ(1u, VBLExpenseType(db, id).GetTaxCodeSet().GetCount());
}

TEST_P(DbVBLExpenseType, DeleteMakesTheTypeNewUnlessInUseOrNull) {
    VBLExpenseType type(db, SavedType(u"Gifts"));
    EXPECT_EQ(u"Gifts", Text(type.GetName()));
    // A type still allowed on a project stays.
    const std::u16string id = Decimal(type.GetId().Value());
    Sql(u"INSERT INTO TaskExpenseAllowed (ProjectId, ExpenseTypeId) VALUES (1, " + id + u")");
    try {
        type.Delete();
        ADD_FAILURE() << "deleted";
    } catch (const VException& e) {
        EXPECT_EQ(u"Expense Code is currently assigned to some Projects.", Message(e));
    }
    // The refused delete keeps the Id, so the same object can be deleted once the project row is
    // gone.
    EXPECT_FALSE(type.IsNull());
    Sql(u"DELETE FROM TaskExpenseAllowed WHERE ExpenseTypeId = " + id);
    type.Delete();
    EXPECT_TRUE(type.IsNull());
    EXPECT_EQ(0, CountRows(u"ExpenseType"));
    // The successful delete took the Id away, and a second one has nothing to delete.
    EXPECT_REFUSED(type.Delete(), 602,
                   u"VBLExpenseType::Delete - Cannot delete a null ExpenseType.");
    EXPECT_REFUSED(VBLExpenseType(db, Ref(4242)).GetName(), 600,
                   u"VBLExpenseType::Load - Record does not exist.");
}

TEST_P(DbVBLExpenseType, TypeSetHoldsOneCopyPerIdInAscendingOrder) {
    const VSQLDatum first = SavedType(u"A");
    const VSQLDatum second = SavedType(u"B");
    VBLExpenseTypeSet set(db);
    set.AddObject(VBLExpenseType(db, second));
    set.AddObject(VBLExpenseType(db, first));
    // The second type is added twice through separate objects, so equality must go by Id for the
    // count to stay at two.
    set.AddObject(VBLExpenseType(db, second));
    ASSERT_EQ(2u, set.GetCount());
    EXPECT_EQ(u"A", Text(set.GetObjectAt(0).GetName()));
    EXPECT_EQ(u"B", Text(set.GetObjectAt(1).GetName()));
    set.RemoveObject(VBLExpenseType(db, first));
    EXPECT_EQ(1u, set.GetCount());
    // A type that was never saved has no Id to be ordered by and is refused.
    EXPECT_THROW(set.AddObject(VBLExpenseType(db)), VException);
}

INSTANTIATE_BUSINESS_DB(DbVBLExpenseType);
