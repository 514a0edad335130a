// Expense sheets as the expense page and the approval workflow use them: a new sheet's header
// and entries, saving again, the client rule of an entry's project, the refusals of the
// access modes, submitting with its due date, and routing along project-leader and supervisor
// nodes; on both products.
#include "business/BusinessTestValues.h"
#include "business/ChainPathMaker.h"
#include "business/ProjectDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/approval/VBLApproverType.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/expensesheet/VBLExpenseSheet.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "data/VSQLSortOrder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Drives expense sheets through saving, submitting, approving and deleting, and compares the
// result with the rows left in the database. SetUp stores one owner and two expense types; the
// helpers add users, projects, approver types and paths, partly through business objects and
// partly by plain SQL. A typical test builds a sheet, adds entries and saves before it submits,
// because the later lookups need the Ids that Save assigns. Other users and access modes act
// through separate sheet objects opened on the same Id. Column and Requests read the tables
// themselves, so they show what was stored and not what a sheet object holds in memory.
class DbExpenseSheet : public ProjectDb {
protected:
    // The base set-up has to run first, since everything below works on pdb. If it leaves company
    // empty this returns early: owner then holds no user and both type Ids stay 0, so helpers that
    // dereference owner must not be called.
    void SetUp() override {
        ProjectDb::SetUp();
        if (!company)
            return;
        owner.emplace(MakeUser(u"Owner"));
        flat = InsertExpenseType(u"Meals");
        // Saved through the class for rated types, so that its entries take a rate and a number of
        // units, where entries of the flat type are given their amount directly.
        VBLRatedExpenseType mileage(pdb);
        mileage.SetName(u"Mileage");
        mileage.Save();
        rated = mileage.GetId().Value();
    }

