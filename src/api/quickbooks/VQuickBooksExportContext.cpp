#include "api/quickbooks/VQuickBooksExportContext.h"

#include "api/quickbooks/IQbExportHost.h"
#include "api/quickbooks/VQbExportRows.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "base/VException.h"
#include "base/VXmlDocument.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

#include <set>
#include <tuple>

using namespace QbExportRows;

namespace {

VSQLDatum NullReference() {
    return VSQLReference(SQL_NULLABLE);
}

VSQLDatum Reference(int id) {
    return id == 0 ? NullReference() : VSQLReference::VSQLReferenceFromValue(id);
}

// Writes take their values as text: ids only.
VSQLQuery EntryCondition(const VQBEntryRef& entry) {
    auto equalOrNull = [](const char16_t* field, int id) {
        return id == 0 ? WhereIsNull(field) : WhereEqual(field, Reference(id));
    };
    return WhereAnd(WhereAnd(equalOrNull(u"TimesheetEntryId", entry.timesheetEntryId),
                             equalOrNull(u"ExpenseId", entry.expenseId)),
                    equalOrNull(u"TimeOffEntryId", entry.timeOffEntryId));
}

VSQLDatum InFlightValue() {
    return VSQLDateTime::VSQLDateTimeFromValue(kQbInFlight);
}

// A status row in flight for the entry, unless it has a row: a row an accepted request wrote
// (this upload's bill before its invoice, or an upload of all) stays as it is. True when the
// row was written.
bool MarkInFlight(ISQLDatabase& database, const VQBEntryRef& entry) {
    VSQLRowSet rows(&database, u"QuickBooks_ExportStatus");
    rows.Select(WhereBound(EntryCondition(entry)), nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        return false;
    Row& row = *rows.AddRow();
    row.GetField(u"TimesheetEntryId").AssignDatum(Reference(entry.timesheetEntryId));
    row.GetField(u"ExpenseId").AssignDatum(Reference(entry.expenseId));
    row.GetField(u"TimeOffEntryId").AssignDatum(Reference(entry.timeOffEntryId));
    row.GetField(u"ExportedOn").AssignDatum(InFlightValue());
    rows.Insert();
    return true;
}

// QuickBooks refused the request: it holds none of it.
void ClearInFlight(ISQLDatabase& database, const VQBEntryRef& entry) {
    VSQLRowSet rows(&database, u"QuickBooks_ExportStatus");
    rows.DeleteWhere(WhereAnd(EntryCondition(entry), WhereEqual(u"ExportedOn", InFlightValue())));
}

// The bill's request, or false when none of its lines is left to send.
bool WriteBill(VQuickBooksConnection& connection, VQuickBooksExportContext& context,
               const VQBBill& bill, VXmlDocument& document) {
    bool anyLine = false;
    for (const VQBBillLine& line : bill.lines)
        anyLine = anyLine || line.expenseId == 0 || !context.FailedExpenses.count(line.expenseId);
    if (!anyLine)
        return false;
    BeginQbXmlAdd(document, u"Bill", context.QBXML2 != 0);
    AddListRef(document, u"VendorRef", bill.vendorListId);
    if (context.QBXML2 && !bill.apAccountListId.IsEmpty()) {
        Vantrel::String name = FindFullNameByListId(u"Account", connection, bill.apAccountListId);
        if (!name.IsEmpty()) {
            document.AddElement(u"APAccountRef");
            document.AddChildElement(u"FullName", name.GetText());
        }
    }
    document.AddElement(u"TxnDate", IsoDate(bill.billDate).GetText());
    for (const VQBBillLine& line : bill.lines) {
        // An expense sheet with a failed line is left out whole, so that a later upload sends
        // the whole sheet once.
        if (line.expenseId != 0 && context.FailedExpenses.count(line.expenseId))
            continue;
        document.AddElement(u"ExpenseLineAdd");
        document.EnterElement();
        AddListRef(document, u"AccountRef", line.accountListId);
        document.AddElement(u"Amount", MoneyText(line.amount).GetText());
        document.AddElement(u"Memo", line.memo.GetText());
        AddListRef(document, u"CustomerRef", line.customerListId);
        document.LeaveElement();
    }
    return true;
}

bool LeftOut(const VQuickBooksExportContext& context, const VQBInvoiceLine& line) {
    return (line.timesheetEntryId != 0 &&
            context.FailedTimesheetEntries.count(line.timesheetEntryId)) ||
           (line.expenseId != 0 && context.FailedExpenses.count(line.expenseId));
}

} // namespace

VQuickBooksExportContext::VQuickBooksExportContext()
    : ExportedOn{}, StartDate(VSQLDate(SQL_NULLABLE)), EndDate(VSQLDate(SQL_NULLABLE)) {}

VQBBill& VQuickBooksExportContext::BillOf(IQbExportHost& host, const Vantrel::String& vendorListId,
                                          const Vantrel::String& vendorName) {
    auto found = Bills.find(vendorListId);
    if (found != Bills.end())
        return found->second;
    VQBBill& bill = Bills[vendorListId];
    bill.vendorListId = vendorListId;
    bill.billDate = ExportedOn;
    bill.apAccountListId = host.GetUserPreference(u"QuickBooks.VendorCreditAccount").Trim();
    bill.vendorName = vendorName;
    return bill;
}

VQBInvoice& VQuickBooksExportContext::InvoiceOf(const Vantrel::String& customerListId) {
    auto found = Invoices.find(customerListId);
    if (found != Invoices.end())
        return found->second;
    VQBInvoice& invoice = Invoices[customerListId];
    invoice.customerListId = customerListId;
    invoice.invoiceDate = ExportedOn;
    return invoice;
}

VSQLDatum VQuickBooksExportContext::ExportedOnValue() const {
    return VSQLDateTime::VSQLDateTimeFromValue(ExportedOn);
}

void VQuickBooksExportContext::RecordTimesheetEntry(IQbExportHost& host, int id) {
    RecordExportStatus(host.GetDatabase(), Reference(id), NullReference(), NullReference(),
                       ExportedOnValue());
    ExportedTimesheetEntries.push_back(id);
}

void VQuickBooksExportContext::RecordExpense(IQbExportHost& host, int id) {
    RecordExportStatus(host.GetDatabase(), NullReference(), Reference(id), NullReference(),
                       ExportedOnValue());
    ExportedExpenses.push_back(id);
}

void VQuickBooksExportContext::RecordTimeOffEntry(IQbExportHost& host, int id) {
    RecordExportStatus(host.GetDatabase(), NullReference(), NullReference(), Reference(id),
                       ExportedOnValue());
    ExportedTimeOffEntries.push_back(id);
}

const sql_datetime kQbInFlight(1900, 1, 1, 0, 0, 0);

int VQuickBooksExportContext::CountInFlight(IQbExportHost& host) const {
    VSQLRowSet rows(&host.GetDatabase(), u"QuickBooks_ExportStatus");
    rows.Select(WhereBound(WhereEqual(u"ExportedOn", InFlightValue())));
    return rows.GetRowCount();
}

void VQuickBooksExportContext::SendTransaction(IQbExportHost& host,
                                               VQuickBooksConnection& connection,
                                               VXmlDocument& document, const char16_t* name,
                                               const std::vector<VQBEntryRef>& entries) {
    // The lines of one expense sheet name it once each.
    std::set<std::tuple<int, int, int>> distinct;
    std::vector<VQBEntryRef> marked;
    for (const VQBEntryRef& entry : entries) {
        if (!distinct.emplace(entry.timesheetEntryId, entry.expenseId, entry.timeOffEntryId).second)
            continue;
        if (MarkInFlight(host.GetDatabase(), entry))
            marked.push_back(entry);
    }
    try {
        SendQbXmlRequest(document, connection);
        CheckQbXmlResponse(document, name, u"Add");
    } catch (const VQbBridgeLost&) {
        UnansweredEntries += static_cast<int>(distinct.size());
        throw;
    } catch (const VException&) {
        for (const VQBEntryRef& entry : marked)
            ClearInFlight(host.GetDatabase(), entry);
        throw;
    }
}

void SendBills(IQbExportHost& host, VQuickBooksConnection& connection,
               VQuickBooksExportContext& context) {
    for (auto& [vendor, bill] : context.Bills) {
        try {
            VXmlDocument document;
            if (!WriteBill(connection, context, bill, document))
                continue;
            std::vector<VQBEntryRef> entries;
            for (const VQBBillLine& line : bill.lines) {
                if (line.timesheetEntryId != 0)
                    entries.push_back({line.timesheetEntryId, 0, 0});
                if (line.expenseId != 0 && !context.FailedExpenses.count(line.expenseId))
                    entries.push_back({0, line.expenseId, 0});
            }
            context.SendTransaction(host, connection, document, u"Bill", entries);
            for (const VQBBillLine& line : bill.lines) {
                if (line.timesheetEntryId != 0)
                    context.RecordTimesheetEntry(host, line.timesheetEntryId);
                if (line.expenseId != 0 && !context.FailedExpenses.count(line.expenseId))
                    context.RecordExpense(host, line.expenseId);
            }
        } catch (const VQbBridgeLost&) {
            throw;
        } catch (const VException& e) {
            for (const VQBBillLine& line : bill.lines) {
                if (line.timesheetEntryId != 0) {
                    int n = context.TSFailedRowsVendorBill++;
                    host.SetVariable(Numbered(u"TSVBFailUser", n), bill.vendorName);
                    host.SetVariable(Numbered(u"TSVBFailDate", n), DateText(bill.billDate));
                    host.SetVariable(Numbered(u"TSVBFailDuration", n),
                                     line.duration ? NumericText(*line.duration)
                                                   : Vantrel::String());
                    host.SetVariable(Numbered(u"TSVBFailCustomer", n), line.itemName);
                    host.SetVariable(Numbered(u"TSVBFailReason", n), e.GetMessage());
                    context.FailedTimesheetEntries.insert(line.timesheetEntryId);
                }
                if (line.expenseId != 0)
                    context.FailedExpenses.insert(line.expenseId);
            }
        }
    }
}

void SendInvoices(IQbExportHost& host, VQuickBooksConnection& connection,
                  VQuickBooksExportContext& context) {
    for (auto& [customer, invoice] : context.Invoices) {
        VXmlDocument document;
        BeginQbXmlAdd(document, u"Invoice", context.QBXML2 != 0);
        AddListRef(document, u"CustomerRef", invoice.customerListId);
        document.AddElement(u"TxnDate", IsoDate(invoice.invoiceDate).GetText());
        int written = 0;
        for (const VQBInvoiceLine& line : invoice.lines) {
            if (LeftOut(context, line))
                continue;
            ++written;
            document.AddElement(u"InvoiceLineAdd");
            document.EnterElement();
            AddListRef(document, u"ItemRef", line.itemListId);
            document.AddElement(u"Desc",
                                (line.employeeName + u" - " + line.descriptionItem).GetText());
            if (!line.quantity) {
                document.AddElement(u"Amount", MoneyText(line.amount).GetText());
            } else {
                document.AddElement(u"Quantity", NumericText(*line.quantity).GetText());
                if (*line.quantity == 0)
                    document.AddElement(u"Amount", MoneyText(line.amount).GetText());
                else
                    document.AddElement(u"Rate",
                                        NumericText(line.amount / *line.quantity).GetText());
            }
            document.AddElement(u"ServiceDate", IsoDate(line.serviceDate).GetText());
            document.LeaveElement();
        }
        if (written == 0)
            continue;
        std::vector<VQBEntryRef> entries;
        for (const VQBInvoiceLine& line : invoice.lines) {
            if (LeftOut(context, line))
                continue;
            if (line.timesheetEntryId != 0)
                entries.push_back({line.timesheetEntryId, 0, 0});
            if (line.expenseId != 0)
                entries.push_back({0, line.expenseId, 0});
        }
        try {
            context.SendTransaction(host, connection, document, u"Invoice", entries);
        } catch (const VQbBridgeLost&) {
            throw;
        } catch (const VException& e) {
            int reported = 0;
            for (const VQBInvoiceLine& line : invoice.lines) {
                if (line.timesheetEntryId != 0 &&
                    !context.FailedTimesheetEntries.count(line.timesheetEntryId)) {
                    int n = context.TSFailedRowsClientInvoice++;
                    host.SetVariable(Numbered(u"TSCIFailUser", n), line.employeeName);
                    host.SetVariable(Numbered(u"TSCIFailDate", n), DateText(line.serviceDate));
                    host.SetVariable(Numbered(u"TSCIFailDuration", n),
                                     line.quantity ? NumericText(*line.quantity)
                                                   : Vantrel::String());
                    host.SetVariable(Numbered(u"TSCIFailCustomer", n),
                                     invoice.customerListId + u":" + line.itemName);
                    host.SetVariable(Numbered(u"TSCIFailReason", n), e.GetMessage());
                }
                if (line.expenseId != 0 && !context.FailedExpenses.count(line.expenseId)) {
                    int n = context.EXPFailedRowsClientInvoice;
                    host.SetVariable(Numbered(u"EXPCIFailReason", n), e.GetMessage());
                    host.SetVariable(Numbered(u"EXPCIFailId", n),
                                     Vantrel::String(line.expenseId, 10));
                    host.SetVariable(
                        Numbered(u"EXPCIFailBillDate", n),
                        host.FormatUserDate(VSQLDate::VSQLDateFromValue(line.serviceDate)));
                    host.SetVariable(Numbered(u"EXPCIFailCustomer", n),
                                     invoice.customerListId + u":" + line.itemName);
                    host.SetVariable(Numbered(u"EXPCIFailAmount", n), MoneyText(line.amount));
                    ++context.EXPFailedRowsClientInvoice;
                    ++reported;
                }
            }
            if (reported > 0)
                host.SetVariable(
                    Numbered(u"EXPCIFailBillLines", context.EXPFailedRowsClientInvoice - reported),
                    Vantrel::String(reported, 10));
            continue;
        }
        for (const VQBInvoiceLine& line : invoice.lines) {
            if (LeftOut(context, line))
                continue;
            if (line.timesheetEntryId != 0)
                context.RecordTimesheetEntry(host, line.timesheetEntryId);
            if (line.expenseId != 0)
                context.RecordExpense(host, line.expenseId);
        }
    }
}

void LoadMappedFields(IQbExportHost& host, VStringPairSet& mappedFields) {
    int count = host.GetUserPreference(u"QuickBooks.NumMappedFields").ToInt();
    for (int i = 0; i < count; ++i) {
        Vantrel::String value = host.GetUserPreference(Vantrel::String(u"QuickBooks.MappedField") +
                                                       Vantrel::String(i, 10));
        unsigned int comma = 0;
        if (!value.Find(u',', comma))
            continue;
        mappedFields.Insert(value.MidToEnd(comma + 1), value.Left(comma));
    }
}

Vantrel::String LimitNameSegments(const Vantrel::String& name, unsigned int limit) {
    Vantrel::String out;
    unsigned int inSegment = 0;
    for (unsigned int i = 0; i < name.GetLength(); ++i) {
        char16_t c = name[i];
        if (c == u':') {
            out.AppendChar(c);
            inSegment = 0;
        } else if (inSegment++ < limit) {
            out.AppendChar(c);
        }
    }
    return out;
}

Vantrel::String QbDuration(double hours) {
    long minutes = static_cast<long>(hours * 60);
    return Vantrel::String(u"PT") + Vantrel::String(minutes / 60, 10) + u"H" +
           Vantrel::String(minutes % 60, 10) + u"M";
}
