// The expense sheet page's modules on a new company database of both products: a new sheet
// posted twice under one generated key, the form errors and what they leave stored, who the
// session may act as, submission and approval with the notifications sent only after a
// commit, and the expense list's selection of sheets.
#include "app/AppTestSupport.h"

#include "base/VTsException.h"
#include "business/ChainPathMaker.h"
#include "business/approval/VBLApproverType.h"
#include "business/base/VBLClock.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "notify/VExpenseNoticeQueue.h"
#include "pages/FormModuleStandIn.h"
#include "pages/sheets/VExpenseSheetPage.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Turns UTF-8 text, here mostly the digits from std::to_string, into the UTF-16 that Fields holds.
// The result is a copy, so it outlives the converted temporary.
std::u16string U(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
}

} // namespace

class ExpenseSheetPageTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // 3 the owner, 4 the approver the owner's path names, 5 another employee.
        for (const char16_t* row :
             {u"3, 'Olga', 'Owner'", u"4, 'Ann', 'Approver'", u"5, 'Ed', 'Other'"})
            InsertUser(*database, row);
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2), (4, 2), (5, 2)");
        database->Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Meals', 0)");
        Start();
        // Install hands back the clock in use before, which TearDown needs in order to restore it.
        m_previousClock = VBLClock::Install(&m_clock);
        VSQLRowSet types(db, u"ExpenseType");
        types.Select();
        // The Id is read back from the table, since the lines must post a type that exists there.
        meals = types.GetRow(0).GetField(u"Id").Value();
        owner = std::make_unique<FormModuleStandIn>(context.get(), db, 3);
    }
    void TearDown() override {
        owner.reset();
        // m_clock is a member and dies with the fixture, so it must not stay installed past the
        // test.
        VBLClock::Install(m_previousClock);
        ContextTest::TearDown();
    }

    // Sheet 1 of the form as the user posts it in the mode (id 0: a new sheet).
    static Fields Sheet(uint32_t as, int mode, uint32_t id, const Fields& more) {
        // Every field but module:function goes under this prefix, so "Save" is posted as
        // "module:Expense1.Save". The error variables and the field names in errors carry the same
        // prefix.
        const std::u16string p = u"module:Expense1.";
        // The order matters to FormErrorsNameTheFieldAndStoreNothing, which removes the modifying
        // user by its index, 1.
        Fields fields = {{u"module:function", u"update"},
                         {p + u"ModifyingUser.UserId", U(std::to_string(as))},
                         {p + u"ModifyingUser.ModificationLevel", U(std::to_string(mode))}};
        if (id)
            fields.push_back({p + u"Id", U(std::to_string(id))});
        for (const auto& [name, value] : more)
            fields.push_back({p + name, value});
        return fields;
    }
    // A new sheet of the owner under the key, with a meal of the amount.
    Fields NewSheet(const char16_t* description, const char16_t* amount) {
        // GeneratedKey has to stay first, because tests change the key through element 0. Line1
        // carries no Id, so each post of these fields adds a line instead of changing one.
        return {{u"GeneratedKey", u"71"},
                {u"UserId", u"3"},
                {u"Save", u""},
                {u"Description", description},
                {u"ExpenseDate", u"2026-06-02"},
                {u"Line1.ExpenseTypeId", U(std::to_string(meals))},
                {u"Line1.Date", u"2026-06-02"},
                {u"Line1.Amount", amount},
                {u"Line1.RequestReimbursement", u"1"}};
    }
    // Gives the page to show next: empty when the post went through, current.vhtml when it was
    // refused.
    std::string Run(FormModuleStandIn& host, const Fields& fields) {
        host.Post(fields);
        return FormModuleStandIn::Narrow(VExpenseSheetPage::UpdateExpense(host));
    }
    // For a SELECT of one value, Exec's result is that value; the tests use it for sums as well as
    // counts.
    long long Count(const char16_t* sql) { return database->Exec(sql); }
    // Takes the first row without any order, so it names a definite sheet only while one is
    // stored. It gives 0 for an empty table, and Sheet would take that as a new sheet.
    uint32_t SheetId() {
        VSQLRowSet rows(db, u"Expense");
        rows.Select();
        return rows.GetRowCount() ? rows.GetRow(0).GetField(u"Id").Value() : 0;
    }
    // Needs a stored sheet, as does Status: neither checks for an empty table.
    std::string Description() {
        VSQLRowSet rows(db, u"Expense");
        rows.Select();
        return FormModuleStandIn::Narrow(rows.GetRow(0).GetField(u"Description").Format());
    }
    // The tests below see 1 after a submission, 2 after an approval and 3 after a rejection.
    int Status() {
        VSQLRowSet rows(db, u"Expense");
        rows.Select();
        return rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }
    // The owner's expense path: one node, the named approver 4.
    void GiveOwnerAPath() {
        // The null reference makes this a new approver type. It must be saved before the path is
        // made, since the path is built from its Id.
        VBLApproverType type(db, VSQLReference(SQL_NULLABLE));
        type.SetName(u"Ann");
        type.SetApproverRole(VBLApproverType::NAMED_USER);
        type.SetUser(VBLUser(db, VSQLReference::VSQLReferenceFromValue(4)));
        type.SaveApproverType();
        // The approver type's expense permission is set straight in the table, after the save has
        // created the row.
        database->Exec(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveExpense = 1 "
                       u"WHERE Name = 'Ann'");
        const VSQLDatum path =
            MakeChainPath<VBLExpenseApprovalPath>(db, u"Via Ann", {type.GetId()});
        // This row ties user 3 to the path. The new path goes in as ExpApprPathId alone; the
        // timesheet and time-off columns take path 1.
        database->Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                       u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 1, " +
                       U(std::to_string(path.Value())) + u", 1)");
    }

    // A fixed time keeps the results the same on whatever day the tests run. It lies three days
    // after the sheets' date and after the LastModified that the stale page posts.
    VBLFixedClock m_clock{sql_datetime(2026, 6, 5, 10, 0, 0)};
    const VBLClock* m_previousClock = nullptr;
    uint32_t meals = 0;
    std::unique_ptr<FormModuleStandIn> owner;
};

