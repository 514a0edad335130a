// A QuickBooks upload against the fake company file on each product: time tracking, vendor
// bills, invoices, expense bills and time off from the export views, each accepted request
// recorded in QuickBooks_ExportStatus at once, and a second upload that sends only the rest.
#include "api/QbFakeCompanyFile.h"
#include "app/AppTestSupport.h"

#include "api/quickbooks/IQbExportHost.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksExportContext.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <map>

namespace {

// Copies by length into a type the maps below can use as key and the expectations can compare.
std::u16string Std(const Vantrel::String& text) {
    return std::u16string(text.GetText(), text.GetLength());
}

// Stands in for the page that starts an upload. Fields and preferences are plain maps a test fills
// beforehand; whatever the export reports lands in variables, where the test reads it back.
class TestHost : public IQbExportHost {
public:
    explicit TestHost(ISQLDatabase& database) : m_database(database) {}

    // A missing name returns false and leaves value untouched, while a field that is present but
    // empty returns true.
    bool GetField(const char16_t* name, Vantrel::String& value) override {
        auto it = fields.find(name);
        if (it == fields.end())
            return false;
        value = Vantrel::String(std::u16string_view(it->second));
        return true;
    }
    // A later value for the same name replaces the earlier one. The map isn't cleared between
    // uploads, so a second upload on the same host still shows variables it did not set itself.
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value) override {
        variables[Std(name)] = Std(value);
    }
    // Fixes the format behind expectations such as 03/10/2026 for a failed row's date.
    Vantrel::String FormatUserDate(const VSQLDatum& date) override {
        return date.Format(u"%m/%d/%Y");
    }
    // An unset preference reads as an empty string, so a test sets just those it needs.
    Vantrel::String GetUserPreference(const Vantrel::String& name) override {
        auto it = userPreferences.find(Std(name));
        return it == userPreferences.end() ? Vantrel::String()
                                           : Vantrel::String(std::u16string_view(it->second));
    }
    Vantrel::String GetSystemPreference(const Vantrel::String& name) override {
        auto it = systemPreferences.find(Std(name));
        return it == systemPreferences.end() ? Vantrel::String()
                                             : Vantrel::String(std::u16string_view(it->second));
    }
    ISQLDatabase& GetDatabase() override { return m_database; }

    // The form's choices that all tests start from. ACC-AP has to match the list id SetUp gives
    // the Accounts Payable account, and ACC-SERVICE is expected again in the content of a new
    // service item.
    std::map<std::u16string, std::u16string> fields = {{u"tsqbaccount", u"ACC-SERVICE"},
                                                       {u"tsmap", u"tsmapproject"},
                                                       {u"expqbaccount", u"ACC-AP"},
                                                       {u"toqbaccount", u"ACC-TIMEOFF"}};
    std::map<std::u16string, std::u16string> variables;
    std::map<std::u16string, std::u16string> userPreferences;
    std::map<std::u16string, std::u16string> systemPreferences;

private:
    // Held by reference, so the database must outlive the host.
    ISQLDatabase& m_database;
};

