/*
 * Gathers the rows of the expense view into sheets and hands each one on when a row with another
 * ExpenseId turns up, or after the last row. A sheet whose employee type is among the vendor types
 * goes onto a bill held in the context; another is sent at once as its own bill. With invoicing
 * and expenses both switched on, its lines also go onto client invoices in the context. Failures
 * become page variables numbered by counters in the context, while a lost bridge ends the export
 * as an exception.
 */
#include "api/quickbooks/IQbExportHost.h"
#include "api/quickbooks/VQbExportRows.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksExportContext.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "base/VException.h"
#include "base/VXmlDocument.h"
#include "data/Row.h"

#include <vector>

using namespace QbExportRows;

namespace {

struct VQBExpenseLine {
    Vantrel::String expenseCode;
    Vantrel::String lineDescription;
    double lineAmount = 0;
    VSQLDatum entryDate;
    VSQLDatum clientId;
    Vantrel::String clientName;
    Vantrel::String projectName;
};

// The sheet being gathered. An empty lines vector means that no sheet is open, whatever the other
// fields still hold from the one before.
struct VQBExpenseSheet {
    int expenseId = 0;
    Vantrel::String description;
    Vantrel::String employeeName;
    sql_date expenseDate;
    int employeeTypeId = 0;
    std::vector<VQBExpenseLine> lines;
};

// Takes the header from the first row of a sheet. Later rows of the same sheet add only lines, so
// a differing header value in them has no effect.
void ReadSheet(const Row& row, VQBExpenseSheet& sheet) {
    sheet.expenseId = Id(row, u"ExpenseId");
    // AddExpenseBill also uses this text as the vendor's name, so sheets whose descriptions agree
    // in their first 41 characters look up the same vendor.
    sheet.description = Cut(Text(row, u"Description"), 41);
    sheet.employeeName = EmployeeName(row);
    sheet.expenseDate = row.GetField(u"ExpenseDate").ValueDate();
    sheet.employeeTypeId = Id(row, u"EmployeeTypeId");
    sheet.lines.clear();
}

VQBExpenseLine ReadLine(const Row& row) {
    VQBExpenseLine line;
    line.expenseCode = Cut(Text(row, u"ExpenseCode"), 41);
    line.lineDescription = Cut(Text(row, u"LineDescription"), 4095);
    line.lineAmount = Number(row, u"LineAmount");
    line.entryDate = row.GetField(u"EntryDate");
    line.clientId = row.GetField(u"ClientId");
    // A null client still gets a name, because the customer lookups and the reports work with the
    // name as well as the id.
    line.clientName =
        line.clientId.IsNull() ? Vantrel::String(u"< None >") : Cut(Text(row, u"ClientName"), 41);
    line.projectName = row.GetField(u"ProjectId").IsNull() ? Vantrel::String()
                                                           : Cut(Text(row, u"ProjectName"), 41);
    return line;
}

// Writes one failed line under names built from prefix, field and number: EXPVBFail with n = 2
// sets EXPVBFailReason2, EXPVBFailId2 and so on. The count of lines is that of the whole sheet,
// and the date is the entry's own.
void ReportLine(IQbExportHost& host, const char16_t* prefix, int n, const VQBExpenseSheet& sheet,
                const VQBExpenseLine& line, const Vantrel::String& reason) {
    Vantrel::String p(prefix);
    host.SetVariable(Numbered((p + u"Reason").GetText(), n), reason);
    host.SetVariable(Numbered((p + u"BillLines").GetText(), n),
                     Vantrel::String(static_cast<unsigned>(sheet.lines.size()), 10));
    host.SetVariable(Numbered((p + u"Id").GetText(), n), Vantrel::String(sheet.expenseId, 10));
    host.SetVariable(Numbered((p + u"BillDate").GetText(), n), host.FormatUserDate(line.entryDate));
    host.SetVariable(Numbered((p + u"Vendor").GetText(), n), sheet.description);
    host.SetVariable(Numbered((p + u"Account").GetText(), n), line.expenseCode);
    host.SetVariable(Numbered((p + u"Amount").GetText(), n), MoneyText(line.lineAmount));
}

// A sheet refused as a whole: its lines, its date and its total.
void ReportSheet(IQbExportHost& host, int n, const VQBExpenseSheet& sheet,
                 const Vantrel::String& reason) {
    double total = 0;
    for (const VQBExpenseLine& line : sheet.lines)
        total += line.lineAmount;
    host.SetVariable(Numbered(u"EXPVBFailReason", n), reason);
    host.SetVariable(Numbered(u"EXPVBFailBillLines", n),
                     Vantrel::String(static_cast<unsigned>(sheet.lines.size()), 10));
    host.SetVariable(Numbered(u"EXPVBFailId", n), Vantrel::String(sheet.expenseId, 10));
    host.SetVariable(Numbered(u"EXPVBFailBillDate", n),
                     host.FormatUserDate(VSQLDate::VSQLDateFromValue(sheet.expenseDate)));
    host.SetVariable(Numbered(u"EXPVBFailVendor", n), sheet.description);
    // The lines may carry different expense codes, so no single account stands for the sheet; the
    // variable is set all the same, to an empty text.
    host.SetVariable(Numbered(u"EXPVBFailAccount", n), Vantrel::String());
    host.SetVariable(Numbered(u"EXPVBFailAmount", n), MoneyText(total));
}

struct LineRefs {
    Vantrel::String customer;
    Vantrel::String account;
};

// Resolves the customer before the account, so a line whose account is unknown has already been
// through FindOrAddJob. Either lookup may throw, and the callers then treat the line as failed.
LineRefs FindLineRefs(IQbExportHost& host, VQuickBooksConnection& connection,
                      VQuickBooksExportContext& context, const VQBExpenseLine& line) {
    LineRefs refs;
    refs.customer =
        FindOrAddJob(connection, host.GetDatabase(), context.CustomerCache, line.clientName,
                     line.projectName, line.clientId, context.MappedFields);
    refs.account =
        FindListIdByFullName(u"Account", connection, context.AccountCache, line.expenseCode);
    return refs;
}

// One bill for the sheet, sent at once. A sheet with a failed line is not sent at all: it stays
// unrecorded, and a later upload sends it whole, once.
void AddExpenseBill(IQbExportHost& host, VQuickBooksConnection& connection,
                    VQuickBooksExportContext& context, const VQBExpenseSheet& sheet,
                    const Vantrel::String& accountFullName) {
    Vantrel::String vendor = FindOrAddVendor(connection, context.VendorCache, sheet.description);
    VXmlDocument document;
    BeginQbXmlAdd(document, u"Bill", context.QBXML2 != 0);
    AddListRef(document, u"VendorRef", vendor);
    // This reference goes by full name, not by ListID, which is why ExportExpenses turns the
    // posted id into a name first.
    if (context.QBXML2) {
        document.AddElement(u"APAccountRef");
        document.AddChildElement(u"FullName", accountFullName.GetText());
    }
    document.AddElement(u"TxnDate", IsoDate(sheet.expenseDate).GetText());
    // The loop goes on after a failed line, so one upload reports each line that fails. Three bad
    // lines use up three report numbers, though they belong to one sheet.
    bool failed = false;
    for (const VQBExpenseLine& line : sheet.lines) {
        try {
            // Both lookups run before ExpenseLineAdd is opened. A line that fails in them leaves
            // no half-written element behind, and the next line starts at the right level.
            LineRefs refs = FindLineRefs(host, connection, context, line);
            document.AddElement(u"ExpenseLineAdd");
            document.EnterElement();
            AddListRef(document, u"AccountRef", refs.account);
            document.AddElement(u"Amount", MoneyText(line.lineAmount).GetText());
            // The vendor of this bill is named by the sheet's description, so the memo is where
            // the employee appears.
            document.AddElement(u"Memo",
                                (sheet.employeeName + u" - " + line.lineDescription).GetText());
            AddListRef(document, u"CustomerRef", refs.customer);
            document.LeaveElement();
        } catch (const VQbBridgeLost&) {
            // This handler has to stand before the one for VException, so that a lost bridge stops
            // the export and is not counted as a refused line.
            throw;
        } catch (const VException& e) {
            ReportLine(host, u"EXPVBFail", context.EXPFailedRowsVendorBill++, sheet, line,
                       e.GetMessage());
            failed = true;
        }
    }
    if (failed) {
        context.FailedExpenses.insert(sheet.expenseId);
        return;
    }
    try {
        // The three ids stand for timesheet entry, expense and time-off entry, in that order, with
        // 0 for those that do not apply.
        context.SendTransaction(host, connection, document, u"Bill", {{0, sheet.expenseId, 0}});
    } catch (const VQbBridgeLost&) {
        throw;
    } catch (const VException& e) {
        // A refusal is the sheet's own: it is reported as failed and the next sheet goes on.
        ReportSheet(host, context.EXPFailedRowsVendorBill++, sheet, e.GetMessage());
        context.FailedExpenses.insert(sheet.expenseId);
        return;
    }
    // Reached only when SendTransaction returned normally; both failure paths above leave the
    // function first.
    context.RecordExpense(host, sheet.expenseId);
}

// Sends nothing itself: the lines wait on the vendor's bill in the context. The vendor is looked
// up by the employee's name here, not by the sheet's description as in AddExpenseBill.
void AddExpenseBillLines(IQbExportHost& host, VQuickBooksConnection& connection,
                         VQuickBooksExportContext& context, const VQBExpenseSheet& sheet) {
    Vantrel::String vendor = FindOrAddVendor(connection, context.VendorCache, sheet.employeeName);
    // The reference is held through the whole loop. That works because nothing in the loop asks
    // the context for another bill.
    VQBBill& bill = context.BillOf(host, vendor, Vantrel::String());
    for (const VQBExpenseLine& line : sheet.lines) {
        try {
            LineRefs refs = FindLineRefs(host, connection, context, line);
            VQBBillLine billLine;
            billLine.accountListId = refs.account;
            billLine.amount = line.lineAmount;
            billLine.memo = line.lineDescription;
            billLine.customerListId = refs.customer;
            // Lines of several sheets can share one bill, and this id is what ties each of them
            // back to its sheet.
            billLine.expenseId = sheet.expenseId;
            bill.lines.push_back(billLine);
        } catch (const VQbBridgeLost&) {
            throw;
        } catch (const VException& e) {
            // Nothing is taken out of bill.lines here. Lines pushed before this failure, and those
            // still to come, are marked only by the sheet's id in FailedExpenses.
            ReportLine(host, u"EXPVBFail", context.EXPFailedRowsVendorBill++, sheet, line,
                       e.GetMessage());
            // The sheet's other lines leave the bill with it (see AddExpenseBill).
            context.FailedExpenses.insert(sheet.expenseId);
        }
    }
}

// Looks in the cache, then asks QuickBooks by full name, and adds the account with the given type
// only when neither knows it. The type plays no part in the search, so an existing account of that
// name is taken whatever its type.
Vantrel::String FindOrAddAccount(VQuickBooksConnection& connection, VStringPairSet& cache,
                                 const Vantrel::String& name, const Vantrel::String& type) {
    // An empty cached id does not count as found and leads to a new query.
    if (Vantrel::String* cached = cache.FindValue(name); cached && !cached->IsEmpty())
        return *cached;
    VXmlDocument document;
    WriteQbXmlEnvelope(document, false);
    BeginQbXmlRequest(document, u"AccountQuery");
    document.AddElement(u"FullName", name.GetText());
    SendQbXmlRequest(document, connection);
    CheckQbXmlResponse(document, u"Account", u"Query");
    Vantrel::String listId;
    // A reply without AccountRet means that no account has the name. An AccountRet without a
    // ListID is an error instead, and since the throw comes before cache.Set, nothing is
    // remembered for the name.
    if (document.FindNextElement(u"AccountRet")) {
        if (!ReadQbXmlChild(document, u"ListID", listId))
            ThrowUnrecognizedQuickBooksResponse();
    } else {
        VXmlDocument content;
        content.AddElement(u"Name", name.GetText());
        content.AddElement(u"AccountType", type.GetText());
        listId = AddListEntry(u"Account", connection, content);
    }
    cache.Set(name, listId);
    return listId;
}

// Puts each line on the invoice of its client. The customer is the client alone, without a job, so
// the project shows only in the item name.
void AddExpenseInvoiceLines(IQbExportHost& host, VQuickBooksConnection& connection,
                            VQuickBooksExportContext& context, const VQBExpenseSheet& sheet) {
    // Looked up once per sheet, ahead of the loop, since the service items of all its lines use
    // this account. After the first sheet the id comes from the cache.
    Vantrel::String account =
        FindOrAddAccount(connection, context.AccountCache, u"Reimbursed Expenses", u"Income");
    for (const VQBExpenseLine& line : sheet.lines) {
        try {
            Vantrel::String customer =
                FindOrAddCustomer(connection, host.GetDatabase(), line.clientId, line.clientName,
                                  context.CustomerCache, context.MappedFields);
            VQBInvoice& invoice = context.InvoiceOf(customer);
            // The suffix takes 4 characters, so 27 for the project keep the name within 31, the
            // longest item name QuickBooks accepts. A project name of 35 characters is cut to 27
            // and ends up as 31; a line without a project gets "-Exp".
            Vantrel::String itemName = Cut(line.projectName, 27) + u"-Exp";
            Vantrel::String item =
                FindOrAddServiceItem(connection, context.ItemCache, itemName, account);
            VQBInvoiceLine invoiceLine;
            invoiceLine.itemListId = item;
            invoiceLine.descriptionItem = line.lineDescription;
            invoiceLine.amount = line.lineAmount;
            invoiceLine.serviceDate = line.entryDate.ValueDate();
            invoiceLine.expenseId = sheet.expenseId;
            invoiceLine.employeeName = sheet.employeeName;
            invoice.lines.push_back(invoiceLine);
        } catch (const VQbBridgeLost&) {
            throw;
        } catch (const VException& e) {
            // Invoice failures have their own prefix and counter, and the sheet is not put into
            // FailedExpenses, so its bill lines are not affected.
            ReportLine(host, u"EXPCIFail", context.EXPFailedRowsClientInvoice++, sheet, line,
                       e.GetMessage());
        }
    }
}

} // namespace

