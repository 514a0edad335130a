// An offline timesheet's whole trip against the real peers: the module mails the sheet, the
// mailer hands it to aiosmtpd, the user's filled-in reply goes the same way into a Maildir that
// Dovecot serves, the mailer's mailbox pass stores it, the e-mail worker hands it to the reply
// operation, which saves the sheet and queues its answer, and the mailer sends that to aiosmtpd.
// Passes are driven one at a time; every wait is on a message arriving, with a deadline.
#include "AppServerTestSupport.h"
#include "AppTestSupport.h"

#include "app/VEmailWorkerThread.h"
#include "app/VMailerThread.h"
#include "base/TextEncoding.h"
#include "business/people/VBLPassword.h"
#include "business/projects/VBLTask.h"
#include "email/DovecotPeer.h"
#include "email/SmtpPeerProcess.h"
#include "pages/FormModuleStandIn.h"
#include "pages/host/VPageModuleTable.h"
#include "pages/offline/VOfflineSheetMail.h"
#include "pages/offline/VOfflineSheetReplies.h"
#include "server/VDatabaseList.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

using Vantrel::String;
using Vantrel::Email::Testing::DovecotPeer;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

std::u16string U(const std::string& text) {
    return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetView());
}

// The stored message whose subject begins so, or an empty name.
std::string MessageWithSubject(const SmtpPeerProcess& peer, const std::string& subject) {
    for (const std::string& file : peer.Messages())
        for (const std::string& line : SmtpPeerProcess::Parse(file))
            if (line.rfind("subject: " + subject, 0) == 0)
                return file;
    return std::string();
}

// The value of the hidden field in the page.
std::string HiddenValue(const std::string& page, const std::string& name) {
    const std::string mark = "name=\"" + name + "\" value=\"";
    const size_t at = page.find(mark);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + mark.size();
    return page.substr(start, page.find('"', start) - start);
}

constexpr auto kDeadline = std::chrono::seconds(20);

