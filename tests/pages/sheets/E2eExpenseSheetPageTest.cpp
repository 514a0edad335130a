// The expense sheet pages through the server program on both products: an employee's new
// sheet posted twice with one generated key stays one sheet, submitting an empty sheet is
// refused with its message, and the list and sheet pages show what was stored; the line form
// carries every field of a line, lines whose figures disagree or that name records that do
// not exist are refused on their field, and the pages show names and status words.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"
#include "pages/E2eFormAsShown.h"

using namespace e2e;

// Drives the real server program over HTTP and checks both the returned pages and the stored rows.
// SetUp gives each test its own server process and a company whose records are in place before the
// first request. A test that sends requests must call SignIn first, since that leaves in m_headers
// the cookie Send uses for signing and posting. NewSheet builds the form bodies, Send posts them,
// and Db reads back what the server stored. Pages are judged by the text they contain, the
// database mostly by row counts.
class E2eExpenseSheetPage : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        // Skipping comes before anything is created, so a machine without that product starts no
        // server process and the test body does not run.
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        const std::string service = UniqueServiceName();
        // The fixture owns the process, and GoogleTest makes a new fixture for each test, so the
        // rows one test stores cannot upset the counts of another.
        m_server = std::make_unique<ServerProcess>(service);
        m_server->AddCompany(GetParam(), "acme");
        // The templates have to be in the server's folder before it starts serving; overwriting
        // makes the pages under test those of the source tree.
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        // The cookie name depends on the service name, which differs from run to run, so it is
        // worked out here once for SignIn to look up.
        m_cookie = CookieName(service) + "0A";
        AdminConnection db = Db();
        // Olga (3) enters expenses; her password in the old stored form, which still signs in.
        db.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', "
                u"'', '1899-12-31', '2100-01-01', '', 1)");
        // The digest is taken over login name and password joined, "olga" + "Secret-3", so this
        // text and the userpass posted by SignIn must change together.
        const std::string digest = Vantrel::ComputeMD5Hex("olgaSecret-3").GetText();
        db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (3, "
                     "'olga', '" +
                     digest + "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        db.Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 1, 2, 3)");
        // The tests post 40 and 50 as known ids and rely on type 98 and tax code 99 being absent;
        // adding those here would turn refused lines into accepted ones.
        db.Exec(u"INSERT INTO ExpenseType (Id, Name, Disabled) VALUES (40, 'Meals', 0)");
        db.Exec(
            u"INSERT INTO TaxCode (Id, Name, Formula, Disabled) VALUES (50, 'Sales tax', '', 0)");
    }

    // Needed for statements put together at run time, as Exec is given UTF-16 text; fixed
    // statements use u"" literals directly.
    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    // The same headers go to the signing and to the post, so both act under the cookie current at
    // that moment.
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm,
                    m_tokens.Sign(m_server->GetPort(), body, m_headers), m_headers);
    }
    // Works in two steps: a plain fetch yields a first session cookie, the login is posted under
    // it, and the cookie of that answer replaces the first for the rest of the test.
    void SignIn() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        // This must be set before the login is sent, because Send takes its cookie from m_headers.
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Response in = Send("module=login&userid=olga&userpass=Secret-3");
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
    }
    // Olga's new sheet under the key; with an expense of the amount unless it is empty.
    static std::string NewSheet(const std::string& key, const std::string& description,
                                const std::string& amount, const std::string& more = "") {
        // Each field brings its own leading ampersand, so pieces can be joined in any order. %3A
        // is an encoded colon: the server receives names such as module:Expense1.Description.
        const std::string p = "&module%3AExpense1.";
        std::string body = "module=updateexpense&module%3Afunction=update&"
                           "nextpage=expenses%2Flist&errorpage=expenses%2Fsheet" +
                           p + "GeneratedKey=" + key + p + "UserId=3" + p +
                           "ModifyingUser.UserId=3" + p + "ModifyingUser.ModificationLevel=0" + p +
                           "Save=1" + p + "Description=" + description + p +
                           "ExpenseDate=2026-06-02";
        // With an empty amount no Line1 field is written at all. That gives either a sheet without
        // expenses or room for the caller to supply a whole Line1 through more without posting a
        // field twice.
        if (!amount.empty())
            body += p + "Line1.ExpenseTypeId=40" + p + "Line1.Date=2026-06-02" + p +
                    "Line1.Amount=" + amount + p + "Line1.RequestReimbursement=1";
        return body + more;
    }

    static inline const std::string kForm = "application/x-www-form-urlencoded";
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
    FormTokens m_tokens{"/acme/zq.exe?nextpage=login&donotremember=1"};
};

