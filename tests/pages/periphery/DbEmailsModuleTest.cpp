// The "emails" module on both products: broadcasts to a unit tree, a supervisor's people and
// everyone, mail to the rows of a data table, and the notification switches, with who may do
// each.
#include "pages/AdminModuleDbFixture.h"

#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "email/VMailStore.h"
#include "notify/VNotificationTypes.h"

#include <algorithm>
#include <set>

namespace {

// Builds the UTF-16 text that Exec takes from SQL put together out of narrow pieces. The view is
// copied into a string of its own, since it would not outlast the converted temporary.
std::u16string Wide(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetView());
}

// One queued message as the mailer would read it.
struct Queued {
    // The address and display name stay empty when the message has no To entry, and only the first
    // entry is read.
    std::string to;
    std::string display;
    std::string subject;
    std::string replyTo;
    // A message without child parts gives one entry, its root; otherwise there is one entry for
    // each direct child, in message order.
    std::vector<std::pair<std::string, std::string>> parts; // content type, body
};

} // namespace

// Each test posts a form to the module through Run, then compares the page variables with what the
// database holds: queued messages read back by Outgoing, switches read by Disabled, template rows
// counted by SQL. AddRows supplies the people whose dates, units and switches decide who is
// reached. Outgoing reads the whole queue, so a test that queues more than once has to empty it
// between requests.
class EmailsModuleTest : public AdminModuleDbTest {
protected:
    // Units 100 > 101 > 102 and 200 beside them; users 10-16 with their units, 16 without one.
    void AddRows() override {
        // The loop text supplies Id and ParentId: "101, 100" becomes VALUES (101, 100, 1, 'Unit',
        // 0, 0, 0), a unit below 100. NULL makes a root.
        for (const char* unit : {"100, NULL", "101, 100", "102, 101", "200, NULL"})
            database->Exec(Wide(std::string("INSERT INTO Unit (Id, ParentId, "
                                            "UnitAssignmentAllowed, Name, Billable, Disabled, "
                                            "DisabledSetting) VALUES (") +
                                unit + ", 1, 'Unit', 0, 0, 0)"));
        struct {
            int id;
            const char* name;
            const char* unit;
            const char* end;
        } users[] = {
            {10, "Top", "100", "2100-01-01"},     {11, "Middle", "101", "2100-01-01"},
            {12, "Bottom", "102", "2100-01-01"},  {13, "Quiet", "102", "2100-01-01"},
            {14, "Other", "200", "2100-01-01"},   {15, "Gone", "101", "2000-01-01"},
            {16, "Loose", nullptr, "2100-01-01"},
        };
        for (const auto& user : users) {
            const std::string id = std::to_string(user.id);
            database->Exec(Wide("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                                "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) "
                                "VALUES (" +
                                id + ", '" + user.name + "', 'User', 0, '" + user.name +
                                "@example.com', '', '1899-12-31', '" + user.end + "', '', 1)"));
            // A null unit must not reach the string concatenation, and the missing row is what
            // makes Loose a user without a unit.
            if (user.unit)
                database->Exec(Wide("INSERT INTO UserUnit (UserId, UnitId) VALUES (" + id + ", " +
                                    user.unit + ")"));
        }
        // The setting is a negative one: '1' turns the notification off, while a user with no such
        // row still gets it.
        database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES "
                       u"(13, 'Notify.Broadcast.Disabled', '1')");
        // This value replaces $URL in the subject and body of a broadcast.
        database->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                       u"('OrvaneURL', 'https://time.example.com/zq.exe')");
    }

    // Loads each queued row back into a MIME message, so the tests check the stored mail and not
    // just the module's count. The select names no order; callers should compare recipients as a
    // set, or look at one message only for what all of them share.
    std::vector<Queued> Outgoing() {
        std::vector<Queued> queued;
        VSQLRowSet rows(db, u"OutgoingEmail");
        rows.Select();
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            VMimeMessagePtr message = LoadMailMessage(rows.GetRow(i));
            Queued one;
            if (message->To().GetCount() > 0) {
                one.to = message->To().GetAddress(0).GetAddress().GetText();
                one.display = FormModuleStandIn::Narrow(message->To().GetAddress(0).GetDisplay());
            }
            one.subject = FormModuleStandIn::Narrow(message->GetSubject());
            one.replyTo = message->GetReplyTo().GetAddress().GetText();
            const VMimePart& root = message->GetRootPart();
            // A single-part message keeps its text in the root itself, so without this case its
            // body would be missing from the parts.
            if (root.GetChildCount() == 0)
                one.parts.emplace_back(root.GetContentType().GetText(), root.GetBody().GetText());
            for (unsigned int p = 0; p < root.GetChildCount(); ++p)
                one.parts.emplace_back(root.GetPart(p).GetContentType().GetText(),
                                       root.GetPart(p).GetBody().GetText());
            queued.push_back(one);
        }
        return queued;
    }
    // The set makes the comparison independent of queue order but also hides a second message to
    // the same address; only the number of messages shows that.
    std::set<std::string> Recipients() {
        std::set<std::string> to;
        for (const Queued& one : Outgoing())
            to.insert(one.to);
        return to;
    }
    // The extra fields are appended and do not replace the defaults. Both default texts contain
    // $URL, and the body has a line break, so the text and HTML forms of one broadcast differ
    // visibly.
    std::string Broadcast(const Fields& extra) {
        Fields fields = {{u"function", u"Broadcast"},
                         {u"*Broadcast.Subject", u"News for $URL"},
                         {u"*Broadcast.Body", u"Hello,\nsee $URL"}};
        fields.insert(fields.end(), extra.begin(), extra.end());
        return Run(u"emails", fields);
    }
    bool Disabled(int user, int type) {
        return !VNotificationTypes::IsNotificationEnabled(*db, static_cast<uint32_t>(user), type);
    }
};