std::string PercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Opens the page in headless Chromium, takes the steps a person takes (see the script) and
// gives the mailto: address its send button opened; "skip" when there is no browser.
std::string FilledInBrowser(const std::string& page, const std::string& steps) {
    std::string quoted = "'";
    for (char c : steps)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = "/usr/bin/python3 " ZQ_SOURCE_DIR
                                "/tests/app/fill_offline_sheet.py '" +
                                page + "' " + quoted;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    std::string out;
    int c;
    while ((c = std::fgetc(pipe)) != EOF)
        out += static_cast<char>(c);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return "skip";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace

class OfflineRoundTripTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        ASSERT_TRUE(dovecot.IsRunning()) << dovecot.Problem();
        VPageModuleTable::Register();
        database = std::make_unique<NewCompanyDatabase>(GetParam());
        database->AddSystemInformation();
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                       u"ExternalEmail, OfflineEmail, StartDate, EndDate, ExternalId, "
                       u"LanguageId) VALUES (3, 'Olga', 'Owner', 0, 'olga@example.test', '', '', "
                       u"'1899-12-31', '2100-01-01', '', 1)");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        database->Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                       u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES "
                       u"(3, 1, 0, 1, 1, 1)");
        database->Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                       u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES "
                       u"(3, 'olga', '" +
                       std::u16string(MakeStoredPassword(u"Sesame-7").GetView()) +
                       u"', '2100-01-01', '2100-01-01', 0, 0)");
        database->Exec(u"INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
                       u"DueDate, Paid) VALUES (3, '2026-06-01', '2026-06-07', 0, '2026-06-08', "
                       u"0)");
        database->Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Meals', 0)");
        database->Exec(u"INSERT INTO TaskRate (Description) VALUES ('project')");
        database->Exec(u"INSERT INTO Project (TaskRateId, AllAssignments, "
                       u"ClientBillingAllocationMethod) SELECT MAX(Id), 0, 0 FROM TaskRate");

        // The sheet's template, from the source tree.
        std::filesystem::create_directories(templates.PathOf("timesheet"));
        std::filesystem::create_directories(templates.PathOf("expense"));
        for (const char* page : {"timesheet/offlineemail.vhtml", "expense/offlineemail.vhtml"})
            std::filesystem::copy_file(std::string(ZQ_SOURCE_DIR "/templates/") + page,
                                       templates.PathOf(page));
        server = std::make_unique<TestApplicationServer>(
            "[SERVER]\nGETEMAILFREQUENCY=10\n[FOLDERS]\nFILETEMPLATES=" + templates.Path() + "\n",
            "zqoffline");
        ASSERT_EQ(server->loaded, 1);
        auto made = std::make_unique<VServerSystemContext>(u"company", server.get());
        made->ConnectWithString(u"", database->ConnectionString().GetText(), 4);
        made->SetTableCatalogue(GetTableCatalogue());
        ASSERT_EQ(made->Load(0, nullptr), 1);
        context = made.get();
        server->GetDatabaseList()->SetDefaultDatabase(made.release());
        const int first = static_cast<int>(server->GetWorkerCount());
        worker = std::make_unique<VEmailWorkerThread>(server.get(), first + 1);
        mailer = std::make_unique<VMailerThread>(server.get(), first + 2);
        mailer->SetClock([this] { return now; });
        for (const auto& [name, value] :
             {std::pair{u"SMTP.Server", std::string("127.0.0.1")},
              {u"SMTP.Port", std::to_string(smtp.Port())},
              {u"POP3.Server", std::string("127.0.0.1")},
              {u"POP3.Port", std::to_string(dovecot.Port())},
              {u"POP3.Login", std::string(DovecotPeer::kUser)},
              {u"POP3.Password", std::string(DovecotPeer::kPassword)},
              {u"POP3.EmailAddress", std::string("orvane@example.test")}})
            context->SetSystemPreference(*context->GetProxy(0), name,
                                         Vantrel::Utf8ToWide(value.c_str()).GetText());
        db = context->GetProxy(0);
        VSQLRowSet projects(db, u"Project");
        projects.Select();
        VBLTask task(db);
        task.SetName(u"Design");
        task.SetProjectId(projects.GetRow(0).GetField(u"Id"));
        task.SaveAll();
        taskId = task.GetId().Value();
    }
    void TearDown() override {
        worker.reset();
        mailer.reset();
        server.reset();
    }

    // One mailer pass that sends what waits and, once its period has passed, reads the box.
    void MailerPass() {
        now += 11;
        context->TriggerOutgoingMail();
        mailer->RunPass();
    }

    // The mail a person's mail program makes of the mailto: address that the page opened,
    // sent from her offline address, taken from the SMTP peer and put into the Dovecot box,
    // which the next mailer pass reads; the worker then hands it to the reply operation.
    void ReplyAsMailProgramDoes(const std::string& mailto) {
        ASSERT_EQ(PercentDecoded(mailto.substr(0, mailto.find('?'))), "mailto:orvane@example.test")
            << mailto;
        std::map<std::string, std::string> fields;
        std::string query = mailto.substr(mailto.find('?') + 1);
        for (size_t start = 0; start <= query.size();) {
            size_t end = query.find('&', start);
            if (end == std::string::npos)
                end = query.size();
            const std::string pair = query.substr(start, end - start);
            const size_t equals = pair.find('=');
            fields[pair.substr(0, equals)] = PercentDecoded(pair.substr(equals + 1));
            start = end + 1;
        }
        const size_t before = smtp.Messages().size();
        VMimeMessagePtr reply = NewMimeMessage();
        reply->SetFrom(VMailAddress(String(u"Olga Owner"), "olga.away@example.test"));
        reply->To().Add(VMailAddress(String(), "orvane@example.test"));
        reply->SetSubject(Vantrel::Utf8ToWide(fields["subject"].c_str()));
        reply->GetRootPart().SetContentType("text/plain");
        reply->GetRootPart().SetBody(Vantrel::NarrowString(fields["body"].c_str()));
        context->QueueOutgoingMail(reply);
        MailerPass();
        ASSERT_TRUE(smtp.WaitForMessages(before + 1, kDeadline)) << server->LogText();
        const std::string file = MessageWithSubject(smtp, "ZVN-");
        ASSERT_FALSE(file.empty());
        std::string text;
        for (char c : SmtpPeerProcess::ReadFile(file)) {
            if (c == '\n' && (text.empty() || text.back() != '\r'))
                text += '\r';
            text += c;
        }
        std::filesystem::remove(file);
        dovecot.Deliver(text);
        MailerPass();
        ASSERT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmail"), 1) << server->LogText();
        worker->ProcessDatabase(*context);
        ASSERT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmail"), 0);
    }

    // The answer the server sends back, after one more mailer pass: its file.
    std::string Answer(const std::string& subject) {
        const size_t before = smtp.Messages().size();
        MailerPass();
        if (!smtp.WaitForMessages(before + 1, kDeadline))
            return std::string();
        return MessageWithSubject(smtp, subject);
    }

    SmtpPeerProcess smtp;
    DovecotPeer dovecot;
    TempFolder templates;
    std::unique_ptr<NewCompanyDatabase> database;
    std::unique_ptr<TestApplicationServer> server;
    VServerSystemContext* context = nullptr;
    ISQLDatabase* db = nullptr;
    std::unique_ptr<VEmailWorkerThread> worker;
    std::unique_ptr<VMailerThread> mailer;
    std::time_t now = std::time(nullptr);
    uint32_t taskId = 0;
};

