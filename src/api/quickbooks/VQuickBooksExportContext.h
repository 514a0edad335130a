// The state of one QuickBooks upload: its options and filters, the vendor bills and customer
// invoices collected while the exports run, the caches of QuickBooks names, and the failure
// counters that number the reports. Every request QuickBooks accepts is recorded in
// QuickBooks_ExportStatus at once, so that an upload that stops half-way, or a later one, never
// sends the same work twice. Before a transaction is sent its entries get a status row marked
// in flight (kQbInFlight as ExportedOn): QuickBooks's answer completes it (accepted) or removes
// it (refused); a bridge lost before it answered leaves it, so that later uploads, which take
// the entry as exported, do not send it a second time.
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"
#include "data/VSQLDatum.h"
#include "data/sql_date.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class IQbExportHost;
class VQuickBooksConnection;
class VXmlDocument;

// One entry that a transaction carries; exactly one of the ids is not 0.
struct VQBEntryRef {
    int timesheetEntryId = 0;
    int expenseId = 0;
    int timeOffEntryId = 0;
};

struct VQBBillLine {
    Vantrel::String accountListId;
    double amount = 0;
    Vantrel::String memo;
    Vantrel::String customerListId;
    Vantrel::String itemName; // timesheet rows: the job name of the item mapping
    std::optional<double> duration;
    int timesheetEntryId = 0; // 0: none
    int expenseId = 0;        // 0: none
};

struct VQBBill {
    std::vector<VQBBillLine> lines;
    Vantrel::String vendorListId;
    sql_date billDate;
    Vantrel::String apAccountListId;
    Vantrel::String vendorName;
};

struct VQBInvoiceLine {
    Vantrel::String itemListId;
    Vantrel::String descriptionItem;
    double amount = 0;
    sql_date serviceDate;
    int timesheetEntryId = 0;
    int expenseId = 0;
    Vantrel::String employeeName;
    std::optional<double> quantity;
    Vantrel::String itemName;
};

struct VQBInvoice {
    std::vector<VQBInvoiceLine> lines;
    Vantrel::String customerListId;
    sql_date invoiceDate;
};

class VQuickBooksExportContext {
public:
    VQuickBooksExportContext();

    int QBXML2 = 0;
    sql_datetime ExportedOn;
    std::set<int> FailedTimesheetEntries;
    std::set<int> FailedExpenses;
    std::vector<int> ExportedTimesheetEntries;
    std::vector<int> ExportedExpenses;
    std::vector<int> ExportedTimeOffEntries;
    int ClientId = -1;  // -1: every client; 0: entries without a client
    int ProjectId = -1; // -1: every project
    VSQLDatum StartDate;
    VSQLDatum EndDate;
    int ExportAll = 0;
    int UploadAsInvoice = 0;
    int IncludeExpenses = 0;
    std::set<int> VendorEmployeeTypes;
    std::map<Vantrel::String, VQBBill> Bills;       // by vendor list id, ignoring case
    std::map<Vantrel::String, VQBInvoice> Invoices; // by customer list id, ignoring case
    VStringPairSet EmployeeCache;
    VStringPairSet CustomerCache;
    VStringPairSet ItemCache;
    VStringPairSet VendorCache;
    VStringPairSet AccountCache;
    VStringPairSet MappedFields;
    int TSFailedRowsTime = 0;
    int TSFailedRowsVendorBill = 0;
    int TSFailedRowsClientInvoice = 0;
    int EXPFailedRowsVendorBill = 0;
    int EXPFailedRowsClientInvoice = 0;
    int TOFailedRowsTime = 0;
    // Entries of a transaction that the bridge carried off without an answer, in this upload.
    int UnansweredEntries = 0;

    // The bill of the vendor, made (dated with the upload, on the user's vendor credit account)
    // when there is none yet.
    VQBBill& BillOf(IQbExportHost& host, const Vantrel::String& vendorListId,
                    const Vantrel::String& vendorName);
    VQBInvoice& InvoiceOf(const Vantrel::String& customerListId);
    // The upload's time as the value of ExportedOn.
    VSQLDatum ExportedOnValue() const;
    // Records the accepted line in QuickBooks_ExportStatus and lists it as exported.
    void RecordTimesheetEntry(IQbExportHost& host, int id);
    void RecordExpense(IQbExportHost& host, int id);
    void RecordTimeOffEntry(IQbExportHost& host, int id);
    // The number of entries that earlier uploads left in flight.
    int CountInFlight(IQbExportHost& host) const;
    // Sends the add request of the transaction (name: "Bill", "Invoice", "TimeTracking") and
    // checks QuickBooks's answer, with the entries in flight meanwhile (see above). A refusal
    // passes on as the check throws it; a lost bridge as VQbBridgeLost, the entries counted as
    // unanswered.
    void SendTransaction(IQbExportHost& host, VQuickBooksConnection& connection,
                         VXmlDocument& document, const char16_t* name,
                         const std::vector<VQBEntryRef>& entries);
};

// The ExportedOn of a status row in flight; no upload runs at that time.
extern const sql_datetime kQbInFlight;

// Sends the collected bills, then the collected invoices; failures are reported, never thrown,
// but for a lost bridge (VQbBridgeLost), which ends the upload.
void SendBills(IQbExportHost& host, VQuickBooksConnection& connection,
               VQuickBooksExportContext& context);
void SendInvoices(IQbExportHost& host, VQuickBooksConnection& connection,
                  VQuickBooksExportContext& context);
// The mapped customer fields of the user preferences QuickBooks.NumMappedFields and
// QuickBooks.MappedField<i> ("number,KEY").
void LoadMappedFields(IQbExportHost& host, VStringPairSet& mappedFields);

// The three exports. Each reads its posted options and throws 555 when they are missing; a
// lost bridge passes on as VQbBridgeLost, whatever the export was doing.
void ExportTimesheets(IQbExportHost& host, VQuickBooksConnection& connection,
                      VQuickBooksExportContext& context);
void ExportExpenses(IQbExportHost& host, VQuickBooksConnection& connection,
                    VQuickBooksExportContext& context);
void ExportTimeOff(IQbExportHost& host, VQuickBooksConnection& connection,
                   VQuickBooksExportContext& context);

// Every colon-separated segment of the name cut to at most limit characters.
Vantrel::String LimitNameSegments(const Vantrel::String& name, unsigned int limit);
// "PT<h>H<m>M" of a number of hours, minutes truncated toward zero.
Vantrel::String QbDuration(double hours);