// Each test adds hours, time off or expenses to a small seeded company, runs Upload once or more,
// and then checks three places: the requests the fake company file took, the variables the host
// received and the rows of QuickBooks_ExportStatus.
class DbQbUpload : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        Start();
        // Type 901 is the one Upload lists as a vendor type, so user 6 is handled as a vendor and
        // user 5 as an employee. Info1 stays NULL here, which leaves the vendor type without a
        // debit account until a test names one.
        Sql(u"INSERT INTO EmployeeType (Id, Name, Info1) VALUES (900, 'Staff', NULL)");
        Sql(u"INSERT INTO EmployeeType (Id, Name, Info1) VALUES (901, 'Contractor', NULL)");
        AddUser(5, u"Ann", u"Smith", 900);
        AddUser(6, u"Vic", u"Vendor", 901);
        // The client that hours and expenses are booked to by default. Info3 supplies the address
        // in the customer test, which fills Info4 itself and relies on Info5 staying unset.
        Sql(u"INSERT INTO Unit (Id, UnitAssignmentAllowed, Name, Billable, Disabled, "
            u"DisabledSetting, Info3) VALUES (700, 1, 'Acme Corp', 1, 0, 0, 'Main Street 1')");
        Sql(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
        Sql(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
            u"VALUES (60, 50, 0, 0)");
        // Apollo is its own root, and its name returns in the job Acme Corp:Apollo and in the
        // service items Apollo and Apollo-Exp.
        Sql(u"INSERT INTO Task (Id, ParentId, RootId, Name, LevelCount, ProjectId, "
            u"TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, ActualHours_RU, "
            u"EntryStartDate, EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, "
            u"ClosedCount, AssignmentFlag, HierarchyTaskName) VALUES (101, NULL, 101, 'Apollo', "
            u"0, 60, 1, 0, 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', 0, "
            u"0, 'Apollo')");
        account = file.Add(u"Account", u"Accounts Payable", {{u"AccountType", u"AccountsPayable"}});
        // Replaces the id of the account just added with the one the host's expqbaccount field
        // names. It must run before the next Add to this list, since back() is then another
        // account.
        file.List(u"Account").back().listId = u"ACC-AP";
        // Airfare is the expense type every AddExpense line uses. No Lodging account is added,
        // which the failed-line test depends on.
        file.Add(u"Account", u"Airfare", {{u"AccountType", u"Expense"}});
        // Matches user 5 by first and last name. User 6 gets no entry in the company file.
        file.Add(u"Employee", u"Ann Smith", {{u"FirstName", u"Ann"}, {u"LastName", u"Smith"}});
    }

    void Sql(const std::u16string& text) { database->Exec(text); }
    static std::u16string N(int n) { return Std(Vantrel::String(n, 10)); }

    // Creates the user, the link to the employee type and one approved report period covering 9 to
    // 15 March 2026. The period's id is ten times the user's, so user 5 has period 50; the
    // functions that add hours and time off rely on that rule to find it.
    void AddUser(int id, const char16_t* first, const char16_t* last, int type) {
        Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
            u"EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
            N(id) + u", '" + first + u"', '" + last +
            u"', '', '', '1899-12-31', '2100-01-01', '', 0, 1)");
        Sql(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
            u"ExpApprPathId, TimeOffReqApprPathId) VALUES (" +
            N(id) + u", " + N(type) + u", 0, 0, 0, 0)");
        Sql(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, "
            u"Paid) VALUES (" +
            N(id * 10) + u", " + N(id) + u", '2026-03-09', '2026-03-15', 2, '2026-03-16', 0)");
    }
    // Hours of the user on the project on the day, for the client (0: none).
    int AddHours(int user, const char16_t* day, const char16_t* hours, int client = 700) {
        // The counter is shared by hours, time off and expenses, so ids never repeat among them;
        // the first one in a test is 1001. The same id serves the timesheet row and its single
        // entry, and the comment text carries it too, as in "work 1001".
        int id = ++rows;
        // Client 0 is written as NULL, not as 0, which is what the test for entries without a
        // client needs.
        Sql(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
            u"ClientId) VALUES (" +
            N(id) + u", 101, 1, " + N(user * 10) + u", 50, " +
            (client ? N(client) : std::u16string(u"NULL")) + u")");
        Sql(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, Comments) "
            u"VALUES (" +
            N(id) + u", " + N(id) + u", '" + day + u"', " + hours + u", 'work " + N(id) + u"')");
        return id;
    }
    // Time off has its own pair of tables and names no task or client. It shares the user's report
    // period with the hours.
    int AddTimeOff(int user, const char16_t* day, const char16_t* hours) {
        int id = ++rows;
        Sql(u"INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) VALUES (" +
            N(id) + u", 1, " + N(user * 10) + u", 0)");
        Sql(u"INSERT INTO TimeOffEntry (Id, TimeOffTimesheetId, EntryDate, Duration, RowPosition, "
            u"IsUserModified) VALUES (" +
            N(id) + u", " + N(id) + u", '" + day + u"', " + hours + u", 0, 0)");
        return id;
    }
    // An approved expense sheet of the user with one Airfare line per amount.
    int AddExpense(int user, const char16_t* description, std::vector<const char16_t*> amounts) {
        // The returned id is the sheet's, not a line's, and the status table is expected to hold
        // one row per sheet. The description matters as well, since the vendor in QuickBooks takes
        // its name from it.
        int id = ++rows;
        Sql(u"INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, Description, SavedOn, "
            u"Paid) VALUES (" +
            N(id) + u", 2, " + N(user) + u", '2026-03-10', '" + description +
            u"', '2026-03-10 10:00:00', 0)");
        // Amounts are pasted into the statement as unquoted numbers, so they must be valid SQL
        // literals. The type is looked up by name because its id comes from the database's own
        // data.
        for (const char16_t* amount : amounts)
            Sql(u"INSERT INTO ExpenseEntry (ExpenseId, ProjectId, ClientId, ExpenseTypeId, "
                u"Description, EntryDate, Amount, NetAmount, CurrencyId, RequestReimbursement, "
                u"BillToClient, ExchangeValue) VALUES (" +
                N(id) +
                u", 60, 700, (SELECT MIN(Id) FROM ExpenseType WHERE Name = 'Airfare'), "
                u"'flight', '2026-03-10', " +
                amount + u", " + amount + u", 1, 1, 1, 1)");
        return id;
    }

    // One upload of the week: timesheets, expenses and time off as asked.
    void Upload(bool timesheets, bool expenses, bool timeOff) {
        // Declared before the connection, so it is destroyed after it and covers the connection's
        // whole life.
        QbFakeBridgeScope scope(file);
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        connection.Connect(u"", u"co.qbw");
        // A new context for each upload: failure counts and gathered lines start over, while the
        // company file, the host and the status table carry over. Those three are what a second
        // upload in a test builds on.
        VQuickBooksExportContext upload;
        // Lies after the exported week on purpose of telling the dates apart: a bill dated
        // 2026-03-20 took its date from here and not from the entry.
        upload.ExportedOn = sql_datetime(2026, 3, 20, 9, 30, 0);
        upload.StartDate = VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 9));
        upload.EndDate = VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 15));
        // Copied from the fixture's members, so a test must set them before it calls Upload.
        upload.ClientId = clientId;
        upload.UploadAsInvoice = uploadAsInvoice;
        upload.IncludeExpenses = includeExpenses;
        upload.VendorEmployeeTypes = {901};
        upload.QBXML2 = 1;
        if (timesheets)
            ExportTimesheets(*host, connection, upload);
        if (expenses)
            ExportExpenses(*host, connection, upload);
        if (timeOff)
            ExportTimeOff(*host, connection, upload);
        // Bills and invoices go last, since the calls above gather their lines in the shared
        // context. Bills come before invoices; hours on both are recorded at the bill and once
        // more at the invoice, in the same row.
        SendBills(*host, connection, upload);
        SendInvoices(*host, connection, upload);
        // The positions are what the tests index: 0 to 2 for timesheets (time, vendor bill, client
        // invoice), 3 and 4 for expenses (vendor bill, client invoice), 5 for time off. An upload
        // that throws never gets here, so the counts of the one before remain.
        counters = {upload.TSFailedRowsTime,           upload.TSFailedRowsVendorBill,
                    upload.TSFailedRowsClientInvoice,  upload.EXPFailedRowsVendorBill,
                    upload.EXPFailedRowsClientInvoice, upload.TOFailedRowsTime};
    }

    // The status rows, each "T<id>", "E<id>" or "O<id>", in key order.
    std::vector<std::u16string> StatusRows() {
        VSQLRowSet status(db, u"QuickBooks_ExportStatus");
        status.Select();
        std::vector<std::u16string> out;
        for (int i = 0; i < status.GetRowCount(); ++i) {
            const Row& row = status.GetRow(i);
            // A row tells its kind by which of the three id columns is not null; the letter in
            // front keeps equal numbers of different kinds apart.
            const char16_t* kinds[][2] = {
                {u"TimesheetEntryId", u"T"}, {u"ExpenseId", u"E"}, {u"TimeOffEntryId", u"O"}};
            for (const auto& kind : kinds)
                if (!row.GetField(kind[0]).IsNull())
                    out.push_back(kind[1] + N(static_cast<int>(row.GetField(kind[0]).Value())));
        }
        // The sort is by text, so E1001 comes before T1001, and expected lists must be written in
        // that order. Ids of equal length, as the counter gives here, also sort by number.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The list grows over all uploads of a test. A refused request is not in it: three entries
    // with one refused, and then sent again, make 3 and not 4. A request that was taken but left
    // unanswered does count.
    const std::vector<std::u16string>& Sent(const char16_t* request) {
        return file.transactions[request];
    }

    QbFakeCompanyFile file;
    std::unique_ptr<TestHost> host;
    std::u16string account;
    // The last id given out, not a count of rows.
    int rows = 1000;
    // With -1 the entries of client 700 are uploaded; 0 selects those without a client.
    int clientId = -1;
    int uploadAsInvoice = 0;
    int includeExpenses = 0;
    std::vector<int> counters;

    // Must be called before Upload, which uses the host without a check. It is apart from SetUp
    // because the tests that call the export functions directly need no host.
    void MakeHost() { host = std::make_unique<TestHost>(*db); }
};