TEST_P(OfflineRoundTripTest, AFilledInSheetComesBackSavedAndIsAnswered) {
    if (IsSkipped())
        return;
    // Olga asks for her sheet at her offline address.
    VSQLRowSet periods(db, u"ReportPeriod");
    periods.Select();
    const std::string period = std::to_string(periods.GetRow(0).GetField(u"Id").Value());
    FormModuleStandIn olga(context, db, 3);
    olga.Post({{u"function", u"saveandsend"},
               {u"UserLogin.UserId", u"3"},
               {u"OfflineEmail", u"olga.away@example.test"},
               {u"ObjectId", U(period)}});
    ASSERT_EQ(FormModuleStandIn::Narrow(VOfflineSheetMail::SendOfflineTimesheets(olga)), "");
    MailerPass();
    ASSERT_TRUE(smtp.WaitForMessages(1, kDeadline)) << server->LogText();
    const std::string sent = MessageWithSubject(smtp, "Orvane Offline TimeSheet for Olga Owner");
    ASSERT_FALSE(sent.empty());
    const std::vector<std::string> items = SmtpPeerProcess::Parse(sent);
    EXPECT_EQ(SmtpPeerProcess::Defects(sent), std::vector<std::string>());
    EXPECT_NE(std::find_if(items.begin(), items.end(),
                           [](const std::string& item) {
                               return item.rfind("part: 0.1 text/html ", 0) == 0 &&
                                      item.ends_with(" filename=Timesheet Jun 1, 2026.html");
                           }),
              items.end())
        << testing::PrintToString(items);
    const std::string page = SmtpPeerProcess::PartBody(sent, "0.1");
    ASSERT_EQ(HiddenValue(page, "Timesheet.Id"), period);

    // She fills it in and sends it to the address the mail came from.
    const String key = VOfflineSheetReplies::GetPasswordKey(*db);
    const std::string password =
        Vantrel::WideToUtf8(
            Vantrel::EncodeTextW(
                Vantrel::EncodeTextW(VOfflineSheetReplies::Scramble(u"Sesame-7", key),
                                     Vantrel::TextKind::Script),
                Vantrel::TextKind::Url))
            .GetText();
    const std::string form =
        "User.LoginName=olga&User.Password=" + password +
        "&Timesheet.Id=" + HiddenValue(page, "Timesheet.Id") +
        "&Timesheet.ModifyingUser.UserId=" + HiddenValue(page, "Timesheet.ModifyingUser.UserId") +
        "&Timesheet.ModifyingUser.ModificationLevel=0&Timesheet.Save=&Timesheet.Row31.Type=Task"
        "&Timesheet.Row31.TaskId=" +
        std::to_string(taskId) +
        "&Timesheet.Row31.Cell2.Date=2026-06-02&Timesheet.Row31.Cell2.Duration=7.5";
    VMimeMessagePtr reply = NewMimeMessage();
    reply->SetFrom(VMailAddress(String(u"Olga Owner"), "olga.away@example.test"));
    reply->To().Add(VMailAddress(String(), "orvane@example.test"));
    reply->SetSubject(u"ZVN-OTS: Timesheet Jun 1, 2026");
    reply->GetRootPart().SetContentType("text/plain");
    reply->GetRootPart().SetBody(Vantrel::NarrowString(form.c_str()));
    context->QueueOutgoingMail(reply);
    MailerPass();
    ASSERT_TRUE(smtp.WaitForMessages(2, kDeadline)) << server->LogText();
    const std::string replyFile = MessageWithSubject(smtp, "ZVN-OTS");
    ASSERT_FALSE(replyFile.empty());
    // The Maildir's message goes to the box that Dovecot serves, with CR LF line ends.
    std::string text;
    for (char c : SmtpPeerProcess::ReadFile(replyFile)) {
        if (c == '\n' && (text.empty() || text.back() != '\r'))
            text += '\r';
        text += c;
    }
    dovecot.Deliver(text);

    // The mailbox pass stores it, the worker hands it to the reply operation.
    MailerPass();
    ASSERT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmail"), 1) << server->LogText();
    worker->ProcessDatabase(*context);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmail"), 0);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 1) << server->LogText();

    // The answer goes out to her stored offline address.
    MailerPass();
    ASSERT_TRUE(smtp.WaitForMessages(3, kDeadline)) << server->LogText();
    const std::string answer =
        MessageWithSubject(smtp, "Orvane - Timesheet delivery was successful");
    ASSERT_FALSE(answer.empty()) << server->LogText();
    const std::vector<std::string> header = SmtpPeerProcess::Parse(answer);
    // The answer, and every message of the exchange, in strict MIME.
    for (const std::string& file : smtp.Messages())
        EXPECT_EQ(SmtpPeerProcess::Defects(file), std::vector<std::string>()) << file;
    EXPECT_NE(std::find(header.begin(), header.end(), "to: |olga.away@example.test"), header.end())
        << testing::PrintToString(header);
}

