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

#include <string>
#include <vector>

namespace {

// The notices a save raised, as "<kind> <recipient or actor> <description>".
class RecordingSink : public IExpenseSheetNoticeSink {
public:
    void WaitingApprover(const ExpenseSheetNotice& sheet, const VSQLDatum& approverId) override {
        Add("waiting", approverId, sheet);
    }
    void Approved(const ExpenseSheetNotice& sheet) override {
        Add("approved", sheet.ownerId, sheet);
    }
    void Rejected(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId) override {
        Add("rejected", byUserId, sheet);
    }
    void Modified(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                  const VSQLDatum&) override {
        Add("modified", byUserId, sheet);
    }
    std::vector<std::string> notices;

private:
    void Add(const char* kind, const VSQLDatum& userId, const ExpenseSheetNotice& sheet) {
        notices.push_back(std::string(kind) + " " + std::to_string(userId.Value()) + " " +
                          Narrow(sheet.description));
    }
};

template <class T>
ExpenseSheetSave::Posted<T> Given(const T& value, const char16_t* field) {
    ExpenseSheetSave::Posted<T> posted;
    posted.value = value;
    posted.field = field;
    return posted;
}

} // namespace

class DbExpenseSheetSaveService : public ProjectDb {
protected:
    void SetUp() override {
        ProjectDb::SetUp();
        if (!company)
            return;
        owner = MakeUser(u"Owner");
        meals = InsertExpenseType(u"Meals");
    }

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
        const std::u16string line = u"Line" + Decimal(n) + u".";
        auto field = [&](const char16_t* name) { return Vantrel::String(line + name); };
        ExpenseSheetSave::LineInput in;
        in.id.field = field(u"Id");
        in.expenseTypeId = Given(VSQLDatum(Ref(meals)), u"");
        in.expenseTypeId.field = field(u"ExpenseTypeId");
        in.date = Given(VSQLDatum(D(2026, 3, 2)), u"");
        in.amount.value = M(amount);
        in.amount.field = field(u"Amount");
        in.netAmount.value = in.amount.value;
        in.requestReimbursement = Given(true, u"");
        return in;
    }

    // A new sheet of the owner with the lines, saved by the owner.
    ExpenseSheetSave::Input NewSheet(std::vector<ExpenseSheetSave::LineInput> lines) {
        ExpenseSheetSave::Input input;
        input.id = NullRef();
        input.actingUserId = Ref(owner);
        input.accessMode = VBLExpenseSheet::OWNER;
        input.accessField = u"ModificationLevel";
        input.time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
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
        input.id = VSQLDatum(Ref(SheetId()));
        input.actingUserId = Ref(as);
        input.accessMode = mode;
        input.time = VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
        input.approval = Given(approval, u"Approval.Function");
        input.approvalField = u"Approval.Comments";
        return input;
    }

    ExpenseSheetSave::Result Save(const ExpenseSheetSave::Input& input) {
        clock.Advance(0, 60);
        ExpenseSheetSave::Result result;
        ExpenseSheetSave::Save(*pdb, formats, sink, input, result);
        return result;
    }

    uint32_t SheetId() { return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Expense")); }
    long long Entries() { return Sql(u"SELECT COUNT(*) FROM ExpenseEntry"); }

    uint32_t owner = 0, meals = 0;
    VFormatProvider formats;
    RecordingSink sink;
};

TEST_P(DbExpenseSheetSaveService, TheValuesBecomeAStoredSheetAndItsEntries) {
    ExpenseSheetSave::Result result = Save(NewSheet({Meal(10), Meal(4, 2)}));
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense WHERE GeneratedKey = 71"), 1);
    EXPECT_EQ(Entries(), 2);
    EXPECT_EQ(Sql(u"SELECT SUM(NetAmount) FROM ExpenseEntry"), 14);

    // Posted again under the same key: the same sheet, its lines added to.
    result = Save(NewSheet({Meal(6)}));
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense"), 1);
    EXPECT_EQ(Entries(), 3);

    // A stored line deleted, the sheet kept.
    ExpenseSheetSave::Input removal = NewSheet({});
    removal.id = VSQLDatum(Ref(SheetId()));
    ExpenseSheetSave::LineInput gone;
    gone.id = Given(VSQLDatum(Ref(static_cast<uint32_t>(Sql(u"SELECT MIN(Id) FROM ExpenseEntry")))),
                    u"Line1.Id");
    gone.remove = true;
    removal.lines.push_back(gone);
    ASSERT_FALSE(Save(removal).error);
    EXPECT_EQ(Entries(), 2);
    EXPECT_TRUE(sink.notices.empty());
}

