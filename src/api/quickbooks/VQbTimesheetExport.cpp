/*
 * Routes each timesheet entry by employee type and upload mode. Entries of vendor types become
 * bill lines and, when invoicing is on, invoice lines as well; the others become either an invoice
 * line or a time tracking record that is sent at once. Bill and invoice lines only collect in the
 * context, each with its entry id. The options read at the start decide which name of a row serves
 * as the item and which debit account a vendor type uses. A failed row is reported under a prefix
 * for its route, and the next row goes on.
 */
#include "api/quickbooks/IQbExportHost.h"
#include "api/quickbooks/VQbExportRows.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksExportContext.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "base/VException.h"
#include "base/VTsException.h"
#include "base/VXmlDocument.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <map>

using namespace QbExportRows;

namespace {

// The values are positions in the table of posted names in ExportTimesheets, so the two have to
// keep the same order.
enum ItemMapping { kProject = 0, kTask = 1, kProjectTask = 2, kRole = 3 };

struct VQBTimesheetOptions {
    int ItemMapping = kProject;
    Vantrel::String ServiceItemAccount;
    // A type without an entry has no usable account, and AddTimesheetBillLine refuses its rows.
    std::map<int, Vantrel::String> DebitAccounts; // employee type id -> account list id
};

Vantrel::String ClientName(const Row& row) {
    return row.GetField(u"ClientId").IsNull() ? Vantrel::String(u"< None >")
                                              : Cut(Text(row, u"ClientName"), 41);
}

// The name of the row's item or job under the mapping; roles without a row fall back to
// "Billable" or "Non-Billable", which are never cut.
Vantrel::String MappedName(const Row& row, int mapping, bool& constant) {
    // Set on each call, so the caller's earlier value does not matter. It turns true only for the
    // two fixed names.
    constant = false;
    switch (mapping) {
    case kProject:
        return Text(row, u"ProjectName");
    case kTask:
        return Text(row, u"TaskName");
    case kProjectTask:
        return Text(row, u"HTaskName");
    default:
        // Under the role mapping, a row without a role and with Billable 0 is named
        // "Non-Billable", and with any other number "Billable".
        if (row.GetField(u"ProjectRoleId").IsNull()) {
            constant = true;
            return Number(row, u"Billable") != 0 ? u"Billable" : u"Non-Billable";
        }
        return Text(row, u"ProjectRoleName");
    }
}

// Finds the debit account of each employee type. The user preference picks one of the fields Info1
// to Info5, and that field of the type holds the account's full name. A preference outside 1 to 5,
// or a field that is not enabled, leaves the map empty.
void LoadDebitAccounts(IQbExportHost& host, VQuickBooksConnection& connection,
                       std::map<int, Vantrel::String>& accounts) {
    int n = host.GetUserPreference(u"QuickBooks.VendorDebitAccount").ToInt();
    if (n < 1 || n > 5)
        return;
    // A preference of 3 checks the system preference EmployeeType.EnableInfo3 and then reads the
    // field Info3.
    Vantrel::String field = Vantrel::String(u"Info") + Vantrel::String(n, 10);
    if (host.GetSystemPreference(Vantrel::String(u"EmployeeType.Enable") + field) != u"1")
        return;
    VStringPairSet cache;
    VSQLRowSet types(&host.GetDatabase(), u"EmployeeType");
    types.Select();
    for (int i = 0; i < types.GetRowCount(); ++i) {
        const Row& type = types.GetRow(i);
        if (type.GetField(field).IsNull())
            continue;
        try {
            // The right side is evaluated before the map is touched (C++17), so a lookup that
            // throws leaves no empty entry for the type. AddTimesheetBillLine depends on that,
            // because it tests only whether the type is present.
            accounts[Id(type, u"Id")] = FindListIdByFullName(u"Account", connection, cache,
                                                             type.GetField(field).Format().Trim());
        } catch (const VQbBridgeLost&) {
            throw;
        } catch (const VException&) {
            // An account QuickBooks does not know leaves the type without one.
        }
    }
}

// Writes the five variables of one failed row; the prefix TSTFail with n = 0 gives TSTFailUser0,
// TSTFailDate0 and so on. The customer is passed in because the routes build its text differently.
void Report(IQbExportHost& host, const char16_t* prefix, int n, const Row& row,
            const Vantrel::String& customer, const Vantrel::String& reason) {
    Vantrel::String p(prefix);
    host.SetVariable(Numbered((p + u"User").GetText(), n), EmployeeName(row));
    host.SetVariable(Numbered((p + u"Date").GetText(), n),
                     host.FormatUserDate(row.GetField(u"EntryDate")));
    host.SetVariable(Numbered((p + u"Duration").GetText(), n), Text(row, u"Duration"));
    host.SetVariable(Numbered((p + u"Customer").GetText(), n), customer);
    host.SetVariable(Numbered((p + u"Reason").GetText(), n), reason);
}

// Sends the row at once as a time tracking record, and returns false once it has been reported as
// failed. The mapping decides only the service item; the job is the row's project under any
// mapping.
bool AddTimeTracking(IQbExportHost& host, VQuickBooksConnection& connection, const Row& row,
                     VQuickBooksExportContext& context, const VQBTimesheetOptions& options) {
    bool constant = false;
    Vantrel::String itemName = MappedName(row, options.ItemMapping, constant);
    // The two fixed names are used as they are; names from the row have their segments limited
    // first.
    if (!constant)
        itemName = LimitNameSegments(itemName, 30);
    Vantrel::String jobName = Cut(Text(row, u"ProjectName"), 41);
    Vantrel::String clientName = ClientName(row);
    // The names are worked out before the try because the report in the handler needs them.
    try {
        // Comes before the customer and item lookups, which may add entries to QuickBooks, so a
        // row with an unknown employee adds neither.
        Vantrel::String employee = FindEmployeeListId(
            Text(row, u"LastName"), Text(row, u"FirstName"), connection, context.EmployeeCache);
        Vantrel::String customer =
            FindOrAddJob(connection, host.GetDatabase(), context.CustomerCache, clientName, jobName,
                         row.GetField(u"ClientId"), context.MappedFields);
        Vantrel::String item = FindOrAddServiceItem(connection, context.ItemCache, itemName,
                                                    options.ServiceItemAccount);
        VXmlDocument document;
        BeginQbXmlAdd(document, u"TimeTracking", false);
        document.AddElement(u"TxnDate", row.GetField(u"EntryDate").Format(u"%Y-%m-%d").GetText());
        AddListRef(document, u"EntityRef", employee);
        AddListRef(document, u"CustomerRef", customer);
        AddListRef(document, u"ItemServiceRef", item);
        document.AddElement(u"Duration", QbDuration(Number(row, u"Duration")).GetText());
        document.AddElement(u"Notes", Cut(Text(row, u"Comments"), 4095).GetText());
        document.AddElement(u"IsBillable", Number(row, u"Billable") != 0 ? u"true" : u"false");
        // Only the first id is filled, the one for timesheet entries.
        context.SendTransaction(host, connection, document, u"TimeTracking",
                                {{Id(row, u"TimesheetEntryId"), 0, 0}});
    } catch (const VQbBridgeLost&) {
        throw;
    } catch (const VException& e) {
        Report(host, u"TSTFail", context.TSFailedRowsTime++, row, clientName + u":" + jobName,
               e.GetMessage());
        return false;
    }
    // Stands outside the try because QuickBooks has already taken the record. An exception from
    // here goes to the caller and is not reported as a refused row.
    context.RecordTimesheetEntry(host, Id(row, u"TimesheetEntryId"));
    return true;
}

// Adds the row to the vendor's bill in the context, with the employee's name used to find the
// vendor. Nothing is sent or recorded as exported here.
bool AddTimesheetBillLine(IQbExportHost& host, VQuickBooksConnection& connection, const Row& row,
                          VQuickBooksExportContext& context, const VQBTimesheetOptions& options) {
    bool constant = false;
    // The mapped name serves twice: as the job under the client and as the item name of the line.
    // Under the task mapping, the job is therefore the task's name, where AddTimeTracking would
    // use the project's.
    Vantrel::String jobName = Cut(MappedName(row, options.ItemMapping, constant), 41);
    Vantrel::String clientName = ClientName(row);
    try {
        Vantrel::String employeeName = EmployeeName(row);
        Vantrel::String customer =
            FindOrAddJob(connection, host.GetDatabase(), context.CustomerCache, clientName, jobName,
                         row.GetField(u"ClientId"), context.MappedFields);
        Vantrel::String vendor = FindOrAddVendor(connection, context.VendorCache, employeeName);
        // The type is missing here when LoadDebitAccounts found no account for it, or when the
        // feature is switched off as a whole.
        auto account = options.DebitAccounts.find(Id(row, u"EmployeeTypeId"));
        if (account == options.DebitAccounts.end())
            throw VTsHardException(555, u"Vendor debit account doesn't exist.");
        VQBBillLine line;
        line.accountListId = account->second;
        line.amount = Number(row, u"HomeBillingAmount");
        line.memo = Text(row, u"Comments");
        line.customerListId = customer;
        line.itemName = jobName;
        line.duration = Number(row, u"Duration");
        line.timesheetEntryId = Id(row, u"TimesheetEntryId");
        // The bill is asked for only after the lookups and the account test have passed, so a
        // refused row leaves no bill without lines.
        context.BillOf(host, vendor, employeeName).lines.push_back(line);
    } catch (const VQbBridgeLost&) {
        throw;
    } catch (const VException& e) {
        Report(host, u"TSVBFail", context.TSFailedRowsVendorBill++, row,
               clientName + u":" + jobName, e.GetMessage());
        return false;
    }
    return true;
}

// Adds the row to the invoice of its client. The customer is the client itself, without a job, so
// the work is told apart by the item, which follows the mapping.
bool AddTimesheetInvoiceLine(IQbExportHost& host, VQuickBooksConnection& connection, const Row& row,
                             VQuickBooksExportContext& context,
                             const VQBTimesheetOptions& options) {
    bool constant = false;
    Vantrel::String itemName = Cut(MappedName(row, options.ItemMapping, constant), 41);
    Vantrel::String clientName = ClientName(row);
    try {
        Vantrel::String customer =
            FindOrAddCustomer(connection, host.GetDatabase(), row.GetField(u"ClientId"), clientName,
                              context.CustomerCache, context.MappedFields);
        Vantrel::String item = FindOrAddServiceItem(connection, context.ItemCache, itemName,
                                                    options.ServiceItemAccount);
        VQBInvoiceLine line;
        line.itemListId = item;
        line.descriptionItem = itemName;
        line.amount = Number(row, u"HomeBillingAmount");
        line.serviceDate = row.GetField(u"EntryDate").ValueDate();
        line.timesheetEntryId = Id(row, u"TimesheetEntryId");
        line.employeeName = EmployeeName(row);
        // The hours go in as the quantity beside the full amount, so the line carries both and no
        // rate is worked out here.
        line.quantity = Number(row, u"Duration");
        line.itemName = itemName;
        // Asked for last, after both lookups, so a row that fails in them adds neither an invoice
        // nor a line.
        context.InvoiceOf(customer).lines.push_back(line);
    } catch (const VQbBridgeLost&) {
        throw;
    } catch (const VException& e) {
        Report(host, u"TSCIFail", context.TSFailedRowsClientInvoice++, row,
               clientName + u":" + itemName, e.GetMessage());
        return false;
    }
    return true;
}

} // namespace