TEST_P(E2eExpenseSheetPage, OneGeneratedKeyMakesOneSheetAndAnEmptySheetIsNotSubmitted) {
    SignIn();
    // Both posts use key 71 and differ only in the description; the plus signs of the second
    // decode to spaces, which is why the query below looks for 'Trip to Oslo'.
    for (const char* description : {"Trip", "Trip+to+Oslo"}) {
        Response saved = Send(NewSheet("71", description, "12.50"));
        EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
        EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    }
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
    // Shows that the second post changed the stored sheet and was not merely ignored as a repeat.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense WHERE Description = 'Trip to Oslo'"), 1);
    // Only the sheet is kept single by the key. Each post carries a Line1, and each is stored as a
    // further expense: two posts, one sheet, two entries.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExpenseEntry"), 2);

    // The list shows the sheet and leads to it; the sheet shows its expenses.
    Response list = Send("nextpage=expenses%2Flist");
    EXPECT_NE(list.body.find("Trip to Oslo"), std::string::npos) << list.body;
    // No WHERE is needed because the count above has shown that there is exactly one sheet.
    const long long id = Db().Exec(u"SELECT Id FROM Expense");
    Response sheet = Send("nextpage=expenses%2Fsheet&expense=" + std::to_string(id));
    EXPECT_NE(sheet.body.find("12.50"), std::string::npos) << sheet.body;

    // The amount is empty, so the body has no line, and key 72 is unused, so it would make a
    // second sheet. The function decodes to the word submit with a space on either side.
    Response empty =
        Send(NewSheet("72", "Nothing", "", "&module%3AExpense1.Approval.Function=+submit+"));
    EXPECT_NE(empty.body.find("An expense sheet without expenses cannot be submitted."),
              std::string::npos)
        << empty.body;
    // The body asks for Save=1 as well as submit, yet the refusal must leave no half-done sheet
    // behind: still only the one from key 71.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
}

