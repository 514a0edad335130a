// Departments and clients: the two trees of a new company database, placement under their
// roots, the twelve user-defined fields, a client's default billing rate, project clients, and
// the period definitions of a unit.
#include "business/CurrencyDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/TestSystemContext.h"
#include "business/organisation/VBLClient.h"
#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Drives departments and clients through a freshly built company database: the tests store through
// the business objects, then check with a second object opened by Id or by reading the Unit row
// itself. SetUp adds what the units depend on, a system context for the field settings and a
// dollar as base currency, and udb is the database pointer the unit objects are opened on.
// NewDepartment and NewClient store a unit and hand back its Id, which Tree and Column take to
// fetch the stored columns. Conditions that the objects would not produce themselves, such as a
// missing root or an unknown period type, are set up with plain SQL.
class DbVBLDepartment : public CurrencyDb {
protected:
    // The user-defined fields are read through a system context; the rates are in dollars.
    void SetUp() override {
        // The base fixture has to run first because it provides the company that the context below
        // is built on.
        CurrencyDb::SetUp();
        // This return leaves SetUp alone. Without a company, settings stays empty and udb stays
        // null, so nothing below may be dereferenced.
        if (!company)
            return;
        // settings owns the context and udb is a plain pointer taken from it, so udb must not be
        // used once TearDown has reset settings.
        settings = std::make_unique<TestSystemContext>(*company);
        udb = settings->db;
        // The single rate starts at the minimum date, so the dollar has a rate of 1.0 from the
        // start and no test date falls before it.
        dollar = std::make_unique<VBLCurrency>(
            AddCurrency(u"Dollar", u"USD", {{VSQLDatum::MinDate(), 1.0}}));
        // The currency must exist by now, because its Id is what is entered as the company's base
        // currency.
        SetSystemInformation(dollar->GetId(), u"USD");
    }
    void TearDown() override {
        // The context was built on the company, so it is released before the base fixture takes
        // its own state down.
        settings.reset();
        CurrencyDb::TearDown();
    }

    // Stored tree columns of a unit as "root/parent/path".
    std::u16string Tree(const VSQLDatum& id) {
        // The row is read directly rather than through VBLUnit, so the test sees what was stored
        // and not what an object holds or works out. The Id must exist, as the first row is taken
        // without a check.
        VSQLRowSet rows(proxies[1].get(), u"Unit");
        rows.Select(WhereEqual(u"Id", id));
        const Row& row = rows.GetRow(0);
        return Decimal(row.GetField(u"RootId").Value()) + u"/" +
               Decimal(row.GetField(u"ParentId").Value()) + u"/" +
               Text(row.GetField(u"HierarchyLevel").ValueString());
    }
    // A stored column of a unit as text.
    std::u16string Column(const VSQLDatum& id, const char16_t* name) {
        // Number columns come back as text too, which is why the tests compare Info12 with "42".
        VSQLRowSet rows(proxies[1].get(), u"Unit");
        rows.Select(WhereEqual(u"Id", id));
        return Text(rows.GetRow(0).GetField(name).ValueString());
    }
    VSQLDatum NewDepartment(const char16_t* name) {
        // SetName already needs the root department, as WithoutARootNothingIsMade shows, and
        // Validate stores the row. The Id is therefore read last.
        VBLDepartment department(udb);
        department.SetName(name);
        department.Validate();
        return department.GetId();
    }
    VSQLDatum NewClient(const char16_t* name) {
        VBLClient client(udb);
        client.SetName(name);
        client.Validate();
        return client.GetId();
    }
    static double Amount(VBLMoney money) { return money.GetAmount().ValueNumeric().Value(); }

    std::unique_ptr<TestSystemContext> settings;
    ISQLDatabase* udb = nullptr;
};

TEST_P(DbVBLDepartment, NewCompanyHasBothRootsNamedByThePreferences) {
    // The preferences hold the root Ids as text, while the units below are opened with the same
    // Ids as references.
    EXPECT_EQ(u"1", Text(settings->context->GetSystemPreference(*udb, u"DepartmentRootId")));
    EXPECT_EQ(u"2", Text(settings->context->GetSystemPreference(*udb, u"ClientRootId")));
    VBLUnit departments(udb, Ref(1));
    EXPECT_EQ(u"Departments", Text(departments.GetName()));
    EXPECT_TRUE(departments.IsDepartment());
    EXPECT_FALSE(departments.IsClient());
    VBLUnit clients(udb, Ref(2));
    EXPECT_EQ(u"Clients", Text(clients.GetName()));
    EXPECT_TRUE(clients.IsClient());
    EXPECT_FALSE(clients.IsDepartment());
    // Each root has its configuration, so it can be changed like any unit.
    clients.SetCode(u"CL");
    clients.Validate();
    // A new object is opened for the comparison, so the code has to come from the database and not
    // from the object that set it.
    EXPECT_EQ(u"CL", Text(VBLUnit(udb, Ref(2)).GetCode()));
    // Entering the base currency in SetUp does not give the existing roots a rate afterwards; the
    // set is still empty here.
    EXPECT_EQ(0u, VBLUnit(udb, Ref(1)).GetHistoricalRateSet().GetCount())
        << "the roots have no rate until the company has a base currency";
}

