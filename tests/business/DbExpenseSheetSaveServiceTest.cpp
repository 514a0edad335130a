// The expense sheet save as a service of its own, on both products: the values a caller has
// read become a stored sheet and its entries, an input the sheet refuses names its field and
// stores nothing, and the approval actions raise their notices in the caller's sink.
#include "business/BusinessTestValues.h"
#include "business/ChainPathMaker.h"
#include "business/ProjectDbFixture.h"
#include "business/approval/VBLApproverType.h"
#include "business/base/VBLObjectException.h"
#include "business/expensesheet/ExpenseSheetNotices.h"
#include "business/expensesheet/ExpenseSheetSave.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "data/VFormatProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The notices a save raised, as "<kind> <recipient or actor> <description>".
class RecordingSink : public IExpenseSheetNoticeSink {
public:
    // The id kept is the approver's, so a test can check who was told as well as that a notice
    // came.
    void WaitingApprover(const ExpenseSheetNotice& sheet, const VSQLDatum& approverId) override {
        Add("waiting", approverId, sheet);
    }
    // No acting user is handed over here, so the sheet's owner stands in the user's place:
    // "approved 5 Trip" names the owner 5, not the approver.
    void Approved(const ExpenseSheetNotice& sheet) override {
        Add("approved", sheet.ownerId, sheet);
    }
    // Keeps the user who rejected, and the reason in a list of its own. Other kinds add nothing to
    // that list, so its indexes do not match those of the notices.
    void Rejected(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                  const Vantrel::String& reason) override {
        Add("rejected", byUserId, sheet);
        reasons.push_back(Narrow(reason));
    }
    void Modified(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                  const VSQLDatum&) override {
        Add("modified", byUserId, sheet);
    }
    // In the order the calls came, and across all saves made through the same sink. A test that
    // checks one save after an earlier notice has to clear it first.
    std::vector<std::string> notices;
    std::vector<std::string> reasons;

private:
    // The text is compared whole by the tests, so a change of its form breaks them: user 7 waiting
    // on the sheet "Trip" gives "waiting 7 Trip".
    void Add(const char* kind, const VSQLDatum& userId, const ExpenseSheetNotice& sheet) {
        notices.push_back(std::string(kind) + " " + std::to_string(userId.Value()) + " " +
                          Narrow(sheet.description));
    }
};

// T is deduced from the argument, so callers wrap ids, dates and amounts in VSQLDatum to get a
// Posted<VSQLDatum>. A value given as SQL null still counts as given, unlike one taken away with
// reset(), and the tests use both forms.
template <class T>
ExpenseSheetSave::Posted<T> Given(const T& value, const char16_t* field) {
    ExpenseSheetSave::Posted<T> posted;
    posted.value = value;
    posted.field = field;
    return posted;
}

} // namespace

// Holds what the tests share: builders for lines, new sheets and actions, one call that runs the
// service, and SQL helpers that read back what was stored. The helpers find rows by the highest
// id, so they mean the row inserted last at the time they are called.
class DbExpenseSheetSaveService : public ProjectDb {
protected:
    void SetUp() override {
        ProjectDb::SetUp();
        if (!company)
            return;
        // Both rows are needed by the builders: the owner is the acting user of NewSheet, and the
        // meals type is the one Meal puts on its lines.
        owner = MakeUser(u"Owner");
        meals = InsertExpenseType(u"Meals");
    }

    // Writes the row straight through a row set. The defaults go in before the last name so that
    // they cannot overwrite it, and the id is read after the insert.
    uint32_t MakeUser(const char16_t* lastName) {
        VSQLRowSet rows(pdb, u"UserInfo");
        Row& row = *rows.AddRow();
        VBLUser(pdb).FillRowDefaults(row);
        row.GetField(u"LastName").SetValue(lastName);
        rows.Insert(1);
        return row.GetField(u"Id").Value();
    }