    // The defaults are filled in before the last name, so that they cannot overwrite it. The Id is
    // read from the same row after Insert, which therefore has to bring the new key back into the
    // row.
    VBLUser MakeUser(const char16_t* lastName) {
        VSQLRowSet rows(pdb, u"UserInfo");
        Row& row = *rows.AddRow();
        VBLUser(pdb).FillRowDefaults(row);
        row.GetField(u"LastName").SetValue(lastName);
        rows.Insert(1);
        return VBLUser(pdb, row.GetField(u"Id"));
    }
    // The period from 2000 to 2100 covers the sheets' date of 2 March 2026. Record the supervisor
    // before opening the sheet that is to be routed by it; ApproverSearchByRole opens a fresh
    // sheet after calling this for that reason.
    void SetSupervisor(const VBLUser& user, const VBLUser& supervisor) {
        Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
            Decimal(user.GetIdValue()) + u", " + Decimal(supervisor.GetIdValue()) +
            u", '2000-01-01', '2100-01-01')");
    }
    // A project with the client billing allocation method, asking for approval, led by the
    // leader when one is given.
    uint32_t MakeProject(int method, const VBLUser* leader = nullptr) {
        const uint32_t id = InsertProject();
        AddRoot((u"Project " + Decimal(id)).c_str(), id);
        // AddRoot has to come before this update: it supplies the task row whose flag is set, and
        // the flag decides whether an entry on the project needs its leader's approval.
        Sql(u"UPDATE Task SET ApprovalRequired = 1 WHERE ProjectId = " + Decimal(id));
        // The leader column is named only when a leader is given; otherwise it keeps what
        // InsertProject stored.
        Sql(u"UPDATE Project SET ClientBillingAllocationMethod = " + Decimal(method) +
            (leader ? u", ProjectLeaderId = " + Decimal(leader->GetIdValue()) : u"") +
            u" WHERE Id = " + Decimal(id));
        return id;
    }
    // An approver type of the role whose holders may approve expenses.
    VSQLDatum MakeType(int role, const char16_t* name) {
        // A null Id starts a new type, and saving it yields the Id that the update below needs.
        // The two flags are written straight to the table, so the local object does not learn of
        // them; callers get the Id alone and build their own object from it.
        VBLApproverType type(pdb, NullRef());
        type.SetName(name);
        type.SetApproverRole(role);
        type.SaveApproverType();
        Sql(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveExpense = 1 WHERE Id = " +
            Decimal(type.GetId().Value()));
        return type.GetId();
    }
    // A stored expense path of one node after another.
    VSQLDatum MakePath(const std::vector<VSQLDatum>& types) {
        // The order of the types is the order of asking: with leader and supervisor given, the
        // supervisor is asked only after the leader has approved.
        return MakeChainPath<VBLExpenseApprovalPath>(pdb, u"Expenses", types);
    }

    // A null Id starts a new sheet. The acting user and the mode are independent: without a user
    // the owner acts, even in APPROVER or ADMINISTRATOR mode, so a refusal can be put down to the
    // mode alone. Each call returns a separate object, owned by the caller.
    std::unique_ptr<VBLExpenseSheet> Sheet(const VSQLDatum& id, int mode,
                                           const VBLUser* as = nullptr) {
        return std::make_unique<VBLExpenseSheet>(pdb, id, VBLModifyingUser(as ? *as : *owner),
                                                 mode);
    }
    // A new sheet of the owner dated 2 March 2026.
    std::unique_ptr<VBLExpenseSheet> NewSheet(int mode = VBLExpenseSheet::OWNER) {
        // The constructor receives only the acting user. Whose sheet it is must be said separately
        // with SetUser, even when both are the owner, and the mode can be another than the
        // owner's.
        auto sheet = Sheet(NullRef(), mode);
        sheet->SetUser(*owner);
        sheet->SetExpenseDate(D(2026, 3, 2));
        return sheet;
    }
    // A flat entry of 10 dollars on the project (none for 0).
    VBLExpenseRow& AddMeal(VBLExpenseSheet& sheet, uint32_t projectId = 0) {
        // The result refers to the entry inside the sheet. Tests keep it across Save and across
        // further AddEntry calls to read the Id or change the entry again, so entries must stay at
        // their address while the sheet lives, and the reference must not outlast the sheet.
        VBLExpenseRow& entry = sheet.AddEntry(VBLExpenseType(pdb, Ref(flat)));
        entry.SetEntryDate(D(2026, 3, 2));
        entry.SetAmount(VBLMoney(*dollar, M(10)));
        entry.SetNetAmount(M(10));
        if (projectId)
            entry.SetProjectId(Ref(projectId));
        return entry;
    }
    VSQLDatum Now() {
        // The clock moves on before it is read, so successive saves, submits and approvals get
        // rising, distinct times.
        clock.Advance(0, 60);
        return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
    }
    // A column of the row of the table with the Id, read through another slot.
    VSQLDatum Column(const char16_t* table, const VSQLDatum& id, const char16_t* column) {
        VSQLRowSet rows(proxies[1].get(), table);
        rows.Select(WhereEqual(u"Id", id));
        EXPECT_EQ(1, rows.GetRowCount()) << Narrow(table);
        return rows.GetRow(0).GetField(column);
    }
    // The condition goes into the statement as it stands. To count a whole table, pass a condition
    // that holds for each row, such as 1 = 1.
    long long Count(const std::u16string& table, const std::u16string& where) {
        return Sql(u"SELECT COUNT(*) FROM " + table + u" WHERE " + where);
    }
    // Fits the tables that point to a sheet, such as ExpenseEntry, ExpHistory and
    // ExpApprovalRequest, but not Expense, whose own key is Id. The sheet must have been saved,
    // since it has no Id before.
    std::u16string Of(const VBLExpenseSheet& sheet) {
        return u"ExpenseId = " + Decimal(sheet.GetId().Value());
    }
    // The sheet's pending requests as "approver:entry" ("approver:-" for the sheet).
    std::vector<std::string> Requests(const VBLExpenseSheet& sheet) {
        VSQLRowSet rows(proxies[1].get(), u"ExpApprovalRequest");
        VSQLSortOrder order;
        // Callers compare the whole list at once, so the rows need a fixed order; by Id they come
        // in the order in which the requests were stored.
        order.Add(VSQLSortField(u"Id"));
        rows.Select(WhereEqual(u"ExpenseId", sheet.GetId()), &order);
        std::vector<std::string> requests;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const VSQLDatum entry = row.GetField(u"ExpenseEntryId");
            // A request to user 5 for entry 12 reads "5:12", and one to the same user for the
            // sheet as a whole reads "5:-".
            requests.push_back(std::to_string(row.GetField(u"ApproverId").Value()) + ":" +
                               (entry.IsNull() ? "-" : std::to_string(entry.Value())));
        }
        return requests;
    }

    std::optional<VBLUser> owner; // set up with the database
    // Ids of the two stored expense types, 0 until SetUp has saved them.
    uint32_t flat = 0, rated = 0;
};

