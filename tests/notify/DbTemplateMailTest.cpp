// Notices composed from the stored templates of a new company on both products: who gets one
// (the user's switch, his substitutes, the welcome and reset messages whatever the switch), in
// which language, with which variables, with or without the offline timesheet; and a waiting
// timesheet's notice as Debian's aiosmtpd receives it, its text and HTML parts compared with
// the files beside this test.
#include "notify/NotifyDbFixture.h"

#include "app/AppTestSupport.h"
#include "base/VTsException.h"
#include "data/VFormatProvider.h"
#include "data/VSQLRowSet.h"
#include "email/SmtpPeerProcess.h"
#include "email/VMailStore.h"
#include "email/VSMTPClient.h"
#include "notify/EmailMessageIterator.h"
#include "notify/EmailRootElement.h"
#include "notify/EmailUserIterator.h"
#include "notify/TemplateContentReader.h"
#include "notify/VBroadcast.h"
#include "notify/VEmailService.h"
#include "notify/VNotificationService.h"
#include "notify/VTimesheetNoticeQueue.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// Keeps the messages it is handed.
class KeptMail : public VEmailService {
public:
    void Send(const VMimeMessagePtr& message) override { messages.push_back(message); }
    std::vector<VMimeMessagePtr> messages;
};

// Hands each message to the SMTP server on the port.
class SmtpMail : public VEmailService {
public:
    explicit SmtpMail(int port) : m_client(u"127.0.0.1", port, "utf-8") {}
    void Send(const VMimeMessagePtr& message) override { m_client.Send(message); }

private:
    VSMTPClient m_client;
};

// Renders a short page for every user, whose timesheet format is "classic".
class ShortSheet : public VOfflineTimesheetRenderer {
public:
    String GetTimesheetFormat(ISQLDatabase&, uint32_t) override { return String(u"classic"); }
    bool Render(ISQLDatabase&, uint32_t userId, int period, const String&, const String&,
                std::string& utf8) override {
        utf8 = "<p>sheet " + std::to_string(period) + " of " + std::to_string(userId) + "</p>";
        return true;
    }
};

std::string Body(const VMimePart& part) {
    return part.GetBody().GetText();
}

std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/tests/notify/golden/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the peer stored of one message: read_mail.py's lines by their first word, several lines
// of a word in order.
std::multimap<std::string, std::string> Received(const std::string& file) {
    std::multimap<std::string, std::string> items;
    for (const std::string& line : SmtpPeerProcess::Parse(file)) {
        const size_t colon = line.find(": ");
        items.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return items;
}

std::string One(const std::multimap<std::string, std::string>& items, const std::string& key) {
    const auto found = items.find(key);
    return found == items.end() ? "<none>" : found->second;
}

} // namespace

