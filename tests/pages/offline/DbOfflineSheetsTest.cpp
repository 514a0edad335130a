// Offline sheets by e-mail on a new company database of both products: the mail that the
// module sends with the sheet attached, and the replies that come back: saved and submitted
// with the approver told, or refused (wrong password, another user's sheet, an action other
// than submit, a sheet already submitted) with nothing saved, each answered to the address
// stored on the user.
#include "app/AppTestSupport.h"

#include "app/VLoginThrottle.h"
#include "base/TextEncoding.h"
#include "business/approval/VBLApproverType.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLPassword.h"
#include "business/projects/VBLTask.h"
#include "email/VMailStore.h"
#include "pages/FormModuleStandIn.h"
#include "pages/offline/VOfflineSheetMail.h"
#include "pages/offline/VOfflineSheetReplies.h"
#include "pages/sheets/VApprovalPathModules.h"

#include <atomic>
#include <filesystem>

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Turns the narrow text of ids and login names into the UTF-16 that SQL statements and form fields
// take here. The view points into a temporary, so it is copied into the returned string before
// that temporary ends.
std::u16string U(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetView());
}

// The template of the source tree: the build folder lies below it.
std::filesystem::path SourceTemplate(const char* name) {
    // Climbs from the working directory towards the root and takes the first folder that has the
    // template. The root is its own parent, which ends the loop without testing the root itself.
    // From /src/build/tests it tries that folder, then /src/build, then /src.
    for (std::filesystem::path at = std::filesystem::current_path(); at != at.parent_path();
         at = at.parent_path())
        if (std::filesystem::exists(at / "templates" / name))
            return at / "templates" / name;
    // With no match the bare name is returned, and the copy_file call that uses it then throws
    // unless the working directory has such a file.
    return name;
}

// Built from pointer and length, so the result does not depend on a terminating zero in the part's
// body.
std::string Body(const VMimePart& part) {
    return std::string(part.GetBody().GetText(), part.GetBody().GetLength());
}

// One queued answer, as the mailer would send it.
struct Answer {
    std::string to;
    std::string subject;
    std::string plain;
    std::string html;
};

} // namespace

