/*
 * Asks QuickBooks for list entries over the given connection and adds the ones it does not have.
 * The lookups by name store their outcome in the caller's cache, where an empty list id stands for
 * a name that QuickBooks did not know. The find-or-add functions try such a lookup first, then
 * build the content of an add request and store the new id under the same name. Jobs and service
 * items find or add their parent before themselves, because their request carries the parent's
 * list id. The status rows and the number lists at the end need no QuickBooks connection.
 */
#include "api/quickbooks/VQuickBooksLists.h"

#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "base/VXmlDocument.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

constexpr uint16_t kQuickBooksError = 555;

// Never returns, so the lookups can call it in the middle of a branch and go on with the found
// case below it.
[[noreturn]] void ThrowNotFound(const Vantrel::String& listName, const Vantrel::String& name) {
    Vantrel::String text = listName + u" not found in QuickBooks (" + name + u")";
    throw VTsHardException(kQuickBooksError, text.GetText());
}

// Sends a {list}QueryRq whose only child names the entry; the verified response is left with
// the cursor inside {list}QueryRs. Answers whether it holds a {list}Ret (then the current one).
bool QueryEntry(VXmlDocument& document, const Vantrel::String& listName,
                VQuickBooksConnection& connection, const char16_t* filter,
                const Vantrel::String& value, bool withRequestId = true) {
    WriteQbXmlEnvelope(document, false);
    BeginQbXmlRequest(document, listName + u"Query", withRequestId);
    document.AddElement(filter, value.GetText());
    SendQbXmlRequest(document, connection);
    CheckQbXmlResponse(document, listName, u"Query");
    return document.FindNextElement((listName + u"Ret").GetText());
}

// For children that an entry must have: a missing one means that the answer cannot be understood,
// which is an error of its own and not a "not found".
Vantrel::String RequiredChild(VXmlDocument& document, const char16_t* name) {
    Vantrel::String text;
    if (!ReadQbXmlChild(document, name, text))
        ThrowUnrecognizedQuickBooksResponse();
    return text;
}

// A lookup inside find-or-add: any failure counts as not found.
bool TryFind(const Vantrel::String& listName, VQuickBooksConnection& connection,
             VStringPairSet& cache, const Vantrel::String& fullName, Vantrel::String& listId) {
    try {
        // When the lookup throws, listId keeps its old value; the callers then fill it with the id
        // of the entry they add.
        listId = FindListIdByFullName(listName, connection, cache, fullName);
        return true;
    } catch (const VException&) {
        return false;
    }
}

Vantrel::String Cut(const Vantrel::String& text, unsigned int limit) {
    return text.GetLength() > limit ? text.Left(limit) : text;
}

// One part of an address: the mapping key for the billing side, the one for the shipping side, the
// qbXML element that both are written to, and the most characters sent.
struct AddressPart {
    const char16_t* billKey;
    const char16_t* shipKey;
    const char16_t* element;
    unsigned int limit;
};

// The rows are written in this order, and qbXML expects the children of an address in a fixed
// order, so a new part has to go in at its place in the schema.
const AddressPart kAddressParts[] = {
    {u"BADDR1", u"SADDR1", u"Addr1", 41},       {u"BADDR2", u"SADDR2", u"Addr2", 41},
    {u"BADDR3", u"SADDR3", u"Addr3", 41},       {u"BCITY", u"SCITY", u"City", 31},
    {u"BSTATE", u"SSTATE", u"State", 21},       {u"BZIP", u"SZIP", u"PostalCode", 13},
    {u"BCOUNTRY", u"SCOUNTRY", u"Country", 31},
};

// The text of the unit's Info column that the key maps to; false when the key is not mapped,
// the column does not exist or its value is null.
bool MappedValue(const Row& unit, VStringPairSet& mapping, const char16_t* key, unsigned int limit,
                 Vantrel::String& text) {
    // The mapping gives the number of an Info column: a key mapped to "7" reads the column Info7.
    Vantrel::String* number = mapping.FindValue(Vantrel::String(key));
    if (number == nullptr)
        return false;
    Vantrel::String column = Vantrel::String(u"Info") + *number;
    int index = unit.FindFieldIndex(column.GetText());
    if (index < 0 || unit.GetFieldAt(index).IsNull())
        return false;
    // A longer value is cut rather than refused: with a limit of 13, a text of 20 characters keeps
    // its first 13.
    text = Cut(unit.GetFieldAt(index).Format(), limit);
    return true;
}

