// Time-off types, payment methods and users' time-off allowances, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/organisation/VBLTimeOff.h"
#include "business/people/VBLUserTimeOff.h"

// Checks when time-off types read their row, how payment methods read, and what a user's allowance
// takes from its type. Types are inserted by SQL with known accrual settings and opened by Id, and
// allowances are then built from those type objects. An allowance carries its type but has
// settings of its own, so the type's 8 accrued hours must show up only through GetTimeOff. The set
// at the end keeps allowances by the Id of their type.
class DbVBLTimeOff : public BusinessDb {
protected:
    // A stored type with accrual settings of its own; returns its Id.
    uint32_t InsertType(const char16_t* name, const char16_t* code, int disabled = 0) {
        // Every type gets frequency 2, 8 accrued hours and 40 reset hours, whatever its name. The
        // reset frequency is not among the columns, so it reads as null.
        Sql(u"INSERT INTO Timeoff (Name, Description, Code, SystemRequired, Type, Disabled, "
            u"AccrueFrequencyType, AccrueHours, ResetHours, AccrueDate) VALUES ('" +
            std::u16string(name) + u"', 'Paid leave', '" + code + u"', 0, 0, " + Decimal(disabled) +
            u", 2, 8, 40, '2026-01-01 00:00:00')");
        // The highest Id is that of the row just inserted, as long as nothing else adds types in
        // between.
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Timeoff"));
    }
};

TEST_P(DbVBLTimeOff, StoredTypeLoadsOnFirstUseAndCopiesWithoutReading) {
    const uint32_t id = InsertType(u"Vacation", u"VAC");
    VBLTimeOff type(db, Ref(id));
    // Constructing keeps only the Id; the first getter below reads the row.
    EXPECT_FALSE(type.IsLoaded());
    EXPECT_EQ(u"Vacation", Text(type.GetName()));
    EXPECT_EQ(u"Paid leave", Text(type.GetDescription()));
    EXPECT_EQ(u"VAC", Text(type.GetCode()));
    EXPECT_FALSE(type.IsDisabled());
    EXPECT_EQ(2, type.GetAccrueFrequencyType().ValueInt());
    EXPECT_TRUE(type.GetResetFrequencyType().IsNull());
    EXPECT_DOUBLE_EQ(8.0, type.GetAccrueHours().ValueNumeric().Value());
    EXPECT_EQ(sql_date(2026, 1, 1), sql_date(type.GetAccrueDate().ValueDateTime()));

    VBLTimeOff unloaded(db, Ref(id));
    // Both copies are made while the row still exists, one from a loaded type and one from a type
    // that has read nothing.
    const VBLTimeOff loadedCopy(type), unloadedCopy(unloaded);
    // With the row gone, any read fails with 600. A getter that still answers therefore proves
    // that it used values already in memory.
    Sql(u"DELETE FROM Timeoff WHERE Id = " + Decimal(id));
    VBLTimeOff fromLoaded(loadedCopy);
    EXPECT_EQ(u"VAC", Text(fromLoaded.GetCode())) << "a copy of a loaded type reads nothing";
    EXPECT_EQ(u"Vacation", Text(type.GetName())) << "a second getter reads nothing";
    // The copy took over the unread state and tries to load only now. Had copying read the row,
    // the name would still be available here.
    VBLTimeOff fromUnloaded(unloadedCopy);
    ExpectFailure<VBLObjectSoftException>([&] { fromUnloaded.GetName(); }, 600,
                                          u"VBLTimeOff::Load - Record does not exist.");
}