    // A meal of the amount on 2 March 2026, as line n of the form.
    ExpenseSheetSave::LineInput Meal(double amount, int n = 1) {
        // The number goes into the field names, so Meal(5, 2) reports a bad amount as
        // "Line2.Amount". It does not set the line's position in the input.
        const std::u16string line = u"Line" + Decimal(n) + u".";
        auto field = [&](const char16_t* name) { return Vantrel::String(line + name); };
        ExpenseSheetSave::LineInput in;
        // The id gets a field name and no value, which makes this a new line. A test that means a
        // stored entry sets the value itself.
        in.id.field = field(u"Id");
        // Given takes a plain character pointer while the name built here is a String, so the
        // field is left empty and set on the next line.
        in.expenseTypeId = Given(VSQLDatum(Ref(meals)), u"");
        in.expenseTypeId.field = field(u"ExpenseTypeId");
        in.date = Given(VSQLDatum(D(2026, 3, 2)), u"");
        in.amount.value = M(amount);
        in.amount.field = field(u"Amount");
        // Net equals gross, so a plain meal adds up without any tax. Tests about net amounts
        // replace this value.
        in.netAmount.value = in.amount.value;
        in.requestReimbursement = Given(true, u"");
        return in;
    }

    // A new sheet of the owner with the lines, saved by the owner.
    ExpenseSheetSave::Input NewSheet(std::vector<ExpenseSheetSave::LineInput> lines) {
        ExpenseSheetSave::Input input;
        // A null id asks for a new sheet. Tests that work on a stored one put its id here
        // afterwards.
        input.id = NullRef();
        input.actingUserId = Ref(owner);
        input.accessMode = VBLExpenseSheet::OWNER;
        input.accessField = u"ModificationLevel";
        input.time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
        // The key is the same in all inputs built here, so a second save in one test finds the
        // first sheet and adds its lines there. Tests that need a separate sheet for a case set a
        // key of their own.
        input.generatedKey = Given(VSQLDatum(VSQLInt::VSQLIntFromValue(71)), u"GeneratedKey");
        input.ownerId = Given(VSQLDatum(Ref(owner)), u"UserId");
        input.save = true;
        input.description = Given(Vantrel::String(u"Trip"), u"Description");
        input.expenseDate = Given(VSQLDatum(D(2026, 3, 2)), u"ExpenseDate");
        input.lines = std::move(lines);
        return input;
    }
    // An action on the stored sheet by the user in the mode.
    ExpenseSheetSave::Input Action(SheetAction approval, uint32_t as, int mode) {
        ExpenseSheetSave::Input input;
        // Aims at the sheet inserted last, so a sheet must be stored before this is called.
        input.id = VSQLDatum(Ref(SheetId()));
        input.actingUserId = Ref(as);
        input.accessMode = mode;
        input.time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
        input.approval = Given(approval, u"Approval.Function");
        // The name reported when the approval itself is refused by the business rules. It differs
        // from the field of the action, which is named when the action cannot be read.
        input.approvalField = u"Approval.Comments";
        return input;
    }

    // Refused input comes back in the result's error, while a refusal by the business rules leaves
    // as an exception and the result is lost with it.
    ExpenseSheetSave::Result Save(const ExpenseSheetSave::Input& input) {
        // Moves the clock on between saves. The input was built before this call, so its own time
        // is the one from before the step.
        clock.Advance(0, 60);
        ExpenseSheetSave::Result result;
        ExpenseSheetSave::Save(*pdb, formats, sink, input, result);
        return result;
    }

