// The time-off request page's module on a new company database of both products: a request
// entered, submitted, routed to the owner's supervisor and approved; the form's errors and what
// they leave stored; who the session may act as; the actions that read the posted days and
// those that do not; deleting a request; the e-mails and when they are sent.
#include "app/AppTestSupport.h"

#include "business/base/VBLClock.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "notify/VTimeOffNoticeQueue.h"
#include "pages/FormModuleStandIn.h"
#include "pages/sheets/VTimeOffRequestPage.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

// Ids and modes come out of std::to_string as bytes, while posted fields and SQL text are UTF-16,
// so numbers pass through here before they are joined to either.
std::u16string U(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
}
// The way back to UTF-8, so that results compare with plain literals and a failed expectation
// prints readable text.
std::string N(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

} // namespace

// On a skipped test SetUp returns before the two hosts exist, so each test asks IsSkipped() before
// it touches owner or supervisor.
class TimeOffRequestPageTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // 3 the owner, 4 her supervisor, 5 another employee; 8 hours a day.
        for (const char16_t* row :
             {u"3, 'Olga', 'Owner'", u"4, 'Sam', 'Supervisor'", u"5, 'Ed', 'Other'"})
            InsertUser(*database, row);
        database->Exec(u"UPDATE UserInfo SET HoursPerDay = 8");
        // All three have the same role, so what sets them apart in the tests is the hierarchy and
        // the approval path, not their roles.
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2), (4, 2), (5, 2)");
        // The range spans both the fixed clock's day in May 2026 and the requested days in June,
        // so Sam is Olga's supervisor on every date used here.
        database->Exec(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) "
                       u"VALUES (3, 4, '1899-12-31', '2100-01-01')");
        // Days() posts Id 40 as the TimeOffCode, and the mail test expects the name Vacation in
        // its text.
        database->Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES "
                       u"(40, 'Vacation', 0, 0)");
        // The supervisor approves time off along a path of one node.
        database->Exec(u"UPDATE ApproverType SET OverridePermissions = 1, "
                       u"ApproveTimeOffRequest = 1, ApproveTimeOff = 1 WHERE Id = 4");
        database->Exec(u"INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES "
                       u"(10, 'Supervisor', 2, 0)");
        // The single node uses approver type 4, updated above, and leads to itself. One approval
        // therefore completes the path and takes a request from status 1 straight to 2.
        database->Exec(u"INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, "
                       u"ToNodeId, AndOr) VALUES (10, 1, 4, 1, 1)");
        // The final 10 ties the owner to the path inserted above; without it her requests would
        // not run along that path.
        database->Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                       u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES "
                       u"(3, 1, 3, 1, 2, 10)");
        // An open period from 1 to 7 June, which contains all the days the tests post, 2 to 5
        // June.
        database->Exec(
            u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
            u"DueDate, Paid) VALUES (3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        Start();
        // Install hands back the clock it replaces. It is kept because m_clock dies with the
        // fixture, and TearDown must put the old one back before that.
        m_previousClock = VBLClock::Install(&m_clock);
        owner = std::make_unique<FormModuleStandIn>(context.get(), db, 3);
        supervisor = std::make_unique<FormModuleStandIn>(context.get(), db, 4);
    }
    void TearDown() override {
        owner.reset();
        supervisor.reset();
        VBLClock::Install(m_previousClock);
        ContextTest::TearDown();
    }

    // Request 1 of the post: its Id (none for a new one), the user and mode, more fields.
    static Fields Request(uint32_t id, uint32_t as, int mode, const Fields& more) {
        // The digit keeps several requests in one post apart; a test below adds a second block
        // under TimeOffRequest2.
        const std::u16string p = u"module:TimeOffRequest1.";
        Fields fields = {{u"module:function", u"update"}};
        // Id 0 stands for a new request and posts no Id field at all, which moves the user's field
        // up to index 1. One test relies on that position.
        if (id)
            fields.push_back({p + u"Id", U(std::to_string(id))});
        fields.push_back({p + u"ModifyingUser.UserId", U(std::to_string(as))});
        // Mode 0 acts as the owner, 1 as an approver and 2 as an administrator. For example,
        // Request(7, 4, 1, ...) posts Id 7, user 4 and level 1, followed by the extra fields under
        // the same prefix.
        fields.push_back({p + u"ModifyingUser.ModificationLevel", U(std::to_string(mode))});
        for (const auto& [name, value] : more)
            fields.push_back({p + name, value});
        return fields;
    }
    // Tuesday 2 June all day to Wednesday 3 June half a day.
    static Fields Days(const char16_t* first = u"2026-06-02",
                       const char16_t* last = u"2026-06-03") {
        // The first day takes HoursStart and the last HoursEnd, so the defaults are stored as 8
        // hours on 2 June and 4 on 3 June. The other Days, which takes an Id, reads those entries
        // back.
        return {{u"TimeOffCode", u"40"}, {u"DateStart", first}, {u"HoursStart", u"8"},
                {u"DateEnd", last},      {u"HoursEnd", u"4"},   {u"Comments", u"Family"}};
    }
    // Fields are appended, not replaced. Adding a DateStart to Days() leaves two of them in the
    // post, and the test with the day "soon" counts on the later one being read.
    static Fields With(Fields fields, const Fields& more) {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    }
    // An empty result means the post went through; otherwise it is the page to show, and the
    // details are in the host's _error and _errorfield variables.
    std::string Run(FormModuleStandIn& host, const Fields& fields) {
        host.Post(fields);
        return FormModuleStandIn::Narrow(VTimeOffRequestPage::SubmitTimeOffRequest(host));
    }
    // The owner's new request, saved and submitted; its Id.
    uint32_t Submitted() {
        // Expectations are used because the ASSERT macros return without a value and so cannot
        // stand in a function that returns an Id. After a failure the caller carries on, but the
        // test is already marked as failed.
        EXPECT_EQ(Run(*owner,
                      Request(0, 3, 0,
                              With(Days(), {{u"Save", u"1"}, {u"Approval.Function", u"Submit"}}))),
                  "");
        EXPECT_EQ(owner->Var("_error"), "<unset>");
        // The newest request has the highest Id, which holds as long as nothing else adds requests
        // between the post and this query.
        return static_cast<uint32_t>(database->Exec(u"SELECT MAX(Id) FROM TimeOffRequest"));
    }
    // Exec gives the query's single value as a whole number, so this suits counts, Ids and status
    // columns.
    long long Stored(const std::u16string& sql) { return database->Exec(sql); }
    // The values met in these tests are 0 for not submitted, 1 for waiting, 2 for approved and 4
    // for cancelled.
    int Status(uint32_t id) {
        return static_cast<int>(Stored(u"SELECT ApprovalStatus FROM TimeOffRequest WHERE Id = " +
                                       U(std::to_string(id))));
    }
    std::string Days(uint32_t id) {
        VSQLRowSet rows(db, u"TimeOffRequestEntry");
        const VSQLSortOrder byDate =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EntryDate")});
        // Without the sort the database may return the entries in any order, and the comparison
        // with a fixed string would not be reliable.
        rows.Select(WhereEqual(u"TimeOffRequestId", VSQLReference::VSQLReferenceFromValue(id)),
                    &byDate);
        std::string days;
        // Each entry adds the day of the month, its hours and a blank, as in "02=8 03=4 ". The
        // trailing blank belongs to the expected strings.
        for (int i = 0; i < rows.GetRowCount(); ++i)
            days += N(rows.GetRow(i).GetField(u"EntryDate").Format(u"%d")) + "=" +
                    N(rows.GetRow(i).GetField(u"Hours").Format(u"%i")) + " ";
        return days;
    }

    // A fixed moment before all the requested days, so the outcome does not depend on the day the
    // tests are run.
    VBLFixedClock m_clock{sql_datetime(2026, 5, 20, 10, 0, 0)};
    const VBLClock* m_previousClock = nullptr;
    std::unique_ptr<FormModuleStandIn> owner;
    std::unique_ptr<FormModuleStandIn> supervisor;
};

