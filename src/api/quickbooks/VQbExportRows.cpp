/*
 * Selects the rows of an upload, feeds them to a handler block by block, and turns their fields
 * into the texts, numbers and ids that requests and reports are made of. The exports build a
 * filter from the context, pass it to the reader together with a sort order, and call the field
 * helpers from their row handlers. Those helpers turn null into an empty text or zero, so that a
 * handler can read optional fields directly.
 */
#include "api/quickbooks/VQbExportRows.h"

#include "api/quickbooks/VQuickBooksExportContext.h"
#include "base/VXmlDocument.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <vector>

namespace QbExportRows {

void ForEachRow(ISQLDatabase& database, const char16_t* view, const VSQLQuery& filter,
                std::initializer_list<const char16_t*> order,
                const std::function<void(const Row&)>& handle) {
    VSQLSortOrder sort;
    std::vector<VSQLSortField> fields;
    for (const char16_t* name : order)
        fields.emplace_back(Vantrel::String(name));
    for (const VSQLSortField& field : fields)
        sort.Add(field);
    std::vector<const char16_t*> names(order);
    std::vector<VSQLDatum> last;
    for (;;) {
        // Each round starts again from the caller's filter, so the condition does not grow with
        // the number of blocks.
        VSQLQuery condition = filter;
        if (!last.empty()) {
            // (f0 > v0) OR (f0 = v0 AND f1 > v1) OR ...
            VSQLQuery after;
            // With the order EntryDate, TimesheetEntryId and a last row of day D and id 12, this
            // gives EntryDate > D, or EntryDate = D and id > 12. Entries of the same day that did
            // not fit into the block are therefore still read.
            for (size_t k = 0; k < names.size(); ++k) {
                VSQLQuery term = WhereGreater(names[k], last[k]);
                for (size_t j = 0; j < k; ++j)
                    term = WhereAnd(WhereEqual(names[j], last[j]), term);
                after = k == 0 ? term : WhereOr(after, term);
            }
            condition = WhereAnd(filter, after);
        }
        VSQLRowSet rows(&database, view);
        rows.Select(condition, &sort, 0, kBlockRows);
        int count = rows.GetRowCount();
        if (count == 0)
            return;
        // The values are kept outside the row set, which ends with this round, and are needed to
        // build the next condition.
        last.clear();
        for (const char16_t* name : names)
            last.push_back(rows.GetRow(count - 1).GetField(name));
        for (int i = 0; i < count; ++i)
            handle(rows.GetRow(i));
        // A short block is the last one. 1100 rows come as 512, 512 and 76, and reading stops
        // there; 1024 rows need a third, empty read to find the end.
        if (count < kBlockRows)
            return;
    }
}

VSQLQuery UploadFilter(const VQuickBooksExportContext& context, const char16_t* dateField,
                       bool withClientAndProject) {
    // Both ends of the range are included.
    VSQLQuery filter = WhereAnd(WhereGreaterEqual(dateField, context.StartDate),
                                WhereLessEqual(dateField, context.EndDate));
    // A client or project of -1 adds no condition, so entries of any client or project pass.
    if (withClientAndProject) {
        // Client 0 selects the entries without a client.
        if (context.ClientId == 0)
            filter = WhereAnd(filter, WhereIsNull(u"ClientId"));
        else if (context.ClientId != -1)
            filter = WhereAnd(filter, WhereEqual(u"ClientId", VSQLReference::VSQLReferenceFromValue(
                                                                  context.ClientId)));
        if (context.ProjectId != -1)
            filter = WhereAnd(
                filter,
                WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(context.ProjectId)));
    }
    if (context.ExportAll == 0)
        filter = WhereAnd(filter, WhereIsNull(u"ExportedOn"));
    return filter;
}

Vantrel::String Text(const Row& row, const char16_t* field) {
    const VSQLDatum& value = row.GetField(field);
    return value.IsNull() ? Vantrel::String() : value.Format();
}

Vantrel::String Cut(const Vantrel::String& text, unsigned int limit) {
    return text.GetLength() > limit ? text.Left(limit) : text;
}

Vantrel::String EmployeeName(const Row& row) {
    Vantrel::String first = Text(row, u"FirstName");
    return first.IsEmpty() ? Text(row, u"LastName") : first + u" " + Text(row, u"LastName");
}

// Null counts as 0. Types other than real, numeric and money are read as signed 32-bit integers.
double Number(const Row& row, const char16_t* field) {
    const VSQLDatum& value = row.GetField(field);
    if (value.IsNull())
        return 0.0;
    switch (value.GetType()) {
    case TYPE_REAL:
        return value.ValueReal();
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return value.ValueNumeric().Value();
    default:
        return static_cast<int32_t>(value.Value());
    }
}

// Null becomes 0, the same value that marks an absent id in the lists given to SendTransaction.
int Id(const Row& row, const char16_t* field) {
    const VSQLDatum& value = row.GetField(field);
    return value.IsNull() ? 0 : static_cast<int>(value.Value());
}

// The fixed year-month-day form is what qbXML expects, whatever the default format that DateText
// uses.
Vantrel::String IsoDate(const sql_date& date) {
    return VSQLDate::VSQLDateFromValue(date).Format(u"%Y-%m-%d");
}

Vantrel::String MoneyText(double amount) {
    return VSQLMoney::VSQLMoneyFromValue(sql_numeric(amount)).Format();
}

Vantrel::String NumericText(double value) {
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(value)).Format();
}

Vantrel::String DateText(const sql_date& date) {
    return VSQLDate::VSQLDateFromValue(date).Format();
}

// Numbered(u"TOTFailUser", 3) gives "TOTFailUser3".
Vantrel::String Numbered(const char16_t* prefix, int n) {
    return Vantrel::String(prefix) + Vantrel::String(n, 10);
}

// Callers go on with AddElement right after this, so the cursor has to stay at the level of the
// new element and not inside it.
void AddListRef(VXmlDocument& document, const char16_t* element, const Vantrel::String& listId) {
    document.AddElement(element);
    document.AddChildElement(u"ListID", listId.GetText());
}

} // namespace QbExportRows