bool Contains(const std::u16string& text, const std::u16string& part) {
    return text.find(part) != std::u16string::npos;
}

TEST_P(DbQbUpload, TimeTrackingCarriesTheDurationAndIsRecordedOnce) {
    MakeHost();
    // 1.75 hours are 1 hour and 0.75 * 60 = 45 minutes, hence PT1H45M below.
    int entry = AddHours(5, u"2026-03-10", u"1.75");
    Upload(true, false, false);
    ASSERT_EQ(Sent(u"TimeTrackingAddRq").size(), 1u);
    const std::u16string& sent = Sent(u"TimeTrackingAddRq")[0];
    EXPECT_TRUE(Contains(sent, u"<TxnDate>2026-03-10</TxnDate>"));
    EXPECT_TRUE(Contains(sent, u"<Duration>PT1H45M</Duration>"));
    EXPECT_TRUE(Contains(sent, u"<IsBillable>true</IsBillable>"));
    EXPECT_TRUE(Contains(sent, u"<Notes>work " + N(entry) + u"</Notes>"));
    // The job Acme Corp:Apollo was made under the new customer, the item under the account.
    ASSERT_NE(file.Find(u"Customer", u"Acme Corp:Apollo"), nullptr);
    EXPECT_TRUE(Contains(sent, u"<CustomerRef><ListID>" +
                                   file.Find(u"Customer", u"Acme Corp:Apollo")->listId));
    // The new service item is tied to the account from the host's tsqbaccount field.
    EXPECT_TRUE(Contains(file.Find(u"ItemService", u"Apollo")->content, u"ACC-SERVICE"));
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"T" + N(entry)});

    // The entry already has a status row, so nothing is sent and the total stays at 1.
    Upload(true, false, false);
    EXPECT_EQ(Sent(u"TimeTrackingAddRq").size(), 1u);
    EXPECT_EQ(StatusRows().size(), 1u);
}