// Gives each test a company with an owner who can submit sheets, an approver who is told of them
// and a second employee whose sheet must stay untouched. A typical test builds fields with Reply,
// passes them to Handle, then reads the outcome through Status, Entries, Answers and logLines.
class OfflineSheetsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // The throttle is the process's: each test's login name is its own.
        static std::atomic<int> next{0};
        login = "olga" + std::to_string(++next);
        // 3 the owner, 4 the approver, 5 another employee.
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                       u"ExternalEmail, OfflineEmail, StartDate, EndDate, ExternalId, "
                       u"LanguageId) VALUES "
                       u"(3, 'Olga', 'Owner', 0, 'olga@example.test', '', "
                       u"'olga.away@example.test', '1899-12-31', '2100-01-01', '', 1), "
                       u"(4, 'Ann', 'Approver', 0, 'ann@example.test', '', '', '1899-12-31', "
                       u"'2100-01-01', '', 1), "
                       u"(5, 'Ed', 'Other', 0, 'ed@example.test', '', '', '1899-12-31', "
                       u"'2100-01-01', '', 1)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2), (4, 2), (5, 2)");
        // Only Olga gets a login, so each reply that is let in comes from her. The password is
        // stored in the form MakeStoredPassword gives, and both expiry dates lie far beyond the
        // fixed clock, so expiry plays no part in a refusal.
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (3, '" +
                       U(login) + u"', '" +
                       std::u16string(MakeStoredPassword(u"Sesame-7").GetView()) +
                       u"', '2100-01-01', '2100-01-01', 0, 0)");
        // Both employees get the same week with ApprovalStatus 0, which becomes 1 once a sheet is
        // submitted. Equal dates mean that only the owner tells the two periods apart.
        database->Exec(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
                       u"DueDate, Paid) VALUES (3, '2026-06-01', '2026-06-07', 0, '2026-06-08', "
                       u"0), (5, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        // The mailed sheet is expected to carry this address as its sender.
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                       u"('POP3.EmailAddress', 'orvane@example.test')");
        database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('project')");
        // The database assigns the ids, so the project takes the highest TaskRate id, that of the
        // row inserted just before.
        database->Exec(u"INSERT INTO Project (TaskRateId, AllAssignments, "
                       u"ClientBillingAllocationMethod) SELECT MAX(Id), 0, 0 FROM TaskRate");
        Start();
        // The earlier clock is kept so that TearDown can put it back. The installed time, 5 June
        // 2026 at 10:00, falls within the period of 1 to 7 June.
        m_previousClock = VBLClock::Install(&m_clock);
        period = PeriodOf(3);
        otherPeriod = PeriodOf(5);
        VSQLRowSet projects(db, u"Project");
        projects.Select();
        VBLTask task(db);
        task.SetName(u"Design");
        task.SetProjectId(projects.GetRow(0).GetField(u"Id"));
        task.SaveAll();
        // The id is read after SaveAll, once the task has its row; Reply posts it as the task of
        // the first line.
        taskId = task.GetId().Value();
        GiveOwnerAPath();
    }
    void TearDown() override {
        // The installed clock is a member of this fixture, so it has to be replaced before the
        // fixture is destroyed, or later code would use a dangling pointer.
        VBLClock::Install(m_previousClock);
        ContextTest::TearDown();
    }

    // Takes the first row found, which is enough because SetUp gives each user exactly one period.
    uint32_t PeriodOf(uint32_t user) {
        VSQLRowSet periods(db, u"ReportPeriod");
        periods.Select(WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(user)));
        return periods.GetRow(0).GetField(u"Id").Value();
    }
    // A path of one node, the named approver Ann, configured for Olga.
    void GiveOwnerAPath() {
        FormModuleStandIn admin(context.get(), db, 2);
        VBLApproverType type(db, VSQLReference(SQL_NULLABLE));
        type.SetName(u"Ann");
        type.SetApproverRole(VBLApproverType::NAMED_USER);
        type.SetUser(VBLUser(db, VSQLReference::VSQLReferenceFromValue(4)));
        type.SaveApproverType();
        // Sets the approval rights directly on the row, found by its name, so it has to follow
        // SaveApproverType, which creates that row.
        database->Exec(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveTask = 1, "
                       u"ApproveTimeOff = 1 WHERE Name = 'Ann'");
        // The fields of each approver end in an index that counts from 0, so a count of 1 goes
        // with Approval.Sequence0 and Approver.Type0. The type is named by the id it received when
        // saved.
        admin.Post({{u"function", u"add"},
                    {u"*ApprovalPath.Name", u"Via Ann"},
                    {u"approverCount", u"1"},
                    {u"Approval.Sequence0", u"1"},
                    {u"Approver.Type0", U(std::to_string(type.GetId().Value()))}});
        // A failure here leaves only this helper, but it is fatal, and GoogleTest does not run the
        // test body after a fatal failure in SetUp.
        ASSERT_EQ(
            FormModuleStandIn::Narrow(VApprovalPathModules::UpdateTimesheetApprovalPath(admin)),
            "");
        // Only the timesheet path is the new one, its id looked up by name; expenses and time off
        // requests stay on path 1. A submitted timesheet therefore goes to Ann.
        database->Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                       u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) SELECT 3, 1, 0, Id, "
                       u"1, 1 FROM ApprovalPath WHERE Name = 'Via Ann'");
    }

    // A reply as the offline page sends it: the login, the scrambled password, the period and
    // eight hours on Tuesday, submitted; more fields replace or add to these.
    Fields Reply(const std::string& password, const Fields& more = {}) {
        // The key is read from the company database under test, so a password scrambled here
        // matches only that company. Scrambling comes first and the encoding for script text
        // second.
        const String scrambled = VOfflineSheetReplies::Scramble(
            Vantrel::Utf8ToWide(password.c_str()), VOfflineSheetReplies::GetPasswordKey(*db));
        Fields fields = {
            {u"User.LoginName", U(login)},
            {u"User.Password",
             std::u16string(Vantrel::EncodeTextW(scrambled, Vantrel::TextKind::Script).GetView())},
            {u"User.EmailAddress", u"olga@example.test"},
            {u"Timesheet.Id", U(std::to_string(period))},
            {u"Timesheet.ModifyingUser.UserId", u"3"},
            {u"Timesheet.ModifyingUser.ModificationLevel", u"0"},
            {u"Timesheet.Save", u""},
            {u"Timesheet.Row1.Type", u"Task"},
            {u"Timesheet.Row1.TaskId", U(std::to_string(taskId))},
            {u"Timesheet.Row1.Billable", u"0"},
            {u"Timesheet.Row1.Cell1.Date", u"2026-06-02"},
            {u"Timesheet.Row1.Cell1.Duration", u"8"},
            {u"Timesheet.Row1.Cell1.StartTime", u"09:00"},
            {u"Timesheet.Row1.Cell1.EndTime", u"17:00"},
            {u"Timesheet.Approval.Function", u"Submit"},
        };
        // A field whose name is already there gets the new value in its place, and other fields go
        // to the end. Passing Timesheet.Row1.Cell1.Duration as 6 thus changes the eight hours,
        // while Timesheet.Row2.Type adds a second line. No name is posted twice.
        for (const auto& [name, value] : more) {
            bool replaced = false;
            for (auto& field : fields)
                if (field.first == name) {
                    field.second = value;
                    replaced = true;
                }
            if (!replaced)
                fields.push_back({name, value});
        }
        return fields;
    }
    // Hands a reply straight to the handler, without fetching any mail. The flag alone picks the
    // handler here, and the subject is set to agree with it. The message is dated 09:30, half an
    // hour before the fixed clock.
    void Handle(const Fields& fields, bool expense = false) {
        VFormData query;
        for (const auto& [name, value] : fields)
            query.Add(new VFormDataItem(String(name.c_str()), String(value.c_str())));
        VMimeMessagePtr received = NewMimeMessage();
        received->SetSubject(expense ? u"ZVN-OEX: x" : u"ZVN-OTS: x");
        received->SetDate(sql_datetime(2026, 6, 5, 9, 30, 0));
        IOfflineSheetReplies::Log log;
        log.owner = &logLines;
        // The lambda captures nothing and reaches logLines through the owner pointer, so the type
        // in the cast has to stay the exact type of logLines.
        log.write = [](void* owner, const String& line) {
            static_cast<std::vector<std::string>*>(owner)->push_back(Utf8(line));
        };
        VOfflineSheetReplies replies;
        if (expense)
            replies.HandleExpense(*db, *received, query, log);
        else
            replies.HandleTimesheet(*db, *received, query, log);
    }
    // The answers queued as rows, in the order stored.
    std::vector<Answer> Answers() {
        std::vector<Answer> answers;
        VSQLRowSet rows(db, u"OutgoingEmail");
        // Reads the whole table without a filter. Tests that handle several replies delete its
        // rows in between, so that the count belongs to the latest reply alone.
        rows.Select();
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            VMimeMessagePtr message = LoadMailMessage(rows.GetRow(i));
            // The first part of the root holds the two alternatives, plain text first and HTML
            // second.
            const VMimePart& alternative = message->GetRootPart().GetPart(0);
            answers.push_back({message->To().GetAddress(0).GetAddress().GetText(),
                               Utf8(message->GetSubject()), Body(alternative.GetPart(0)),
                               Body(alternative.GetPart(1))});
        }
        return answers;
    }
    // Returns 0 for a sheet still open and 1 for one submitted, read afresh from the database at
    // each call.
    int Status(uint32_t id) {
        VSQLRowSet rows(db, u"ReportPeriod");
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(id)));
        return rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }
    // Counts the entries of all users, so 0 proves that nothing was saved for anybody, not just
    // for Olga.
    long long Entries() { return database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry"); }

    VBLFixedClock m_clock{sql_datetime(2026, 6, 5, 10, 0, 0)};
    const VBLClock* m_previousClock = nullptr;
    std::string login;
    uint32_t period = 0;
    uint32_t otherPeriod = 0;
    uint32_t taskId = 0;
    std::vector<std::string> logLines;
};