TEST_P(TimeOffRequestPageTest, ARequestIsSubmittedToTheSupervisorAndApproved) {
    if (IsSkipped())
        return;
    const uint32_t id = Submitted();
    EXPECT_EQ(Status(id), 1);
    EXPECT_EQ(Days(id), "02=8 03=4 ");
    // The page names the approver whose turn it is. After the last approval nobody is left, and
    // the supervisor's post below finds the name empty.
    EXPECT_EQ(owner->Var("ApproverName"), "Sam Supervisor");
    // The supervisor is told only once the submission is stored.
    ASSERT_EQ(server.notifications.size(), 1u);
    EXPECT_EQ(server.notifications[0].type, VTimeOffRequestNotification::WAITING);
    EXPECT_EQ(server.notifications[0].userId, 4u);

    // The blanks and the lower case in " approve " are deliberate: the action must still be
    // recognised. The comment is posted percent-encoded, so "Enjoy%21" has to reach the history as
    // "Enjoy!".
    EXPECT_EQ(Run(*supervisor, Request(id, 4, 1,
                                       {{u"Approval.Function", u" approve "},
                                        {u"Approval.Comments", u"Enjoy%21"}})),
              "");
    EXPECT_EQ(supervisor->Var("_error"), "<unset>");
    EXPECT_EQ(supervisor->Var("ApproverName"), "");
    EXPECT_EQ(Status(id), 2);
    EXPECT_EQ(
        Stored(u"SELECT COUNT(*) FROM TimeOffApprovalHistory WHERE ApprovalComments = 'Enjoy!'"),
        1);
    // The list grows over the whole test, so entry 0 is still the supervisor's notice and entry 1
    // is the new one to the owner.
    ASSERT_EQ(server.notifications.size(), 2u);
    EXPECT_EQ(server.notifications[1].type, VTimeOffRequestNotification::APPROVED);
    EXPECT_EQ(server.notifications[1].userId, 3u);
}