TEST_P(E2eExpenseSheetPage, TheLineFormCarriesEveryFieldAndTheModuleChecksItAgain) {
    SignIn();
    Response form = Send("nextpage=expenses%2Fsheet");
    // Of the numbered tax fields only pairs 1 and 5 are looked up, not those between them.
    for (const char* field :
         {"Line1.ExpenseTypeId", "Line1.Date", "Line1.ProjectId", "Line1.CurrencyId",
          "Line1.NumberOfUnits", "Line1.ExpenseRate", "Line1.Amount", "Line1.NetAmount",
          "Line1.TaxCodeId1", "Line1.TaxAmount1", "Line1.TaxCodeId5", "Line1.TaxAmount5",
          "Line1.PaymentMethodId", "Line1.Description", "Line1.RequestReimbursement",
          "Line1.BillToClient"}) {
        const std::string name = std::string("name=\"module:Expense1.") + field + "\"";
        const size_t at = form.body.find(name);
        // Fatal on purpose: the search backwards below starts from this position and needs a real
        // one.
        ASSERT_NE(at, std::string::npos) << field << form.body;
        // Every field but the hidden halves of the boxes has a label of its own.
        const size_t tag = form.body.rfind('<', at);
        // The 20 is the length of the text compared, so the type must be the first attribute of
        // the tag. The search stops at the first element of a name; where that is a hidden input,
        // the label check is left out for the field.
        if (form.body.compare(tag, 20, "<input type=\"hidden\"") == 0)
            continue;
        // Cuts out the tag from its opening to its closing bracket, both included, so that the id
        // found belongs to this very element.
        const std::string id =
            AttributeOf(form.body.substr(tag, form.body.find('>', at) - tag + 1), "id");
        EXPECT_NE(form.body.find("<label for=\"" + id + "\""), std::string::npos) << field;
    }
    EXPECT_NE(form.body.find(">Sales tax</option>"), std::string::npos);
    EXPECT_NE(form.body.find("src=\"/html/expenseline.js\""), std::string::npos);

    // 3 units at 12.50 give 37.50: 31.25 net and 6.25 of tax.
    const std::string p = "&module%3AExpense1.";
    // Shared by the good line and several refused ones. It leaves out NetAmount so that each case
    // can add its own without posting the field twice.
    const std::string line = p + "Line1.NumberOfUnits=3" + p + "Line1.ExpenseRate=12.50" + p +
                             "Line1.TaxCodeId1=50" + p + "Line1.TaxAmount1=6.25" + p +
                             "Line1.Description=Lunch";
    Response saved = Send(NewSheet("81", "Trip", "37.50", line + p + "Line1.NetAmount=31.25"));
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    // All four figures are matched in one row, so a value stored in the wrong column or on another
    // line would give 0.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExpenseEntry WHERE Amount = 37.5 AND NetAmount = "
                        u"31.25 AND TaxCodeId1 = 50 AND TaxAmount1 = 6.25"),
              1);
    const long long id = Db().Exec(u"SELECT Id FROM Expense");

    // The sheet and the list show the type's name and the status in words.
    Response sheet = Send("nextpage=expenses%2Fsheet&expense=" + std::to_string(id));
    EXPECT_NE(sheet.body.find("<td>Meals</td>"), std::string::npos) << sheet.body;
    EXPECT_NE(sheet.body.find("Sales tax"), std::string::npos) << sheet.body;
    EXPECT_NE(sheet.body.find("Open"), std::string::npos) << sheet.body;
    Response list = Send("nextpage=expenses%2Flist");
    // The cell is left unclosed in the searched text, so the list may put more after the status
    // word.
    EXPECT_NE(list.body.find("<td>Open"), std::string::npos) << list.body;
    // Neither page may fall back to raw values: a status key that was not turned into words, or
    // the type's id 40 in a cell where Meals belongs.
    for (const Response* page : {&sheet, &list}) {
        EXPECT_EQ(page->body.find("ApprovalStatus#"), std::string::npos) << page->body;
        EXPECT_EQ(page->body.find("<td>40</td>"), std::string::npos) << page->body;
    }

    // Each refused line names its field and stores nothing.
    const struct {
        const char* what;
        std::string more;
        // The label has to appear in the answer, which ties the refusal to the intended field and
        // not just to some error.
        const char* label;
    } refused[] = {
        {"currency that does not exist", line + p + "Line1.CurrencyId=77", "(Currency)"},
        {"tax code that does not exist", p + "Line1.TaxCodeId2=99" + p + "Line1.TaxAmount2=0",
         "(Tax code)"},
        {"negative tax", p + "Line1.TaxCodeId1=50" + p + "Line1.TaxAmount1=-1", "(Tax amount)"},
        {"net and tax not adding up", line + p + "Line1.NetAmount=30", "(Net amount)"},
        {"negative net", p + "Line1.NetAmount=-5", "(Net amount)"},
    };
    // Each case spoils one thing. With a net of 30 the sum is 30 + 6.25 = 36.25 against an amount
    // of 37.50; the negative tax uses code 50, which exists, so that only the -1 is wrong.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // The cases can share key 82 because a refused post stores nothing under it, so each one
        // is again a new sheet.
        Response answer = Send(NewSheet("82", "Refused", "37.50", c.more));
        EXPECT_NE(answer.body.find("role=\"alert\""), std::string::npos) << answer.body;
        EXPECT_NE(answer.body.find(c.label), std::string::npos) << answer.body;
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
    }
    // These two need a whole body of their own, as the loop above fixes the amount at 37.50 and
    // the type at 40. Ghost passes no amount to NewSheet and writes its Line1 itself.
    const struct {
        const char* what;
        std::string body;
    } alone[] = {
        {"negative amount", NewSheet("83", "Minus", "-250")},
        {"expense type that does not exist",
         NewSheet("84", "Ghost", "",
                  p + "Line1.ExpenseTypeId=98" + p + "Line1.Date=2026-06-02" + p +
                      "Line1.Amount=5")},
    };
    for (const auto& c : alone) {
        SCOPED_TRACE(c.what);
        Response answer = Send(c.body);
        EXPECT_NE(answer.body.find("role=\"alert\""), std::string::npos) << answer.body;
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Expense"), 1);
    }
    // The single entry left is the good line of key 81; no refused line was attached to that sheet
    // either.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ExpenseEntry"), 1);
}