VSQLQuery EqualOrNull(const char16_t* field, const VSQLDatum& value) {
    // A null id must match null: "= NULL" matches nothing, and the row would be added again.
    return value.IsNull() ? WhereIsNull(field) : WhereEqual(field, value);
}

} // namespace

void GetAccountList(std::vector<VQbListEntry>& entries, VQuickBooksConnection& connection) {
    entries.clear();
    VXmlDocument document;
    QueryQuickBooksList(document, u"Account", connection);
    while (document.FindNextElement(u"AccountRet")) {
        Vantrel::String active;
        // An account without an IsActive element is kept; one that has it is kept only when it
        // says true, in whatever case.
        if (ReadQbXmlChild(document, u"IsActive", active) &&
            active.CompareIgnoringCase(Vantrel::String(u"true")) != 0)
            continue;
        VQbListEntry entry;
        // An entry without an id or a name is left out, while a missing account type only leaves
        // the type empty.
        if (!ReadQbXmlChild(document, u"ListID", entry.listId) ||
            !ReadQbXmlChild(document, u"FullName", entry.name))
            continue;
        ReadQbXmlChild(document, u"AccountType", entry.type);
        entries.push_back(entry);
    }
}

void GetEmployeeList(std::vector<VQbListEntry>& entries, VQuickBooksConnection& connection) {
    entries.clear();
    VXmlDocument document;
    QueryQuickBooksList(document, u"Employee", connection);
    while (document.FindNextElement(u"EmployeeRet")) {
        VQbListEntry entry;
        Vantrel::String first, last;
        if (!ReadQbXmlChild(document, u"ListID", entry.listId) ||
            !ReadQbXmlChild(document, u"FirstName", first) ||
            !ReadQbXmlChild(document, u"LastName", last))
            continue;
        // A first name that is present but empty gives the last name alone, without a leading
        // space.
        entry.name = first.IsEmpty() ? last : first + u" " + last;
        entries.push_back(entry);
    }
}

Vantrel::String FindListIdByFullName(const Vantrel::String& listName,
                                     VQuickBooksConnection& connection, VStringPairSet& cache,
                                     const Vantrel::String& fullName) {
    if (Vantrel::String* cached = cache.FindValue(fullName)) {
        // An empty id is a remembered miss: the same error is thrown again without another
        // request.
        if (cached->IsEmpty())
            ThrowNotFound(listName, fullName);
        return *cached;
    }
    VXmlDocument document;
    if (!QueryEntry(document, listName, connection, u"FullName", fullName)) {
        // Only a clear "no such entry" is remembered. If the request itself throws, nothing
        // reaches the cache and the next call asks again.
        cache.Set(fullName, Vantrel::String());
        ThrowNotFound(listName, fullName);
    }
    Vantrel::String listId = RequiredChild(document, u"ListID");
    cache.Set(fullName, listId);
    return listId;
}

Vantrel::String FindEmployeeListId(const Vantrel::String& lastName,
                                   const Vantrel::String& firstName,
                                   VQuickBooksConnection& connection, VStringPairSet& cache) {
    // Trimming matters when a part is empty: without a first name, the text would otherwise start
    // with a space and not match.
    Vantrel::String name1 = (firstName + u" " + lastName).Trim();
    Vantrel::String name2 = (lastName + u", " + firstName).Trim();
    // Both outcomes are kept under "First Last" alone, even when the entry was found as "Last,
    // First", so one cache lookup covers both spellings.
    if (Vantrel::String* cached = cache.FindValue(name1)) {
        if (cached->IsEmpty())
            ThrowNotFound(u"Employee", name1);
        return *cached;
    }
    VXmlDocument document;
    // The second spelling is asked only when the first brings no entry. Either way the cursor of
    // the shared document ends on the entry found, from which the list id is read below.
    if (!QueryEntry(document, u"Employee", connection, u"FullName", name1, false) &&
        !QueryEntry(document, u"Employee", connection, u"FullName", name2)) {
        cache.Set(name1, Vantrel::String());
        ThrowNotFound(u"Employee", name1);
    }
    Vantrel::String listId = RequiredChild(document, u"ListID");
    cache.Set(name1, listId);
    return listId;
}

Vantrel::String FindFullNameByListId(const Vantrel::String& listName,
                                     VQuickBooksConnection& connection,
                                     const Vantrel::String& listId) {
    // This lookup takes no cache, so each call sends a request.
    VXmlDocument document;
    if (!QueryEntry(document, listName, connection, u"ListID", listId))
        ThrowNotFound(listName, listId);
    return RequiredChild(document, u"FullName");
}