TEST_P(DbQbUpload, AFailureInTheMiddleKeepsWhatWasAcceptedAndTheNextUploadSendsTheRest) {
    MakeHost();
    int first = AddHours(5, u"2026-03-09", u"1");
    int second = AddHours(5, u"2026-03-10", u"2");
    int third = AddHours(5, u"2026-03-11", u"3");
    // The 1 counts from zero, so the second request, the entry of 10 March, is refused. The
    // refusal applies once: the next upload sends the same entry successfully.
    file.failures.push_back({u"TimeTrackingAddRq", 1, u"3180", u"Error", u"Period closed", u""});
    Upload(true, false, false);
    EXPECT_EQ(counters[0], 1);
    // The trailing 0 numbers the failed rows from zero, and the reason joins the message and its
    // code.
    EXPECT_EQ(host->variables[u"TSTFailReason0"], u"Period closed (3180)");
    EXPECT_EQ(host->variables[u"TSTFailCustomer0"], u"Acme Corp:Apollo");
    EXPECT_EQ(host->variables[u"TSTFailDate0"], u"03/10/2026");
    // The third entry is recorded although the second failed: a refusal skips one entry and does
    // not stop the upload.
    EXPECT_EQ(StatusRows(), (std::vector<std::u16string>{u"T" + N(first), u"T" + N(third)}));

    Upload(true, false, false);
    ASSERT_EQ(Sent(u"TimeTrackingAddRq").size(), 3u);
    // Index 2 is the request added by the second upload, and its 2 hours identify it as the
    // refused entry.
    EXPECT_TRUE(Contains(Sent(u"TimeTrackingAddRq")[2], u"<Duration>PT2H0M</Duration>"));
    EXPECT_EQ(StatusRows().size(), 3u);
    (void)second;
}