TEST_P(EmailsModuleTest, AUnitBroadcastFollowsThreeLevelsAndSkipsTheSwitchedOff) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Broadcast({{u"Broadcast.UnitId", u"100"},
                         {u"Broadcast.Subunits", u"1"},
                         {u"Broadcast.ReplyTo", u"office@example.com"}}),
              "");
    // 100 gives Top, 101 gives Middle and 102 gives Bottom, which makes three.
    EXPECT_EQ(Var("Broadcast.Count"), "3");
    // Quiet switched broadcasts off, Gone left in 2000, Other and Loose are elsewhere.
    EXPECT_EQ(Recipients(), (std::set<std::string>{"Top@example.com", "Middle@example.com",
                                                   "Bottom@example.com"}));
    const std::vector<Queued> queued = Outgoing();
    ASSERT_FALSE(queued.empty());
    // Any message will do here, because subject, reply address and body are the same for every
    // recipient.
    const Queued& one = queued.front();
    EXPECT_EQ(one.subject, "News for https://time.example.com/zq.exe");
    EXPECT_EQ(one.replyTo, "office@example.com");
    ASSERT_EQ(one.parts.size(), 2u);
    EXPECT_EQ(one.parts[0].first, "text/plain");
    EXPECT_EQ(one.parts[0].second, "Hello,\nsee https://time.example.com/zq.exe");
    EXPECT_EQ(one.parts[1].first, "text/html");
    // In the HTML part the line break gains a <br> and the address becomes a link, while the plain
    // part carries the bare address.
    EXPECT_EQ(one.parts[1].second,
              "<html>\nHello,<br>\nsee <a href=\"https://time.example.com/zq.exe\">"
              "https://time.example.com/zq.exe</a>\n</html>");
    // The template keeps the texts as posted, for the next broadcast.
    EXPECT_EQ(Count(u"FROM EmailNotifyTmpltContent WHERE TemplateId = 15 AND LanguageId = 1 AND "
                    u"Subject = 'News for $URL'"),
              1);
    EXPECT_EQ(Count(u"FROM EmailNotifyTmplt WHERE Id = 15 AND ReplyTo = 'office@example.com'"), 1);

    // Without the sub-units only the unit's own people.
    database->Exec(u"DELETE FROM OutgoingEmailBlock");
    database->Exec(u"DELETE FROM OutgoingEmail");
    // Unit 101 holds Middle and Gone. Gone's end date has passed and Bottom sits one level lower,
    // so one message remains.
    Broadcast({{u"Broadcast.UnitId", u"101"}, {u"Broadcast.Subunits", u"0"}});
    EXPECT_EQ(Var("Broadcast.Count"), "1");
    EXPECT_EQ(Recipients(), std::set<std::string>{"Middle@example.com"});
}