    // A tax code of the formula, and a plain type using it with its own formula for it
    // (empty: the code's) and a net formula.
    uint32_t TaxedType(const char16_t* name, const std::u16string& codeFormula,
                       const std::u16string& typeFormula, const std::u16string& netFormula) {
        // Name and formulas are pasted between quotes, so they must hold no single quote. The
        // code's row goes in first because the type refers to its id, and the type is linked to
        // the code even when the formula is empty.
        Sql(u"INSERT INTO TaxCode (Name, Formula, Disabled) VALUES ('VAT " + std::u16string(name) +
            u"', '" + codeFormula + u"', 0)");
        const std::u16string code = Decimal(Sql(u"SELECT MAX(Id) FROM TaxCode"));
        Sql(u"INSERT INTO ExpenseType (Name, Disabled, TaxCodeId1, Formula1, NetFormula) VALUES "
            u"('" +
            std::u16string(name) + u"', 0, " + code + u", '" + typeFormula + u"', '" + netFormula +
            u"')");
        return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ExpenseType"));
    }
    // The value of the column of the rows, to the cent.
    double Cents(const std::u16string& column, const std::u16string& rows) {
        // Sql gives whole numbers, so the amount is read in cents and divided back: 8.33 is read
        // as 833 and returned as 8.33. ROUND comes before the cast so that a product just under
        // 833 is not cut to 832. The rows text must begin with a space and FROM.
        return Sql(u"SELECT CAST(ROUND(" + column + u" * 100) AS INTEGER)" + rows) / 100.0;
    }
    // Has to be called before another TaxedType, which would make a newer code the last one.
    uint32_t LastTaxCode() { return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaxCode")); }

    uint32_t SheetId() { return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Expense")); }
    // Counts the entries of all sheets, so a line stored on the wrong sheet shows up as well.
    long long Entries() { return Sql(u"SELECT COUNT(*) FROM ExpenseEntry"); }

    uint32_t owner = 0, meals = 0;
    VFormatProvider formats;
    // One sink for the whole test, so notices of earlier saves are still in it.
    RecordingSink sink;
};

TEST_P(DbExpenseSheetSaveService, TheValuesBecomeAStoredSheetAndItsEntries) {
    ExpenseSheetSave::Result result = Save(NewSheet({Meal(10), Meal(4, 2)}));
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense WHERE GeneratedKey = 71"), 1);
    EXPECT_EQ(Entries(), 2);
    // Each meal's net is its amount, so 10 + 4 gives 14.
    EXPECT_EQ(Sql(u"SELECT SUM(NetAmount) FROM ExpenseEntry"), 14);

    // Posted again under the same key: the same sheet, its lines added to.
    result = Save(NewSheet({Meal(6)}));
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense"), 1);
    // The new line has no id, so it joins the two stored ones instead of replacing them: 2 + 1 =
    // 3.
    EXPECT_EQ(Entries(), 3);

    // A stored line deleted, the sheet kept.
    ExpenseSheetSave::Input removal = NewSheet({});
    // Found by its id this time. Without lines in the input the stored entries stay, so the one
    // added below is the only one touched.
    removal.id = VSQLDatum(Ref(SheetId()));
    ExpenseSheetSave::LineInput gone;
    // The lowest id is the first meal stored. An id together with the remove flag is what deletes
    // an entry.
    gone.id = Given(VSQLDatum(Ref(static_cast<uint32_t>(Sql(u"SELECT MIN(Id) FROM ExpenseEntry")))),
                    u"Line1.Id");
    gone.remove = true;
    removal.lines.push_back(gone);
    ASSERT_FALSE(Save(removal).error);
    EXPECT_EQ(Entries(), 2);
    // Plain saves and a deletion by the owner, with no approval action, raise no notice.
    EXPECT_TRUE(sink.notices.empty());
}

TEST_P(DbExpenseSheetSaveService, ARefusedInputNamesItsFieldAndStoresNothing) {
    // One good sheet is stored first, so that the cases can show both that no sheet was added and
    // that this one gained no entries.
    ASSERT_FALSE(Save(NewSheet({Meal(10)})).error);
    const long long stored = Entries();

    struct Case {
        const char* name;
        ExpenseSheetSave::Input input;
        const char* error; // its language key
        const char16_t* field;
    };
    ExpenseSheetSave::Input stale = NewSheet({Meal(5)});
    stale.id = VSQLDatum(Ref(SheetId()));
    // A time other than the one stored for the sheet, which is how a window opened before a later
    // save looks.
    stale.lastModified =
        Given(VSQLDatum(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2020, 1, 1, 0, 0, 0))),
              u"LastModified");
    ExpenseSheetSave::Input forOther = NewSheet({Meal(5)});
    // With the shared key the input would be matched to the sheet stored above; without it this is
    // a new sheet for the other user, while the acting user stays the owner.
    forOther.generatedKey.value.reset();
    forOther.ownerId = Given(VSQLDatum(Ref(MakeUser(u"Other"))), u"UserId");
    ExpenseSheetSave::Input noOwner = NewSheet({Meal(5)});
    noOwner.ownerId.value.reset();
    ExpenseSheetSave::LineInput untyped = Meal(5, 2);
    untyped.expenseTypeId.value.reset();
    ExpenseSheetSave::LineInput unreadable = Meal(5, 2);
    // A missing value and an unreadable one are told apart. The flag turns the outcome into
    // Error.InvalidEntry, where a value merely absent, as the type above, gives
    // Error.UndefinedParameter.
    unreadable.amount.value.reset();
    unreadable.amount.unreadable = true;
    // Its line is good and the action comes after it, so the refusal has to undo work already
    // begun.
    ExpenseSheetSave::Input unknownAction = NewSheet({Meal(5)});
    unknownAction.approval.unreadable = true;
    unknownAction.approval.field = u"Approval.Function";
    const Case cases[] = {
        {"saved since", stale, "Error.DataExpired", u"LastModified"},
        {"someone else's new sheet", forOther, "Error.InvalidEntry", u"UserId"},
        {"no owner", noOwner, "Error.UndefinedParameter", u"UserId"},
        {"a new line without a type after a good one", NewSheet({Meal(5), untyped}),
         "Error.UndefinedParameter", u"Line2.ExpenseTypeId"},
        {"an amount that does not parse", NewSheet({Meal(5), unreadable}), "Error.InvalidEntry",
         u"Line2.Amount"},
        {"an unknown action after the lines", unknownAction, "Error.InvalidEntry",
         u"Approval.Function"},
    };
    for (const Case& c : cases) {
        const ExpenseSheetSave::Result result = Save(c.input);
        // Stops the test when there is no error, since the checks below read through it.
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(Narrow(result.error->GetLanguageKey()), c.error) << c.name;
        EXPECT_EQ(Text(result.error->GetField()), c.field) << c.name;
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense"), 1) << c.name;
        EXPECT_EQ(Entries(), stored) << c.name;
    }