// The sheet as mailed, filled in Chromium: a task chosen on the first line, hours typed on two
// days, Submit ticked, the password typed and "Send to Orvane" pressed; the four lines left
// empty post nothing. The reply stores exactly the typed hours and submits the week.
TEST_P(OfflineRoundTripTest, TheMailedTimesheetFilledInABrowserStoresTheTypedHours) {
    if (IsSkipped())
        return;
    // The project is open to everybody: its task is offered on the sheet.
    database->Exec(u"UPDATE Project SET AllAssignments = 1");
    VSQLRowSet periods(db, u"ReportPeriod");
    periods.Select();
    const std::string period = std::to_string(periods.GetRow(0).GetField(u"Id").Value());
    FormModuleStandIn olga(context, db, 3);
    olga.Post({{u"function", u"saveandsend"},
               {u"UserLogin.UserId", u"3"},
               {u"OfflineEmail", u"olga.away@example.test"},
               {u"ObjectId", U(period)}});
    ASSERT_EQ(FormModuleStandIn::Narrow(VOfflineSheetMail::SendOfflineTimesheets(olga)), "");
    MailerPass();
    ASSERT_TRUE(smtp.WaitForMessages(1, kDeadline)) << server->LogText();
    const std::string sent = MessageWithSubject(smtp, "Orvane Offline TimeSheet for Olga Owner");
    ASSERT_FALSE(sent.empty());
    const std::string attachment = templates.PathOf("Timesheet Jun 1, 2026.html");
    {
        std::ofstream out(attachment, std::ios::binary);
        out << SmtpPeerProcess::PartBody(sent, "0.1");
    }
    std::filesystem::remove(sent);

    // Cells 2 and 4 of the week are Jun 2 and Jun 4; a day is submitted with its times.
    const std::string mailto = FilledInBrowser(attachment, R"([["choose", "#task31", "Design"],
            ["type", "[name='Timesheet.Row31.Cell2.Duration']", "4"],
            ["type", "[name='Timesheet.Row31.Cell2.StartTime']", "08:00"],
            ["type", "[name='Timesheet.Row31.Cell2.EndTime']", "12:00"],
            ["type", "[name='Timesheet.Row31.Cell4.Duration']", "2.5"],
            ["type", "[name='Timesheet.Row31.Cell4.StartTime']", "13:00"],
            ["type", "[name='Timesheet.Row31.Cell4.EndTime']", "15:30"],
            ["type", "#comments", "Away all week"],
            ["tick", "#submit"],
            ["type", "#password", "Sesame-7"],
            ["press", "Send to Orvane"]])");
    if (mailto == "skip")
        GTEST_SKIP() << "no Chromium";
    ASSERT_NO_FATAL_FAILURE(ReplyAsMailProgramDoes(mailto));

    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 2) << server->LogText();
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE EntryDate = "
                             u"'2026-06-02' AND Duration = 4"),
              1);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TimesheetEntry WHERE EntryDate = "
                             u"'2026-06-04' AND Duration = 2.5"),
              1);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TaskTimesheet WHERE TaskId = " +
                             U(std::to_string(taskId))),
              1);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM TaskTimesheet"), 1);
    EXPECT_NE(database->Exec(u"SELECT ApprovalStatus FROM ReportPeriod WHERE Id = " + U(period)),
              0);
    const std::string answer = Answer("Orvane - Timesheet delivery was successful");
    ASSERT_FALSE(answer.empty()) << server->LogText();
    const std::vector<std::string> header = SmtpPeerProcess::Parse(answer);
    EXPECT_NE(std::find(header.begin(), header.end(), "to: |olga.away@example.test"), header.end())
        << testing::PrintToString(header);
}