class DbTemplateMail : public NotifyDb {
protected:
    void SetUp() override {
        NotifyDb::SetUp();
        if (!company)
            return;
        Sql(u"INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
            u"BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
            u"DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
            u"NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', "
            u"1, '$', 1, 2, 3, 1, 7, '1', 1)");
        // A new company's mail goes out in UTF-8 ("Charset").
        for (const char16_t* preference : {u"('POP3.EmailAddress', 'orvane@example.test')",
                                           u"('OrvaneURL', 'https://orvane.example.test/zq.exe')"})
            Sql(std::u16string(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ") +
                preference);
        // Olga owns the timesheet; Ann approves it and speaks the second language, Bob is
        // her substitute for approvals; Dee approves it too but has switched these notices
        // off, and Bob is her full substitute.
        AddUser(3, u"Olga", u"Owner", u"olga@example.test");
        AddUser(5, u"Ann", u"Lee", u"ann@example.test");
        AddUser(6, u"Bob", u"Ray", u"bob@example.test");
        AddUser(8, u"Dee", u"Hart", u"dee@example.test");
        Sql(u"INSERT INTO Language (Id, Name, ISOName) VALUES (2, 'Deutsch', 'de')");
        Sql(u"UPDATE UserInfo SET LanguageId = 2 WHERE Id = 5");
        AddSubstitute(5, 6, u"2026-03-01", u"2026-03-31", u"0, 0, 1, 0");
        AddSubstitute(8, 6, u"2026-03-01", u"2026-03-31", u"0, 0, 0, 1");
        AddSetting(8, u"Notify.TimesheetWaiting.Disabled", u"1");
        context->GetLanguageRegistry()->SetDefaultLanguageId(Ref(1));
        VLanguageRegistry::LoadLanguages(*ndb);
    }

    // The messages of the template for the user, composed with the sets.
    std::vector<VMimeMessagePtr> Send(int templateId, const VSQLDatum& userId,
                                      const VStringPairSet* text = nullptr,
                                      const VStringPairSet* html = nullptr,
                                      VLogger* log = nullptr) {
        KeptMail mail;
        VNotificationService service(u"/templates/", u"/custom/", log);
        EXPECT_EQ(service.SendWithService(&mail, *ndb, templateId, userId, text, html), 1);
        return mail.messages;
    }
    static std::vector<std::string> To(const std::vector<VMimeMessagePtr>& messages) {
        std::vector<std::string> addresses;
        for (const VMimeMessagePtr& message : messages)
            addresses.push_back(message->To().GetAddress(0).GetAddress().GetText());
        return addresses;
    }
    // Olga's period of 9 to 15 March 2026, waiting for Ann and Dee, rejected before by Dee
    // with a comment that would be a script in a page.
    void AddWaitingPeriod() {
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
            u"Paid) VALUES (7, 3, '2026-03-09', '2026-03-15', 1, '2026-03-16', 0)");
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) VALUES "
            u"(1, 1, 1, 7), (2, 1, 0, 7)");
        Sql(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration) VALUES "
            u"(1, 1, '2026-03-09', 7.5), (2, 2, '2026-03-10', 1.25)");
        Sql(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, ApproverId, "
            u"NodeId, ApproverTypeId, TaskTimesheetId, DueDate) VALUES "
            u"(1, 7, '2026-03-16 09:00:00', 5, 1, 1, 1, '2026-03-17'), "
            u"(2, 7, '2026-03-16 09:00:00', 5, 1, 1, 2, '2026-03-17'), "
            u"(3, 7, '2026-03-16 09:00:00', 8, 1, 1, 1, '2026-03-17')");
        Sql(u"INSERT INTO TSHistory (Id, ReportPeriodId, EffectiveDate, Action, ActualUserId, "
            u"UserId, ApprovalComments, SheetHours, IsLastSubmit) VALUES (1, 7, "
            u"'2026-03-13 10:00:00', 3, 8, 8, '<script>alert(''x'')</script> & \"more\"', 0, 0)");
    }
};