    // A business refusal passes with the field being applied, and rolls the lines back too.
    ExpenseSheetSave::Input paid = Action(SheetAction::Paid, owner, VBLExpenseSheet::OWNER);
    // Save and action in one call: the line is applied before the action is refused, which is what
    // makes the entry count below a check of the rollback.
    paid.save = true;
    paid.lines.push_back(Meal(5));
    ExpenseSheetSave::Result result;
    try {
        // Called directly and not through the fixture's Save, because the exception would lose the
        // result there and its last field is checked afterwards.
        ExpenseSheetSave::Save(*pdb, formats, sink, paid, result);
        ADD_FAILURE() << "not refused";
    } catch (const VBLObjectSoftException& refusal) {
        EXPECT_EQ(refusal.GetCode(), 625);
    }
    EXPECT_EQ(Text(result.lastField), u"Approval.Comments");
    EXPECT_EQ(Entries(), stored);
    EXPECT_TRUE(sink.notices.empty());
}

TEST_P(DbExpenseSheetSaveService, ApprovalActionsRaiseTheirNotices) {
    const uint32_t supervisor = MakeUser(u"Supervisor");
    // The dates reach far to both sides of the sheet's, so the supervisor is in charge on 2 March
    // 2026.
    Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
        Decimal(owner) + u", " + Decimal(supervisor) + u", '2000-01-01', '2100-01-01')");
    VBLApproverType type(pdb, NullRef());
    type.SetName(u"Supervisor");
    type.SetApproverRole(VBLApproverType::SUPERVISOR);
    type.SaveApproverType();
    // Done after the type is saved, because the row and its id must exist for the update to find
    // it.
    Sql(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveExpense = 1 WHERE Id = " +
        Decimal(type.GetId().Value()));
    // A path of a single step, so one approval by the supervisor is enough to finish it.
    const VSQLDatum path = MakeChainPath<VBLExpenseApprovalPath>(pdb, u"Expenses", {type.GetId()});
    // The owner's expenses go along that path.
    Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
    const std::u16string pathText = Decimal(path.Value());
    Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
        u"ExpApprPathId, TimeOffReqApprPathId) VALUES (" +
        Decimal(owner) + u", " + Decimal(Sql(u"SELECT MAX(Id) FROM EmployeeType")) + u", 3, " +
        pathText + u", " + pathText + u", " + pathText + u")");

    // The save flag stays set from NewSheet, so the sheet is stored and submitted in the same
    // call.
    ExpenseSheetSave::Input submit = NewSheet({Meal(10)});
    submit.approval = Given(SheetAction::Submit, u"Approval.Function");
    ASSERT_FALSE(Save(submit).error);
    EXPECT_EQ(sink.notices,
              std::vector<std::string>{"waiting " + std::to_string(supervisor) + " Trip"});
    EXPECT_EQ(Sql(u"SELECT ApprovalStatus FROM Expense"), 1);

    // Drops the waiting notice, so that the comparison below sees the approval's notices alone.
    sink.notices.clear();
    ASSERT_FALSE(Save(Action(SheetAction::Approve, supervisor, VBLExpenseSheet::APPROVER)).error);
    EXPECT_EQ(sink.notices,
              std::vector<std::string>{"approved " + std::to_string(owner) + " Trip"});
    // The status goes from 1 after the submit to 2 once the last step of the path is approved.
    EXPECT_EQ(Sql(u"SELECT ApprovalStatus FROM Expense"), 2);
}