// The bridge lost after QuickBooks took the second entry, unanswered: the upload stops there,
// the first is recorded, the second stays in flight, and the next upload, once the bridge is
// back, sends the third alone.
TEST_P(DbQbUpload, AnEntryLeftUnansweredIsNeverSentAgain) {
    MakeHost();
    int first = AddHours(5, u"2026-03-09", u"1");
    int second = AddHours(5, u"2026-03-10", u"2");
    int third = AddHours(5, u"2026-03-11", u"3");
    // The company file takes two requests and loses the bridge before the second is answered, so
    // whether it was accepted can't be known to the sender.
    file.loseAfterTransactions = 2;
    // The exception leaves Upload at once, so neither bills nor invoices are sent and the counters
    // aren't updated.
    EXPECT_THROW(Upload(true, false, false), VQbBridgeLost);
    EXPECT_EQ(Sent(u"TimeTrackingAddRq").size(), 2u);
    // The second entry has a row although no answer came. That row is what keeps it from being
    // sent twice.
    EXPECT_EQ(StatusRows(), (std::vector<std::u16string>{u"T" + N(first), u"T" + N(second)}));
    VSQLRowSet flying(db, u"QuickBooks_ExportStatus");
    flying.Select(
        WhereBound(WhereEqual(u"TimesheetEntryId", VSQLReference::VSQLReferenceFromValue(second))));
    ASSERT_EQ(flying.GetRowCount(), 1);
    // The year 1900 marks a row still in flight; an accepted one carries the upload's own time in
    // 2026.
    EXPECT_EQ(flying.GetRow(0).GetField(u"ExportedOn").ValueDateTime().year, 1900);

    file.lost = false;
    Upload(true, false, false);
    // Two requests from before and one new: the 3 hours show it is the third entry, and the second
    // was passed over.
    ASSERT_EQ(Sent(u"TimeTrackingAddRq").size(), 3u);
    EXPECT_TRUE(Contains(Sent(u"TimeTrackingAddRq")[2], u"<Duration>PT3H0M</Duration>"));
    EXPECT_EQ(StatusRows().size(), 3u);
    (void)third;
}

