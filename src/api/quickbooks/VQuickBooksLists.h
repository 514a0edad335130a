// QuickBooks lists: whole account and employee lists for the selection pages, lookups of a
// list entry by full name (remembered, found or not, in the upload's caches), additions of
// customers (with the unit's mapped address fields), jobs, service items (with their parents)
// and vendors, and the status rows of exported lines.
#pragma once

#include "base/StringT.h"

#include <set>
#include <vector>

class ISQLDatabase;
class VQuickBooksConnection;
class VSQLDatum;
class VStringPairSet;
class VXmlDocument;

struct VQbListEntry {
    Vantrel::String listId;
    Vantrel::String name;
    Vantrel::String type;
};

// The active accounts: list id, full name and account type.
void GetAccountList(std::vector<VQbListEntry>& entries, VQuickBooksConnection& connection);
// The employees that have a list id, a first and a last name: "First Last" as the name.
void GetEmployeeList(std::vector<VQbListEntry>& entries, VQuickBooksConnection& connection);

// The list id of an employee, asked as "First Last" and then as "Last, First".
Vantrel::String FindEmployeeListId(const Vantrel::String& lastName,
                                   const Vantrel::String& firstName,
                                   VQuickBooksConnection& connection, VStringPairSet& cache);
// The list id of the entry of the list ("Account", "Customer", "Employee", "ItemService",
// "Vendor") with the full name; 555 "<list> not found in QuickBooks (<name>)" when none.
Vantrel::String FindListIdByFullName(const Vantrel::String& listName,
                                     VQuickBooksConnection& connection, VStringPairSet& cache,
                                     const Vantrel::String& fullName);
Vantrel::String FindFullNameByListId(const Vantrel::String& listName,
                                     VQuickBooksConnection& connection,
                                     const Vantrel::String& listId);
// Adds an entry whose content is the document's top-level elements; answers its list id.
Vantrel::String AddListEntry(const Vantrel::String& listName, VQuickBooksConnection& connection,
                             const VXmlDocument& content);

// The customer's list id, adding the customer (with the unit's mapped Info columns as address
// and phone numbers) when QuickBooks does not have it.
Vantrel::String FindOrAddCustomer(VQuickBooksConnection& connection, ISQLDatabase& database,
                                  const VSQLDatum& unitId, const Vantrel::String& customerName,
                                  VStringPairSet& cache, VStringPairSet& mapping);
// The job "client:job" (or the client alone for an empty job name), adding what is missing.
Vantrel::String FindOrAddJob(VQuickBooksConnection& connection, ISQLDatabase& database,
                             VStringPairSet& cache, const Vantrel::String& clientName,
                             const Vantrel::String& jobName, const VSQLDatum& unitId,
                             VStringPairSet& mapping);
// The service item of the full name ("a:b:c"), adding it and its missing parents under the
// account.
Vantrel::String FindOrAddServiceItem(VQuickBooksConnection& connection, VStringPairSet& cache,
                                     const Vantrel::String& fullName,
                                     const Vantrel::String& accountListId);
Vantrel::String FindOrAddVendor(VQuickBooksConnection& connection, VStringPairSet& cache,
                                const Vantrel::String& name);

// Writes the status row of an exported line (one of the ids set, the others null): the row
// that carries the same three ids is updated, else one is added.
void RecordExportStatus(ISQLDatabase& database, const VSQLDatum& timesheetEntryId,
                        const VSQLDatum& expenseId, const VSQLDatum& timeOffEntryId,
                        const VSQLDatum& exportedOn);

// The non-zero numbers of a comma-separated text; other characters are ignored.
void ParseNumberList(const char16_t* text, std::set<int>& numbers);
