// Parses the input as a WHERE-clause text from a request and from a template, against a table,
// a procview and a join, and writes what parsed as SQL for each product. Parsing may fail only
// with the language's own errors; a request text that parses names no other table and only
// fields of its own, and parses the same when trusted; no SQL text leaves a quote open.
#include "base/StringT.h"
#include "base/Utf8.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLRowDefinition.h"
#include "data/SQLCatalogEntry.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDialect.h"
#include "data/VSQLTable.h"
#include "data/VSQLWhereParser.h"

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

class Catalogue : public ISQLCatalog {
public:
    Catalogue() {
        for (int i = 0; i < 3; ++i)
            tables[i].SetDefinition(&entries[i]);
    }
    unsigned int TableCount() const override { return 3; }
    const VSQLTable* GetTable(const char16_t* name) const override {
        return &tables[FindTable(name)];
    }
    VSQLTable* GetTable(const char16_t* name) override { return &tables[FindTable(name)]; }
    const VSQLTable* GetTable(int index) const override { return &tables[index]; }
    VSQLTable* GetTable(int index) override { return &tables[index]; }
    void GetTableName(Vantrel::String& name, int index) const override {
        name = tables[index].GetName();
    }
    int TableIndex(const VSQLTable* table) const override {
        return static_cast<int>(table - tables);
    }
    int FindTable(const char16_t* name) const override {
        const int index = FindTableIfAny(name);
        if (index < 0)
            throw VSQLHardException(SQL_ERROR_TABLE_UNKNOWN, u"Table [?] is not described.");
        return index;
    }
    int FindTableIfAny(const char16_t* name) const override {
        for (int i = 0; i < 3; ++i)
            if (ISQLRowDefinition::NamesEqual(tables[i].GetName().GetText(), name))
                return i;
        return -1;
    }

    VSQLTable tables[3] = {VSQLTable(this), VSQLTable(this), VSQLTable(this)};
};

// The errors a text may end with: the language's, unknown names and values that do not parse.
bool Expected(const VException& e) {
    switch (e.GetCode()) {
    case SQL_ERROR_WHERE_SYNTAX:
    case SQL_ERROR_PARSE:
    case SQL_ERROR_TABLE_UNKNOWN:
    case SQL_ERROR_FIELD_UNKNOWN:
    case SQL_ERROR_PARAMETER_UNKNOWN:
        return true;
    default:
        return false;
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

// Writes the condition as SQL for each product: it may fail only as a condition the SQL text
// cannot express (an empty IN list, a sub-select of a procview, for template texts also a name
// the tables lack), and every quote it opens is closed.
void CheckSqlText(const VSQLQuery& query, const VSQLWhereScope& scope, VSQLWhereTrust trust) {
    // A procview's condition is not written as SQL: it supplies the parameter values, and may
    // fail only as an ill-formed query (a term other than equality under ANDs).
    if (scope.table != nullptr && scope.table->GetParameters().GetCount() > 0) {
        try {
            scope.table->GetParameters().GetParameterValues(query);
        } catch (const VException& e) {
            if (e.GetCode() != SQL_ERROR_BAD_CONDITION)
                __builtin_trap();
        }
        return;
    }
    static const VSQLProductDialect dialects[] = {
        VSQLProductDialect::ForProduct(DBMS_SQLSERVER),
        VSQLProductDialect::ForProduct(DBMS_ACCESS),
        VSQLProductDialect(VSQLDialectSettings::ForOCI()),
        VSQLProductDialect::ForProduct(DBMS_SQLITE),
        VSQLProductDialect::ForProduct(DBMS_POSTGRESQL),
    };
    for (const VSQLProductDialect& dialect : dialects) {
        Vantrel::String sql;
        try {
            sql = dialect.WhereText(scope.catalog, query, *scope.definition);
        } catch (const VException& e) {
            const bool named =
                e.GetCode() == SQL_ERROR_FIELD_UNKNOWN || e.GetCode() == SQL_ERROR_TABLE_UNKNOWN;
            if (e.GetCode() != SQL_ERROR_BAD_CONDITION &&
                (trust == VSQLWhereTrust::Request || !named))
                __builtin_trap();
            continue;
        }
        unsigned int quotes = 0;
        for (unsigned int i = 0; i < sql.GetLength(); ++i)
            quotes += sql[i] == u'\'' ? 1 : 0;
        if (quotes % 2 != 0)
            __builtin_trap();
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
        VSQLWhereScope::ForTable(catalogue.tables[0]),
        VSQLWhereScope::ForTable(catalogue.tables[2]),
        join,
    };
    for (const VSQLWhereScope& scope : scopes) {
        VSQLQuery request;
        VSQLQuery trusted;
        const bool requestParsed = Parse(text.GetText(), scope, VSQLWhereTrust::Request, request);
        const bool trustedParsed = Parse(text.GetText(), scope, VSQLWhereTrust::Trusted, trusted);
        if (requestParsed) {
            CheckRequestCondition(request, scope);
            CheckSqlText(request, scope, VSQLWhereTrust::Request);
            // The request rules only take away: the same text parses alike when trusted.
            if (!trustedParsed || trusted.GetCount() != request.GetCount())
                __builtin_trap();
        }
        if (trustedParsed)
            CheckSqlText(trusted, scope, VSQLWhereTrust::Trusted);
    }
    return 0;
}