// Takes one sheet from its first save to the removal of an entry. Save goes by the changed state
// of each entry: of the three added here only the meal and the drive are written, hence the count
// of 2.
TEST_P(DbExpenseSheet, NewSheetStoresHeaderAndEntriesAndSavesAgain) {
    auto sheet = NewSheet();
    sheet->SetDescription(u"Trip to Lyon");
    VBLExpenseRow& meal = AddMeal(*sheet);
    VBLExpenseRow& drive = sheet->AddEntry(VBLExpenseType(pdb, Ref(rated)));
    drive.SetEntryDate(D(2026, 3, 2));
    // 1.125 times 3 is 3.375, so the half cent tells rounding (3.38) from cutting off (3.37). The
    // rate itself has to keep its third decimal, which is checked below.
    drive.SetExpenseRate(VBLMoney(*dollar, M(1.125)));
    drive.SetNumberOfUnits(N(3));
    // An entry never changed is not written.
    sheet->AddEntry(VBLExpenseType(pdb, Ref(flat)));
    sheet->Save(Now());

    const VSQLDatum id = sheet->GetId();
    // Stops the test on a null Id, because the lookups that follow find their rows by it.
    ASSERT_FALSE(id.IsNull());
    // 0 is a sheet not yet submitted. The routing test shows the other two values: 1 while
    // requests are pending and 2 once the last node has approved.
    EXPECT_EQ(0, Column(u"Expense", id, u"ApprovalStatus").ValueInt());
    EXPECT_EQ(u"Trip to Lyon", Text(Column(u"Expense", id, u"Description").ValueString()));
    EXPECT_EQ(0, Column(u"Expense", id, u"Paid").ValueBit());
    EXPECT_EQ(2, Count(u"ExpenseEntry", Of(*sheet)));
    // Rate times units is stored to the cent; a flat entry has neither.
    EXPECT_DOUBLE_EQ(3.38, Column(u"ExpenseEntry", drive.GetId(), u"Amount").ValueReal());
    EXPECT_DOUBLE_EQ(1.125, Column(u"ExpenseEntry", drive.GetId(), u"ExpenseRate").ValueReal());
    EXPECT_DOUBLE_EQ(3, Column(u"ExpenseEntry", drive.GetId(), u"NumberOfUnits").ValueReal());
    EXPECT_TRUE(Column(u"ExpenseEntry", meal.GetId(), u"ExpenseRate").IsNull());
    EXPECT_TRUE(Column(u"ExpenseEntry", meal.GetId(), u"NumberOfUnits").IsNull());

    // The same object saves again: the entries it inserted are known by their Ids.
    meal.SetDescription(u"Lunch");
    sheet->Save(Now());
    EXPECT_EQ(2, Count(u"ExpenseEntry", Of(*sheet)));
    EXPECT_EQ(u"Lunch", Text(Column(u"ExpenseEntry", meal.GetId(), u"Description").ValueString()));

    // Read back as stored: rate and units as they are, the amount not computed again.
    auto loaded = Sheet(id, VBLExpenseSheet::OWNER);
    EXPECT_EQ(u"Trip to Lyon", Text(loaded->GetDescription()));
    EXPECT_EQ(2u, loaded->GetEntries().GetCount());
    // drive belongs to the first sheet object and serves here only to supply the Id; read is the
    // loaded sheet's own entry.
    VBLExpenseRow& read = loaded->GetEntry(drive.GetId());
    EXPECT_DOUBLE_EQ(3.38, read.GetAmount().GetAmount().ValueReal());
    EXPECT_DOUBLE_EQ(3, read.GetNumberOfUnits().ValueReal());
    // Loading must not leave an entry marked as changed, or the next Save would write it again
    // although nobody touched it.
    EXPECT_FALSE(read.IsChanged());
    // No entry of the sheet has this Id. The expected text names GetExpenseRowUniqueKey and not
    // GetEntry, which is the method called.
    ExpectRefused([&] { loaded->GetEntry(Ref(99999)); }, 600,
                  u"VBLExpenseSheet::GetExpenseRowUniqueKey - Invalid Id.");

    // Removing an entry deletes its row.
    loaded->GetEntries().RemoveObject(read);
    // The row is looked for only after this save. The first sheet object still holds both entries,
    // which does no harm, as the count below takes nothing but its Id.
    loaded->Save(Now());
    EXPECT_EQ(1, Count(u"ExpenseEntry", Of(*sheet)));
}