TEST_P(OfflineSheetsTest, ASubmittedReplyIsSavedSubmittedAndAnswered) {
    if (IsSkipped())
        return;
    server.compose = true;
    // The reply names another address for the answer: the stored offline address gets it.
    Handle(Reply("Sesame-7", {{u"User.EmailAddress", u"someone@elsewhere.test"}}));
    // The default reply has one line with one cell of hours, which makes exactly one entry.
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(Status(period), 1);
    // Ann is told that the sheet waits for her.
    VMimeMessagePtr notice;
    // The notice to the approver waits in the context's mail queue, whereas the answer to the
    // sender is a row of OutgoingEmail. That is why Answers holds one item below although two
    // mails were produced.
    ASSERT_TRUE(context->TakeQueuedMail(notice));
    EXPECT_EQ(std::string(notice->To().GetAddress(0).GetAddress().GetText()), "ann@example.test");
    const std::vector<Answer> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].to, "olga.away@example.test");
    EXPECT_EQ(answers[0].subject, "Orvane - Timesheet delivery was successful");
    EXPECT_NE(answers[0].plain.find("Offline timesheet sent at: "), std::string::npos);
    EXPECT_NE(answers[0].plain.find("Timesheet period: "), std::string::npos);
    EXPECT_NE(answers[0].plain.find("Your offline timesheet has been uploaded successfully.  "
                                    "Thank you.\r\n"),
              std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the HTML begins with this text.
    EXPECT_EQ(answers[0].html.rfind("<HTML><BODY><P><UL><LI>Offline timesheet sent at: ", 0), 0u);
}