TEST_P(DbExpenseSheetSaveService, ARefusedInputNamesItsFieldAndStoresNothing) {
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
    stale.lastModified =
        Given(VSQLDatum(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2020, 1, 1, 0, 0, 0))),
              u"LastModified");
    ExpenseSheetSave::Input forOther = NewSheet({Meal(5)});
    forOther.generatedKey.value.reset();
    forOther.ownerId = Given(VSQLDatum(Ref(MakeUser(u"Other"))), u"UserId");
    ExpenseSheetSave::Input noOwner = NewSheet({Meal(5)});
    noOwner.ownerId.value.reset();
    ExpenseSheetSave::LineInput untyped = Meal(5, 2);
    untyped.expenseTypeId.value.reset();
    ExpenseSheetSave::LineInput unreadable = Meal(5, 2);
    unreadable.amount.value.reset();
    unreadable.amount.unreadable = true;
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
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(Narrow(result.error->GetLanguageKey()), c.error) << c.name;
        EXPECT_EQ(Text(result.error->GetField()), c.field) << c.name;
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Expense"), 1) << c.name;
        EXPECT_EQ(Entries(), stored) << c.name;
    }

    // A business refusal passes with the field being applied, and rolls the lines back too.
    ExpenseSheetSave::Input paid = Action(SheetAction::Paid, owner, VBLExpenseSheet::OWNER);
    paid.save = true;
    paid.lines.push_back(Meal(5));
    ExpenseSheetSave::Result result;
    try {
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
    Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
        Decimal(owner) + u", " + Decimal(supervisor) + u", '2000-01-01', '2100-01-01')");
    VBLApproverType type(pdb, NullRef());
    type.SetName(u"Supervisor");
    type.SetApproverRole(VBLApproverType::SUPERVISOR);
    type.SaveApproverType();
    Sql(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveExpense = 1 WHERE Id = " +
        Decimal(type.GetId().Value()));
    const VSQLDatum path = MakeChainPath<VBLExpenseApprovalPath>(pdb, u"Expenses", {type.GetId()});
    // The owner's expenses go along that path.
    Sql(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");
    const std::u16string pathText = Decimal(path.Value());
    Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
        u"ExpApprPathId, TimeOffReqApprPathId) VALUES (" +
        Decimal(owner) + u", " + Decimal(Sql(u"SELECT MAX(Id) FROM EmployeeType")) + u", 3, " +
        pathText + u", " + pathText + u", " + pathText + u")");

    ExpenseSheetSave::Input submit = NewSheet({Meal(10)});
    submit.approval = Given(SheetAction::Submit, u"Approval.Function");
    ASSERT_FALSE(Save(submit).error);
    EXPECT_EQ(sink.notices,
              std::vector<std::string>{"waiting " + std::to_string(supervisor) + " Trip"});
    EXPECT_EQ(Sql(u"SELECT ApprovalStatus FROM Expense"), 1);

    sink.notices.clear();
    ASSERT_FALSE(Save(Action(SheetAction::Approve, supervisor, VBLExpenseSheet::APPROVER)).error);
    EXPECT_EQ(sink.notices,
              std::vector<std::string>{"approved " + std::to_string(owner) + " Trip"});
    EXPECT_EQ(Sql(u"SELECT ApprovalStatus FROM Expense"), 2);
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
    const VSQLDatum opened = stored.GetRow(0).GetField(u"SavedOn");
    const long long entries = Entries();

    auto otherSave = HoldSavedSheet(context->GetProxy(1), u"Expense", Ref(sheet),
                                    sql_datetime(2026, 3, 20, 18, 5, 0));
    ExpenseSheetSave::Input late = NewSheet({Meal(5)});
    late.id = VSQLDatum(Ref(sheet));
    late.lastModified = Given(opened, u"LastModified");
    ExpenseSheetSave::Result result;
    RunUntilItWaitsThenCommit(std::move(otherSave), [&] { result = Save(late); });

    ASSERT_TRUE(result.error) << "the later save wrote over the other one";
    EXPECT_EQ("Error.DataExpired", Narrow(result.error->GetLanguageKey()));
    EXPECT_EQ(u"LastModified", Text(result.error->GetField()));
    EXPECT_EQ(entries, Entries());
}

INSTANTIATE_BUSINESS_DB(DbExpenseSheetSaveService);
