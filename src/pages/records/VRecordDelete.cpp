// The record delete that the editors and the administration modules share: rows of the
// module's table named by Id, all in one transaction.
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/VSQLWhereParser.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/records/VRecordEditing.h"

#include <string_view>

using Vantrel::String;

namespace VRecordEditing {

namespace {

// Shared by the two refusals in ParseDeleteList, for a blank piece and for a condition that is not
// about keys.
constexpr const char16_t* invalidList = u"Invalid list of records to delete.";

bool IsKeyField(const VSQLQueryToken& token) {
    return token.GetKind() == QUERY_FIELD &&
           token.GetName().CompareIgnoringCase(String(u"Id")) == 0;
}

// A null value is no key, so a comparison with null is refused.
bool IsKeyValue(const VSQLQueryToken& token) {
    return token.GetKind() == QUERY_VALUE && !token.GetValue().IsNull();
}

// One term at index, moving past it: true only for comparisons of the key with values and
// alternatives of such terms.
bool ReadKeyTerm(const VSQLQuery& condition, unsigned int& index) {
    if (index >= condition.GetCount())
        return false;
    // Tokens stand in prefix order, the operator before its operands: [Id]='3' is EQUAL, Id, 3.
    const VSQLQueryToken& head = condition.GetToken(index++);
    switch (head.GetKind()) {
    case QUERY_OR:
        // The left term moves index to where the right one starts, so the order of the two calls
        // matters.
        return ReadKeyTerm(condition, index) && ReadKeyTerm(condition, index);
    case QUERY_EQUAL: {
        if (index + 2 > condition.GetCount())
            return false;
        const VSQLQueryToken& left = condition.GetToken(index++);
        const VSQLQueryToken& right = condition.GetToken(index++);
        // Either order will do, but one side must be the key and the other a value. Two values, as
        // in '1'='1', would not depend on the row at all and are refused.
        return (IsKeyField(left) && IsKeyValue(right)) || (IsKeyValue(left) && IsKeyField(right));
    }
    case QUERY_IN_LIST: {
        if (index + 2 > condition.GetCount() || !IsKeyField(condition.GetToken(index)))
            return false;
        // The number of values stands between the field and the values: Id in (4, 7) is IN_LIST,
        // Id, 2, 4, 7.
        const VSQLQueryToken& count = condition.GetToken(index + 1);
        if (count.GetKind() != QUERY_VALUE || count.GetValue().IsNull())
            return false;
        const unsigned int values = count.GetValue().Value();
        index += 2;
        // The count comes from the condition itself, so it is held against the tokens left before
        // the loop reads them. In the example index is now 3 of 5, which leaves 2 for 2 values.
        // The test above keeps index within the count, so the unsigned subtraction cannot wrap.
        if (values == 0 || condition.GetCount() - index < values)
            return false;
        for (unsigned int i = 0; i < values; ++i)
            if (!IsKeyValue(condition.GetToken(index++)))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// The term must also use up every token; anything left over after a valid term refuses the
// condition.
bool OnlyNamesKeys(const VSQLQuery& condition) {
    unsigned int index = 0;
    return ReadKeyTerm(condition, index) && index == condition.GetCount();
}

bool IsBlankText(std::u16string_view text) {
    return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

} // namespace

std::vector<VSQLQuery> ParseDeleteList(VSQLRowSet& rows, const String& list,
                                       const VFormatProvider& formats) {
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), formats, VSQLWhereTrust::Request);
    std::vector<VSQLQuery> conditions;
    const std::u16string_view text = list.GetView();
    size_t start = 0;
    // The "<=" lets a separator at the very end yield one last empty piece, which is then refused;
    // with "<" it would pass unnoticed. After the last piece start is size + 1, which ends the
    // loop.
    while (start <= text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        // A run of separators counts as one; a separator at either end leaves an empty piece.
        const bool inRun = end == start && start > 0 && start < text.size();
        // In "a||b" the pass at start 2 finds a separator at once and is skipped, and b is read
        // from 3. In "|a" start is 0 and in "a|" it equals the size, so neither counts as a run.
        if (!inRun) {
            const String piece(text.substr(start, end - start));
            if (IsBlankText(piece.GetView()))
                throw VTsRequestException(555, invalidList);
            const char16_t* cursor = piece.GetText();
            VSQLQuery condition = parser.ProcessParams(cursor);
            // Text left behind the parsed condition refuses the piece, as does a condition on
            // anything but the key.
            if (!IsBlankText(cursor) || !OnlyNamesKeys(condition))
                throw VTsRequestException(555, invalidList);
            conditions.push_back(condition);
        }
        start = end + 1;
    }
    return conditions;
}

// The whole list is parsed before the first select, so a bad piece anywhere throws before any row
// is read.
std::vector<uint32_t> DeleteListIds(ISQLDatabase& database, const char16_t* table,
                                    const String& list, const VFormatProvider& formats) {
    VSQLRowSet rows(&database, table);
    std::vector<uint32_t> ids;
    for (const VSQLQuery& condition : ParseDeleteList(rows, list, formats)) {
        rows.Select(condition, nullptr, 0, -1);
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"Id").Value());
    }
    return ids;
}

String DeleteRecords(IFormModuleHost& host, const char16_t* table) {
    // The table comes from the calling module, so a missing one is a hard error, while a missing
    // list below is a request error.
    if (!table || !*table)
        throw VTsHardException(555, u"Table to delete from not specified.");
    const String* list = host.GetFormValue(u"deletelist");
    if (!list)
        throw VTsRequestException(555, u"List of records to delete not specified.");
    // A list page posted with nothing ticked: the user's to correct on the page.
    if (IsBlankText(list->GetView())) {
        host.SetVariable(String(u"_error"), String(u"Please select records to delete."));
        return host.GetErrorPage();
    }
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* user = host.GetUserContext();
    if (!database || !user)
        throw VTsHardException(555, u"Table to delete from not specified.");
    VSQLRowSet rows(database, table);
    // Parsed before the transaction opens: one refused piece throws before any row is deleted.
    const std::vector<VSQLQuery> conditions = ParseDeleteList(rows, *list, *user);
    VSQLTransaction transaction(database);
    for (const VSQLQuery& condition : conditions)
        rows.DeleteWhere(condition);
    // Reached only when every condition has been carried out; an exception from a delete leaves
    // the function without a commit.
    transaction.Commit();
    return String();
}

} // namespace VRecordEditing