TEST_P(EmailsModuleTest, GroupAndCompanyBroadcasts) {
    if (IsSkipped())
        return;
    // Top supervises Middle and Quiet today, and Bottom no longer.
    database->Exec(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                   u"(11, 10, '1899-12-31', '2100-01-01'), (13, 10, '1899-12-31', '2100-01-01'), "
                   u"(12, 10, '1899-12-31', '2001-01-01')");
    // With the supervisor group, Broadcast.UnitId carries a user id: 10 is Top. The same 10
    // matches none of the units added above, so the department case expects nobody.
    const struct {
        Fields fields;
        std::set<std::string> to;
    } cases[] = {
        // The supervisor reaches his people whatever their switches say.
        {{{u"Broadcast.UnitId", u"10"}, {u"Broadcast.GroupType", u"Supervisor"}},
         {"Middle@example.com", "Quiet@example.com"}},
        {{{u"Broadcast.UnitId", u"10"}, {u"Broadcast.GroupType", u"department"}}, {}},
        // Everyone active with an address, once per unit row, whatever the group says.
        {{{u"Broadcast.UnitId", u"ALL"}, {u"Broadcast.GroupType", u"supervisor"}},
         {"Top@example.com", "Middle@example.com", "Bottom@example.com", "Other@example.com",
          "Loose@example.com"}},
        // The users without a unit.
        {{{u"Broadcast.UnitId", u""}}, {"Loose@example.com"}},
    };
    for (const auto& one : cases) {
        // The expected sizes 2, 0, 5 and 1 all differ, so the number alone tells which case
        // failed.
        SCOPED_TRACE(one.to.size());
        database->Exec(u"DELETE FROM OutgoingEmailBlock");
        database->Exec(u"DELETE FROM OutgoingEmail");
        Broadcast(one.fields);
        EXPECT_EQ(Recipients(), one.to);
        // Compared with the number of messages and not of distinct addresses, so a duplicate that
        // the set swallows must still be counted.
        EXPECT_EQ(Var("Broadcast.Count"), std::to_string(Outgoing().size()));
    }
}

TEST_P(EmailsModuleTest, BroadcastErrorsQueueNothing) {
    if (IsSkipped())
        return;
    Run(u"emails",
        {{u"function", u"broadcast"}, {u"*Broadcast.Subject", u""}, {u"Broadcast.UnitId", u"all"}});
    EXPECT_EQ(Var("_error"), "All required fields have not been entered.");
    // Two @ signs make the reply address invalid, and the error has to name that field.
    Broadcast({{u"Broadcast.UnitId", u"all"}, {u"Broadcast.ReplyTo", u"a@b@example.com"}});
    EXPECT_EQ(Var("_errorfield"), "Broadcast.ReplyTo");
    // Unset differs from "0": the request stopped before it counted anyone.
    EXPECT_EQ(Var("Broadcast.Count"), "<unset>");
    EXPECT_EQ(Count(u"FROM OutgoingEmail"), 0);
    EXPECT_EQ(Refusal(u"emails", {}), "Function name not supplied for module 'emails'.");
    EXPECT_EQ(Refusal(u"emails", {{u"function", u"spam"}}),
              "Function name not known by module 'emails'.");
}

TEST_P(EmailsModuleTest, RemindMailsTheRowsOfAListedTableOnly) {
    if (IsSkipped())
        return;
    // The filter leaves ids 10 and 11 among the users named 'User'. Other rows with a low id drop
    // out by their last name.
    Run(u"emails", {{u"function", u"remindfromDO"},
                    {u"DO_table", u"UserInfo"},
                    {u"where", u"([LastName] = 'User')&([Id] < '12')"},
                    {u"emailAddressField", u"Email"},
                    {u"Subject", u"Please"},
                    {u"Body", u"Submit your timesheet."}});
    EXPECT_EQ(Var("remindfromDO.Count"), "2");
    EXPECT_EQ(Recipients(), (std::set<std::string>{"Top@example.com", "Middle@example.com"}));
    // A reminder has one part, where a broadcast has a text and an HTML one.
    ASSERT_EQ(Outgoing().front().parts.size(), 1u);
    EXPECT_EQ(Outgoing().front().parts[0].second, "Submit your timesheet.");

    // Without a body the rows are counted and nothing is queued.
    database->Exec(u"DELETE FROM OutgoingEmailBlock");
    database->Exec(u"DELETE FROM OutgoingEmail");
    Run(u"emails", {{u"function", u"remindfromDO"},
                    {u"DO_table", u"ListActiveUsersEmailWithUnit"},
                    {u"where", u"[UnitId] = '102'"},
                    {u"emailAddressField", u"Email"}});
    // Bottom and Quiet are the people of unit 102; Quiet counts although his broadcasts are
    // switched off.
    EXPECT_EQ(Var("remindfromDO.Count"), "2");
    EXPECT_EQ(Count(u"FROM OutgoingEmail"), 0);

    // Another table, a field of another table, an address field the table lacks: refused.
    const Fields refused[] = {
        {{u"DO_table", u"Login"}, {u"emailAddressField", u"LoginName"}},
        {{u"DO_table", u"UserInfo"},
         {u"where", u"[Password] = 'x'"},
         {u"emailAddressField", u"Email"}},
        {{u"DO_table", u"UserInfo"},
         {u"where", u"[Id] IN (SELECT UserId FROM Login)"},
         {u"emailAddressField", u"Email"}},
        {{u"DO_table", u"UserInfo"}, {u"emailAddressField", u"Password"}},
        // Two statements: the second would be dropped unread.
        {{u"DO_table", u"UserInfo"},
         {u"where", u"[Id] = '10' [Id] = '11'"},
         {u"emailAddressField", u"Email"}},
    };
    for (const Fields& fields : refused) {
        SCOPED_TRACE(FormModuleStandIn::Narrow(Vantrel::String(fields[0].second.c_str())));
        // The shared fields are added to a copy, as the cases are const. With a function and a
        // body present, only the table, filter or address field is left to cause the refusal.
        Fields posted = fields;
        posted.emplace_back(u"function", u"remindfromDO");
        posted.emplace_back(u"Body", u"x");
        EXPECT_ANY_THROW(Run(u"emails", posted));
    }
    EXPECT_EQ(Count(u"FROM OutgoingEmail"), 0);
}