// Each refusal saves nothing and is answered to the stored address.
TEST_P(OfflineSheetsTest, RefusedRepliesSaveNothingAndAreAnswered) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        std::string password;
        Fields more;
        const char* subject;
    };
    // Each case spoils one thing in a reply that would otherwise be accepted. The wrong password
    // differs from the right one only in the case of its first letter. The last case keeps Olga's
    // own valid sheet and adds Ed's period to it as a second sheet, Timesheet1.
    const std::vector<Case> cases = {
        {"wrong password", "sesame-7", {}, "Orvane - Error - Incorrect Password"},
        {"approve",
         "Sesame-7",
         {{u"Timesheet.Approval.Function", u"Approve"}},
         "Orvane - Error - Data Error"},
        {"admin approve",
         "Sesame-7",
         {{u"Timesheet.Approval.Function", u"AdminApprove"}},
         "Orvane - Error - Data Error"},
        {"delete",
         "Sesame-7",
         {{u"Timesheet.Approval.Function", u"Delete"}},
         "Orvane - Error - Data Error"},
        {"administrator's mode",
         "Sesame-7",
         {{u"Timesheet.ModifyingUser.ModificationLevel", u"2"}},
         "Orvane - Error - Data Error"},
        {"another user's sheet",
         "Sesame-7",
         {{u"Timesheet1.Id", U(std::to_string(otherPeriod))},
          {u"Timesheet1.ModifyingUser.UserId", u"3"},
          {u"Timesheet1.ModifyingUser.ModificationLevel", u"0"},
          {u"Timesheet1.Save", u""}},
         "Orvane - Error - Data Error"},
    };
    // All cases run on the same database and login, so a case that saved something would also fail
    // the ones after it. The single wrong password at the start does not yet hold the login back:
    // the next case gets as far as the data error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->Exec(u"DELETE FROM OutgoingEmail");
        Handle(Reply(c.password, c.more));
        EXPECT_EQ(Entries(), 0);
        // In the case with two sheets this shows that the refusal covers the whole reply: Olga's
        // own sheet, valid by itself, is not submitted either.
        EXPECT_EQ(Status(period), 0);
        EXPECT_EQ(Status(otherPeriod), 0);
        const std::vector<Answer> answers = Answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].subject, c.subject);
        EXPECT_EQ(answers[0].to, "olga.away@example.test");
    }
    // The password as typed, not scrambled as the page sends it, is a wrong one.
    database->Exec(u"DELETE FROM OutgoingEmail");
    // Reply puts the scrambled password in first, and the extra field then replaces it with the
    // plain one.
    Fields plain = Reply("Sesame-7", {{u"User.Password", u"Sesame-7"}});
    Handle(plain);
    EXPECT_EQ(Entries(), 0);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].subject, "Orvane - Error - Incorrect Password");
    // The log gathers lines over all replies of the test, so the line is searched for among them
    // and not expected at a fixed place.
    EXPECT_NE(std::find_if(logLines.begin(), logLines.end(),
                           [&](const std::string& line) {
                               return line.find("wrong password for the login \"" + login) !=
                                      std::string::npos;
                           }),
              logLines.end());
    // An unknown login name is neither saved nor answered.
    database->Exec(u"DELETE FROM OutgoingEmail");
    Handle(Reply("Sesame-7", {{u"User.LoginName", u"nobody"}}));
    EXPECT_EQ(Entries(), 0);
    EXPECT_TRUE(Answers().empty());
}