TEST_P(DbVBLDepartment, NewItemsGoUnderTheRootOfTheirTree) {
    const VSQLDatum sales = NewDepartment(u"Sales");
    const VSQLDatum support = NewDepartment(u"Support");
    const VSQLDatum acme = NewClient(u"Acme");
    // The path has one group of five digits and a dot per level: first the root's own number, then
    // the position below it, counted from 0. Support is the second department and ends in 00001,
    // while Acme is the first client and starts again at 00000 under root 00001.
    EXPECT_EQ(u"1/1/00000.00000.", Tree(sales));
    EXPECT_EQ(u"1/1/00000.00001.", Tree(support));
    EXPECT_EQ(u"2/2/00001.00000.", Tree(acme));

    VBLDepartment department(udb, sales);
    // The two flags are opposite in the two trees: a department allows assignment and is not
    // billable, a client is billable and does not allow assignment.
    EXPECT_TRUE(department.GetUnitAssignmentAllowed());
    EXPECT_FALSE(department.GetBillable());
    EXPECT_EQ(1u, department.GetParent().GetId().Value());
    EXPECT_EQ(1u, department.GetRoot().GetId().Value());
    EXPECT_TRUE(department.GetRoot().GetParent().IsNull());
    VBLClient client(udb, acme);
    EXPECT_TRUE(client.GetBillable());
    EXPECT_FALSE(client.GetUnitAssignmentAllowed());
    EXPECT_FALSE(client.IsDepartment());
    EXPECT_EQ(2u, client.GetRoot().GetId().Value());

    // Moving deeper is the caller's; a department under a disabled one is disabled.
    VBLDepartment moved(udb, support);
    VBLDepartment above(udb, sales);
    // The setting is made on the upper department alone. The lower one has no setting of its own
    // changed, so GetDisabled below answers from the parent.
    above.SetDisabledSetting(true);
    above.Validate();
    moved.SetParent(above);
    moved.Validate();
    // The root stays 1, the parent becomes the Id of Sales, and the path is that of Sales
    // (00000.00000.) plus 00000. for its first child.
    EXPECT_EQ(u"1/" + Decimal(sales.Value()) + u"/00000.00000.00000.", Tree(support));
    EXPECT_TRUE(VBLDepartment(udb, support).GetDisabled());

    // A department is made from a unit of its tree, or a new one; not from a client.
    VBLUnit unit(udb, sales);
    EXPECT_EQ(sales.Value(), VBLDepartment(unit).GetId().Value());
    VBLUnit fresh(udb);
    EXPECT_TRUE(VBLDepartment(fresh).IsNull());
    VBLUnit clientUnit(udb, acme);
    ExpectRefused([&] { VBLDepartment refused(clientUnit); }, 612,
                  u"VBLDepartment::VBLDepartment - Unit is not a Department.");
}

TEST_P(DbVBLDepartment, WithoutARootNothingIsMade) {
    // The root rows stay where they are. Clearing one flag on each is enough for the lookup of a
    // department root or a client root to find nothing.
    Sql(u"UPDATE Unit SET UnitAssignmentAllowed = 0 WHERE Id = 1");
    Sql(u"UPDATE Unit SET Billable = 0 WHERE Id = 2");
    const long long units = Sql(u"SELECT COUNT(*) FROM Unit");
    VBLDepartment department(udb);
    // The setter already fails, because touching a new department loads its hierarchy item, and
    // that step looks for the root.
    ExpectRefused([&] { department.SetName(u"Sales"); }, 600,
                  u"VBLDepartment::LoadHierarchyItem - Root department does not exist.");
    // The failed load is not taken as done: the next call tries again and is refused in the same
    // way.
    ExpectRefused([&] { department.Validate(); }, 600,
                  u"VBLDepartment::LoadHierarchyItem - Root department does not exist.");
    VBLClient client(udb);
    ExpectRefused([&] { client.Validate(); }, 600,
                  u"VBLClient::LoadHierarchyItem - Root client does not exist.");
    // Three refused attempts leave the count as it was before them, so no half-made unit remains.
    EXPECT_EQ(units, Sql(u"SELECT COUNT(*) FROM Unit"));

    // A second root of a tree: the first one stored takes the new items.
    Sql(u"UPDATE Unit SET UnitAssignmentAllowed = 1 WHERE Id IN (1, 2)");
    // Both units now allow assignment and unit 1 wins. The position 00000 also shows that the
    // refused attempts used up no place in the tree.
    EXPECT_EQ(u"1/1/00000.00000.", Tree(NewDepartment(u"Sales")));
}