Vantrel::String AddListEntry(const Vantrel::String& listName, VQuickBooksConnection& connection,
                             const VXmlDocument& content) {
    VXmlDocument document;
    BeginQbXmlAdd(document, listName, false);
    // The content goes inside the add element that was just begun, so it must hold the fields
    // only, without an envelope.
    document.AddDocument(content);
    SendQbXmlRequest(document, connection);
    CheckQbXmlResponse(document, listName, u"Add");
    if (!document.FindNextElement((listName + u"Ret").GetText()))
        ThrowUnrecognizedQuickBooksResponse();
    return RequiredChild(document, u"ListID");
}

Vantrel::String FindOrAddCustomer(VQuickBooksConnection& connection, ISQLDatabase& database,
                                  const VSQLDatum& unitId, const Vantrel::String& customerName,
                                  VStringPairSet& cache, VStringPairSet& mapping) {
    Vantrel::String listId;
    if (TryFind(u"Customer", connection, cache, customerName, listId))
        return listId;

    VXmlDocument content;
    content.AddElement(u"Name", customerName.GetText());
    // Without a unit or without mapped fields the customer is added with its name alone; the same
    // happens when the unit's row is not found.
    if (!unitId.IsNull() && !mapping.IsEmpty()) {
        VSQLRowSet units(&database, u"Unit");
        units.Select(WhereEqual(u"Id", unitId), nullptr, 0, 1);
        if (units.GetRowCount() > 0) {
            const Row& unit = units.GetRow(0);
            // The first pass writes the billing address, the second the shipping address, each
            // from its own mapping keys.
            for (int ship = 0; ship < 2; ++ship) {
                bool written = false;
                for (const AddressPart& part : kAddressParts) {
                    Vantrel::String text;
                    if (!MappedValue(unit, mapping, ship ? part.shipKey : part.billKey, part.limit,
                                     text))
                        continue;
                    // The address element is opened only at its first mapped value, so a unit
                    // without any sends no empty address. The parts then become children of the
                    // element added last.
                    if (!written) {
                        content.AddElement(ship ? u"ShipAddress" : u"BillAddress");
                        written = true;
                    }
                    content.AddChildElement(part.element, text.GetText());
                }
            }
            // The phone numbers follow both addresses, as the element order of a qbXML customer
            // requires.
            const char16_t* phones[][2] = {
                {u"PHONE1", u"Phone"}, {u"PHONE2", u"AltPhone"}, {u"FAXNUM", u"Fax"}};
            for (const auto& phone : phones) {
                Vantrel::String text;
                if (MappedValue(unit, mapping, phone[0], 21, text))
                    content.AddElement(phone[1], text.GetText());
            }
        }
    }
    listId = AddListEntry(u"Customer", connection, content);
    cache.Set(customerName, listId);
    return listId;
}

Vantrel::String FindOrAddJob(VQuickBooksConnection& connection, ISQLDatabase& database,
                             VStringPairSet& cache, const Vantrel::String& clientName,
                             const Vantrel::String& jobName, const VSQLDatum& unitId,
                             VStringPairSet& mapping) {
    // QuickBooks names a job by its full path, so the cache and the lookup use "client:job", while
    // the add request below sends the job name alone with a reference to its parent.
    Vantrel::String key = jobName.IsEmpty() ? clientName : clientName + u":" + jobName;
    Vantrel::String listId;
    if (TryFind(u"Customer", connection, cache, key, listId))
        return listId;
    // The unit's address and phone fields go to the customer, if it has to be added; the job
    // itself gets only a name and a parent.
    Vantrel::String parent =
        FindOrAddCustomer(connection, database, unitId, clientName, cache, mapping);
    // With an empty job name the key was the client's name, so the customer is the whole answer
    // and is already cached.
    if (jobName.IsEmpty())
        return parent;
    VXmlDocument content;
    content.AddElement(u"Name", jobName.GetText());
    content.AddElement(u"ParentRef");
    content.AddChildElement(u"ListID", parent.GetText());
    listId = AddListEntry(u"Customer", connection, content);
    cache.Set(key, listId);
    return listId;
}