// Lines left empty on the page, which post their type and dates but no task and no hours, are
// no lines; a reply that asks neither to save nor to submit (a page that left its save field
// out) saves nothing and is not answered as a delivery.
TEST_P(OfflineSheetsTest, EmptyLinesAreSkippedAndAReplyThatAsksNothingIsNoDelivery) {
    if (IsSkipped())
        return;
    // Row2 leaves out the task and the hours, while Row3 posts both as empty text. Either form has
    // to count as an empty line, which leaves only Row1 to be saved.
    Handle(Reply("Sesame-7", {{u"Timesheet.Row2.Type", u"Task"},
                              {u"Timesheet.Row2.Cell1.Date", u"2026-06-02"},
                              {u"Timesheet.Row2.Cell2.Date", u"2026-06-03"},
                              {u"Timesheet.Row3.Type", u"Task"},
                              {u"Timesheet.Row3.TaskId", u""},
                              {u"Timesheet.Row3.Cell1.Date", u"2026-06-02"},
                              {u"Timesheet.Row3.Cell1.Duration", u""}}));
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TaskTimesheet"), 1);
    EXPECT_EQ(Status(period), 1);
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].subject, "Orvane - Timesheet delivery was successful");

    database->Exec(u"DELETE FROM OutgoingEmail");
    Fields nothing;
    // Both fields have to go, since either one alone would still ask for something. The temporary
    // returned by Reply lives until the loop ends.
    for (const auto& field : Reply("Sesame-7"))
        if (field.first != u"Timesheet.Save" && field.first != u"Timesheet.Approval.Function")
            nothing.push_back(field);
    // The first reply has already left one entry, so the check compares with this count and not
    // with 0.
    const long long before = Entries();
    Handle(nothing);
    EXPECT_EQ(Entries(), before);
    ASSERT_EQ(Answers().size(), 1u);
    // The period is already submitted at this point, yet the answer is the data error and not the
    // one about a submitted sheet.
    EXPECT_EQ(Answers()[0].subject, "Orvane - Error - Data Error");
    EXPECT_NE(std::find_if(logLines.begin(), logLines.end(),
                           [](const std::string& line) {
                               return line.find("asks neither to save nor to submit") !=
                                      std::string::npos;
                           }),
              logLines.end());
}

TEST_P(OfflineSheetsTest, ASheetAlreadySubmittedIsAnsweredWithItsThreeSteps) {
    if (IsSkipped())
        return;
    Handle(Reply("Sesame-7"));
    ASSERT_EQ(Status(period), 1);
    database->Exec(u"DELETE FROM OutgoingEmail");
    // The second reply differs from the first only in its hours, 6 in place of 8, so the refusal
    // comes from the state of the sheet and not from bad data.
    Handle(Reply("Sesame-7", {{u"Timesheet.Row1.Cell1.Duration", u"6"}}));
    const std::vector<Answer> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].subject, "Orvane - Error - Timesheet has already been submitted");
    EXPECT_NE(answers[0].plain.find("- Contact your Orvane administrator\r\n- Request the "
                                    "administrator to re-open your timesheet\r\n- Resend the "
                                    "offline timesheet to Orvane.\r\n"),
              std::string::npos);
    // The same steps appear in both forms of the answer: a line starting with "- " in the plain
    // text is an LI item in the HTML.
    EXPECT_NE(answers[0].html.find("<UL><LI>Contact your Orvane administrator<LI>"),
              std::string::npos);
}