// A refused transaction leaves no status row behind: the next upload sends it.
TEST_P(DbQbUpload, ARefusedBillLeavesNothingInFlight) {
    MakeHost();
    int refused = AddExpense(5, u"Trip", {u"10"});
    int accepted = AddExpense(5, u"Visit", {u"20"});
    // Position 0 refuses the first bill. Each sheet makes a bill of its own, so Visit still goes
    // through.
    file.failures.push_back({u"BillAddRq", 0, u"3100", u"Error", u"Name in use", u""});
    Upload(false, true, false);
    EXPECT_EQ(counters[3], 1);
    EXPECT_EQ(host->variables[u"EXPVBFailReason0"], u"Name in use (3100)");
    // The failed row is identified by the expense sheet's id.
    EXPECT_EQ(host->variables[u"EXPVBFailId0"], N(refused));
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"E" + N(accepted)});
    Upload(false, true, false);
    // One accepted bill from each upload: Visit in the first and Trip in the second.
    EXPECT_EQ(Sent(u"BillAddRq").size(), 2u);
    EXPECT_EQ(StatusRows(), (std::vector<std::u16string>{u"E" + N(refused), u"E" + N(accepted)}));
}

TEST_P(DbQbUpload, AVendorTypeWithoutDebitAccountIsReportedAndNotInvoiced) {
    MakeHost();
    uploadAsInvoice = 1;
    // User 6 is of vendor type 901, whose Info1 is still NULL, so there is no account for the
    // bill's line.
    AddHours(6, u"2026-03-10", u"4");
    Upload(true, false, false);
    EXPECT_EQ(host->variables[u"TSVBFailReason0"], u"Vendor debit account doesn't exist.");
    EXPECT_EQ(host->variables[u"TSVBFailUser0"], u"Vic Vendor");
    EXPECT_EQ(counters[1], 1);
    EXPECT_TRUE(Sent(u"BillAddRq").empty());
    // With invoicing switched on, the hours still don't reach the client's invoice once their bill
    // line has failed. No status row is left either, so the entry stays open for a later upload.
    EXPECT_TRUE(Sent(u"InvoiceAddRq").empty());
    EXPECT_TRUE(StatusRows().empty());
}

TEST_P(DbQbUpload, AVendorTypeWithDebitAccountGoesOnItsBillAndTheClientsInvoice) {
    MakeHost();
    uploadAsInvoice = 1;
    // The debit account is the name kept in the type's Info1, used here with the two preferences
    // that follow set to 1. The name must match the account added to the company file below.
    Sql(u"UPDATE EmployeeType SET Info1 = 'Contract Labor' WHERE Id = 901");
    host->systemPreferences[u"EmployeeType.EnableInfo1"] = u"1";
    host->userPreferences[u"QuickBooks.VendorDebitAccount"] = u"1";
    std::u16string labor = file.Add(u"Account", u"Contract Labor");
    int entry = AddHours(6, u"2026-03-10", u"2.5");
    Upload(true, false, false);
    ASSERT_EQ(Sent(u"BillAddRq").size(), 1u);
    // The line refers to the account by the list id that Add returned, not by its name.
    EXPECT_TRUE(Contains(Sent(u"BillAddRq")[0], u"<AccountRef><ListID>" + labor));
    EXPECT_TRUE(Contains(Sent(u"BillAddRq")[0], u"<TxnDate>2026-03-20</TxnDate>"));
    ASSERT_EQ(Sent(u"InvoiceAddRq").size(), 1u);
    EXPECT_TRUE(Contains(Sent(u"InvoiceAddRq")[0], u"<Desc>Vic Vendor - Apollo</Desc>"));
    // Quantities carry four decimals, so 2.5 is written as 2.5000.
    EXPECT_TRUE(Contains(Sent(u"InvoiceAddRq")[0], u"<Quantity>2.5000</Quantity>"));
    // Recorded when the bill was accepted; the invoice's record of it overwrote that row.
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"T" + N(entry)});
}