// The expense sheet as mailed, filled in Chromium: a description, one line of a meal, Submit
// ticked; the empty lines post nothing. A new sheet holds exactly that line, submitted.
TEST_P(OfflineRoundTripTest, TheMailedExpenseSheetFilledInABrowserStoresTheTypedLine) {
    if (IsSkipped())
        return;
    FormModuleStandIn olga(context, db, 3);
    olga.Post({{u"function", u"saveandsend"},
               {u"UserLogin.UserId", u"3"},
               {u"OfflineEmail", u"olga.away@example.test"},
               {u"ObjectId", u""}});
    ASSERT_EQ(FormModuleStandIn::Narrow(VOfflineSheetMail::SendOfflineExpenses(olga)), "");
    MailerPass();
    ASSERT_TRUE(smtp.WaitForMessages(1, kDeadline)) << server->LogText();
    const std::string sent = MessageWithSubject(smtp, "Orvane Offline Expense for Olga Owner");
    ASSERT_FALSE(sent.empty());
    const std::string attachment = templates.PathOf("Expense.html");
    {
        std::ofstream out(attachment, std::ios::binary);
        out << SmtpPeerProcess::PartBody(sent, "0.1");
    }
    std::filesystem::remove(sent);

    const std::string mailto =
        FilledInBrowser(attachment, R"([["type", "#description", "Trip to Lyon"],
            ["type", "#sheetdate", "2026-06-03"],
            ["choose", "[name='Expense.Line1.ExpenseTypeId']", "Meals"],
            ["type", "[name='Expense.Line1.Date']", "2026-06-02"],
            ["type", "[name='Expense.Line1.Amount']", "18.40"],
            ["type", "[name='Expense.Line1.Description']", "Lunch"],
            ["tick", "#submit"],
            ["type", "#password", "Sesame-7"],
            ["press", "Send to Orvane"]])");
    if (mailto == "skip")
        GTEST_SKIP() << "no Chromium";
    ASSERT_NO_FATAL_FAILURE(ReplyAsMailProgramDoes(mailto));

    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM Expense WHERE UserId = 3 AND Description = "
                             u"'Trip to Lyon'"),
              1)
        << server->LogText();
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM ExpenseEntry"), 1);
    EXPECT_EQ(database->Exec(u"SELECT CAST(ROUND(SUM(Amount) * 100) AS INTEGER) FROM "
                             u"ExpenseEntry WHERE EntryDate = '2026-06-02'"),
              1840);
    EXPECT_NE(database->Exec(u"SELECT ApprovalStatus FROM Expense"), 0);
    const std::string answer = Answer("Orvane - Expense delivery was successful");
    ASSERT_FALSE(answer.empty()) << server->LogText();
}

INSTANTIATE_PRODUCTS(OfflineRoundTripTest);