// A line offers the projects the user is assigned to: those of everybody, her own and her
// department's.
TEST_P(E2eExpenseSheetPage, ALineOffersTheProjectsOfHerHerDepartmentAndEverybody) {
    AdminConnection db = Db();
    // Each text holds the id and the quoted name, ready to stand as the first two values of the
    // row.
    for (const char* unit : {"100, 'Research'", "101, 'Sales'"})
        db.Exec(Wide(std::string("INSERT INTO Unit (Id, Name, RootId, ParentId, "
                                 "UnitAssignmentAllowed, Code, Comments, HierarchyLevel, "
                                 "Billable, Disabled, DisabledSetting) VALUES (") +
                     unit + ", 1, 1, 1, '', '', '1.', 0, 0, 0)"));
    // Makes Research, 100, Olga's department and leaves Sales, 101, a foreign one, which is what
    // keeps Draco off her list.
    db.Exec(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (3, 100)");
    db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
    struct Case {
        int id;
        const char* name;
        int everybody;
        // Null when the project gets no assignment row at all.
        const char* assignment;
        bool offered;
    };
    // Three projects reach her by one route each, so a broken route shows up by name. Draco and
    // Eris prove that the list is not simply every project.
    const Case cases[] = {
        {60, "Apollo", 0, "INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (60, 100)",
         true},
        {61, "Borealis", 0, "INSERT INTO UserProjectAssignments (ProjectId, UserId) VALUES (61, 3)",
         true},
        {62, "Cygnus", 1, nullptr, true},
        {63, "Draco", 0, "INSERT INTO UnitProjectAssignments (ProjectId, UnitId) VALUES (63, 101)",
         false},
        {64, "Eris", 0, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string id = std::to_string(c.id);
        db.Exec(Wide("INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                     "ClientBillingAllocationMethod) VALUES (" +
                     id + ", 50, " + std::to_string(c.everybody) + ", 0)"));
        // The name is stored with the task, not the project. The task's id is the project's with a
        // 1 appended, so project 60 gets task 601.
        db.Exec(Wide("INSERT INTO Task (Id, ParentId, Name, LevelCount, ProjectId, "
                     "TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, ActualHours_RU, "
                     "EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
                     "ClosedCount, AssignmentFlag, HierarchyTaskName) VALUES (" +
                     id + "1, NULL, '" + c.name + "', 0, " + id +
                     ", 1, 1, 2, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
                     "'2100-01-01', 0, 0, '')"));
        if (c.assignment)
            db.Exec(Wide(c.assignment));
    }
    SignIn();
    const std::string page = Send("nextpage=expenses%2Fsheet").body;
    const size_t list = page.find("id=\"project\"");
    ASSERT_NE(list, std::string::npos) << page;
    // Only the text up to the end of this select is searched, so a name elsewhere on the page
    // cannot count as offered.
    const std::string options = page.substr(list, page.find("</select>", list) - list);
    // Compares found with expected, so a missing project and a surplus one both fail. The option's
    // value must be the project's id, 60, and not the task's 601.
    for (const Case& c : cases)
        EXPECT_EQ(options.find("<option value=\"" + std::to_string(c.id) + "\">" + c.name +
                               "</option>") != std::string::npos,
                  c.offered)
            << c.name << "\n"
            << options;
}

// Every test above runs once for each product, with ProductName giving the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Products, E2eExpenseSheetPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