TEST_P(EmailsModuleTest, SwitchesAreSavedForOneselfOrByAnAdministrator) {
    if (IsSkipped())
        return;
    // Every switch but broadcasts' is on afterwards: the rows of the others go.
    database->Exec(u"INSERT INTO UserSettings (UserId, Name, SettingValue) VALUES "
                   u"(11, 'Notify.TimesheetDue.Disabled', '1')");
    // The administrator posts for user 11 and names just one switch; a switch that is not posted
    // counts as on.
    EXPECT_EQ(Run(u"emails", {{u"function", u"EditNotifySettings"},
                              {u"Notify.UserId", u"11"},
                              {u"Notify.Broadcast.Disabled", u"1"}}),
              "");
    EXPECT_TRUE(Disabled(11, VNotificationTypes::Broadcast));
    EXPECT_FALSE(Disabled(11, VNotificationTypes::TimesheetDue));
    // The TimesheetDue row is deleted, not set to '0', so the broadcast row is the only one left.
    EXPECT_EQ(Count(u"FROM UserSettings WHERE UserId = 11"), 1);

    // The id must be a whole positive number: "x11" is not read as 11.
    for (const char16_t* id : {u"", u"0", u"x11"}) {
        SCOPED_TRACE(FormModuleStandIn::Narrow(Vantrel::String(id)));
        EXPECT_EQ(
            Refusal(u"emails", {{u"function", u"editnotifysettings"}, {u"Notify.UserId", id}}),
            "Notify.UserId not known");
    }
}

TEST_P(EmailsModuleTest, AnEmployeeMailsNobodyAndKeepsToHisOwnSwitches) {
    if (IsSkipped())
        return;
    // From here on the requests come from Middle, user 11, in place of the administrator.
    adminUserId = 11;
    admin = std::make_unique<AdminModuleStandIn>(context.get(), db, 11);
    // The function name stays first, since the trace prints it. The last attempt names user 12,
    // another person than the one signed in.
    const Fields attempts[] = {
        {{u"function", u"broadcast"}, {u"*Broadcast.Subject", u"x"}, {u"Broadcast.UnitId", u"all"}},
        {{u"function", u"remindfromDO"},
         {u"DO_table", u"UserInfo"},
         {u"emailAddressField", u"Email"},
         {u"Body", u"x"}},
        {{u"function", u"editnotifysettings"},
         {u"Notify.UserId", u"12"},
         {u"Notify.Broadcast.Disabled", u"1"}},
    };
    for (const Fields& fields : attempts) {
        SCOPED_TRACE(FormModuleStandIn::Narrow(Vantrel::String(fields[0].second.c_str())));
        Run(u"emails", fields);
        EXPECT_EQ(Var("_error"), "Permission denied.");
    }
    EXPECT_EQ(Count(u"FROM OutgoingEmail"), 0);
    EXPECT_FALSE(Disabled(12, VNotificationTypes::Broadcast));
    EXPECT_EQ(Var("Broadcast.Count"), "<unset>");

    // The same function as the last refused attempt, now with the sender's own id, so the id alone
    // decides.
    Run(u"emails", {{u"function", u"editnotifysettings"},
                    {u"Notify.UserId", u"11"},
                    {u"Notify.Broadcast.Disabled", u"1"}});
    // The earlier "Permission denied." must not linger into this request.
    EXPECT_EQ(Var("_error"), "<unset>");
    EXPECT_TRUE(Disabled(11, VNotificationTypes::Broadcast));
}

INSTANTIATE_PRODUCTS(EmailsModuleTest);
