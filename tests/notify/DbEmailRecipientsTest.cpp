// The recipients of a notice: the user and the substitutes who take the template's notices
// today, with what the composition reads of each; and the data operations of the notices.
#include "notify/NotifyDbFixture.h"

#include "base/VTsException.h"
#include "base/VXMLException.h"
#include "notify/EmailNotificationActions.h"
#include "notify/EmailUserIterator.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The id is also kept among the attributes; the copy makes sorting and lookup simple.
struct Recipient {
    std::string id;
    std::map<std::string, std::string> attributes;
};

// Reads the iterator to its end, copying the attributes while it still stands on the recipient.
// Afterwards it is finished, and a further Next() on it throws, so an iterator can be passed here
// once.
std::vector<Recipient> Recipients(VXmlIterator& users) {
    std::vector<Recipient> out;
    while (users.Next()) {
        Recipient recipient;
        for (int i = 0; i < users.GetAttributeCount(); ++i)
            recipient.attributes[Narrow(users.GetAttributeName(i))] =
                Narrow(users.GetAttributeValue(i));
        recipient.id = recipient.attributes["id"];
        out.push_back(std::move(recipient));
    }
    return out;
}

// The first id keeps its place and the sort begins at the second, so a user who did not come first
// would still show up in the comparison.
std::vector<std::string> Ids(const std::vector<Recipient>& recipients) {
    std::vector<std::string> ids;
    for (const Recipient& recipient : recipients)
        ids.push_back(recipient.id);
    // The substitutes come in the order the database gives them.
    if (ids.size() > 1)
        std::sort(ids.begin() + 1, ids.end());
    return ids;
}

// A renderer that answers the users' timesheet formats and renders a short page.
class FakeRenderer : public VOfflineTimesheetRenderer {
public:
    // User 6 has a format that gets no offline timesheet, user 7 names the classic one, and the
    // others answer an empty format.
    Vantrel::String GetTimesheetFormat(ISQLDatabase&, uint32_t userId) override {
        return Vantrel::String(userId == 6 ? u"grid" : userId == 7 ? u"Classic" : u"");
    }
    bool Render(ISQLDatabase&, uint32_t userId, int period, const Vantrel::String& standard,
                const Vantrel::String& custom, std::string& utf8) override {
        // The page names its arguments so that a test can see which values arrived, and the two
        // bytes at the end are a UTF-8 character that must survive the conversion to wide text.
        // For user 7 the page is filled in although the result is false, which shows that the
        // caller goes by the result and not by the text.
        utf8 = "<p>sheet " + std::to_string(period) + " of " + std::to_string(userId) + " from " +
               Narrow(custom) + "/" + Narrow(standard) + " \xc3\xa9</p>";
        return userId != 7;
    }
};

} // namespace

class DbEmailRecipients : public NotifyDb {
protected:
    void SetUp() override {
        NotifyDb::SetUp();
        // Returning from the base SetUp does not end this one, and without a company there is
        // nothing to add users to.
        if (!company)
            return;
        // Today is 16 March 2026.
        AddUser(5, u" Ann ", u"Lee ", u"ann@example.com");
        AddUser(6, u"Bob", u"Ray", u"bob@example.com");
        AddUser(7, u"Cy", u"Fox", u"cy@example.com");
        AddUser(8, u"Dee", u"Hart", u"dee@example.com");
        // With today at 16 March, the first substitution is in force for the whole month. The
        // second begins and ends today, so both ends of the range must count. The third ended on
        // the 15th and stays out although its flags are all set. The first flag covers timesheets
        // and the fourth everything.
        AddSubstitute(5, 6, u"2026-03-01", u"2026-03-31", u"1, 0, 0, 0");
        AddSubstitute(5, 7, u"2026-03-16", u"2026-03-16", u"0, 0, 0, 1");
        AddSubstitute(5, 8, u"2026-03-01", u"2026-03-15", u"1, 1, 1, 1");
    }

    // Builds a new iterator per call, so a test can change rows and read the recipients again.
    std::vector<Recipient> Of(uint32_t user, int templateId) {
        EmailUserIterator users(ndb, Ref(user), templateId);
        return Recipients(users);
    }
};