TEST_P(DbQbUpload, AnExpenseSheetBecomesOneBillAndInvoiceLinesWithExp) {
    MakeHost();
    uploadAsInvoice = 1;
    includeExpenses = 1;
    // Three amounts with different decimals on one sheet: they must give one bill with three
    // lines, and 250.5 must come out as 250.50 on the invoice.
    int sheet = AddExpense(5, u"Trip to Acme", {u"100", u"250.5", u"12"});
    Upload(false, true, false);
    ASSERT_EQ(Sent(u"BillAddRq").size(), 1u);
    const std::u16string& bill = Sent(u"BillAddRq")[0];
    size_t lines = 0;
    // Counts the line elements by searching on from one character past the last match, which is
    // what ends the loop.
    for (size_t at = bill.find(u"<ExpenseLineAdd>"); at != std::u16string::npos;
         at = bill.find(u"<ExpenseLineAdd>", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_TRUE(Contains(bill, u"<APAccountRef><FullName>Accounts Payable</FullName>"));
    EXPECT_TRUE(Contains(bill, u"<Memo>Ann Smith - flight</Memo>"));
    // The vendor is named after the sheet's description, not after the employee, whose name goes
    // into the memo instead.
    ASSERT_NE(file.Find(u"Vendor", u"Trip to Acme"), nullptr);
    // Expenses get an item of their own, named after the project with -Exp added, apart from the
    // plain Apollo item that hours use.
    ASSERT_NE(file.Find(u"ItemService", u"Apollo-Exp"), nullptr);
    ASSERT_NE(file.Find(u"Account", u"Reimbursed Expenses"), nullptr);
    ASSERT_EQ(Sent(u"InvoiceAddRq").size(), 1u);
    EXPECT_TRUE(Contains(Sent(u"InvoiceAddRq")[0], u"<Amount>250.50</Amount>"));
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"E" + N(sheet)});
}

TEST_P(DbQbUpload, ASheetWithAFailedLineIsNotSentAndNotRecorded) {
    MakeHost();
    int sheet = AddExpense(5, u"Trip", {u"10", u"20"});
    // Moves the line of 20 to Lodging, which the company file has no account for, while the line
    // of 10 stays valid.
    Sql(u"UPDATE ExpenseEntry SET ExpenseTypeId = (SELECT MIN(Id) FROM ExpenseType WHERE Name = "
        u"'Lodging') WHERE ExpenseId = " +
        N(sheet) + u" AND Amount = 20");
    Upload(false, true, false);
    // The valid line is held back too: a bill for half a sheet could not be completed later,
    // because the status row covers the whole sheet.
    EXPECT_TRUE(Sent(u"BillAddRq").empty());
    // One failure is counted although the sheet has two lines, both of which show in the bill line
    // number reported below.
    EXPECT_EQ(counters[3], 1);
    EXPECT_EQ(host->variables[u"EXPVBFailAccount0"], u"Lodging");
    EXPECT_EQ(host->variables[u"EXPVBFailBillLines0"], u"2");
    EXPECT_TRUE(StatusRows().empty());

    // Once QuickBooks knows the account, the whole sheet goes once.
    file.Add(u"Account", u"Lodging");
    // The sheet left no status row, so it is picked up again and now passes with both lines.
    Upload(false, true, false);
    ASSERT_EQ(Sent(u"BillAddRq").size(), 1u);
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"E" + N(sheet)});
}

TEST_P(DbQbUpload, TimeOffBecomesTimeTrackingWithoutCustomer) {
    MakeHost();
    int entry = AddTimeOff(5, u"2026-03-12", u"8");
    Upload(false, false, true);
    ASSERT_EQ(Sent(u"TimeTrackingAddRq").size(), 1u);
    const std::u16string& sent = Sent(u"TimeTrackingAddRq")[0];
    // The minutes are written even when they are zero.
    EXPECT_TRUE(Contains(sent, u"<Duration>PT8H0M</Duration>"));
    EXPECT_TRUE(Contains(sent, u"<IsBillable>false</IsBillable>"));
    EXPECT_FALSE(Contains(sent, u"CustomerRef"));
    // The item is created during the upload and named Vacation, with no project in its name.
    ASSERT_NE(file.Find(u"ItemService", u"Vacation"), nullptr);
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"O" + N(entry)});
}