// Entries written in one save, new and stored, each keep their own values and Ids.
TEST_P(DbExpenseSheet, EntriesWrittenTogetherEachKeepTheirOwnValues) {
    auto sheet = NewSheet();
    // Points into the sheet's own entries, so that their Ids can be read once Save has assigned
    // them.
    std::vector<VBLExpenseRow*> entries;
    for (int i = 0; i < 3; ++i) {
        VBLExpenseRow& meal = AddMeal(*sheet);
        meal.SetDescription(Vantrel::String(u"Meal ") + Vantrel::String(i, 10));
        meal.SetAmount(VBLMoney(*dollar, M(10 + i)));
        entries.push_back(&meal);
    }
    sheet->Save(Now());
    // Reads an entry's description and amount from the table by its Id. std::to_string prints six
    // decimals, so 7.5 appears as "7.500000".
    const auto stored = [&](const VBLExpenseRow& entry) {
        return Narrow(Column(u"ExpenseEntry", entry.GetId(), u"Description").ValueString()) + " " +
               std::to_string(Column(u"ExpenseEntry", entry.GetId(), u"Amount").ValueReal());
    };
    // One joined text shows all rows in a single failure message, so values that landed in the
    // wrong row are easy to recognise.
    EXPECT_EQ(stored(*entries[0]) + ", " + stored(*entries[1]) + ", " + stored(*entries[2]),
              "Meal 0 10.000000, Meal 1 11.000000, Meal 2 12.000000");

    // Two stored entries change, each its own way, beside a new one.
    entries[0]->SetDescription(u"Breakfast");
    // The first entry changes only its description and the third only its amount, while the second
    // stays as it was. Values mixed up between rows would show at once, for example as "Breakfast
    // 7.500000".
    entries[2]->SetAmount(VBLMoney(*dollar, M(7.5)));
    VBLExpenseRow& dinner = AddMeal(*sheet);
    dinner.SetDescription(u"Dinner");
    sheet->Save(Now());
    EXPECT_EQ(stored(*entries[0]) + ", " + stored(*entries[1]) + ", " + stored(*entries[2]) + ", " +
                  stored(dinner),
              "Breakfast 10.000000, Meal 1 11.000000, Meal 2 7.500000, Dinner 10.000000");
    // Three stored entries and one new one make 4; a changed entry inserted again instead of
    // updated would raise the count.
    EXPECT_EQ(4, Count(u"ExpenseEntry", Of(*sheet)));
}

// The change test has to compare letter by letter. If it ignored case, "Taxi" would count as equal
// to the stored "taxi" and the correction would be lost.
TEST_P(DbExpenseSheet, DescriptionInOtherLetterCaseIsStored) {
    auto sheet = NewSheet();
    sheet->SetDescription(u"taxi");
    AddMeal(*sheet);
    sheet->Save(Now());
    const VSQLDatum id = sheet->GetId();
    // Action 0 marks a Modify row of the history.
    const std::u16string modifies = Of(*sheet) + u" AND Action = 0";
    // Counted after the first save, so that whatever history it wrote is left out of the
    // comparisons.
    const long long before = Count(u"ExpHistory", modifies);

    auto same = Sheet(id, VBLExpenseSheet::OWNER);
    // Setting the value already stored must not count as a change: what matters is the difference
    // in value, not the call of the setter.
    same->SetDescription(u"taxi");
    same->Save(Now());
    EXPECT_EQ(before, Count(u"ExpHistory", modifies)) << "no change, no Modify";

    // Opened anew, so that the comparison runs against the description read from the database.
    auto corrected = Sheet(id, VBLExpenseSheet::OWNER);
    corrected->SetDescription(u"Taxi");
    corrected->Save(Now());
    EXPECT_EQ(u"Taxi", Text(Column(u"Expense", id, u"Description").ValueString()));
    EXPECT_EQ(before + 1, Count(u"ExpHistory", modifies));
}

