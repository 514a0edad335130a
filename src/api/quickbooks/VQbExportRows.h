// What the three exports share: reading an export view in blocks, the texts of row values,
// and the request pieces of the transaction adds.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"

#include <functional>
#include <initializer_list>

class ISQLDatabase;
class Row;
class VQuickBooksExportContext;
class VXmlDocument;

namespace QbExportRows {

constexpr int kBlockRows = 512;

// Every row of the view that passes the filter, in the order of the fields (the last of them
// a key), read in blocks of 512. Each block starts after the last row of the one before by the
// values of those fields, not by a count of rows: rows recorded as exported meanwhile leave
// the filter and must not shift the next block.
void ForEachRow(ISQLDatabase& database, const char16_t* view, const VSQLQuery& filter,
                std::initializer_list<const char16_t*> order,
                const std::function<void(const Row&)>& handle);

// The filter of the upload's range on the date field, its client and project (when asked) and
// the rows never exported (unless all are asked).
VSQLQuery UploadFilter(const VQuickBooksExportContext& context, const char16_t* dateField,
                       bool withClientAndProject);

// The data layer's default text of a field; empty for null.
Vantrel::String Text(const Row& row, const char16_t* field);
Vantrel::String Cut(const Vantrel::String& text, unsigned int limit);
// First name, a blank when it is not empty, last name.
Vantrel::String EmployeeName(const Row& row);
double Number(const Row& row, const char16_t* field);
int Id(const Row& row, const char16_t* field);
Vantrel::String IsoDate(const sql_date& date);
Vantrel::String MoneyText(double amount);
Vantrel::String NumericText(double value);
Vantrel::String DateText(const sql_date& date);
Vantrel::String Numbered(const char16_t* prefix, int n);

// <element><ListID>id</ListID></element> after the cursor.
void AddListRef(VXmlDocument& document, const char16_t* element, const Vantrel::String& listId);

} // namespace QbExportRows