TEST_P(DbVBLDepartment, TwelveUserDefinedFieldsInTheRow) {
    // The setting names and columns count from 1 and the methods from 0, so info1 is index 0 and
    // info12 is index 11.
    settings->Set(u"Client.info1.type", u"Text");
    settings->Set(u"Client.info12.type", u"Number");
    settings->Set(u"Department.info2.type", u"Date");

    VBLClient client(udb);
    client.SetName(u"Acme");
    client.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"Key account"));
    client.SetUserDefinedFieldValue(11, VBLUserDefinedFieldValueNumber(N(42)));
    client.Validate();
    EXPECT_EQ(u"Key account", Column(client.GetId(), u"Info1"));
    EXPECT_EQ(u"42", Column(client.GetId(), u"Info12"));

    VBLClient stored(udb, client.GetId());
    EXPECT_EQ(42.0, static_cast<VBLUserDefinedFieldValueDatum&>(stored.GetUserDefinedFieldValue(11))
                        .GetDatum()
                        .ValueNumeric()
                        .Value())
        << "index 11 is column Info12";
    EXPECT_EQ(u"Key account",
              Text(static_cast<VBLUserDefinedFieldValueText&>(stored.GetUserDefinedFieldValue(0))
                       .GetText()));
    // Twelve fields give the indexes 0 to 11, so 12 is the first one refused, for reading and for
    // writing.
    EXPECT_REFUSED(stored.GetUserDefinedFieldValue(12), 616,
                   u"VBLClient::GetUserDefinedFieldValue - Invalid index.");
    EXPECT_REFUSED(stored.SetUserDefinedFieldValue(12, VBLUserDefinedFieldValueText(u"x")), 616,
                   u"VBLClient::SetUserDefinedFieldValue - Invalid index.");

    // A value of the wrong kind is refused and the held one stays.
    VBLDepartment department(udb, NewDepartment(u"Sales"));
    department.SetUserDefinedFieldValue(1, VBLUserDefinedFieldValueDate(D(2026, 3, 5)));
    EXPECT_REFUSED(department.SetUserDefinedFieldValue(1, VBLUserDefinedFieldValueText(u"soon")),
                   614, u"VBLUserDefinedField::Validate - Invalid type.");
    EXPECT_REFUSED(department.GetUserDefinedFieldValue(12), 616,
                   u"VBLDepartment::GetUserDefinedFieldValue - Invalid index.");
    // Stored after the refusals on purpose: the date read back below proves that the refused text
    // did not replace it.
    department.Validate();
    VBLDepartment reread(udb, department.GetId());
    const VSQLDatum& date =
        static_cast<VBLUserDefinedFieldValueDatum&>(reread.GetUserDefinedFieldValue(1)).GetDatum();
    EXPECT_EQ(D(2026, 3, 5).ValueDate(), date.ValueDate());

    // A copy reads the values from its row.
    VBLClient copy(stored);
    EXPECT_FALSE(copy.GetUserDefinedFieldValue(11).IsNull());
}

TEST_P(DbVBLDepartment, DefaultBillingRateIsTheFirstEntry) {
    VBLClient client(udb);
    client.SetName(u"Acme");
    EXPECT_EQ(0.0, Amount(client.GetDefaultBillingRate())) << "a new client bills 0";
    VBLRateHistory history(udb);
    history.AddHistoricalObject(VBLRateEntry(VBLMoney(udb, M(50)), VSQLDatum::MinDate()));
    history.AddHistoricalObject(VBLRateEntry(VBLMoney(udb, M(60)), D(2026, 1, 1)));
    // The history is handed over as a whole, with 50 from the minimum date and 60 from January
    // 2026.
    client.SetHistoricalRateSet(history);
    client.Validate();

    VBLClient stored(udb, client.GetId());
    // The default is the entry at the minimum date, so the answer is 50 although 60 is the later
    // rate.
    EXPECT_EQ(50.0, Amount(stored.GetDefaultBillingRate()));
    // Setting the default replaces the history rather than its first entry: two entries go in, and
    // one of 70 at the minimum date comes out.
    stored.SetDefaultBillingRate(VBLMoney(udb, M(70)));
    stored.SetDefaultBillingRateDescription(u"Standard");
    stored.Validate();
    VBLClient reread(udb, client.GetId());
    const VBLRateHistory kept = reread.GetHistoricalRateSet();
    ASSERT_EQ(1u, kept.GetCount()) << "the later entries are dropped";
    EXPECT_EQ(70.0, Amount(kept.ElementAt(0).GetRate()));
    EXPECT_EQ(VSQLDatum::MinDate().ValueDate(), kept.ElementAt(0).GetEffectiveDate().ValueDate());
    EXPECT_EQ(u"Standard", Text(reread.GetDefaultBillingRateDescription()));

    // A history that starts later has no default rate.
    VBLRateHistory late(udb);
    late.AddHistoricalObject(VBLRateEntry(VBLMoney(udb, M(80)), D(2026, 1, 1)));
    reread.SetHistoricalRateSet(late);
    EXPECT_REFUSED(reread.GetDefaultBillingRate(), 610,
                   u"VBLClient::GetDefaultBillingRate - HistoricalRateSet undefined at past.");
    // The description is looked up by way of the rate, so the refusal carries the name of
    // GetDefaultBillingRate here as well.
    EXPECT_REFUSED(reread.GetDefaultBillingRateDescription(), 610,
                   u"VBLClient::GetDefaultBillingRate - HistoricalRateSet undefined at past.");

    // The client root has no entry yet; giving it a default rate starts its history.
    VBLClient root(udb, Ref(2));
    EXPECT_REFUSED(root.GetDefaultBillingRate(), 610,
                   u"VBLClient::GetDefaultBillingRate - HistoricalRateSet undefined at past.");
    root.SetDefaultBillingRate(VBLMoney(udb, M(90)));
    root.Validate();
    EXPECT_EQ(90.0, Amount(VBLClient(udb, Ref(2)).GetDefaultBillingRate()));
}