// Wrong passwords hold the login back, so that the right one is refused for a while too.
TEST_P(OfflineSheetsTest, GuessedPasswordsAreHeldBack) {
    if (IsSkipped())
        return;
    // Sends one wrong password more than the throttle leaves free, each a different guess for the
    // same login.
    for (int i = 0; i < VLoginThrottle::freeAttempts + 1; ++i)
        Handle(Reply("guess" + std::to_string(i)));
    database->Exec(u"DELETE FROM OutgoingEmail");
    Handle(Reply("Sesame-7"));
    EXPECT_EQ(Entries(), 0);
    ASSERT_EQ(Answers().size(), 1u);
    // The right password gets the same answer as a wrong one, so the sender cannot tell that the
    // login is held back. Only the log line checked below gives the real reason.
    EXPECT_EQ(Answers()[0].subject, "Orvane - Error - Incorrect Password");
    EXPECT_NE(std::find_if(logLines.begin(), logLines.end(),
                           [](const std::string& line) {
                               return line.find("held back") != std::string::npos;
                           }),
              logLines.end());
}

// An expense answer starts with the user's name, and the HTML escapes the sheet's description.
TEST_P(OfflineSheetsTest, ExpenseAnswersNameTheUserAndEscapeTheDescription) {
    if (IsSkipped())
        return;
    // A wrong password is enough to get an answer that quotes the description, so no complete
    // expense sheet is needed here.
    Handle(Reply("wrong", {{u"Expense.Description", u"<b>Tom & Jerry</b>"}}), true);
    const std::vector<Answer> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].subject, "Orvane - Error - Incorrect Password");
    EXPECT_NE(answers[0].plain.find("Expense: <b>Tom & Jerry</b>\r\nOlga Owner, the Orvane "
                                    "password you entered is not correct."),
              std::string::npos);
    // Plain text keeps the description as typed. In the HTML, "<", ">" and "&" become entities, so
    // "<b>Tom & Jerry</b>" is shown as text and does not turn bold.
    EXPECT_NE(answers[0].html.find("<LI>Expense: &lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"),
              std::string::npos);
    EXPECT_EQ(answers[0].html.find("<b>"), std::string::npos);

    // An expense sheet of another user, or one approved, is refused before anything is saved.
    for (const Fields& refused :
         {Fields{{u"Expense.UserId", u"5"}, {u"Expense.Approval.Function", u"Submit"}},
          Fields{{u"Expense.UserId", u"3"}, {u"Expense.Approval.Function", u"Approve"}}}) {
        database->Exec(u"DELETE FROM OutgoingEmail");
        Fields sheet = {{u"Expense.Description", u"Trip"},
                        {u"Expense.ModifyingUser.UserId", u"3"},
                        {u"Expense.ModifyingUser.ModificationLevel", u"0"},
                        {u"Expense.Save", u""}};
        // The names in the two lists do not overlap, so appending is enough; Reply then merges the
        // result into its defaults.
        sheet.insert(sheet.end(), refused.begin(), refused.end());
        Handle(Reply("Sesame-7", sheet), true);
        EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Expense"), 0);
        const std::vector<Answer> refusal = Answers();
        ASSERT_EQ(refusal.size(), 1u);
        EXPECT_EQ(refusal[0].subject, "Orvane - Error - Data Error");
        EXPECT_NE(refusal[0].plain.find("Olga Owner, the offline expense sheet has a data error"),
                  std::string::npos);
    }
}

