// The commands that mail an offline sheet, through the server program on both products: the
// timesheet page, the expense list and an administrator's user page offer them, the form as
// shown sends the sheet to the user's stored offline address (Debian's aiosmtpd receives it,
// with the page attached) and the page says where it went; a user without any address is
// told that nothing was sent.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include "email/SmtpPeerProcess.h"

#include <algorithm>

using namespace e2e;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

// The mailer sends what was queued on its next pass, at most 20 seconds on.
constexpr std::chrono::seconds kMailArrives{60};

bool Holds(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The message's second part is the page, attached under the name.
bool Attached(const std::vector<std::string>& items, const std::string& name) {
    return std::find_if(items.begin(), items.end(), [&](const std::string& item) {
               return item.rfind("part: 0.1 text/html ", 0) == 0 &&
                      item.ends_with(" filename=" + name);
           }) != items.end();
}

} // namespace

class E2eOfflineSheetCommands : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AdminConnection db = Db();
        db.Exec(u"UPDATE UserInfo SET Email = 'olga@example.com', OfflineEmail = "
                u"'olga.away@example.test' WHERE Id = 3");
        db.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                u"DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
    }
    void PrepareCompany(AdminConnection& db) override {
        for (const std::string& preference :
             {std::string("('SMTP.Server', '127.0.0.1')"),
              "('SMTP.Port', '" + std::to_string(m_peer.Port()) + "')",
              std::string("('POP3.EmailAddress', 'orvane@example.test')")})
            db.Exec(
                Wide("INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES " + preference));
    }
    // The message received after the ones counted, parsed; empty when none came in time.
    std::vector<std::string> NextMessage(size_t before) {
        if (!m_peer.WaitForMessages(before + 1, kMailArrives))
            return {};
        const std::vector<std::string> files = m_peer.Messages();
        EXPECT_EQ(SmtpPeerProcess::Defects(files.back()), std::vector<std::string>());
        return SmtpPeerProcess::Parse(files.back());
    }
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }

    SmtpPeerProcess m_peer;
};

TEST_P(E2eOfflineSheetCommands, TheSheetPagesMailTheOwnSheetToTheStoredAddress) {
    SignIn("olga", "Secret-3");
    const Response sheet = Get("nextpage=timesheets%2Fsheet&period=70");
    const std::string timesheetForm = FormAsShown(sheet.body, "value=\"sendofflinets\"");
    ASSERT_FALSE(timesheetForm.empty()) << sheet.body;
    const Response sent = Send(timesheetForm);
    EXPECT_TRUE(Has(sent, "The offline sheet has been sent to: olga.away@example.test"))
        << sent.body;
    const std::vector<std::string> mail = NextMessage(0);
    ASSERT_FALSE(mail.empty()) << m_server->Log();
    EXPECT_TRUE(Holds(mail, "envelope-to: olga.away@example.test")) << testing::PrintToString(mail);
    EXPECT_TRUE(Holds(mail, "subject: Orvane Offline TimeSheet for Olga Owner starting Jun 1, "
                            "2026"))
        << testing::PrintToString(mail);
    EXPECT_TRUE(Attached(mail, "Timesheet Jun 1, 2026.html")) << testing::PrintToString(mail);
    const std::string page = SmtpPeerProcess::PartBody(m_peer.Messages().back(), "0.1");
    EXPECT_NE(page.find("name=\"Timesheet.Id\" value=\"70\""), std::string::npos) << page;

    const Response list = Get("nextpage=expenses%2Flist");
    const std::string expenseForm = FormAsShown(list.body, "value=\"sendofflineexp\"");
    ASSERT_FALSE(expenseForm.empty()) << list.body;
    EXPECT_TRUE(Has(Send(expenseForm), "The offline sheet has been sent to: "
                                       "olga.away@example.test"));
    const std::vector<std::string> expense = NextMessage(1);
    ASSERT_FALSE(expense.empty()) << m_server->Log();
    EXPECT_TRUE(Holds(expense, "subject: Orvane Offline Expense for Olga Owner"))
        << testing::PrintToString(expense);
    EXPECT_TRUE(Attached(expense, "Expense.html")) << testing::PrintToString(expense);

    // Without any address nothing goes out, and the page says so.
    Db().Exec(u"UPDATE UserInfo SET Email = '', OfflineEmail = '' WHERE Id = 3");
    const Response unsent = Send(timesheetForm);
    EXPECT_TRUE(Has(unsent, "The offline sheet was not sent: there is no e-mail address to send "
                            "it to."))
        << unsent.body;
    EXPECT_FALSE(Has(unsent, "has been sent to"));
    // The next mail that goes out is the one sent after it.
    Db().Exec(u"UPDATE UserInfo SET OfflineEmail = 'olga.back@example.test' WHERE Id = 3");
    Send(expenseForm);
    const std::vector<std::string> next = NextMessage(2);
    ASSERT_FALSE(next.empty()) << m_server->Log();
    EXPECT_TRUE(Holds(next, "subject: Orvane Offline Expense for Olga Owner"));
    EXPECT_TRUE(Holds(next, "envelope-to: olga.back@example.test"));
    EXPECT_EQ(m_peer.Messages().size(), 3u);
}

TEST_P(E2eOfflineSheetCommands, TheUserPageMailsAnOpenPeriodOfTheUser) {
    SignInAsAdministrator();
    Db().Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
              u"DueDate, Paid) VALUES (71, 3, '2026-06-08', '2026-06-14', 1, '2026-06-15', 0)");
    const Response user = Get("nextpage=admin%2Fuser&id=3");

    // Only the open period is offered; the submitted one is not.
    EXPECT_TRUE(Has(user, "<option value=\"70\">")) << user.body;
    EXPECT_FALSE(Has(user, "<option value=\"71\">"));
    const std::string form = FormAsShown(user.body, "value=\"sendofflinets\"");
    ASSERT_FALSE(form.empty()) << user.body;
    const Response sent = Send(form);
    EXPECT_TRUE(Has(sent, "The offline sheet has been sent to: olga.away@example.test"))
        << sent.body;
    EXPECT_TRUE(Has(sent, "id=\"ulast\"")) << "back on the user page";
    const std::vector<std::string> mail = NextMessage(0);
    ASSERT_FALSE(mail.empty()) << m_server->Log();
    EXPECT_TRUE(Holds(mail, "envelope-to: olga.away@example.test")) << testing::PrintToString(mail);
    EXPECT_TRUE(Holds(mail, "subject: Orvane Offline TimeSheet for Olga Owner starting Jun 1, "
                            "2026"))
        << testing::PrintToString(mail);

    const std::string expense = FormAsShown(user.body, "value=\"sendofflineexp\"");
    ASSERT_FALSE(expense.empty());
    Send(expense);
    const std::vector<std::string> expenseMail = NextMessage(1);
    ASSERT_FALSE(expenseMail.empty()) << m_server->Log();
    EXPECT_TRUE(Holds(expenseMail, "subject: Orvane Offline Expense for Olga Owner"));
}

INSTANTIATE_TEST_SUITE_P(Products, E2eOfflineSheetCommands,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