// Method 2 demands a client on the entry; method 1, or no project at all, forbids one. Each case
// is first saved the wrong way, then put right on the same object, which shows that a refused save
// leaves the sheet usable.
TEST_P(DbExpenseSheet, EntryClientFollowsItsProjectsBillingMethod) {
    const uint32_t byClient = MakeProject(2);
    const uint32_t single = MakeProject(1);
    // Entries name their client by Id alone.
    const uint32_t client = 7;

    // One refused combination with its code and text. A project or client of 0 means that none is
    // set on the entry.
    struct Case {
        const char* name;
        uint32_t project;
        uint32_t client;
        int code;
        const char16_t* message;
    };
    const Case cases[] = {
        {"method 2 without client", byClient, 0, 644,
         u"VBLExpenseSheet::SaveExpenseRowSet - Client must be specified."},
        {"method 1 with client", single, client, 645,
         u"VBLExpenseSheet::SaveExpenseRowSet - Client must not be specified."},
        {"no project with client", 0, client, 645,
         u"VBLExpenseSheet::SaveExpenseRowSet - Client must not be specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = NewSheet();
        VBLExpenseRow& entry = AddMeal(*sheet, c.project);
        if (c.client)
            entry.SetClient(VBLClient(pdb, Ref(c.client)));
        ExpectRefused([&] { sheet->Save(Now()); }, c.code, c.message);
        // Nothing is stored and the sheet is as it was: new, its entry still to be written.
        EXPECT_TRUE(sheet->GetId().IsNull());
        EXPECT_TRUE(entry.GetId().IsNull());
        EXPECT_TRUE(entry.IsChanged());
        // Counting the whole table also catches a header stored before its entry was refused. It
        // works because each case empties the tables at its end.
        EXPECT_EQ(0, Count(u"Expense", u"1 = 1"));
        EXPECT_EQ(0, Count(u"ExpenseEntry", u"1 = 1"));

        // Put right, the same object saves.
        entry.SetClient(VBLClient(pdb, c.client ? NullRef() : Ref(client)));
        // The client has just been turned round: the first case now names client 7, and the other
        // two, which had it, name none.
        sheet->Save(Now());
        EXPECT_EQ(1, Count(u"ExpenseEntry", Of(*sheet)));
        // History and entries carry the sheet's Id, so they go before the sheets themselves. The
        // next case relies on finding the tables empty.
        Sql(u"DELETE FROM ExpHistory");
        Sql(u"DELETE FROM ExpenseEntry");
        Sql(u"DELETE FROM Expense");
    }
}

TEST_P(DbExpenseSheet, ModesAndStatusRefuse) {
    // One supervisor node is enough here, because no supervisor is ever recorded for the owner in
    // this test.
    const VSQLDatum pathId = MakePath({MakeType(VBLApproverType::SUPERVISOR, u"Supervisor")});
    VBLExpenseApprovalPath path(pdb, pathId);

    // Nothing to submit, whoever submits.
    for (int mode : {VBLExpenseSheet::OWNER, VBLExpenseSheet::ADMINISTRATOR}) {
        auto empty = NewSheet(mode);
        // The sheet is neither saved nor given an entry, and the refusal is the same in both
        // modes.
        ExpectRefused([&] { empty->Submit(Now(), u"", path); }, 635,
                      u"VBLExpenseSheet::Submit - Cannot submit empty sheet.");
    }
    auto sheet = NewSheet();
    AddMeal(*sheet);
    sheet->Save(Now());
    const VSQLDatum id = sheet->GetId();

    // The acting user is still the owner, so Submit and Delete are refused for the mode alone.
    // Save gives 630 instead of 625: an approver may save, but only while the sheet waits for him,
    // and this one has not been submitted.
    auto approver = Sheet(id, VBLExpenseSheet::APPROVER);
    ExpectRefused([&] { approver->Submit(Now(), u"", path); }, 625,
                  u"VBLExpenseSheet::Submit - Permission denied.");
    ExpectRefused([&] { approver->Delete(); }, 625,
                  u"VBLExpenseSheet::Delete - Permission denied.");
    ExpectRefused([&] { approver->Save(Now()); }, 630,
                  u"VBLExpenseSheet::Save - Not waiting for approver.");
    // The owner may neither approve nor reopen. The same object is submitted next, so the refused
    // calls must leave its state as it was.
    ExpectRefused([&] { sheet->Approve(Now(), u""); }, 625,
                  u"VBLExpenseSheet::Approve - Permission denied.");
    ExpectRefused([&] { sheet->Reopen(Now()); }, 625,
                  u"VBLExpenseSheet::Reopen - Permission denied.");

    // No supervisor: the system approves at once.
    sheet->Submit(Now(), u"", path);
    // 2 is the approved status, reached in the one Submit call because the only node had nobody to
    // ask. No approver took part.
    EXPECT_EQ(2, Column(u"Expense", id, u"ApprovalStatus").ValueInt());
    // Opened after the submit, so it reads the approved status from the database. For the owner
    // that closes both Save and Delete.
    auto later = Sheet(id, VBLExpenseSheet::OWNER);
    ExpectRefused([&] { later->Save(Now()); }, 628,
                  u"VBLExpenseSheet::Save - Sheet has already been submitted.");
    ExpectRefused([&] { later->Delete(); }, 628,
                  u"VBLExpenseSheet::Delete - Sheet has already been submitted.");

    // An administrator deletes in any status; the entries and approval rows go with it.
    auto admin = Sheet(id, VBLExpenseSheet::ADMINISTRATOR);
    admin->Delete();
    // Delete resets the object's Id, which is why a second Delete on it is refused as a null
    // Expense with 602.
    EXPECT_TRUE(admin->GetId().IsNull());
    EXPECT_EQ(0, Count(u"Expense", u"1 = 1"));
    EXPECT_EQ(0, Count(u"ExpenseEntry", u"1 = 1"));
    EXPECT_EQ(0, Count(u"ExpHistory", u"1 = 1"));
    ExpectRefused([&] { admin->Delete(); }, 602,
                  u"VBLExpenseSheet::DeleteExpense - Cannot delete a null Expense.");
}

TEST_P(DbExpenseSheet, RequestsFallDueTheConfiguredDaysAfterTheSubmitDay) {
    const VBLUser supervisor = MakeUser(u"Supervisor");
    // Without this row the supervisor node would find nobody and the system would approve at once,
    // leaving no request whose due date could be checked.
    SetSupervisor(*owner, supervisor);
    VBLExpenseApprovalPath path(pdb,
                                MakePath({MakeType(VBLApproverType::SUPERVISOR, u"Supervisor")}));
    Allow(u"ApprovalDueDaysExpense", u"3");

    auto sheet = NewSheet();
    AddMeal(*sheet);
    sheet->Save(Now());
    // A fixed time replaces Now() so that the result can be worked out: 30 January plus 3 days is
    // 2 February, across the end of the month. The time of day, 17:45, must not push the date on.
    sheet->Submit(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 1, 30, 17, 45, 0)), u"",
                  path);
    VSQLRowSet requests(proxies[1].get(), u"ExpApprovalRequest");
    requests.Select(WhereEqual(u"ExpenseId", sheet->GetId()));
    // The loop below would pass without checking anything if no request had been stored.
    ASSERT_GT(requests.GetRowCount(), 0);
    for (int i = 0; i < requests.GetRowCount(); ++i)
        EXPECT_EQ(sql_date(2026, 2, 2), requests.GetRow(i).GetField(u"DueDate").ValueDate());

    // Without a number of days the request falls due on the submit day.
    for (const char16_t* days : {u"", u"soon"}) {
        // The same submitted sheet is asked again under each setting, so GetApprovalDueDate has to
        // read the setting at the call and not keep the 3 days from before. Text that is no number
        // counts as 0 days.
        Allow(u"ApprovalDueDaysExpense", days);
        EXPECT_EQ(sql_date(2026, 1, 30), sheet->GetApprovalDueDate().ValueDate());
    }
}