TEST_P(DbTemplateMail, AWaitingTimesheetReachesTheApproverInHerLanguageAndHerSubstitute) {
    Sql(u"INSERT INTO EmailNotifyTmpltContent (TemplateId, LanguageId, Description, Subject, "
        u"Body) VALUES (3, 2, 'An den Genehmiger', 'Stundenzettel von $NAME wartet', "
        u"'Hallo $APPROVERFIRSTNAME,\n\nder Stundenzettel von $FIRSTNAME $LASTNAME f\u00fcr "
        u"$PERIOD wartet auf Ihre Genehmigung ($TOTALHOURS Stunden).\n$COMMENT\nHier "
        u"pr\u00fcfen:\n$URL')");
    AddWaitingPeriod();
    // The notices as the timesheet save makes them, for both approvers.
    VPendingNotificationList pending;
    VTimesheetNoticeQueue notices(ndb, pending);
    notices.WaitingApprover(Ref(7), Ref(5));
    notices.WaitingApprover(Ref(7), Ref(8));
    ASSERT_EQ(pending.size(), 2u);

    SmtpPeerProcess peer;
    SmtpMail mail(peer.Port());
    VNotificationService service(u"/templates/", u"/custom/");
    for (const VPendingNotification& n : pending)
        service.SendWithService(&mail, *ndb, n.templateId, n.recipientId, n.text.get(),
                                n.html.get());

    // Ann in her language, Bob as her substitute in the default one; Dee switched the notice
    // off, and her substitute goes without it too.
    const std::vector<std::string> files = peer.Messages();
    ASSERT_EQ(files.size(), 2u);
    std::map<std::string, std::multimap<std::string, std::string>> received;
    std::map<std::string, std::string> fileOf;
    for (const std::string& file : files) {
        auto items = Received(file);
        fileOf[One(items, "envelope-to")] = file;
        received[One(items, "envelope-to")] = items;
    }
    ASSERT_EQ(received.count("ann@example.test"), 1u);
    ASSERT_EQ(received.count("bob@example.test"), 1u);
    const auto& ann = received["ann@example.test"];
    const auto& bob = received["bob@example.test"];
    EXPECT_EQ(ann.count("envelope-to"), 1u);
    EXPECT_EQ(One(ann, "envelope-from"), "orvane@example.test");
    EXPECT_EQ(One(ann, "from"), "Orvane|orvane@example.test");
    EXPECT_EQ(One(ann, "to"), "Ann Lee|ann@example.test");
    EXPECT_EQ(One(ann, "subject"), "Stundenzettel von Owner, Olga wartet");
    EXPECT_EQ(One(bob, "to"), "Bob Ray|bob@example.test");
    EXPECT_EQ(One(bob, "subject"), "Timesheet of Owner, Olga waiting for approval - Ann Lee");
    for (const auto* items : {&ann, &bob}) {
        EXPECT_EQ(One(*items, "part"), "0 multipart/alternative charset= filename=");
        EXPECT_EQ(items->count("part"), 3u);
    }

    // The parts, as the files beside this test hold them: the comment as it was written in
    // the text, and made harmless in the HTML.
    const std::string annText = SmtpPeerProcess::PartBody(fileOf["ann@example.test"], "0.0");
    const std::string annHtml = SmtpPeerProcess::PartBody(fileOf["ann@example.test"], "0.1");
    EXPECT_EQ(annText, ReadGolden("waiting-ann.txt"));
    EXPECT_EQ(annHtml, ReadGolden("waiting-ann.html"));
    EXPECT_EQ(SmtpPeerProcess::PartBody(fileOf["bob@example.test"], "0.0"),
              ReadGolden("waiting-bob.txt"));
    EXPECT_EQ(SmtpPeerProcess::PartBody(fileOf["bob@example.test"], "0.1"),
              ReadGolden("waiting-bob.html"));
    EXPECT_NE(annText.find("<script>alert('x')</script> & \"more\""), std::string::npos);
    EXPECT_EQ(annHtml.find("<script"), std::string::npos);
    EXPECT_NE(annHtml.find("&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;more&quot;"),
              std::string::npos);
}

// A notice that links to the sheet leads there from its plain text too, not to the
// application's first page.
TEST_P(DbTemplateMail, ThePlainTextLinkLeadsWhereTheHtmlLinkDoes) {
    AddWaitingPeriod();
    VPendingNotificationList pending;
    VTimesheetNoticeQueue notices(ndb, pending);
    notices.Approved(Ref(7));
    ASSERT_EQ(pending.size(), 1u);
    SmtpPeerProcess peer;
    SmtpMail mail(peer.Port());
    VNotificationService service(u"/templates/", u"/custom/");
    ASSERT_EQ(service.SendWithService(&mail, *ndb, pending[0].templateId, pending[0].recipientId,
                                      pending[0].text.get(), pending[0].html.get()),
              1);
    ASSERT_EQ(peer.Messages().size(), 1u);
    const std::string text = SmtpPeerProcess::PartBody(peer.Messages()[0], "0.0");
    const std::string html = SmtpPeerProcess::PartBody(peer.Messages()[0], "0.1");
    const std::regex href("<a href=\"(https://orvane\\.example\\.test/zq\\.exe\\?[^\"]+)\">");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(html, found, href)) << html;
    std::string link = found[1].str();
    for (size_t at = link.find("&amp;"); at != std::string::npos; at = link.find("&amp;"))
        link.replace(at, 5, "&");
    EXPECT_NE(link.find("startpageobjectid,7"), std::string::npos) << link;
    EXPECT_NE(text.find(link + "\r\n"), std::string::npos) << text;
}