// A tax code picked without its amount is worked out by its formula on the net amount, and a
// net amount left empty from the gross one: by the type's net formula, or as what is left
// once the taxes are taken. What the person typed stands.
TEST_P(DbExpenseSheetSaveService, TaxesAndANetAmountLeftEmptyAreWorkedOut) {
    struct Case {
        const char* name;
        const char16_t *codeFormula, *typeFormula, *netFormula;
        double gross;
        std::optional<double> net, tax; // as typed; none: left empty
        double storedNet, storedTax;
    };
    // Worked through: a gross of 120 at a fifth of the net is 100 + 20. For 10 the net 8.333 is
    // stored as 8.33 and the tax as 1.67, which together give 10 again. With a net formula, 50 /
    // 1.25 is 40 and a quarter of that is 10. A typed tax of 18 leaves 120 - 18 = 102, though the
    // formula would give 20.40 on it.
    const Case cases[] = {
        {"a fifth of the net on 120", u"$net*0.2", u"", u"", 120, {}, {}, 100, 20},
        {"to the cent, adding up", u"$net*0.2", u"", u"", 10, {}, {}, 8.33, 1.67},
        {"the net typed", u"$net*0.2", u"", u"", 120, 100, {}, 100, 20},
        {"the type's own formula first", u"$net*0.2", u"$net*0.1", u"", 110, {}, {}, 100, 10},
        {"the type's net formula", u"$net*0.25", u"", u"$gross/1.25", 50, {}, {}, 40, 10},
        {"a net formula and no tax", u"", u"", u"$gross*0.9", 100, {}, {}, 90, 0},
        {"the tax typed", u"$net*0.2", u"", u"", 120, {}, 18, 102, 18},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A name and type for each case, so the entry can be found by its type below.
        const std::u16string name = u"Kind" + Decimal(++n);
        const uint32_t type = TaxedType(name.c_str(), c.codeFormula, c.typeFormula, c.netFormula);
        ExpenseSheetSave::LineInput line = Meal(c.gross);
        line.expenseTypeId.value = VSQLDatum(Ref(type));
        line.netAmount.field = u"Line1.NetAmount";
        // Left empty is a money value that is null, not a value taken away.
        line.netAmount.value = c.net ? VSQLDatum(M(*c.net)) : VSQLDatum(VSQLMoney(SQL_NULLABLE));
        // Tests the first character: the case with an empty formula picks no tax code, and so
        // expects a tax of 0 even though its net of 90 is below the gross of 100.
        if (*c.codeFormula)
            line.taxes[0].taxCodeId = Given(VSQLDatum(Ref(LastTaxCode())), u"Line1.TaxCodeId1");
        line.taxes[0].amount.field = u"Line1.TaxAmount1";
        line.taxes[0].amount.value =
            c.tax ? VSQLDatum(M(*c.tax)) : VSQLDatum(VSQLMoney(SQL_NULLABLE));
        ExpenseSheetSave::Input input = NewSheet({line});
        // Keys from 101 on, so each case makes a sheet of its own and does not add to an earlier
        // one.
        input.generatedKey.value = VSQLDatum(VSQLInt::VSQLIntFromValue(100 + n));
        const ExpenseSheetSave::Result result = Save(input);
        ASSERT_FALSE(result.error) << c.name << ": " << Narrow(result.error->GetField());
        const std::u16string entry = u" FROM ExpenseEntry WHERE ExpenseTypeId = " + Decimal(type);
        EXPECT_DOUBLE_EQ(Cents(u"NetAmount", entry), c.storedNet) << c.name;
        // A line without a tax may hold null there, which is read as 0 for the comparison.
        EXPECT_DOUBLE_EQ(Cents(u"COALESCE(TaxAmount1, 0)", entry), c.storedTax) << c.name;
        EXPECT_DOUBLE_EQ(Cents(u"Amount", entry), c.gross) << c.name;
    }

    // Typed figures that do not add up are refused on the net amount.
    TaxedType(u"Checked", u"$net*0.2", u"", u"");
    ExpenseSheetSave::LineInput wrong = Meal(120);
    wrong.expenseTypeId.value =
        VSQLDatum(Ref(static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ExpenseType"))));
    // A fifth of a net of 120 is 24, and 120 + 24 is 144, not the 120 entered as gross.
    wrong.netAmount = Given(VSQLDatum(M(120)), u"Line1.NetAmount");
    wrong.taxes[0].taxCodeId = Given(VSQLDatum(Ref(LastTaxCode())), u"Line1.TaxCodeId1");
    wrong.taxes[0].amount = Given(VSQLDatum(VSQLMoney(SQL_NULLABLE)), u"Line1.TaxAmount1");
    const long long stored = Entries();
    const ExpenseSheetSave::Result result = Save(NewSheet({wrong}));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(Text(result.error->GetField()), u"Line1.NetAmount");
    EXPECT_EQ(Entries(), stored);
}

// A per-unit type's line with no price typed is priced at the type's rate of the line's day;
// units and a price noted on a plain type are stored beside the amount entered.
TEST_P(DbExpenseSheetSaveService, APerUnitLineIsPricedFromItsTypeAndPlainUnitsAreKept) {
    Sql(u"INSERT INTO TaskRate (Description) VALUES ('Mileage')");
    const std::u16string rate = Decimal(Sql(u"SELECT MAX(Id) FROM TaskRate"));
    const std::u16string usd = Decimal(dollar->GetId().Value());
    // The two periods meet without a gap or an overlap: 0.40 up to and including 28 February, 0.45
    // from 1 March on. The days in the cases lie on both sides of that change.
    Sql(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, HourlyRate) "
        u"VALUES (" +
        rate + u", '1899-12-31', '2026-02-28', " + usd + u", 0.40), (" + rate +
        u", '2026-03-01', '9999-12-31', " + usd + u", 0.45)");
    // The link to the task rate is what gives this type a price per unit.
    Sql(u"INSERT INTO ExpenseType (Name, Disabled, TaskRateId, ExpenseUnitLabel) VALUES "
        u"('Car mileage', 0, " +
        rate + u", 'km')");
    const uint32_t mileage = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ExpenseType"));

    struct Case {
        const char* name;
        VSQLDatum day;
        std::optional<double> price;
        double storedPrice, storedAmount;
    };
    // All on 150 units: 150 * 0.45 = 67.50, 150 * 0.40 = 60, and a typed price wins over the rate
    // of the day with 150 * 0.50 = 75.
    const Case cases[] = {
        {"the rate of March", D(2026, 3, 2), {}, 0.45, 67.5},
        {"the rate of February", D(2026, 2, 27), {}, 0.40, 60},
        {"a price typed", D(2026, 3, 2), 0.5, 0.5, 75},
    };
    int n = 0;
    for (const Case& c : cases) {
        ExpenseSheetSave::LineInput line = Meal(0);
        line.expenseTypeId.value = VSQLDatum(Ref(mileage));
        line.date.value = c.day;
        // Takes away the 0 that Meal put in, so that the amount has to come from units and price.
        line.amount.value.reset();
        line.netAmount.value.reset();
        line.numberOfUnits = Given(VSQLDatum(N(150)), u"Line1.NumberOfUnits");
        line.expenseRate =
            Given(c.price ? VSQLDatum(M(*c.price)) : VSQLDatum(VSQLMoney(SQL_NULLABLE)),
                  u"Line1.ExpenseRate");
        ExpenseSheetSave::Input input = NewSheet({line});
        input.generatedKey.value = VSQLDatum(VSQLInt::VSQLIntFromValue(200 + ++n));
        const ExpenseSheetSave::Result result = Save(input);
        ASSERT_FALSE(result.error) << c.name << ": " << Narrow(result.error->GetField());
        // The cases share one type, so the entry is found as the newest one and not by type as for
        // the taxes.
        const std::u16string entry = u" FROM ExpenseEntry WHERE Id = (SELECT MAX(Id) FROM "
                                     u"ExpenseEntry)";
        EXPECT_DOUBLE_EQ(Cents(u"ExpenseRate", entry), c.storedPrice) << c.name;
        EXPECT_DOUBLE_EQ(Cents(u"NumberOfUnits", entry), 150) << c.name;
        EXPECT_DOUBLE_EQ(Cents(u"Amount", entry), c.storedAmount) << c.name;
    }

    // A plain line: what is noted is stored, and kept when the sheet is saved again.
    ExpenseSheetSave::LineInput meal = Meal(20);
    meal.numberOfUnits = Given(VSQLDatum(N(40)), u"Line1.NumberOfUnits");
    meal.expenseRate = Given(VSQLDatum(M(0.5)), u"Line1.ExpenseRate");
    ASSERT_FALSE(Save(NewSheet({meal})).error);
    // Evaluated anew in each query, so it means the newest entry at that moment: this meal until
    // the save of the 7 below, and that line afterwards.
    const std::u16string last = u" FROM ExpenseEntry WHERE Id = (SELECT MAX(Id) FROM ExpenseEntry)";
    EXPECT_DOUBLE_EQ(Cents(u"NumberOfUnits", last), 40);
    EXPECT_DOUBLE_EQ(Cents(u"ExpenseRate", last), 0.5);
    EXPECT_DOUBLE_EQ(Cents(u"Amount", last), 20);
    // Changes the description alone. No line is sent, so units and price must survive a save that
    // does not mention them.
    ExpenseSheetSave::Input again = NewSheet({});
    again.id = VSQLDatum(Ref(SheetId()));
    again.description = Given(Vantrel::String(u"Trip again"), u"Description");
    ASSERT_FALSE(Save(again).error);
    EXPECT_DOUBLE_EQ(Cents(u"NumberOfUnits", last), 40);
    EXPECT_DOUBLE_EQ(Cents(u"ExpenseRate", last), 0.5);
    // Without units noted nothing is stored for them.
    ASSERT_FALSE(Save(NewSheet({Meal(7)})).error);
    // The added conditions extend the WHERE of the newest entry, so the count is 1 when both
    // columns are null and 0 otherwise.
    EXPECT_EQ(
        Sql(u"SELECT COUNT(*)" + last + u" AND NumberOfUnits IS NULL AND ExpenseRate IS NULL"), 1);
}

// A save from a window opened before another save of the sheet, which holds the sheet's row
// when this one starts and commits while this one waits for it: this one checks the time the
// sheet was last saved as stored once it has the row, and is refused as saved since.
TEST_P(DbExpenseSheetSaveService, ASaveWaitingForAnotherSaveOfTheSheetSeesItAndIsRefused) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "a request waiting for a row is seen in PostgreSQL's activity only";
    ASSERT_FALSE(Save(NewSheet({Meal(10)})).error);
    const uint32_t sheet = SheetId();
    VSQLRowSet stored(pdb, u"Expense");
    stored.Select(WhereEqual(u"Id", Ref(sheet)));
    ASSERT_EQ(1, stored.GetRowCount());
    // Read before the other save begins, as a window opened at that time would hold it.
    const VSQLDatum opened = stored.GetRow(0).GetField(u"SavedOn");
    const long long entries = Entries();

    auto otherSave = HoldSavedSheet(context->GetProxy(1), u"Expense", Ref(sheet),
                                    sql_datetime(2026, 3, 20, 18, 5, 0));
    ExpenseSheetSave::Input late = NewSheet({Meal(5)});
    late.id = VSQLDatum(Ref(sheet));
    late.lastModified = Given(opened, u"LastModified");
    // Declared outside the lambda, which fills it by reference, so it can be checked after both
    // saves are over.
    ExpenseSheetSave::Result result;
    // The order matters: the late save must start while the row is still held and finish after the
    // commit. Were the other save committed first, this would repeat the simple case of a stale
    // time and would not show that the check is made after the wait.
    RunUntilItWaitsThenCommit(std::move(otherSave), [&] { result = Save(late); });

    ASSERT_TRUE(result.error) << "the later save wrote over the other one";
    EXPECT_EQ("Error.DataExpired", Narrow(result.error->GetLanguageKey()));
    EXPECT_EQ(u"LastModified", Text(result.error->GetField()));
    // The late save's meal must not be stored either, so the count is the one taken before both
    // saves.
    EXPECT_EQ(entries, Entries());
}

INSTANTIATE_BUSINESS_DB(DbExpenseSheetSaveService);