void ExportTimesheets(IQbExportHost& host, VQuickBooksConnection& connection,
                      VQuickBooksExportContext& context) {
    VQBTimesheetOptions options;
    Vantrel::String account, mapping;
    if (!host.GetField(u"tsqbaccount", account) || account.Trim().IsEmpty() ||
        !host.GetField(u"tsmap", mapping))
        ThrowMissingQuickBooksParameters();
    options.ServiceItemAccount = account.Trim();
    // The index of the matching name becomes the mapping: "tsmaptask" is at position 1, which is
    // kTask. Case and surrounding blanks do not matter.
    const char16_t* mappings[] = {u"tsmapproject", u"tsmaptask", u"tsmapprojecttask", u"tsmaprole"};
    // Replaces the default of kProject, so that an unknown name is refused below and not taken as
    // the project mapping.
    options.ItemMapping = -1;
    for (int i = 0; i < 4; ++i)
        if (mapping.Trim().CompareIgnoringCase(Vantrel::String(mappings[i])) == 0)
            options.ItemMapping = i;
    if (options.ItemMapping < 0)
        ThrowMissingQuickBooksParameters();
    // Loaded once before the rows, since each vendor row needs the account of its type.
    LoadDebitAccounts(host, connection, options.DebitAccounts);

    ForEachRow(host.GetDatabase(), u"QuickBooks_TimesheetExport",
               UploadFilter(context, u"EntryDate", true), {u"EntryDate", u"TimesheetEntryId"},
               [&](const Row& row) {
                   if (context.VendorEmployeeTypes.count(Id(row, u"EmployeeTypeId"))) {
                       // The bill line comes first, and the invoice line is added only when it
                       // succeeded. A row refused for the vendor's bill is therefore not charged
                       // to the client either.
                       if (AddTimesheetBillLine(host, connection, row, context, options) &&
                           context.UploadAsInvoice == 1)
                           AddTimesheetInvoiceLine(host, connection, row, context, options);
                   } else if (context.UploadAsInvoice == 1) {
                       // With invoicing on, the entry goes onto the invoice in place of a time
                       // tracking record, not in addition to one.
                       AddTimesheetInvoiceLine(host, connection, row, context, options);
                   } else {
                       AddTimeTracking(host, connection, row, context, options);
                   }
               });
}