TEST_P(DbVBLDepartment, ProjectClientCarriesItsPercentage) {
    const VSQLDatum acme = NewClient(u"Acme");
    VBLProjectClient whole(udb, acme);
    // The percentage is a fraction, 1.0 for the whole, and that is the value when none is given.
    EXPECT_EQ(1.0, whole.GetBillingPercentage().ValueNumeric().Value());
    EXPECT_EQ(u"Acme", Text(whole.GetName()));
    VBLProjectClient half(udb, acme, N(0.5));
    EXPECT_EQ(0.5, half.GetBillingPercentage().ValueNumeric().Value());
    // Equality covers the percentage as well as the client: Acme at 1.0 and Acme at 0.5 differ.
    EXPECT_NE(whole, half);
    EXPECT_EQ(half, VBLProjectClient(udb, acme, N(0.5)));
    VBLProjectClient copy(udb, NewClient(u"Other"));
    // CopyFrom takes over both the client and the percentage, so nothing of "Other" is left.
    copy.CopyFrom(half);
    EXPECT_EQ(half, copy);
}

TEST_P(DbVBLDepartment, UnitPeriodDefinitions) {
    const VSQLDatum sales = NewDepartment(u"Sales");
    const VSQLDatum support = NewDepartment(u"Support");
    // Writing the rows with SQL bypasses the checks of the definition classes, which lets the test
    // store a type they refuse.
    const auto add = [&](const VSQLDatum& unit, const char16_t* date, int kind, int offset) {
        Sql(u"INSERT INTO UnitRPType (UnitId, EffectiveDate, ReportPeriodTypeId, "
            u"ReportPeriodOffset, PeriodCorrectionType) VALUES (" +
            Decimal(unit.Value()) + u", '" + date + u"', " + Decimal(kind) + u", " +
            Decimal(offset) + u", 0)");
    };
    // The later definition is inserted first, so the order found in the set below comes from the
    // effective date and not from insertion.
    add(sales, u"2026-01-01", 4, 1);
    add(sales, u"1899-12-31", 1, 1);
    add(support, u"2026-01-01", 2, 3);

    const VBLTimesheetPeriodDefinitionSet set{VBLDepartment(udb, sales)};
    EXPECT_EQ(VBLTimesheetPeriodDefinitionSet::UnitLevel, set.GetLevel());
    ASSERT_EQ(2u, set.GetCount()) << "only the unit's own definitions";
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Weekly, set.ElementAt(0).GetKind());
    // GetHistoricalObject returns an index. 16 March 2026 lies after 1 January 2026, so it is the
    // second entry, the monthly one.
    EXPECT_EQ(VBLTimesheetPeriodDefinition::Monthly,
              set.ElementAt(set.GetHistoricalObject(D(2026, 3, 16))).GetKind());
    EXPECT_EQ(0u, VBLTimesheetPeriodDefinitionSet(VBLDepartment(udb)).GetCount())
        << "a department not stored reads nothing";

    // Support already has a valid definition. One bad row is enough to refuse the whole set, not
    // just that entry.
    add(support, u"2026-02-01", 9, 1);
    EXPECT_REFUSED(VBLTimesheetPeriodDefinitionSet{VBLDepartment(udb, support)}, 618,
                   u"VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition - Invalid type.");
}

// TEST_P only defines the tests; this line supplies the parameters they are run with.
INSTANTIATE_BUSINESS_DB(DbVBLDepartment);