// The second post finds the sheet by key 71, changes its description and adds its own line, giving
// two lines. The third has the function "empty", which clears the sheet before its line is stored,
// so one line is left.
TEST_P(ExpenseSheetPageTest, TheSameGeneratedKeyPostedTwiceKeepsOneSheet) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(*owner, Sheet(3, 0, 0, NewSheet(u"Trip", u"12.50"))), "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    EXPECT_EQ(Run(*owner, Sheet(3, 0, 0, NewSheet(u"Trip to Oslo", u"7"))), "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense"), 1);
    EXPECT_EQ(Description(), "Trip to Oslo");
    // The lines of both posts stand on it, unless a post empties the sheet first.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ExpenseEntry"), 2);
    Fields again = NewSheet(u"Trip to Oslo", u"9");
    again.push_back({u"Function", u"empty"});
    EXPECT_EQ(Run(*owner, Sheet(3, 0, 0, again)), "");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense"), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ExpenseEntry"), 1);
    // Summing in hundredths gives a whole number to compare. The last line alone makes 900; had
    // the lines of 12.50 and 7 stayed, the sum would be 2850.
    EXPECT_EQ(Count(u"SELECT CAST(SUM(Amount) * 100 AS INTEGER) FROM ExpenseEntry"), 900);
    // Another key is another sheet.
    Fields other = NewSheet(u"Lunch", u"3");
    other[0].second = u"72";
    EXPECT_EQ(Run(*owner, Sheet(3, 0, 0, other)), "");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense"), 2);
}

