// Parses the input as a WHERE-clause text from a request and from a template, against a table,
// a procview and a join. Parsing may fail only with the language's own errors; a request text
// that parses names no other table and only fields of its own, and parses the same when
// trusted.
#include "base/StringT.h"
#include "base/Utf8.h"
#include "data/ISQLRowDefinition.h"
#include "data/VFormatProvider.h"
#include "data/VSQLTable.h"
#include "data/VSQLWhereParser.h"
#include "data/catalogue/SQLCatalogEntry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

VSQLFieldEntry userFields[] = {
    {0, u"UserId", u"UserId", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 0, 50},
    {2, u"Disabled", u"Disabled", 0, TYPE_BIT, 0, 1},
    {3, u"Start", u"Start", 0, TYPE_DATE, 1, 1},
    {4, u"Rate", u"Rate", 0, TYPE_MONEY, 1, 1},
    {5, u"Hours", u"Hours", 0, TYPE_INT, 1, 1},
    {6, u"Worked", u"Worked", 0, TYPE_ELAPSEDTIME, 1, 1},
    {7, u"Stamp", u"Stamp", 0, TYPE_DATETIME, 1, 1},
    {8, u"At", u"At", 0, TYPE_TIME, 1, 1},
    {9, u"Factor", u"Factor", 0, TYPE_REAL, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
VSQLFieldEntry loginFields[] = {
    {0, u"LoginId", u"LoginId", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"UserId", u"UserId", 0, TYPE_REFERENCE, 0, 1},
    {2, u"Password", u"Password", 0, TYPE_VARCHAR, 0, 50},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
VSQLFieldEntry timesheetFields[] = {
    {0, u"Day", u"Day", 1, TYPE_DATE, 0, 1},
    {1, u"Hours", u"Hours", 0, TYPE_INT, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
const VSQLParameterEntry timesheetParameters[] = {
    {0, u"UserId", u"@UserId", TYPE_REFERENCE},
    {1, u"From", u"@From", TYPE_DATE},
    {-1, nullptr, nullptr, 0},
};

VSQLCatalogEntry MakeEntry(int id, int kind, const char16_t* name, VSQLFieldEntry* fields,
                           const VSQLParameterEntry* parameters = nullptr) {
    VSQLCatalogEntry entry{};
    entry.id = id;
    entry.kind = kind;
    entry.name = name;
    entry.sourceName = name;
    entry.fields = fields;
    entry.parameters = parameters;
    return entry;
}

const VSQLCatalogEntry entries[] = {
    MakeEntry(0, SQL_KIND_TABLE, u"Users", userFields),
    MakeEntry(1, SQL_KIND_TABLE, u"Logins", loginFields),
    MakeEntry(2, SQL_KIND_PROCVIEW, u"Timesheet", timesheetFields, timesheetParameters),
};

class Catalogue : public ISQLTableLookup {
public:
    Catalogue() {
        for (int i = 0; i < 3; ++i)
            tables[i].SetDefinition(&entries[i]);
    }
    const VSQLTable& LookupTable(const char16_t* name) const override {
        for (const VSQLTable& table : tables)
            if (ISQLRowDefinition::NamesEqual(table.GetName().GetText(), name))
                return table;
        throw VSQLHardException(SQL_ERROR_TABLE_UNKNOWN, u"Table [?] is not described.");
    }
    VSQLTable tables[3];
};

// The errors a text may end with: the language's, unknown names and values that do not parse.
bool Expected(const VException& e) {
    switch (e.GetCode()) {
    case SQL_ERROR_WHERE_SYNTAX:
    case SQL_ERROR_PARSE:
    case SQL_ERROR_TABLE_UNKNOWN:
    case SQL_ERROR_FIELD_UNKNOWN:
    case SQL_ERROR_PARAMETER_UNKNOWN: return true;
    default: return false;
    }
}

// A request's condition: no sub-select, and every field token names a field or parameter of
// the filtered table.
void CheckRequestCondition(const VSQLQuery& query, const VSQLWhereScope& scope) {
    for (unsigned int i = 0; i < query.GetCount(); ++i) {
        const VSQLQueryToken& token = query.GetToken(i);
        const int kind = token.GetKind();
        if (kind == QUERY_IN_SELECT || kind == QUERY_NOT_IN_SELECT || kind == QUERY_TABLE ||
            kind == QUERY_NESTED)
            __builtin_trap();
        if (kind != QUERY_FIELD)
            continue;
        const char16_t* name = token.GetName().GetText();
        const bool parameter =
            scope.table != nullptr && scope.table->GetParameters().FindParameter(name, false) >= 0;
        if (!parameter && scope.definition->FindFieldIndex(name) < 0)
            __builtin_trap();
    }
}

// Parses under the trust level; the condition, or an empty one when the text failed.
bool Parse(const char16_t* text, const VSQLWhereScope& scope, VSQLWhereTrust trust,
           VSQLQuery& result) {
    static const VFormatProvider provider;
    try {
        VSQLWhereParser parser(scope, provider, trust);
        result = parser.Parse(text);
        return true;
    } catch (const VException& e) {
        if (!Expected(e))
            __builtin_trap();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Catalogue catalogue;
    const Vantrel::String text =
        Vantrel::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));

    VSQLWhereScope join;
    join.definition = &catalogue.tables[0];
    const VSQLWhereScope scopes[] = {
        VSQLWhereScope::ForTable(catalogue.tables[0], &catalogue),
        VSQLWhereScope::ForTable(catalogue.tables[2], &catalogue),
        join,
    };
    for (const VSQLWhereScope& scope : scopes) {
        VSQLQuery request;
        VSQLQuery trusted;
        const bool requestParsed = Parse(text.GetText(), scope, VSQLWhereTrust::Request, request);
        const bool trustedParsed = Parse(text.GetText(), scope, VSQLWhereTrust::Trusted, trusted);
        if (requestParsed) {
            CheckRequestCondition(request, scope);
            // The request rules only take away: the same text parses alike when trusted.
            if (!trustedParsed || trusted.GetCount() != request.GetCount())
                __builtin_trap();
        }
    }
    return 0;
}