// Two entries differ only in their project, so the first node has to split the sheet: one entry
// goes to the leader and the other passes unasked. The second node then starts only after the
// leader's approval.
TEST_P(DbExpenseSheet, RoutesToProjectLeaderThenSupervisor) {
    const VBLUser leader = MakeUser(u"Leader");
    const VBLUser supervisor = MakeUser(u"Supervisor");
    SetSupervisor(*owner, supervisor);
    const uint32_t led = MakeProject(0, &leader);
    const VSQLDatum pathId = MakePath({MakeType(VBLApproverType::PROJECT_LEADER, u"Leader"),
                                       MakeType(VBLApproverType::SUPERVISOR, u"Supervisor")});
    VBLExpenseApprovalPath path(pdb, pathId);

    auto sheet = NewSheet();
    VBLExpenseRow& onProject = AddMeal(*sheet, led);
    VBLExpenseRow& withoutProject = AddMeal(*sheet);
    sheet->Save(Now());
    sheet->Submit(Now(), u"March", path);
    // 1 means waiting for approval, since the leader still has to answer.
    EXPECT_EQ(1, Column(u"Expense", sheet->GetId(), u"ApprovalStatus").ValueInt());
    // The leader is asked for the project's entry alone; the other needs nobody there.
    const std::string leaderId = std::to_string(leader.GetIdValue());
    // The leader gets two requests, stored in this order: one for the sheet as a whole, without an
    // entry, and one for the entry on his project.
    EXPECT_EQ((std::vector<std::string>{
                  leaderId + ":-", leaderId + ":" + std::to_string(onProject.GetId().Value())}),
              Requests(*sheet));
    // The leader's type has no EditExpense here. ApproverSearchByRole sets that flag and gets 0x7
    // for the entry granted to the leader.
    EXPECT_EQ(0x3, Sql(u"SELECT Permissions FROM ExpApprovalRequest WHERE ExpenseEntryId = " +
                       Decimal(onProject.GetId().Value())));
    EXPECT_EQ(0, Count(u"ExpApprovalRequest",
                       u"ExpenseEntryId = " + Decimal(withoutProject.GetId().Value())));

    // The leader approves: the supervisor is asked next, for the whole sheet.
    auto byLeader = Sheet(sheet->GetId(), VBLExpenseSheet::APPROVER, &leader);
    // The pending request makes the sheet editable for this user in APPROVER mode.
    EXPECT_TRUE(byLeader->IsEditable());
    byLeader->Approve(Now(), u"");
    const std::vector<std::string> asked = Requests(*sheet);
    // An empty list would let the loop pass without a check.
    ASSERT_FALSE(asked.empty());
    // The text before the colon is the approver's Id. As every request must name the supervisor,
    // this also proves that the leader's own requests are gone.
    for (const std::string& request : asked)
        EXPECT_EQ(std::to_string(supervisor.GetIdValue()), request.substr(0, request.find(':')));

    // Opened only after the leader's approval, so that it loads the sheet as waiting for the
    // supervisor.
    auto bySupervisor = Sheet(sheet->GetId(), VBLExpenseSheet::APPROVER, &supervisor);
    bySupervisor->Approve(Now(), u"");
    // The supervisor's node is the last of the path, so his approval ends it: the status becomes 2
    // and no request stays pending.
    EXPECT_EQ(2, Column(u"Expense", sheet->GetId(), u"ApprovalStatus").ValueInt());
    EXPECT_TRUE(Requests(*sheet).empty());
}