// One sheet with one line is stored first, and each refused post must leave that count of lines.
// The cases fail at different depths: on who is acting, on a stale page, on a line, or on the
// action that follows the lines.
TEST_P(ExpenseSheetPageTest, FormErrorsNameTheFieldAndStoreNothing) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Run(*owner, Sheet(3, 0, 0, NewSheet(u"Trip", u"10"))), "");
    const uint32_t id = SheetId();
    const Fields line = {{u"Save", u""},
                         {u"Line1.ExpenseTypeId", U(std::to_string(meals))},
                         {u"Line1.Date", u"2026-06-03"},
                         {u"Line1.Amount", u"5"}};
    // Takes the fields by value, so the shared line stays as it is. A name appended again is
    // posted twice and the last posting counts: Line1.Amount goes out as "5" and then "ten", and
    // "ten" is what fails.
    auto with = [&](Fields fields, const Fields& more) {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    };
    Fields noModifier = Sheet(3, 0, id, line);
    // Element 1 is ModifyingUser.UserId; the modification level stays in the form, so the error
    // names the missing user.
    noModifier.erase(noModifier.begin() + 1);
    struct Case {
        const char* name;
        Fields fields;
        const char* type;
        const char* field;
    };
    // Levels 3 and -1 lie outside the known modes, while 2 is a real mode that this session's user
    // may not take; all three name the same field. In the "unknown action" case the line itself is
    // valid, so the count shows that a line goes back when the action after it fails.
    const Case cases[] = {
        {"level 3", Sheet(3, 3, id, line), "Error.InvalidEntry",
         "module:Expense1.ModifyingUser.ModificationLevel"},
        {"level -1", Sheet(3, -1, id, line), "Error.InvalidEntry",
         "module:Expense1.ModifyingUser.ModificationLevel"},
        {"no modifying user", noModifier, "Error.UndefinedParameter",
         "module:Expense1.ModifyingUser.UserId"},
        {"stale page", Sheet(3, 0, id, with(line, {{u"LastModified", u"2026-06-01 08:00:00"}})),
         "Error.DataExpired", "module:Expense1.LastModified"},
        {"delete without Id is a new line without type",
         Sheet(3, 0, id, {{u"Save", u""}, {u"Line2.Function", u"delete"}}),
         "Error.UndefinedParameter", "module:Expense1.Line2.ExpenseTypeId"},
        {"unknown action rolls the lines back",
         Sheet(3, 0, id, with(line, {{u"Approval.Function", u"Resubmit"}})), "Error.InvalidEntry",
         "module:Expense1.Approval.Function"},
        {"amount that does not parse", Sheet(3, 0, id, with(line, {{u"Line1.Amount", u"ten"}})),
         "Error.InvalidEntry", "module:Expense1.Line1.Amount"},
        // Who acts comes from the session.
        {"another modifying user", Sheet(5, 0, id, line), "Error.InvalidEntry",
         "module:Expense1.ModifyingUser.UserId"},
        {"administrator mode claimed", Sheet(3, 2, id, line), "Error.InvalidEntry",
         "module:Expense1.ModifyingUser.ModificationLevel"},
        {"a line Id of no line of the sheet",
         Sheet(3, 0, id, {{u"Save", u""}, {u"Line1.Id", u"99999"}, {u"Line1.Amount", u"1"}}),
         "Error.Unspecified", "module:Expense1.Line1.Id"},
    };
    // The error is reported twice, under the sheet's prefix and for the page as a whole, and both
    // must agree on the type.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(*owner, c.fields), "current.vhtml") << c.name;
        EXPECT_EQ(owner->Var("module:Expense1.errortype"), c.type) << c.name;
        EXPECT_EQ(owner->Var("module:Expense1.errorfield"), c.field) << c.name;
        EXPECT_EQ(owner->Var("_errortype"), c.type) << c.name;
        EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ExpenseEntry"), 1) << c.name;
    }

    // Someone else's sheet, as its owner or as the owner of a new sheet.
    FormModuleStandIn other(context.get(), db, 5);
    // User 5 names himself truthfully, so the user field passes. What is refused is mode 0, the
    // owner's mode, on a sheet of user 3.
    EXPECT_EQ(Run(other, Sheet(5, 0, id, line)), "current.vhtml");
    EXPECT_EQ(other.Var("module:Expense1.errorfield"),
              "module:Expense1.ModifyingUser.ModificationLevel");
    Fields forged = NewSheet(u"Forged", u"1");
    // A key of its own keeps this post from meeting the sheet stored under 71. UserId is still 3
    // while the session is user 5, and that is the field named.
    forged[0].second = u"80";
    EXPECT_EQ(Run(other, Sheet(5, 0, 0, forged)), "current.vhtml");
    EXPECT_EQ(other.Var("module:Expense1.errorfield"), "module:Expense1.UserId");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense"), 1);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM ExpenseEntry"), 1);
}