// The module mails the sheet of the signed-in user to the address it stores.
TEST_P(OfflineSheetsTest, SaveAndSendMailsTheSheetToTheStoredAddress) {
    if (IsSkipped())
        return;
    // copy_file does not create missing folders, so the target folder comes first. The template
    // has to be in the server's folder before the sheet is requested.
    std::filesystem::create_directories(server.templates.PathOf("timesheet"));
    std::filesystem::copy_file(SourceTemplate("timesheet/offlineemail.vhtml"),
                               server.templates.PathOf("timesheet/offlineemail.vhtml"));
    FormModuleStandIn olga(context.get(), db, 3);
    // This one request does two things: it stores the posted address on the user and sends the
    // sheet there. Both effects are checked below.
    olga.Post({{u"function", u"saveandsend"},
               {u"UserLogin.UserId", u"3"},
               {u"OfflineEmail", u"olga.new@example.test"},
               {u"ObjectId", U(std::to_string(period))}});
    EXPECT_EQ(FormModuleStandIn::Narrow(VOfflineSheetMail::SendOfflineTimesheets(olga)), "");
    VMimeMessagePtr mail;
    ASSERT_TRUE(context->TakeQueuedMail(mail));
    EXPECT_EQ(std::string(mail->To().GetAddress(0).GetAddress().GetText()),
              "olga.new@example.test");
    EXPECT_EQ(std::string(mail->GetFrom().GetAddress().GetText()), "orvane@example.test");
    EXPECT_EQ(Utf8(mail->GetSubject()),
              "Orvane Offline TimeSheet for Olga Owner starting Jun 1, 2026");
    const VMimePart& root = mail->GetRootPart();
    // Has to be fatal, because the attachment is read from index 1 next. Part 0 holds the message
    // text and part 1 the sheet.
    ASSERT_EQ(root.GetChildCount(), 2u);
    const VMimePart& sheet = root.GetPart(1);
    EXPECT_EQ(Utf8(sheet.GetFileName()), "Timesheet Jun 1, 2026.html");
    EXPECT_EQ(std::string(sheet.GetContentType().GetText()), "text/html");
    const std::string page = Body(sheet);
    // The page carries the period's id, and below it the subject prefix that Handle also uses, so
    // that a reply sent from it can be matched to this sheet.
    EXPECT_NE(page.find("name=\"Timesheet.Id\" value=\"" + std::to_string(period) + "\""),
              std::string::npos);
    EXPECT_NE(page.find("ZVN-OTS: "), std::string::npos);
    EXPECT_EQ(page.find("Sesame"), std::string::npos);
    EXPECT_NE(Body(root.GetPart(0).GetPart(0))
                  .find("Attached to this e-mail is the Offline TimeSheet you requested from "
                        "Orvane.  Offline TimeSheet Instructions:\r\n\r\n- Open up the HTML"),
              std::string::npos);
    // Shows that exactly one mail was sent, and that the queue is empty before the refused
    // requests that follow.
    EXPECT_FALSE(context->TakeQueuedMail(mail));
    VBLUser stored(db, VSQLReference::VSQLReferenceFromValue(3));
    EXPECT_EQ(Utf8(stored.GetOfflineEmail()), "olga.new@example.test");

    // Another employee can neither send Olga's sheet nor change her address.
    FormModuleStandIn ed(context.get(), db, 5);
    // Ed is signed in but posts Olga's user id, so the refusal must rest on who is signed in and
    // not on the id in the form.
    ed.Post({{u"function", u"saveandsend"},
             {u"UserLogin.UserId", u"3"},
             {u"OfflineEmail", u"ed@example.test"},
             {u"ObjectId", U(std::to_string(period))}});
    VOfflineSheetMail::SendOfflineTimesheets(ed);
    EXPECT_EQ(ed.Var("_error"), "Permission denied.");
    // Nor his own address with her sheet.
    ed.Post({{u"function", u"sendoffline"},
             {u"UserLogin.UserId", u"5"},
             {u"OfflineEmail", u"ed@example.test"},
             {u"ObjectId", U(std::to_string(period))}});
    VOfflineSheetMail::SendOfflineTimesheets(ed);
    EXPECT_EQ(ed.Var("_error"), "Permission denied.");
    EXPECT_FALSE(context->TakeQueuedMail(mail));
    // A new object is created so that the check does not rely on the one filled before Ed's
    // requests.
    VBLUser after(db, VSQLReference::VSQLReferenceFromValue(3));
    EXPECT_EQ(Utf8(after.GetOfflineEmail()), "olga.new@example.test");
}

// The tests above take the product as their parameter and run only through this instantiation.
INSTANTIATE_PRODUCTS(OfflineSheetsTest);