TEST_P(DbExpenseSheet, ExpensePathTakesOnlyExpenseApproverTypes) {
    VBLExpenseApprovalPath path(pdb, NullRef());
    // MakeType gives the stored type the right to approve expenses, so its row looks fit for an
    // expense path. What must be refused is the timesheet class of the object.
    VBLTimesheetApproverType timesheetType(pdb, MakeType(VBLApproverType::SUPERVISOR, u"TS"));
    VBLApprovalPathNodeSet nodes;
    // The entry takes the address of the type, which is declared before the set and therefore
    // outlives it. With a single node the set of links stays empty.
    nodes.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(1), &timesheetType));
    VBLApprovalPathLinkSet links;
    ExpectRefused([&] { path.SetApprovalPathNodeSet(nodes, links); }, 617,
                  u"VBLExpenseApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType.");
}

// A page that posts the same form twice must end up with one sheet. The key posted with the form
// leads the second post to the sheet that the first one stored.
TEST_P(DbExpenseSheet, GeneratedKeyFindsTheUsersSheetToAdopt) {
    const VSQLDatum key = VSQLInt::VSQLIntFromValue(42);
    // Opens a sheet by user and key instead of by Id; the Id stays null when that user has no
    // sheet with the key. The acting user is the owner throughout, so only the sheet's user
    // varies.
    auto posted = [&](const VBLUser& user) {
        return std::make_unique<VBLExpenseSheet>(pdb, user, key, VBLModifyingUser(*owner),
                                                 VBLExpenseSheet::OWNER);
    };
    auto first = posted(*owner);
    EXPECT_TRUE(first->GetId().IsNull());
    // The user given to the constructor serves the search; the new sheet is still told its user
    // and date explicitly.
    first->SetUser(*owner);
    first->SetExpenseDate(D(2026, 3, 2));
    AddMeal(*first);
    first->Save(Now());
    // The test never sets the key itself, so the constructor must have kept it for Save to store.
    EXPECT_EQ(42, Column(u"Expense", first->GetId(), u"GeneratedKey").ValueInt());

    // Posted again, the key names the stored sheet; another user's key names none of his.
    auto again = posted(*owner);
    EXPECT_EQ(first->GetId().Value(), again->GetId().Value());
    EXPECT_TRUE(posted(MakeUser(u"Other"))->GetId().IsNull());

    // The page adopts the sheet found, entries included, and saves through the copy.
    auto page = Sheet(NullRef(), VBLExpenseSheet::OWNER);
    // The entries have to be loaded before the assignment, which can only copy what the source
    // holds.
    again->Load();
    *page = *again;
    // Destroying the source shows that the copy has entries of its own and does not refer to those
    // of the sheet it was copied from.
    again.reset();
    ASSERT_EQ(1u, page->GetEntries().GetCount());
    page->GetEntries().GetObjectAt(0).SetDescription(u"Dinner");
    page->Save(Now());
    // The copied entry keeps its stored Id, so Save updates the row; an entry taken for new would
    // make the count 2.
    EXPECT_EQ(1, Count(u"ExpenseEntry", Of(*first)));
    EXPECT_EQ(1, Count(u"ExpenseEntry", Of(*first) + u" AND Description = 'Dinner'"));
}