Vantrel::String FindOrAddServiceItem(VQuickBooksConnection& connection, VStringPairSet& cache,
                                     const Vantrel::String& fullName,
                                     const Vantrel::String& accountListId) {
    Vantrel::String listId;
    if (TryFind(u"ItemService", connection, cache, fullName, listId))
        return listId;
    VXmlDocument content;
    unsigned int colon = 0;
    // Splits at the last colon: "a:b:c" gives the parent "a:b" and the name "c". The call for the
    // parent splits again into "a" and "b", so missing items are added from the top down, and the
    // recursion ends because each parent is shorter.
    bool split = fullName.FindLast(u':', colon, fullName.GetLength());
    Vantrel::String parentPart = split ? fullName.Left(colon) : Vantrel::String();
    Vantrel::String lastPart = split ? fullName.MidToEnd(colon + 1) : Vantrel::String();
    // A name with nothing before or after its last colon, such as ":c" or "a:", is not split but
    // sent whole as a top-level item.
    if (split && !parentPart.IsEmpty() && !lastPart.IsEmpty()) {
        Vantrel::String parent = FindOrAddServiceItem(connection, cache, parentPart, accountListId);
        content.AddElement(u"Name", lastPart.GetText());
        content.AddElement(u"ParentRef");
        content.AddChildElement(u"ListID", parent.GetText());
    } else {
        content.AddElement(u"Name", fullName.GetText());
    }
    content.AddElement(u"SalesOrPurchase");
    content.AddChildElement(u"AccountRef");
    // AddChildElement adds below the current element, so the cursor has to step into
    // SalesOrPurchase and onto AccountRef before the ListID can be placed inside it.
    content.EnterElement();
    content.FindNextElement(u"AccountRef");
    content.AddChildElement(u"ListID", accountListId.GetText());
    listId = AddListEntry(u"ItemService", connection, content);
    cache.Set(fullName, listId);
    return listId;
}

Vantrel::String FindOrAddVendor(VQuickBooksConnection& connection, VStringPairSet& cache,
                                const Vantrel::String& name) {
    Vantrel::String listId;
    if (TryFind(u"Vendor", connection, cache, name, listId))
        return listId;
    // The name is the only field sent for a new vendor.
    VXmlDocument content;
    content.AddElement(u"Name", name.GetText());
    listId = AddListEntry(u"Vendor", connection, content);
    cache.Set(name, listId);
    return listId;
}

void RecordExportStatus(ISQLDatabase& database, const VSQLDatum& timesheetEntryId,
                        const VSQLDatum& expenseId, const VSQLDatum& timeOffEntryId,
                        const VSQLDatum& exportedOn) {
    // All three ids take part in the match: for timesheet entry 42 the row must have
    // TimesheetEntryId 42 and null in the other two columns.
    VSQLQuery condition = WhereAnd(WhereAnd(EqualOrNull(u"TimesheetEntryId", timesheetEntryId),
                                            EqualOrNull(u"ExpenseId", expenseId)),
                                   EqualOrNull(u"TimeOffEntryId", timeOffEntryId));
    VSQLRowSet rows(&database, u"QuickBooks_ExportStatus");
    rows.Select(condition, nullptr, 0, 1);
    bool found = rows.GetRowCount() > 0;
    Row& row = found ? rows.GetRow(0) : *rows.AddRow();
    // For a row that was found this writes back the ids it was matched by, and only ExportedOn
    // changes; a new row needs them, nulls included, so that a later call finds it.
    row.GetField(u"TimesheetEntryId").AssignDatum(timesheetEntryId);
    row.GetField(u"ExpenseId").AssignDatum(expenseId);
    row.GetField(u"TimeOffEntryId").AssignDatum(timeOffEntryId);
    row.GetField(u"ExportedOn").AssignDatum(exportedOn);
    if (found)
        rows.Update();
    else
        rows.Insert();
}

// Adds to the set without clearing it; a null text adds nothing. "12,,x3,0" gives 12 and 3, and
// since other characters do not separate numbers, "1 2" gives 12.
void ParseNumberList(const char16_t* text, std::set<int>& numbers) {
    int number = 0;
    for (const char16_t* p = text; p != nullptr; ++p) {
        if (*p >= u'0' && *p <= u'9') {
            // Keeps the number within an int: below this bound one more digit gives at most
            // 999999999. Further digits are dropped, so "1234567890" is read as 123456789.
            if (number < 100000000)
                number = number * 10 + (*p - u'0');
        } else if (*p == u',' || *p == 0) {
            // The terminating zero counts as a separator too, so that the last number is stored
            // before the loop ends.
            if (number != 0)
                numbers.insert(number);
            number = 0;
            if (*p == 0)
                break;
        }
    }
}