void ExportExpenses(IQbExportHost& host, VQuickBooksConnection& connection,
                    VQuickBooksExportContext& context) {
    Vantrel::String account;
    if (!host.GetField(u"expqbaccount", account) || account.Trim().IsEmpty())
        ThrowMissingQuickBooksParameters();
    // Resolved before any row is read and outside the try below, so an account that cannot be
    // found stops the export before anything is sent.
    Vantrel::String accountFullName = FindFullNameByListId(u"Account", connection, account.Trim());

    // Lives outside the row handler, so a sheet whose rows fall into two blocks of ForEachRow is
    // still gathered whole.
    VQBExpenseSheet sheet;
    auto flush = [&] {
        if (sheet.lines.empty())
            return;
        if (context.VendorEmployeeTypes.count(sheet.employeeTypeId))
            AddExpenseBillLines(host, connection, context, sheet);
        else
            AddExpenseBill(host, connection, context, sheet, accountFullName);
        if (context.UploadAsInvoice == 1 && context.IncludeExpenses == 1)
            AddExpenseInvoiceLines(host, connection, context, sheet);
        // Marks the sheet as handed on; the next row then reads a new header.
        sheet.lines.clear();
    };
    try {
        // The grouping relies on this order: the rows of a sheet must come one after another, or
        // it would be handed on in pieces.
        ForEachRow(host.GetDatabase(), u"QuickBooks_ExpenseExport",
                   UploadFilter(context, u"ExpenseDate", true),
                   {u"ExpenseDate", u"ExpenseId", u"EntryDate", u"ExpenseEntryId"},
                   [&](const Row& row) {
                       // With ids 7, 7, 9 the first row calls flush with nothing gathered, which
                       // returns at once; the second joins the first; the third sends sheet 7 with
                       // two lines and opens sheet 9.
                       if (Id(row, u"ExpenseId") != sheet.expenseId)
                           flush();
                       if (sheet.lines.empty())
                           ReadSheet(row, sheet);
                       sheet.lines.push_back(ReadLine(row));
                   });
        // No further row comes to trigger the last sheet, so without this call it would be
        // dropped.
        flush();
    } catch (const VQbBridgeLost&) {
        throw;
    } catch (const VException& e) {
        // Catches what the handlers for single lines and sheets did not, such as a failed vendor
        // lookup or a failed read of the view. The rows after that point are not handled in this
        // upload.
        host.SetVariable(Numbered(u"EXPVBFailReason", context.EXPFailedRowsVendorBill),
                         e.GetMessage());
    }
}