TEST_P(ExpenseSheetPageTest, SubmissionAndApprovalNotifyAfterTheCommit) {
    if (IsSkipped())
        return;
    GiveOwnerAPath();
    // An empty sheet cannot be submitted.
    Fields empty = {{u"GeneratedKey", u"5"},
                    {u"UserId", u"3"},
                    {u"Save", u""},
                    {u"Description", u"Nothing"},
                    {u"ExpenseDate", u"2026-06-02"},
                    {u"Approval.Function", u" submit "}};
    // The post both saves the sheet and submits it. The submission fails for want of lines, and
    // the count of 0 shows that the sheet saved in the same post is undone with it.
    EXPECT_EQ(Run(*owner, Sheet(3, 0, 0, empty)), "current.vhtml");
    EXPECT_EQ(owner->Var("module:Expense1.errortype"), "Error.UnableToSubmitEmptyExps");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense"), 0);

    ASSERT_EQ(Run(*owner, Sheet(3, 0, 0, NewSheet(u"Trip", u"10"))), "");
    const uint32_t id = SheetId();
    // Cleared so that the sizes below count from the submission on.
    server.notifications.clear();
    // Without Save only the action runs: " submit " is Submit.
    EXPECT_EQ(Run(*owner, Sheet(3, 0, id,
                                {{u"Description", u"ignored"},
                                 {u"Approval.Function", u" submit "},
                                 {u"Approval.Comments", u"trip%20done"}})),
              "");
    EXPECT_EQ(owner->Var("module:Expense1.errortype"), "<unset>");
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Description(), "Trip");
    ASSERT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(server.notifications[0].type, VExpenseNotification::WAITING);
    EXPECT_EQ(server.notifications[0].userId, 4u);

    // Neither the owner nor an employee who is no approver may approve.
    FormModuleStandIn other(context.get(), db, 5);
    // Mode 1 is the approver's mode. User 5 may post it, but the sheet is not waiting for him, so
    // the refusal comes from the approval and not from the form's mode.
    EXPECT_EQ(Run(other, Sheet(5, 1, id, {{u"Approval.Function", u"Approve"}})), "current.vhtml");
    EXPECT_EQ(other.Var("module:Expense1.errortype"), "Error.NotWaitingForApprover");
    EXPECT_EQ(Run(*owner, Sheet(3, 0, id, {{u"Approval.Function", u"Approve"}})), "current.vhtml");
    EXPECT_EQ(Status(), 1);

    FormModuleStandIn approver(context.get(), db, 4);
    EXPECT_EQ(Run(approver, Sheet(4, 1, id, {{u"Approval.Function", u"approve"}})), "");
    EXPECT_EQ(approver.Var("module:Expense1.errortype"), "<unset>");
    EXPECT_EQ(Status(), 2);
    // The list was not cleared after the submission, so 2 also shows that the two refused
    // approvals sent nothing.
    ASSERT_EQ(server.notifications.size(), 2u);
    EXPECT_EQ(server.notifications[1].type, VExpenseNotification::APPROVED);
    EXPECT_EQ(server.notifications[1].userId, 3u);

    // Paying out is for administrators, whatever mode the form claims.
    EXPECT_EQ(Run(approver, Sheet(4, 1, id, {{u"Approval.Function", u"Paid"}})), "current.vhtml");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense WHERE Paid <> 0"), 0);
    // Mode 2 is accepted here because the session is user 2; the same mode from the owner is
    // refused in the form error cases.
    FormModuleStandIn admin(context.get(), db, 2);
    EXPECT_EQ(Run(admin, Sheet(2, 2, id, {{u"Approval.Function", u"Paid"}})), "");
    EXPECT_EQ(admin.Var("module:Expense1.errortype"), "<unset>");
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Expense WHERE Paid <> 0"), 1);
}

