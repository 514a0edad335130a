/*
 * Sends each time-off entry in the date range to QuickBooks as a time tracking record of its own
 * and records it as exported once it has been accepted. The employee and the service item are
 * looked up first, since the request refers to both by list id. An entry that fails is reported in
 * numbered page variables and the next one goes on; a lost bridge ends the run.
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

using namespace QbExportRows;

void ExportTimeOff(IQbExportHost& host, VQuickBooksConnection& connection,
                   VQuickBooksExportContext& context) {
    Vantrel::String account;
    if (!host.GetField(u"toqbaccount", account) || account.Trim().IsEmpty())
        ThrowMissingQuickBooksParameters();
    account = account.Trim();

    // The client and project filters are left out here, so the upload's choice of either does not
    // narrow the time-off entries.
    ForEachRow(
        host.GetDatabase(), u"QuickBooks_TimeOffExport", UploadFilter(context, u"EntryDate", false),
        {u"EntryDate", u"TimeOffEntryId"}, [&](const Row& row) {
            // Set before the try, because the report of a failure shows it too.
            Vantrel::String itemName = Cut(Text(row, u"TimeOffName"), 31);
            auto report = [&](const Vantrel::String& reason) {
                // The number is taken once per failure, so the five variables of one entry share
                // it.
                int n = context.TOFailedRowsTime++;
                host.SetVariable(Numbered(u"TOTFailUser", n), EmployeeName(row));
                host.SetVariable(Numbered(u"TOTFailDate", n),
                                 host.FormatUserDate(row.GetField(u"EntryDate")));
                host.SetVariable(Numbered(u"TOTFailItem", n), itemName);
                host.SetVariable(Numbered(u"TOTFailDuration", n), Text(row, u"Duration"));
                host.SetVariable(Numbered(u"TOTFailReason", n), reason);
            };
            try {
                Vantrel::String employee =
                    FindEmployeeListId(Text(row, u"LastName"), Text(row, u"FirstName"), connection,
                                       context.EmployeeCache);
                Vantrel::String item =
                    FindOrAddServiceItem(connection, context.ItemCache, itemName, account);
                VXmlDocument document;
                BeginQbXmlAdd(document, u"TimeTracking", false);
                document.AddElement(u"TxnDate",
                                    row.GetField(u"EntryDate").Format(u"%Y-%m-%d").GetText());
                AddListRef(document, u"EntityRef", employee);
                AddListRef(document, u"ItemServiceRef", item);
                document.AddElement(u"Duration", QbDuration(Number(row, u"Duration")).GetText());
                document.AddElement(u"Notes", Cut(Text(row, u"Comments"), 4095).GetText());
                // Time off carries no customer reference, so there is nobody to bill it to.
                document.AddElement(u"IsBillable", u"false");
                context.SendTransaction(host, connection, document, u"TimeTracking",
                                        {{0, 0, Id(row, u"TimeOffEntryId")}});
                // Comes after the send, so an entry that was refused is not recorded.
                context.RecordTimeOffEntry(host, Id(row, u"TimeOffEntryId"));
            } catch (const VQbBridgeLost&) {
                throw;
            } catch (const VException& e) {
                report(e.GetMessage());
            }
        });
}