TEST_P(DbEmailRecipients, TheUserComesFirstThenTheSubstitutesOfTheTemplate) {
    // A timesheet notice goes to the timesheet substitute and the full one; an expense notice
    // and a stuck approval only to the full one; the substitution that ended yesterday counts
    // for none.
    EXPECT_EQ(Ids(Of(5, 8)), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(Ids(Of(5, 13)), (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(Ids(Of(5, 28)), (std::vector<std::string>{"5", "7"}));
    // A substitution works in one direction: user 6 stands in for 5 but has no substitute.
    EXPECT_EQ(Ids(Of(6, 8)), (std::vector<std::string>{"6"}));

    const std::vector<Recipient> recipients = Of(5, 8);
    // The names were stored as " Ann " and "Lee " and come out trimmed. Comparing the whole map
    // also shows that the user carries none of the primary-name attributes that the substitutes
    // have.
    const std::map<std::string, std::string> primary = {
        {"id", "5"},          {"substitute", "false"},      {"first-name", "Ann"},
        {"last-name", "Lee"}, {"email", "ann@example.com"}, {"enabled", "true"},
        {"notify", "true"},   {"language-id", "1"},         {"olt-enabled", "false"}};
    EXPECT_EQ(recipients[0].attributes, primary);
    for (size_t i = 1; i < recipients.size(); ++i) {
        std::map<std::string, std::string> substitute = recipients[i].attributes;
        EXPECT_EQ(substitute["substitute"], "true");
        EXPECT_EQ(substitute["primary-first-name"], "Ann");
        EXPECT_EQ(substitute["primary-last-name"], "Lee");
    }
}

TEST_P(DbEmailRecipients, EachRecipientIsJudgedOnItsOwnAndANullIdIsNone) {
    // Three different reasons are set up, one per recipient: a switched-off notice for 5, a
    // disabled account for 7 and an end date of yesterday for 6. The first shows in "notify", the
    // other two in "enabled", and none of them removes the recipient from the list.
    AddSetting(5, u"Notify.TimesheetApproved.Disabled", u"1");
    Sql(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 7");
    Sql(u"UPDATE UserInfo SET EndDate = '2026-03-15' WHERE Id = 6");
    std::map<std::string, std::pair<std::string, std::string>> seen;
    for (const Recipient& recipient : Of(5, 8))
        seen[recipient.id] = {recipient.attributes.at("enabled"),
                              recipient.attributes.at("notify")};
    EXPECT_EQ(seen["5"], std::make_pair(std::string("true"), std::string("false")));
    EXPECT_EQ(seen["6"], std::make_pair(std::string("false"), std::string("true")));
    EXPECT_EQ(seen["7"], std::make_pair(std::string("false"), std::string("true")));
    // The welcome message's code is in no set; the stuck approvals follow the system switch.
    EXPECT_EQ(Of(6, 16)[0].attributes.at("notify"), "false");
    AddSetting(6, u"Notify.SystemError.Disabled", u"1");
    EXPECT_EQ(Of(6, 28)[0].attributes.at("notify"), "false");
    // Template 3 still answers true, so the system switch set above does not reach other notices.
    EXPECT_EQ(Of(6, 3)[0].attributes.at("notify"), "true");

    // A null user id gives no recipient.
    EmailUserIterator none(ndb, NullRef(), 8);
    // Before the first Next() there is no current recipient to name, so reading one throws.
    EXPECT_THROW(none.GetName(), VXMLException);
    // The first call past the end answers false; from then on the iterator counts as finished and
    // a second call throws.
    EXPECT_FALSE(none.Next());
    try {
        none.Next();
        ADD_FAILURE() << "a finished iterator moved on";
    } catch (const VXMLException& e) {
        EXPECT_EQ(e.GetCode(), 809);
    }
    EmailNotificationActions actions(ndb);
    // A user id of 0 gives the same empty result as the null reference above.
    EXPECT_FALSE(actions.CreateUserIterator(0, 8)->Next());
    EXPECT_EQ(Ids(Recipients(*actions.CreateUserIterator(5, 13))),
              (std::vector<std::string>{"5", "7"}));
}

TEST_P(DbEmailRecipients, TheOfflineTimesheetFollowsEachRecipientsFormat) {
    // The period belongs to user 5 and starts on 9 March, the date expected in "olt-start-date".
    Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, ApprovalStatus, Paid) "
        u"VALUES (40, 5, '2026-03-09', '2026-03-15', '2026-03-16', 0, 0)");
    FakeRenderer renderer;
    // The renderer is shared by the whole process and this one lives on the stack. The former one
    // is put back before the first ASSERT, because a failing ASSERT leaves the test and would keep
    // a dangling pointer installed.
    VOfflineTimesheetRenderer* before = SetOfflineTimesheetRenderer(&renderer);
    EmailUserIterator users(ndb, Ref(5), 8, 40, u"templates", u"custom");
    const std::vector<Recipient> recipients = Recipients(users);
    SetOfflineTimesheetRenderer(before);

    ASSERT_EQ(recipients.size(), 3u);
    std::map<std::string, std::map<std::string, std::string>> byId;
    for (const Recipient& recipient : recipients)
        byId[recipient.id] = recipient.attributes;
    // An empty format is the classic one: rendered into the mail.
    EXPECT_EQ(byId["5"]["olt-enabled"], "true");
    EXPECT_EQ(byId["5"]["olt-start-date"], "Mar 9, 2026");
    // The folders are passed as standard "templates" and custom "custom"; the fake prints the
    // custom one first, so swapped arguments would show.
    EXPECT_EQ(byId["5"]["olt-content"], "<p>sheet 40 of 5 from custom/templates \xc3\xa9</p>");
    // Another format gets none.
    EXPECT_EQ(byId["6"]["olt-enabled"], "false");
    EXPECT_EQ(byId["6"].count("olt-content"), 0u);
    // A page that is not found leaves the content empty.
    EXPECT_EQ(byId["7"]["olt-enabled"], "true");
    EXPECT_EQ(byId["7"]["olt-content"], "");

    // Without a renderer nobody gets the offline timesheet.
    EmailUserIterator plain(ndb, Ref(5), 8, 40, u"templates", u"custom");
    ASSERT_TRUE(plain.Next());
    EXPECT_EQ(Narrow(plain.GetAttribute(u"olt-enabled")), "false");
}

TEST_P(DbEmailRecipients, TheActionsReadPreferencesAndStampReminders) {
    EmailNotificationActions actions(ndb);
    ndb->GetContext()->SetSystemPreference(u"POP3.EmailAddress", u"notices@example.com");
    Vantrel::String text;
    actions.GetSystemPreference(text, u"POP3.EmailAddress");
    EXPECT_EQ(Narrow(text), "notices@example.com");

    // User 5 has no DateFormat row yet, so this is the default. After the insert the same call
    // gives the stored value, so the first answer was not kept.
    actions.GetUserDateFormat(text, 5);
    EXPECT_EQ(Narrow(text), "%B %#d, %Y");
    Sql(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES (5, 'DateFormat', "
        u"'%d/%m/%Y')");
    actions.GetUserDateFormat(text, 5);
    EXPECT_EQ(Narrow(text), "%d/%m/%Y");
    try {
        actions.GetUserDateFormat(text, 0);
        ADD_FAILURE() << "no exception";
    } catch (const VTsSoftException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "Invalid user id: 0");
    }

    Sql(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, ApproverId, NodeId, "
        u"ApproverTypeId, DueDate) VALUES (7, 1, '2026-03-01 00:00:00', 5, 1, 1, '2026-03-10')");
    // Request 8 does not exist, and the expense call gets the number of a timesheet request.
    // Neither may stamp row 7, so the count of rows without a reminder stays 1.
    actions.MarkApprovalRequestReminded(8); // none: nothing happens
    actions.MarkExpenseApprovalRequestReminded(7);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSApprovalRequest WHERE ReminderSent IS NULL"), 1);
    actions.MarkApprovalRequestReminded(7);
    // The stamp is the fixture's current time, 09:30 on 16 March 2026.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSApprovalRequest WHERE ReminderSent = "
                  u"'2026-03-16 09:30:00'"),
              1);

    // The actions of single notices do nothing.
    NullEmailNotificationActions& none = NullEmailNotificationActions::Instance();
    // The text was last used for the date formats, so the empty result shows that the call clears
    // its output.
    none.GetSystemPreference(text, u"POP3.EmailAddress");
    EXPECT_EQ(Narrow(text), "");
    EXPECT_FALSE(none.CreateUserIterator(5, 8)->Next());
}

INSTANTIATE_BUSINESS_DB(DbEmailRecipients);
