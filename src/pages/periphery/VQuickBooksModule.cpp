/*
 * Answers the quickbooks page by picking one of two jobs from the posted function name, ignoring
 * case. Both jobs read the request through a small adapter that the export code also uses, get a
 * bridge factory, connect to the company file and leave their results as page variables. Linking
 * with issetup stores the server and file as user preferences, and a later upload reads them from
 * there. Exceptions caught in either job become _error on the host's error page, while success
 * returns an empty page name.
 */
#include "pages/periphery/VQuickBooksModule.h"

#include "api/quickbooks/IQbExportHost.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksExportContext.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VIniFile.h"
#include "base/VTsException.h"
#include "data/VSQLDatum.h"
#include "pages/host/IAdminModuleHost.h"
#include "platform/HttpAccountingBridge.h"

#include <memory>
#include <set>

using Vantrel::String;

namespace VQuickBooksModule {

namespace {

constexpr char16_t kApplicationName[] = u"Vantrel Orvane";

// Lets the export code work against the page without knowing the module host. It holds only a
// reference, so the host must outlive it; QuickBooks creates one on the stack for each request.
class PageHost : public IQbExportHost {
public:
    explicit PageHost(IAdminModuleHost& host) : m_host(host) {}

    // Leaves value untouched when the field was not posted, so callers must look at the result to
    // tell a missing field from an empty one.
    bool GetField(const char16_t* name, String& value) override {
        const String* posted = m_host.GetFormValue(name);
        if (!posted)
            return false;
        value = *posted;
        return true;
    }
    void SetVariable(const String& name, const String& value) override {
        m_host.SetVariable(name, value);
    }
    String FormatUserDate(const VSQLDatum& date) override {
        VUserContext* user = m_host.GetUserContext();
        return user ? date.FormatWithProvider(*user) : date.Format();
    }
    // Without a user the answer is empty, which callers cannot tell from a preference that is
    // empty; both jobs then stop at their check for an empty file.
    String GetUserPreference(const String& name) override {
        VUserContext* user = m_host.GetUserContext();
        return user ? user->GetPreference(name) : String();
    }
    String GetSystemPreference(const String& name) override {
        return m_host.GetSystemContext()->GetSystemPreference(GetDatabase(), name.GetText());
    }
    // The host must have a database by the time this is called, since the pointer is dereferenced
    // unchecked.
    ISQLDatabase& GetDatabase() override { return *m_host.GetDatabase(); }

private:
    IAdminModuleHost& m_host;
};

// The bridge factory: a test's, else the HTTP peers the ini allows.
class BridgeFactory {
public:
    BridgeFactory() {
        m_factory = Vantrel::Platform::GetAccountingBridgeOverride();
        // With an override in place the ini is not read and m_http stays empty.
        if (m_factory)
            return;
        VIniFile ini(nullptr, nullptr);
        String peers = ini.GetString(u"QUICKBOOKS", u"BRIDGEPEERS", u"");
        m_http = std::make_unique<Vantrel::Platform::HttpAccountingBridgeFactory>(
            Vantrel::Platform::ParseBridgePeers(Vantrel::WideToUtf8(peers).GetText()));
        m_factory = m_http.get();
    }
    Vantrel::Platform::AccountingBridgeFactory& Get() { return *m_factory; }

private:
    // Owns the factory made from the ini; m_factory points either to it or to the override, which
    // this class does not own.
    std::unique_ptr<Vantrel::Platform::HttpAccountingBridgeFactory> m_http;
    Vantrel::Platform::AccountingBridgeFactory* m_factory = nullptr;
};

// A posted yes/no: false when not posted or not a yes/no value.
bool PostedFlag(IQbExportHost& host, const char16_t* name, bool* posted = nullptr) {
    String value;
    bool present = host.GetField(name, value);
    // Set before the value is parsed, so a field posted with unreadable text counts as posted
    // although the flag is false. Upload relies on this to refuse only flags that are absent.
    if (posted)
        *posted = present;
    if (!present)
        return false;
    try {
        VSQLDatum bit = VSQLBit(SQL_NULLABLE);
        bit.FromText(value.Trim().GetText());
        return !bit.IsNull() && bit.ValueBit() != 0;
    } catch (const VException&) {
        return false;
    }
}

String Fail(IAdminModuleHost& host, const VException& failure) {
    host.SetVariable(u"_error", failure.GetMessage());
    return host.GetErrorPage();
}

// Like Fail, but also names the field at fault, for input that is refused before any connection is
// tried.
String FieldError(IAdminModuleHost& host, const char16_t* field, const char16_t* message) {
    host.SetVariable(u"_error", message);
    host.SetVariable(u"_errorfield", field);
    return host.GetErrorPage();
}

// With issetup the server and file come from the form and are stored once they work; otherwise the
// stored pair is used. The versions are set in both cases, the account and employee lists only
// when asked for.
String AttemptLink(IAdminModuleHost& host, PageHost& page) {
    bool issetup = PostedFlag(page, u"issetup");
    bool wantAccounts = PostedFlag(page, u"wantaccounts");
    bool wantUsers = PostedFlag(page, u"wantusers");
    String server, file;
    if (issetup) {
        // Comes before the checks so that the refusals below also return with the form echoed.
        host.EchoPostedForm();
        // The server only has to be posted and may be blank, whereas the file must hold more than
        // blanks.
        if (!page.GetField(u"Quickbooks.ServerName", server))
            return FieldError(host, u"Quickbooks.ServerName", u"QuickBooks server not specified.");
        server = server.Trim();
        if (!page.GetField(u"Quickbooks.FilePath", file) || file.Trim().IsEmpty())
            return FieldError(host, u"Quickbooks.FilePath", u"QuickBooks file name not specified.");
        file = file.Trim();
    } else {
        server = page.GetUserPreference(u"QuickBooks.ServerName");
        file = page.GetUserPreference(u"QuickBooks.FilePath");
        // No file has been stored for this user, so there is nothing to connect to; the error page
        // is returned without an _error text.
        if (file.IsEmpty())
            return host.GetErrorPage();
    }
    try {
        BridgeFactory factory;
        VQuickBooksConnection connection(factory.Get(), String(), kApplicationName);
        connection.Connect(server, file);
        // Reached only when Connect did not throw, so a pair that fails to connect never replaces
        // the stored one.
        if (issetup) {
            VUserContext* user = host.GetUserContext();
            user->SetPreference(u"QuickBooks.ServerName", server);
            user->SetPreference(u"QuickBooks.FilePath", file);
        }
        std::vector<String> versions;
        GetSupportedQbXmlVersions(versions, connection);
        // One variable for each version, with the version in its name: "2.0" sets QBXMLVersion2.0
        // to 1.
        for (const String& version : versions)
            host.SetVariable(String(u"QBXMLVersion") + version, u"1");
        if (wantAccounts) {
            std::vector<VQbListEntry> accounts;
            GetAccountList(accounts, connection);
            // Numbering starts at 0, so two accounts give QBAccountId0 and QBAccountId1 with
            // QBAccountCount 2. An empty list still sets the count, to 0.
            for (size_t i = 0; i < accounts.size(); ++i) {
                String n(static_cast<unsigned>(i), 10);
                host.SetVariable(u"QBAccountId" + n, accounts[i].listId);
                host.SetVariable(u"QBAccountName" + n, accounts[i].name);
                host.SetVariable(u"QBAccountType" + n, accounts[i].type);
            }
            host.SetVariable(u"QBAccountCount", String(static_cast<unsigned>(accounts.size()), 10));
        }
        if (wantUsers) {
            std::vector<VQbListEntry> employees;
            GetEmployeeList(employees, connection);
            for (size_t i = 0; i < employees.size(); ++i) {
                String n(static_cast<unsigned>(i), 10);
                host.SetVariable(u"QBUserId" + n, employees[i].listId);
                host.SetVariable(u"QBUserName" + n, employees[i].name);
            }
            host.SetVariable(u"QBUserCount", String(static_cast<unsigned>(employees.size()), 10));
        }
    } catch (const VException& e) {
        // Variables and preferences set before the throw are not taken back here: if reading the
        // accounts fails, the versions and the newly stored server and file remain.
        return Fail(host, e);
    }
    return String();
}

// The six failure counters, what QuickBooks accepted and what it left unanswered: after a
// finished upload, and after one that stopped half-way, so that the page tells what happened.
void SetUploadCounts(IAdminModuleHost& host, const VQuickBooksExportContext& context) {
    // A sheet is listed once per line of a vendor's bill, an entry once per bill and invoice.
    auto distinct = [](const std::vector<int>& ids) {
        // The set drops repeats, so the ids 7, 7 and 9 count as 2.
        return static_cast<int>(std::set<int>(ids.begin(), ids.end()).size());
    };
    // Order matters: the six failure counters must stay first, because the total below adds up
    // entries 0 to 5 by position. A new failure counter belongs among them, with the loop bound
    // raised to match.
    const std::pair<const char16_t*, int> counters[] = {
        {u"TSFailedRowsTime", context.TSFailedRowsTime},
        {u"TSFailedRowsVendorBill", context.TSFailedRowsVendorBill},
        {u"TSFailedRowsClientInvoice", context.TSFailedRowsClientInvoice},
        {u"EXPFailedRowsVendorBill", context.EXPFailedRowsVendorBill},
        {u"EXPFailedRowsClientInvoice", context.EXPFailedRowsClientInvoice},
        {u"TOFailedRowsTime", context.TOFailedRowsTime},
        {u"QBSentTimesheetEntries", distinct(context.ExportedTimesheetEntries)},
        {u"QBSentExpenses", distinct(context.ExportedExpenses)},
        {u"QBSentTimeOffEntries", distinct(context.ExportedTimeOffEntries)}};
    int failed = 0;
    for (const auto& [name, count] : counters)
        host.SetVariable(name, String(count, 10));
    if (context.UnansweredEntries > 0)
        host.SetVariable(u"QBUnanswered", String(context.UnansweredEntries, 10));
    for (int i = 0; i < 6; ++i)
        failed += counters[i].second;
    // The total appears only when something failed: 2 failed time rows and 1 failed vendor bill
    // row give QBFailedRows 3, while a run without failures leaves the variable unset.
    if (failed > 0)
        host.SetVariable(u"QBFailedRows", String(failed, 10));
}

// Works in a fixed order: read and check the request, load the user's preferences, connect,
// collect the chosen kinds of work, then send bills and invoices. The context carries settings,
// collected work and counters through all of these steps, and lives outside the try so the catch
// can still report its counts.
String Upload(IAdminModuleHost& host, PageHost& page) {
    VQuickBooksExportContext context;
    // Turns true once the connection is up and the versions are known. A failure before that shows
    // only its message, without a row of zero counts.
    bool started = false;
    try {
        bool posted[4] = {};
        bool timesheets = PostedFlag(page, u"updateTimesheet", &posted[0]);
        bool expenses = PostedFlag(page, u"updateExpense", &posted[1]);
        bool timeOff = PostedFlag(page, u"updateTimeOff", &posted[2]);
        context.ExportAll = PostedFlag(page, u"ExportAll", &posted[3]) ? 1 : 0;
        String start, end, client, project;
        // All four flags must be posted, even those that are off, and so must the dates and both
        // ids; a form lacking one is refused before anything is sent.
        if (!posted[0] || !posted[1] || !posted[2] || !posted[3] ||
            !page.GetField(u"startdate", start) || !page.GetField(u"enddate", end) ||
            !page.GetField(u"clientid", client) || !page.GetField(u"projectid", project))
            ThrowMissingQuickBooksParameters();
        // A date or number that cannot be parsed is reported the same way as a missing field.
        // Dates are read with the user's own settings.
        try {
            VUserContext* user = host.GetUserContext();
            context.StartDate = VSQLDate(SQL_NULLABLE);
            context.EndDate = VSQLDate(SQL_NULLABLE);
            context.StartDate.FromTextWithProvider(start.Trim().GetText(), *user);
            context.EndDate.FromTextWithProvider(end.Trim().GetText(), *user);
            VSQLDatum number = VSQLInt(SQL_NULLABLE);
            number.FromText(client.Trim().GetText(), nullptr, 1);
            context.ClientId = static_cast<int32_t>(number.Value());
            number.FromText(project.Trim().GetText(), nullptr, 1);
            context.ProjectId = static_cast<int32_t>(number.Value());
        } catch (const VException&) {
            ThrowMissingQuickBooksParameters();
        }
        if (context.StartDate.IsNull() || context.EndDate.IsNull())
            ThrowMissingQuickBooksParameters();
        ParseNumberList(page.GetUserPreference(u"QuickBooks.VendorEmployeeTypes").GetText(),
                        context.VendorEmployeeTypes);
        // Only the text "Client Invoice", in any case, selects invoices; an empty or different
        // preference gives 0.
        context.UploadAsInvoice = page.GetUserPreference(u"QuickBooks.UploadTimeAs")
                                              .CompareIgnoringCase(String(u"Client Invoice")) == 0
                                      ? 1
                                      : 0;
        {
            VSQLDatum bit = VSQLBit(SQL_NULLABLE);
            String include = page.GetUserPreference(u"QuickBooks.IncludeExpenses").Trim();
            // A preference that is not a yes/no value must not stop the upload, so the exception
            // ends here. An empty one is not parsed at all and counts as no.
            try {
                if (!include.IsEmpty())
                    bit.FromText(include.GetText());
            } catch (const VException&) {
            }
            context.IncludeExpenses = !bit.IsNull() && bit.ValueBit() ? 1 : 0;
        }
        LoadMappedFields(page, context.MappedFields);
        String server = page.GetUserPreference(u"QuickBooks.ServerName");
        String file = page.GetUserPreference(u"QuickBooks.FilePath");
        if (file.IsEmpty())
            return host.GetErrorPage();

        // Declared before the connection, which is built on it, so that it is destroyed after it.
        BridgeFactory factory;
        VQuickBooksConnection connection(factory.Get(), String(), kApplicationName);
        connection.Connect(server, file);
        // Taken once, before any export, so the whole run shares one time.
        context.ExportedOn = sql_datetime::Now();
        std::vector<String> versions;
        GetSupportedQbXmlVersions(versions, connection);
        for (const String& version : versions)
            if (version.CompareIgnoringCase(String(u"2.0")) == 0)
                context.QBXML2 = 1;
        started = true;
        // Counted before this run exports anything, and skipped when everything is to be exported
        // anyway.
        if (!context.ExportAll) {
            int inFlight = context.CountInFlight(page);
            if (inFlight > 0)
                host.SetVariable(u"QBInFlight", String(inFlight, 10));
        }
        if (timesheets)
            ExportTimesheets(page, connection, context);
        if (expenses)
            ExportExpenses(page, connection, context);
        if (timeOff)
            ExportTimeOff(page, connection, context);
        // Must follow the three exports, which fill the context these two calls send from. Both
        // run whichever kinds were chosen.
        SendBills(page, connection, context);
        SendInvoices(page, connection, context);
        SetUploadCounts(host, context);
    } catch (const VException& e) {
        if (started)
            SetUploadCounts(host, context);
        return Fail(host, e);
    }
    return String();
}

} // namespace

String QuickBooks(IAdminModuleHost& host) {
    PageHost page(host);
    String function;
    if (!page.GetField(u"function", function))
        throw VTsRequestException(555, u"Function name not supplied to module 'QuickBooks'.");
    if (function.CompareIgnoringCase(String(u"attemptlink")) == 0)
        return AttemptLink(host, page);
    if (function.CompareIgnoringCase(String(u"upload")) == 0)
        return Upload(host, page);
    // An unknown function name does nothing and returns the empty page; only a missing one throws.
    return String();
}

} // namespace VQuickBooksModule