TEST_P(DbVBLTimeOff, NewTypeAndPaymentMethods) {
    VBLTimeOff type(db);
    EXPECT_TRUE(type.IsNull());
    EXPECT_EQ(u"", Text(type.GetName()));
    EXPECT_EQ(u"", Text(type.GetCode()));
    EXPECT_FALSE(type.IsDisabled());
    // A type without an Id has nothing to load. Its settings are null, meaning not set, which is
    // different from a stored 0.
    for (const VSQLDatum& setting :
         {type.GetAccrueFrequencyType(), type.GetResetFrequencyType(), type.GetAccrueDate(),
          type.GetResetDate(), type.GetAccrueHours(), type.GetResetHours()})
        EXPECT_TRUE(setting.IsNull());

    Sql(u"INSERT INTO PaymentMethod (Name, Description, Disabled) VALUES ('Card', 'Company "
        u"card', 1)");
    Sql(u"INSERT INTO PaymentMethod (Name, Description, Disabled) VALUES ('Cash', '', NULL)");
    const uint32_t cash = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM PaymentMethod"));
    // Card was inserted just before Cash, so its Id is expected to be one lower.
    VBLPaymentMethod card(db, Ref(cash - 1)), paidInCash(db, Ref(cash));
    EXPECT_EQ(u"Card", Text(card.GetName()));
    EXPECT_EQ(u"Company card", Text(card.GetDescription()));
    EXPECT_TRUE(card.IsDisabled());
    EXPECT_FALSE(paidInCash.IsDisabled()) << "an unset flag is not disabled";
    ExpectFailure<VBLObjectSoftException>([&] { VBLPaymentMethod(db, Ref(cash + 1)).GetName(); },
                                          600, u"VBLPaymentMethod::Load - Record does not exist.");
}

TEST_P(DbVBLTimeOff, AllowancesStartFromNothingAndAreKeptOnePerType) {
    const uint32_t vacation = InsertType(u"Vacation", u"VAC");
    const uint32_t sick = InsertType(u"Sick", u"SCK");
    VBLTimeOff type(db, Ref(vacation));
    // The load is done explicitly so that the allowance is built from a type that already has its
    // values.
    type.Load();

    VBLUserTimeOff allowance(type);
    EXPECT_TRUE(allowance.IsLoaded()) << "as loaded as the type it was made from";
    // The reset date has a value from the start although the type's row gives none, and the total
    // starts at 0. The other settings start as null.
    EXPECT_EQ(0, allowance.GetResetDate().ValueDate().Compare(sql_date(2026, 3, 16)));
    EXPECT_DOUBLE_EQ(0.0, allowance.GetTotalHoursAllowed().ValueNumeric().Value());
    EXPECT_TRUE(allowance.GetAccrueFrequencyType().IsNull()) << "not the type's default";
    EXPECT_TRUE(allowance.GetAccrueHours().IsNull());
    EXPECT_TRUE(allowance.GetResetHours().IsNull());
    EXPECT_TRUE(allowance.GetAccrueExecuteDate().IsNull());
    EXPECT_DOUBLE_EQ(8.0, allowance.GetTimeOff().GetAccrueHours().ValueNumeric().Value());

    // The allowance now has 4 hours of its own where its type has 8.
    allowance.SetAccrueHours(VSQLNumeric::VSQLNumericFromValue(sql_numeric(4.0)));
    allowance.SetTotalHoursAllowed(VSQLNumeric::VSQLNumericFromValue(sql_numeric(80.0)));
    EXPECT_DOUBLE_EQ(4.0, allowance.GetAccrueHours().ValueNumeric().Value());
    // The frequency type is a number, so a text is refused even though the member is still null.
    EXPECT_ANY_THROW(allowance.SetAccrueFrequencyType(VSQLChar::VSQLCharFromValue(u"weekly")))
        << "a member keeps its kind";

    VBLUserTimeOffSet allowances;
    // Sick has the higher type Id but is added first, so the order checked below can come only
    // from sorting.
    allowances.Add(VBLUserTimeOff(VBLTimeOff(db, Ref(sick))));
    allowances.Add(allowance);
    VBLUserTimeOff second(type);
    second.SetTotalHoursAllowed(VSQLNumeric::VSQLNumericFromValue(sql_numeric(1.0)));
    // A second allowance for Vacation is dropped without an error: the count stays at 2 and the
    // total at 80, not 1.
    allowances.Add(second);
    ASSERT_EQ(2u, allowances.GetCount());
    EXPECT_EQ(vacation, allowances.GetObject(0).GetTimeOffId().Value()) << "ascending type Id";
    EXPECT_EQ(u"SCK", Text(allowances.GetObject(1).GetCode()));
    EXPECT_DOUBLE_EQ(
        80.0,
        allowances.GetObjectByKey(Ref(vacation)).GetTotalHoursAllowed().ValueNumeric().Value())
        << "the first allowance of a type stays";
    ExpectFailure<VBLObjectSoftException>([&] { allowances.GetObjectByKey(Ref(sick + 1)); }, 616,
                                          u"VBLObjectSet<Object>::GetObject - Out of range.");
}

INSTANTIATE_BUSINESS_DB(DbVBLTimeOff);