// The owner is told why her sheet was rejected: the approver's reason is in both parts of
// the mail, and kept as text in the HTML one.
TEST_P(ExpenseSheetPageTest, TheRejectionMailCarriesTheReason) {
    if (IsSkipped())
        return;
    GiveOwnerAPath();
    // Each address is built from the user's Id, so the recipient checked below tells which user
    // the mail went to.
    database->Exec(u"UPDATE UserInfo SET Email = 'u' || Id || '@example.test'");
    database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('POP3.EmailAddress', 'orvane@example.test')");
    Fields submit = NewSheet(u"Trip", u"10");
    // Saving and submitting work in one post: the line is stored first, so the sheet is not empty
    // when it is submitted.
    submit.push_back({u"Approval.Function", u"Submit"});
    ASSERT_EQ(Run(*owner, Sheet(3, 0, 0, submit)), "");
    const uint32_t id = SheetId();
    VMimeMessagePtr message;
    // Discards any mail queued so far, so that the next one taken is the rejection's.
    while (context->TakeQueuedMail(message)) {
    }
    server.notifications.clear();
    server.compose = true;
    FormModuleStandIn approver(context.get(), db, 4);
    // The comment is posted percent-encoded, with a bold tag around one word, and must arrive
    // decoded in the mail.
    ASSERT_EQ(
        Run(approver, Sheet(4, 1, id,
                            {{u"Approval.Function", u"Reject"},
                             {u"Approval.Comments", u"No%20receipt%20%3Cb%3Efor%3C/b%3E%20taxi"}})),
        "");
    EXPECT_EQ(Status(), 3);
    ASSERT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(server.notifications[0].type, VExpenseNotification::REJECTED);
    ASSERT_TRUE(context->TakeQueuedMail(message));
    EXPECT_EQ(std::string(message->To().GetAddress(0).GetAddress().GetText()), "u3@example.test");
    VMimePart& root = message->GetRootPart();
    // Part 0 is the plain text and part 1 the HTML. The text keeps the angle brackets as typed,
    // the HTML must have them escaped, and the last check makes sure that no raw tag stands there
    // beside the escaped one.
    const std::string text = root.GetPart(0).GetBody().GetText();
    const std::string html = root.GetPart(1).GetBody().GetText();
    EXPECT_NE(text.find("No receipt <b>for</b> taxi"), std::string::npos) << text;
    EXPECT_NE(html.find("No receipt &lt;b&gt;for&lt;/b&gt; taxi"), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>for"), std::string::npos) << html;
}

// Ticked sheets come from fields named select_ and an Id. The values "1", "on" and "true" tick a
// sheet; an empty value or "0" does not, so 13 is missing from "(12)|(15)".
TEST_P(ExpenseSheetPageTest, TheListSelectsTickedSheets) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        Fields fields;
        const char* next;
        const char* deleteList;
        const char* resubmitList;
        const char* error;
    };
    // A browser posts an image button as its name with ".x", which counts as the button. Deleting
    // nothing is an error and leaves the list unset, while resubmitting nothing goes on with an
    // empty list.
    const Case cases[] = {
        {"delete",
         {{u"select_12", u"1"},
          {u"SELECT_13", u""},
          {u"select_15", u"on"},
          {u"deleteselected", u"Delete"}},
         "",
         "(12)|(15)",
         "<unset>",
         "<unset>"},
        {"image button",
         {{u"deleteselected.x", u"4"}, {u"select_7", u"true"}},
         "",
         "(7)",
         "<unset>",
         "<unset>"},
        {"nothing to delete",
         {{u"select_12", u"0"}, {u"deleteselected", u"Delete"}},
         "current.vhtml",
         "<unset>",
         "<unset>",
         "Please select records to delete."},
        {"resubmit nothing", {{u"resubmitselected", u"1"}}, "", "<unset>", "", "<unset>"},
    };
    for (const Case& c : cases) {
        owner->Post(c.fields);
        EXPECT_EQ(FormModuleStandIn::Narrow(VExpenseSheetPage::SelectedExpenseSheets(*owner)),
                  c.next)
            << c.name;
        EXPECT_EQ(owner->Var("deletelist"), c.deleteList) << c.name;
        EXPECT_EQ(owner->Var("resubmitlist"), c.resubmitList) << c.name;
        EXPECT_EQ(owner->Var("_error"), c.error) << c.name;
    }
    owner->Post({{u"select_12", u"1"}});
    // With neither button posted there is no action to choose; that is thrown as a hard exception
    // and not shown as a page error.
    EXPECT_THROW(VExpenseSheetPage::SelectedExpenseSheets(*owner), VTsHardException);
}

INSTANTIATE_PRODUCTS(ExpenseSheetPageTest);