TEST_P(TimeOffRequestPageTest, FormErrorsNameTheFieldAndStoreNothing) {
    if (IsSkipped())
        return;
    const uint32_t id = Submitted();
    const Fields submit = With(Days(), {{u"Save", u"1"}, {u"Approval.Function", u"Submit"}});
    Fields noUser = Request(0, 3, 0, submit);
    // Index 0 is module:function and, since a new request posts no Id, index 1 is
    // ModifyingUser.UserId. Changing the field order in Request() would remove the wrong field
    // here.
    noUser.erase(noUser.begin() + 1);
    struct Case {
        const char* name;
        Fields fields;
        const char* error;
        const char* field;
        // Left null, the case is posted by the owner; only the approver's case names another host.
        FormModuleStandIn* host = nullptr;
    };
    const Case cases[] = {
        {"unknown action", Request(id, 3, 0, {{u"Approval.Function", u"Remove"}}),
         "The value entered is not valid.", "module:TimeOffRequest1.Approval.Function"},
        {"no modifying user", noUser, "A required value was not given.",
         "module:TimeOffRequest1.ModifyingUser.UserId"},
        {"mode 3", Request(0, 3, 3, submit), "The value entered is not valid.",
         "module:TimeOffRequest1.ModifyingUser.ModificationLevel"},
        {"day that is no date", Request(0, 3, 0, With(submit, {{u"DateStart", u"soon"}})),
         "The value entered is not valid.", "module:TimeOffRequest1.DateStart"},
        // The session acts: not in another's name, not as administrator, not on another's
        // request as its owner.
        {"another's name", Request(0, 5, 0, submit), "The value entered is not valid.",
         "module:TimeOffRequest1.ModifyingUser.UserId"},
        {"administrator mode", Request(id, 3, 2, {{u"Approval.Function", u"AdminApprove"}}),
         "The value entered is not valid.",
         "module:TimeOffRequest1.ModifyingUser.ModificationLevel"},
        {"another's request", Request(id, 5, 0, {{u"Approval.Function", u"CancelRequest"}}),
         "The value entered is not valid.", "module:TimeOffRequest1.ModifyingUser.UserId"},
        {"an approver cancelling", Request(id, 4, 1, {{u"Approval.Function", u"CancelRequest"}}),
         "The value entered is not valid.", "module:TimeOffRequest1.Approval.Function",
         supervisor.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormModuleStandIn& host = c.host ? *c.host : *owner;
        // These posts name no error page, and a refused one is answered with current.vhtml.
        EXPECT_EQ(Run(host, c.fields), "current.vhtml");
        EXPECT_EQ(host.Var("_error"), c.error);
        EXPECT_EQ(host.Var("_errorfield"), c.field);
    }
    // Another employee posting the owner's request in his own name and as its owner.
    FormModuleStandIn other(context.get(), db, 5);
    // User 5 is the session's own user this time, so the check of the name passes and the refusal
    // falls on the level: he does not own the request.
    EXPECT_EQ(Run(other, Request(id, 5, 0, {{u"Approval.Function", u"CancelRequest"}})),
              "current.vhtml");
    EXPECT_EQ(other.Var("_errorfield"), "module:TimeOffRequest1.ModifyingUser.ModificationLevel");
    // The one request, its status and the one notice all come from Submitted() at the start; none
    // of the refused posts added to them.
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM TimeOffRequest"), 1);
    EXPECT_EQ(Status(id), 1);
    EXPECT_EQ(server.notifications.size(), 1u);
}

TEST_P(TimeOffRequestPageTest, RefusalsShowTheirMessageAndTheFirstOneWins) {
    if (IsSkipped())
        return;
    const uint32_t id = Submitted();
    // Submitting again, then approving as the owner's colleague who is not asked.
    Fields twice = Request(id, 3, 0, {{u"Approval.Function", u"Submit"}});
    // The second block addresses the same stored request under another number, so a single post
    // contains two actions that are both to be refused.
    const std::u16string p = u"module:TimeOffRequest2.";
    for (const auto& field : Fields{{p + u"Id", U(std::to_string(id))},
                                    {p + u"ModifyingUser.UserId", u"3"},
                                    {p + u"ModifyingUser.ModificationLevel", u"1"},
                                    {p + u"Approval.Function", u"Approve"}})
        twice.push_back(field);
    EXPECT_EQ(Run(*owner, twice), "current.vhtml");
    // The message and the field belong to block 1; the refusal of block 2 must not overwrite them.
    EXPECT_EQ(owner->Var("_error"), "Already submitted.");
    EXPECT_EQ(owner->Var("_errorfield"), "module:TimeOffRequest1.Approval.Function");
    EXPECT_EQ(Status(id), 1);
    EXPECT_EQ(N(VTimeOffRequestPage::RefusalText(650)),
              "Cannot add timeoff to Timesheet.  Please Reopen/Unsubmit affected Timesheets");
    // A number without a text of its own falls back to the plain word "Error".
    EXPECT_EQ(N(VTimeOffRequestPage::RefusalText(999)), "Error");
    // The exception's text is not simply passed on: 641 has its own wording, which replaces it,
    // while 625 shows what follows the "VBLX::Approve - " prefix.
    EXPECT_EQ(N(VTimeOffRequestPage::RefusalText(
                  641, u"VBLX::Validate - Start date later than end date.")),
              "The last day comes before the first day.");
    EXPECT_EQ(N(VTimeOffRequestPage::RefusalText(625, u"VBLX::Approve - Permission denied.")),
              "Permission denied.");
}

TEST_P(TimeOffRequestPageTest, OnlyASubmissionStoresThePostedDays) {
    if (IsSkipped())
        return;
    const uint32_t id = Submitted();
    // The approver's post carries other days: nothing of them is stored.
    EXPECT_EQ(Run(*supervisor, Request(id, 4, 1,
                                       With(Days(u"2026-06-04", u"2026-06-05"),
                                            {{u"Approval.Function", u"Approve"}}))),
              "");
    EXPECT_EQ(Status(id), 2);
    EXPECT_EQ(Days(id), "02=8 03=4 ");

    // Cancelling reads none of the fields (a type that does not parse passes).
    EXPECT_EQ(
        Run(*owner, Request(id, 3, 0,
                            {{u"TimeOffCode", u"none"}, {u"Approval.Function", u"CancelRequest"}})),
        "");
    // The request had just been approved, status 2, and its owner can still cancel it.
    EXPECT_EQ(Status(id), 4);

    // A save without an action reads none of them either.
    EXPECT_EQ(Run(*owner,
                  Request(id, 3, 0,
                          {{u"TimeOffCode", u"none"}, {u"Comments", u"Changed"}, {u"Save", u"1"}})),
              "");
    EXPECT_EQ(
        Stored(
            u"SELECT COUNT(*) FROM TimeOffRequest WHERE CAST(Comments AS VARCHAR(20)) = 'Family'"),
        1);

    // Submitting a request again from the list keeps its days; posted days replace them.
    const uint32_t again = Submitted();
    // The request must be taken back first, since submitting one that is waiting is refused with
    // "Already submitted."
    ASSERT_EQ(Run(*owner, Request(again, 3, 0, {{u"Approval.Function", u"Unsubmit"}})), "");
    EXPECT_EQ(Run(*owner, Request(again, 3, 0, {{u"Approval.Function", u"Submit"}})), "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    EXPECT_EQ(Status(again), 1);
    EXPECT_EQ(Days(again), "02=8 03=4 ");
    ASSERT_EQ(Run(*owner, Request(again, 3, 0, {{u"Approval.Function", u"Unsubmit"}})), "");
    EXPECT_EQ(Run(*owner, Request(again, 3, 0,
                                  With(Days(u"2026-06-04", u"2026-06-05"),
                                       {{u"Approval.Function", u"Submit"}}))),
              "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    // The new days take the place of the old ones: 2 and 3 June are gone, not kept beside 4 and 5
    // June.
    EXPECT_EQ(Days(again), "04=8 05=4 ");
}

TEST_P(TimeOffRequestPageTest, DeleteRemovesOnlyARequestThatIsNotInApproval) {
    if (IsSkipped())
        return;
    const uint32_t id = Submitted();
    // One post is used twice, so the request's status alone decides: refused at 1, accepted once
    // Unsubmit has brought it back to 0.
    const Fields remove = Request(id, 3, 0, {{u"Approval.Function", u"Delete"}});
    EXPECT_EQ(Run(*owner, remove), "current.vhtml");
    EXPECT_EQ(owner->Var("_error"), "Already submitted.");
    EXPECT_EQ(Status(id), 1);

    ASSERT_EQ(Run(*owner, Request(id, 3, 0, {{u"Approval.Function", u"Unsubmit"}})), "");
    EXPECT_EQ(Status(id), 0);
    EXPECT_EQ(Run(*owner, remove), "");
    EXPECT_EQ(owner->Var("_error"), "<unset>");
    // The tables are counted whole, without an Id, because this was the only request. A row left
    // in any of them would be an orphan of the deleted one.
    for (const char16_t* table : {u"TimeOffRequestEntry", u"TimeOffApprovalHistory",
                                  u"TimeOffApprovalRequest", u"TimeOffApprovalPath"})
        EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM " + std::u16string(table)), 0) << N(String(table));
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM TimeOffRequest"), 0);

    // A cancelled request may go too.
    const uint32_t cancelled = Submitted();
    ASSERT_EQ(Run(*owner, Request(cancelled, 3, 0, {{u"Approval.Function", u"CancelRequest"}})),
              "");
    EXPECT_EQ(Status(cancelled), 4);
    EXPECT_EQ(Run(*owner, Request(cancelled, 3, 0, {{u"Approval.Function", u"Delete"}})), "");
    EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM TimeOffRequest"), 0);
}

// Works on the business objects directly instead of posting to the page, so that the composed text
// can be read from the pending list.
TEST_P(TimeOffRequestPageTest, TheWaitingMailDescribesTheDaysAndTheTotal) {
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        const char16_t* inHours;
        const char* total;
    };
    // 2 June all day, 3 June all day, 4 June 4 hours: 20 hours.
    for (const Case& c : {Case{"hours", u"1", "20.00 hours"}, Case{"days", u"0", "2.50 days"}}) {
        SCOPED_TRACE(c.name);
        context->SetSystemPreference(*db, u"TimeOffAccrualInHours", c.inHours);
        // Each pass has its own list, so entry 0 is the notice of this pass even though both
        // passes store a request in the same database.
        VPendingNotificationList pending;
        const VBLModifyingUser me(VBLUser(db, VSQLReference::VSQLReferenceFromValue(3)));
        VTimeOffNoticeQueue queue(db, pending);
        // The null reference makes this a new request, and the queue given to it receives the
        // notice when it is submitted.
        VNoticeTimeOffRequest request(db, VSQLReference(SQL_NULLABLE), me, 0, queue);
        request.SetUser(VBLUser(db, VSQLReference::VSQLReferenceFromValue(3)));
        request.SetTimeOff(VBLTimeOff(db, VSQLReference::VSQLReferenceFromValue(40)));
        request.SetComments(VSQLText::VSQLTextFromValue(u"<Family>"));
        // Only the first and the last day are given; the collection fills 3 June with the 8.0
        // hours of a full day. The total is 8 + 8 + 4 = 20 hours, or 20 / 8 = 2.5 days.
        request.SetEntries(VBLTimeOffRequestEntryCollection(
            db, VSQLNumeric::VSQLNumericFromValue(sql_numeric(8.0)),
            VBLTimeOffRequestEntry(db, sql_date(2026, 6, 2), 8),
            VBLTimeOffRequestEntry(db, sql_date(2026, 6, 4), 4)));
        VBLTimeOffRequestApprovalPath path(db, VSQLReference::VSQLReferenceFromValue(10));
        request.Submit(VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now()), String(), path);
        ASSERT_EQ(pending.size(), 1u);
        const std::string text = N(*pending[0].text->FindValue(String(u"$BODY")));
        const std::string html = N(*pending[0].html->FindValue(String(u"$BODY")));
        // The notice's template says that the request waits; the body only describes it.
        EXPECT_EQ(text.rfind("Type: Vacation\n", 0), 0u) << text;
        // rfind with position 0 can match only at the start, so this checks that the body begins
        // with the type and has no sentence before it.
        EXPECT_EQ(html.rfind("<ul><li>Type: Vacation</li>", 0), 0u) << html;
        EXPECT_NE(text.find("June 2, 2026 - Full Day Off"), std::string::npos) << text;
        EXPECT_NE(text.find("June 4, 2026 - Partial Day Off: 4.00 Hours Off"), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("Total: ") + c.total), std::string::npos) << text;
        // The comment was set as "<Family>"; in the HTML body its brackets must be escaped, or a
        // mail reader would take it for a tag.
        EXPECT_NE(html.find("Comments: &lt;Family&gt;"), std::string::npos) << html;
        // The mail writes the approver as last name, first name, unlike the page's "Sam
        // Supervisor". The first name in the mail is the requester's, although the approver
        // receives it.
        EXPECT_EQ(N(*pending[0].text->FindValue(String(u"$APPROVERNAME"))), "Supervisor, Sam");
        EXPECT_EQ(N(*pending[0].text->FindValue(String(u"$FIRSTNAME"))), "Olga");
        EXPECT_EQ(pending[0].recipientId.Value(), 4u);
    }
}

// The TEST_P bodies above run only through this instantiation.
INSTANTIATE_PRODUCTS(TimeOffRequestPageTest);