// Runs the search behind each kind of node directly, without submitting. One result object serves
// every call, so FindApprovers has to clear what the call before left in it; the zero counts
// further down depend on that.
TEST_P(DbExpenseSheet, ApproverSearchByRole) {
    const VBLUser leader = MakeUser(u"Leader");
    const uint32_t led = MakeProject(0, &leader);
    const uint32_t unchecked = MakeProject(0, &leader);
    // This project has the same leader but asks for no approval, which separates having a leader
    // from needing one.
    Sql(u"UPDATE Task SET ApprovalRequired = 0 WHERE ProjectId = " + Decimal(unchecked));
    auto sheet = NewSheet();
    AddMeal(*sheet);
    AddMeal(*sheet, unchecked);
    VBLExpenseRow& onLed = AddMeal(*sheet, led);
    sheet->Save(Now());
    VBLApprovableLineSet lines;
    // Gives one line for each of the three entries; the counts below always split these three.
    sheet->GetApprovableLines(lines);
    ASSERT_EQ(3u, lines.GetCount());

    // The leader, who may also edit, approves the entry of the project asking for approval;
    // the other two need nobody.
    const VSQLDatum leaderType = MakeType(VBLApproverType::PROJECT_LEADER, u"Leader");
    // The flag has to be set before the approver type object is built from the row on the next
    // line.
    Sql(u"UPDATE ApproverType SET EditExpense = 1 WHERE Id = " + Decimal(leaderType.Value()));
    VBLExpenseApproverType leaders(pdb, leaderType);
    VBLApproverSearchResult result;
    leaders.FindApprovers(*sheet, lines, lines, nullptr, result);
    EXPECT_EQ(1, result.automaticApproval);
    EXPECT_EQ(0x7u, result.automaticRights.GetMask());
    // These are the meal without a project and the one on the unchecked project.
    EXPECT_EQ(2u, result.automaticLines.GetCount());
    ASSERT_TRUE(result.lineApprovers.ContainsUser(leader));
    // Refers into the result, so it is good only until the next FindApprovers call fills the
    // result again.
    VBLLineRightsSet& granted = result.lineApprovers.GetObject(leader).lines;
    ASSERT_EQ(1u, granted.GetCount());
    EXPECT_EQ(onLed.GetUniqueKey(), granted.GetObjectAt(0).line->GetUniqueKey());
    EXPECT_EQ(0x7u, granted.GetObjectAt(0).rights.GetMask());

    // A restriction without the leader leaves the entry out of every result.
    VBLUserIdSet others;
    others.Add(*owner);
    // The leader is not among the permitted users, so nobody is left for his entry. It must not
    // slip into the automatic lines either, which stay at 2 of 3.
    leaders.FindApprovers(*sheet, lines, lines, &others, result);
    EXPECT_EQ(0u, result.lineApprovers.GetCount());
    EXPECT_EQ(2u, result.automaticLines.GetCount());

    // No supervisor on the sheet's date: everything approves itself.
    VBLExpenseApproverType supervisors(pdb, MakeType(VBLApproverType::SUPERVISOR, u"Sup"));
    // The owner has no supervisor recorded yet, so all 3 lines are approved automatically.
    supervisors.FindApprovers(*sheet, lines, lines, nullptr, result);
    EXPECT_EQ(1, result.automaticApproval);
    EXPECT_EQ(0x7u, result.automaticRights.GetMask());
    EXPECT_EQ(3u, result.automaticLines.GetCount());

    // A supervisor who may view all expenses as well gets every entry to approve.
    const VBLUser supervisor = MakeUser(u"Supervisor");
    SetSupervisor(*owner, supervisor);
    const VSQLDatum viewAll = MakeType(VBLApproverType::SUPERVISOR, u"Sees all");
    Sql(u"UPDATE ApproverType SET ViewAllExpense = 1 WHERE Id = " + Decimal(viewAll.Value()));
    VBLExpenseApproverType seeing(pdb, viewAll);
    // A fresh sheet, whose owner reads the supervisor now recorded.
    auto fresh = Sheet(sheet->GetId(), VBLExpenseSheet::OWNER);
    VBLApprovableLineSet freshLines;
    fresh->GetApprovableLines(freshLines);
    seeing.FindApprovers(*fresh, freshLines, freshLines, nullptr, result);
    EXPECT_EQ(0, result.automaticApproval);
    // The supervisor is listed twice over: as approver of the sheet as a whole, and with rights on
    // each of its 3 lines.
    ASSERT_TRUE(result.approvers.ContainsUser(supervisor));
    VBLLineRightsSet& all = result.lineApprovers.GetObject(supervisor).lines;
    ASSERT_EQ(3u, all.GetCount());
    for (unsigned int i = 0; i < all.GetCount(); ++i)
        EXPECT_TRUE(all.GetObjectAt(i).rights.Test(VBLAccessMask::APPROVE | VBLAccessMask::VIEW));

    // The system node finds nobody.
    VBLExpenseApproverType system(pdb, MakeType(VBLApproverType::SYSTEM, u"System"));
    system.FindApprovers(*sheet, lines, lines, nullptr, result);
    EXPECT_EQ(0, result.automaticApproval);
    // The counts are unsigned, so one sum of 0 covers all three sets.
    EXPECT_EQ(0u, result.approvers.GetCount() + result.lineApprovers.GetCount() +
                      result.automaticLines.GetCount());
}

INSTANTIATE_BUSINESS_DB(DbExpenseSheet);