TEST_P(DbTemplateMail, WhoGetsANotice) {
    Sql(u"UPDATE EmailNotifyTmplt SET Disabled = 1 WHERE Id = 9");
    AddSetting(5, u"Notify.TimesheetApproved.Disabled", u"1");
    AddSetting(5, u"Notify.Welcome.Disabled", u"1");
    AddUser(9, u"Ed", u"Gone", u"ed@example.test", true);
    AddUser(10, u"Flo", u"Noaddress", u"");
    AddSubstitute(10, 6, u"2026-03-01", u"2026-03-31", u"1, 0, 0, 0");
    const struct {
        int templateId;
        uint32_t user;
        std::vector<std::string> to;
    } cases[] = {
        // Bob and his substitutes; a template switched off sends nothing, nor one without a row.
        {8, 6, {"bob@example.test"}},
        {9, 6, {}},
        {99, 6, {}},
        // Ann switched the approved notice off: her substitute Bob goes without it too.
        {8, 5, {}},
        // The welcome message and the reset link go whatever the switch says.
        {16, 5, {"ann@example.test"}},
        {31, 5, {"ann@example.test"}},
        // A disabled user gets nothing; a user without an address passes the notice to his
        // substitute.
        {16, 9, {}},
        {8, 10, {"bob@example.test"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(To(Send(c.templateId, Ref(c.user))), c.to) << c.templateId << " " << c.user;
    EXPECT_TRUE(Send(8, NullRef()).empty());
}

TEST_P(DbTemplateMail, TheTextComesInTheRecipientsLanguageElseTheDefaultOne) {
    Sql(u"INSERT INTO EmailNotifyTmpltContent (TemplateId, LanguageId, Description, Subject, "
        u"Body) VALUES (16, 2, '', 'Willkommen, $FIRSTNAME', 'Hallo $FIRSTNAME')");
    VStringPairSet text, html;
    text.Set(String(u"$FIRSTNAME"), String(u"A&B"));
    html.Set(String(u"$FIRSTNAME"), String(u"A&amp;B"));
    const auto ann = Send(16, Ref(5), &text, &html);
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(Narrow(ann[0]->GetSubject()), "Willkommen, A&B");
    EXPECT_EQ(Body(ann[0]->GetRootPart().GetPart(0)), "Hallo A&B");
    EXPECT_EQ(Body(ann[0]->GetRootPart().GetPart(1)),
              "<html>\n<body>\nHallo A&amp;B\n</body>\n</html>");
    // Ann's language has no text of the approved notice: she reads the default language's.
    const auto approved = Send(8, Ref(5), &text, &html);
    ASSERT_EQ(approved.size(), 1u);
    EXPECT_EQ(Narrow(approved[0]->GetSubject()), "Your timesheet for $PERIOD is approved");
    // Without variables the names stay as they are written.
    const auto bare = Send(16, Ref(6));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_NE(Body(bare[0]->GetRootPart().GetPart(0)).find("Dear $FIRSTNAME $LASTNAME,"),
              std::string::npos);
}

TEST_P(DbTemplateMail, WithoutAnEmailServiceNothingIsSent) {
    VNotificationService service(u"", u"");
    try {
        service.SendTemplate(*ndb, 16, Ref(5), nullptr, nullptr);
        ADD_FAILURE() << "sent without a service";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(e.GetCode(), 555);
        EXPECT_EQ(Narrow(e.GetMessage()), "Missing email service");
    }
}

TEST_P(DbTemplateMail, TheOfflineTimesheetIsAttachedWhenTheServerCanRenderIt) {
    Sql(u"UPDATE EmailNotifyTmplt SET AttachOfflineTS = 1 WHERE Id = 9");
    AddWaitingPeriod();
    VStringPairSet text, html;
    text.Set(String(u"$RPID"), String(u"7"));
    LineLog log;
    // No renderer: the message goes without the sheet, and the log says so.
    const auto without = Send(9, Ref(3), &text, &html, &log);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(std::string(without[0]->GetRootPart().GetContentType().GetText()),
              "multipart/alternative");
    EXPECT_EQ(Body(without[0]->GetRootPart().GetPart(0)).find("Offline TimeSheet"),
              std::string::npos);
    EXPECT_TRUE(log.Has("Notification 9: no offline timesheet is attached, this server cannot "
                        "render one"));

    ShortSheet renderer;
    VOfflineTimesheetRenderer* previous = SetOfflineTimesheetRenderer(&renderer);
    const auto with = Send(9, Ref(3), &text, &html);
    SetOfflineTimesheetRenderer(previous);
    ASSERT_EQ(with.size(), 1u);
    const VMimePart& root = with[0]->GetRootPart();
    EXPECT_EQ(std::string(root.GetContentType().GetText()), "multipart/mixed");
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_NE(Body(root.GetPart(0).GetPart(0))
                  .find("Attached to this e-mail is the Offline TimeSheet you requested"),
              std::string::npos);
    EXPECT_NE(Body(root.GetPart(0).GetPart(1)).find("<UL><LI>Open up the HTML attachment"),
              std::string::npos);
    EXPECT_EQ(Narrow(root.GetPart(1).GetFileName()), "Timesheet Mar 9, 2026.html");
    EXPECT_EQ(Body(root.GetPart(1)), "<p>sheet 7 of 3</p>");

    // A notice of no period asks for no sheet.
    EXPECT_EQ(std::string(Send(9, Ref(3))[0]->GetRootPart().GetContentType().GetText()),
              "multipart/alternative");
}

// Every kind of message the server composes, as the peer received it: Python's parser finds
// nothing out of standard in any part or header, and a long subject in UTF-8 comes in encoded
// words of at most 75 characters that read back as it was written.
TEST_P(DbTemplateMail, EveryKindOfMessageArrivesInStrictMime) {
    Sql(u"UPDATE EmailNotifyTmplt SET AttachOfflineTS = 1 WHERE Id = 9");
    AddWaitingPeriod();
    SmtpPeerProcess peer;
    SmtpMail mail(peer.Port());
    VNotificationService service(u"/templates/", u"/custom/");
    VStringPairSet text, html;
    text.Set(String(u"$RPID"), String(u"7"));
    // A notice (text and HTML), the welcome and the reset messages, and a notice with the
    // offline timesheet attached.
    EXPECT_EQ(service.SendWithService(&mail, *ndb, 8, Ref(6), nullptr, nullptr), 1);
    EXPECT_EQ(service.SendWithService(&mail, *ndb, 16, Ref(5), nullptr, nullptr), 1);
    EXPECT_EQ(service.SendWithService(&mail, *ndb, 31, Ref(5), nullptr, nullptr), 1);
    ShortSheet renderer;
    VOfflineTimesheetRenderer* previous = SetOfflineTimesheetRenderer(&renderer);
    EXPECT_EQ(service.SendWithService(&mail, *ndb, 9, Ref(3), &text, &html), 1);
    SetOfflineTimesheetRenderer(previous);

    // A broadcast to everyone and a reminder to the rows of a table (plain text only), sent
    // from the queue as the mailer sends them.
    const std::u16string subject = u"Schlie\u00dfung am Freitag: \u00dcberstunden, K\u00fcche "
                                   u"und \u0420\u0430\u0431\u043e\u0442\u0430 \U0001F4C5 f\u00fcr "
                                   u"$FIRSTNAME \u2013 bitte bis Donnerstag erledigen";
    VBroadcast::Message broadcast;
    broadcast.from = u"\"Orvane\" <orvane@example.test>";
    broadcast.subject = String(subject.c_str());
    broadcast.plainBody = String(u"Dear $FIRSTNAME,\n\nthe office closes on Friday.\n\n$NAME");
    broadcast.htmlBody = String(u"<html>\nDear $FIRSTNAME,<br>\n</html>");
    int count = 0;
    VBroadcast::BroadcastToUnit(*ndb, std::nullopt, false, count, broadcast);
    EXPECT_EQ(count, 4);
    VBroadcast::Message reminder;
    reminder.from = broadcast.from;
    reminder.subject = u"Reminder";
    reminder.plainBody = String(u"Please submit.");
    const VFormatProvider formats;
    count = 0;
    VBroadcast::RemindFromDataObject(*ndb, formats, String(u"UserInfo"), String(u"[Id]='6'"),
                                     String(u"Email"), count, reminder);
    EXPECT_EQ(count, 1);
    VSQLRowSet queued(ndb, u"OutgoingEmail");
    queued.Select();
    ASSERT_EQ(queued.GetRowCount(), 5);
    for (int i = 0; i < queued.GetRowCount(); ++i)
        mail.Send(LoadMailMessage(queued.GetRow(i)));

    ASSERT_TRUE(peer.WaitForMessages(9, std::chrono::seconds(10)));
    const std::vector<std::string> files = peer.Messages();
    ASSERT_EQ(files.size(), 9u);
    std::map<std::string, std::string> firstNames = {{"olga@example.test", "Olga"},
                                                     {"ann@example.test", "Ann"},
                                                     {"bob@example.test", "Bob"},
                                                     {"dee@example.test", "Dee"}};
    int broadcasts = 0;
    for (const std::string& file : files) {
        const auto items = Received(file);
        SCOPED_TRACE(One(items, "subject"));
        EXPECT_EQ(SmtpPeerProcess::Defects(file), std::vector<std::string>());
        // No header line is longer than 78 characters but the first line of a subject.
        const std::string raw = SmtpPeerProcess::ReadFile(file);
        const std::string head = raw.substr(0, raw.find("\r\n\r\n") + 2);
        const std::regex word("=\\?[^?]+\\?[QqBb]\\?[^?]*\\?=");
        for (auto it = std::sregex_iterator(head.begin(), head.end(), word);
             it != std::sregex_iterator(); ++it)
            EXPECT_LE(it->length(), 75) << it->str();
        if (One(items, "subject").rfind("Schlie", 0) != 0)
            continue;
        ++broadcasts;
        // The broadcast in the recipient's own name, the subject whole.
        const std::string to = One(items, "envelope-to");
        ASSERT_EQ(firstNames.count(to), 1u) << to;
        std::string expected = Vantrel::WideToUtf8(String(subject.c_str())).GetText();
        expected.replace(expected.find("$FIRSTNAME"), 10, firstNames[to]);
        EXPECT_EQ(One(items, "subject"), expected);
        EXPECT_NE(head.find("Subject: =?utf-8?Q?"), std::string::npos);
        EXPECT_EQ(SmtpPeerProcess::PartBody(file, "0.0").rfind("Dear " + firstNames[to] + ",", 0),
                  0u);
        EXPECT_NE(SmtpPeerProcess::PartBody(file, "0.1").find("Dear " + firstNames[to] + ",<br>"),
                  std::string::npos);
        firstNames.erase(to);
    }
    EXPECT_EQ(broadcasts, 4);
}

TEST_P(DbTemplateMail, TheHourlyRootFindsNoRecipientsOfSingleNotices) {
    auto properties = std::make_shared<VXmlElement>(u"properties");
    properties->Next();
    EmailRootElement root(ndb, 0, properties);
    TemplateContentReader reader(ndb);
    EmailMessageIterator emails(root, reader);
    EXPECT_EQ(Narrow(root.GetAttribute(u"zvn-email")), "Orvane <orvane@example.test>");
    EXPECT_FALSE(emails.Next());
}

INSTANTIATE_BUSINESS_DB(DbTemplateMail);