TEST_P(DbQbUpload, ClientZeroSelectsTheEntriesWithoutAClient) {
    MakeHost();
    clientId = 0;
    AddHours(5, u"2026-03-10", u"1");
    // The last argument 0 stores a NULL client. The entry before it belongs to client 700 and must
    // be left out.
    int without = AddHours(5, u"2026-03-11", u"0.5", 0);
    Upload(true, false, false);
    ASSERT_EQ(Sent(u"TimeTrackingAddRq").size(), 1u);
    // An entry without a client still gets a job, under a customer with this placeholder name.
    EXPECT_NE(file.Find(u"Customer", u"< None >:Apollo"), nullptr);
    EXPECT_EQ(StatusRows(), std::vector<std::u16string>{u"T" + N(without)});
}

TEST_P(DbQbUpload, RecordingTheSameLineTwiceKeepsOneRow) {
    // A null reference for the two kinds of id that don't apply; a status row names its entry in
    // one of the three columns.
    VSQLDatum none = VSQLReference(SQL_NULLABLE);
    VSQLDatum first = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 1, 8, 0, 0));
    VSQLDatum later = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 2, 8, 0, 0));
    RecordExportStatus(*db, VSQLReference::VSQLReferenceFromValue(7), none, none, first);
    RecordExportStatus(*db, VSQLReference::VSQLReferenceFromValue(7), none, none, later);
    VSQLRowSet status(db, u"QuickBooks_ExportStatus");
    status.Select();
    ASSERT_EQ(status.GetRowCount(), 1);
    // Day 2 is the later time, so the second call updated the existing row instead of adding one
    // or being ignored.
    EXPECT_EQ(status.GetRow(0).GetField(u"ExportedOn").ValueDate().day, 2);
}

TEST_P(DbQbUpload, ANewCustomerTakesTheMappedAddressFields) {
    // FindOrAddCustomer is called directly here, so the test opens the bridge scope and the
    // connection itself, in the same order as Upload.
    QbFakeBridgeScope scope(file);
    VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
    connection.Connect(u"", u"co.qbw");
    // 40 characters, longer than the city field takes, to show the cut.
    Sql(u"UPDATE Unit SET Info4 = '" + std::u16string(40, u'c') + u"' WHERE Id = 700");
    VStringPairSet cache, mapping;
    // Each pair maps an address field to the number of the client's Info column: BADDR1 with 3
    // takes Info3, Main Street 1, as the first line of the billing address, and SCITY with 4 takes
    // Info4 as the shipping city.
    mapping.Insert(u"BADDR1", u"3");
    mapping.Insert(u"SCITY", u"4");
    mapping.Insert(u"PHONE1", u"5"); // null: left out
    FindOrAddCustomer(connection, *db, VSQLReference::VSQLReferenceFromValue(700), u"Acme Corp",
                      cache, mapping);
    ASSERT_NE(file.Find(u"Customer", u"Acme Corp"), nullptr);
    // The whole content is compared, so an extra element would fail as well. The city is cut from
    // 40 to 31 characters, and the phone, whose Info5 is null, leaves no empty element.
    EXPECT_EQ(file.Find(u"Customer", u"Acme Corp")->content,
              u"<CustomerAdd><Name>Acme Corp</Name><BillAddress><Addr1>Main Street 1</Addr1>"
              u"</BillAddress><ShipAddress><City>" +
                  std::u16string(31, u'c') + u"</City></ShipAddress></CustomerAdd>");
}

INSTANTIATE_PRODUCTS(DbQbUpload);

} // namespace
