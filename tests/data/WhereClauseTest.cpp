/*
 * Parses WHERE texts against a small in-memory catalogue and compares the resulting conditions, or
 * the failures, with expected strings. The table-driven tests send a text through Outcome, which
 * builds a parser and either renders the tokens in prefix order or turns the exception into its
 * code and message. Tests of row sets, SQL text, the cursor and shared tokens call the parser or
 * SetQueryFromText themselves. The catalogue is one constant object shared by the tests, while
 * parsers and queries are made afresh. The trust argument decides which rules hold, so many texts
 * run under both of its values.
 */
#include "data/ISQLCatalog.h"
#include "data/SQLCatalogEntry.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDialect.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLWhereParser.h"

#include "DataTestUtil.h"

#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

// Expected texts are narrow literals, so wide strings are converted to UTF-8 before they are
// compared or printed in a failure.
std::string U8(const String& s) {
    return Vantrel::WideToUtf8(s).GetText();
}

// A small catalogue: a table, the table a request must not reach, and a procview.
VSQLFieldEntry userFields[] = {
    {0, u"UserId", u"UserId", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 0, 50},
    {2, u"Disabled", u"Disabled", 0, TYPE_BIT, 0, 1},
    {3, u"Start", u"Start", 0, TYPE_DATE, 1, 1},
    {4, u"Rate", u"Rate", 0, TYPE_MONEY, 1, 1},
    {5, u"Hours", u"Hours", 0, TYPE_INT, 1, 1},
    {6, u"Login", u"Login", 0, TYPE_VARCHAR, 1, 50},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
// MakeEntry receives these arrays as bare pointers without a length, so the closing row with -1
// and null names has to mark the end. Password exists here but not in Users, and Hours exists in
// Users but not here; the tests use both to tell which table a name was looked up in.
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
// The parameters and result fields of Timesheet share no name, so a test can tell which list a
// lookup used: [From] is found as a parameter, while [Day] fails. UserId is a REFERENCE here but a
// SEQUENCE in Users, which shows as 2:7 against 1:12 in the rendered texts.
const VSQLParameterEntry timesheetParameters[] = {
    {0, u"UserId", u"@UserId", TYPE_REFERENCE},
    {1, u"From", u"@From", TYPE_DATE},
    {-1, nullptr, nullptr, 0},
};

// Value initialisation zeroes the members that are not set below. The field and parameter arrays
// are passed on by pointer, so they must outlive the entry, as the namespace-scope arrays above
// do. Plain tables leave the parameters null.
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

// The ids 0, 1 and 2 match the positions FakeTables gives the tables in GetTable and TableIndex;
// keep them in step.
const VSQLCatalogEntry usersEntry = MakeEntry(0, SQL_KIND_TABLE, u"Users", userFields);
const VSQLCatalogEntry loginsEntry = MakeEntry(1, SQL_KIND_TABLE, u"Logins", loginFields);
const VSQLCatalogEntry timesheetEntry =
    MakeEntry(2, SQL_KIND_PROCVIEW, u"Timesheet", timesheetFields, timesheetParameters);

// The database's catalogue as sub-selects see it.
class FakeTables : public ISQLCatalog {
public:
    // The table members, built with this catalogue's address, already exist when the body runs.
    // The entries handed to them are namespace-scope objects with static lifetime, so their
    // addresses stay valid for as long as the tables are used.
    FakeTables() {
        users.SetDefinition(&usersEntry);
        logins.SetDefinition(&loginsEntry);
        timesheet.SetDefinition(&timesheetEntry);
    }
    // The same count is written into the range check of GetTable, the chain in TableIndex and the
    // loop of FindTableIfAny, so adding a table means changing all four.
    unsigned int TableCount() const override { return 3; }
    // The name is resolved by FindTable, so an unknown one throws instead of coming back as a null
    // pointer.
    const VSQLTable* GetTable(const char16_t* name) const override {
        return GetTable(FindTable(name));
    }
    VSQLTable* GetTable(const char16_t* name) override { return GetTable(FindTable(name)); }
    const VSQLTable* GetTable(int index) const override {
        // The cast selects the non-const overload, which holds the range check and writes nothing
        // to the object. Without the cast this overload would call itself without end.
        return const_cast<FakeTables*>(this)->GetTable(index);
    }
    VSQLTable* GetTable(int index) override {
        VSQLTable* tables[] = {&users, &logins, &timesheet};
        // Indexes 0 to 2 are valid. The -1 that FindTableIfAny gives for a missing name is
        // rejected here just like 3.
        if (index < 0 || index > 2)
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        return tables[index];
    }
    void GetTableName(String& name, int index) const override { name = GetTable(index)->GetName(); }
    // Tables are told apart by address, so another VSQLTable object with the same definition gives
    // -1.
    int TableIndex(const VSQLTable* table) const override {
        return table == &users ? 0 : table == &logins ? 1 : table == &timesheet ? 2 : -1;
    }
    int FindTable(const char16_t* name) const override {
        const int index = FindTableIfAny(name);
        // This is where a sub-select on an undescribed table ends: [Nowhere] gives code 254 with
        // the name in the message, as the sub-select test expects.
        if (index < 0)
            throw VSQLHardException(
                SQL_ERROR_TABLE_UNKNOWN,
                Vantrel::FormatString(u"Table [%s] is not described.", name).GetText());
        return index;
    }
    // Tries the tables in index order and reports a missing name as -1, for callers that want to
    // decide themselves what a missing table means.
    int FindTableIfAny(const char16_t* name) const override {
        for (int i = 0; i < 3; ++i)
            if (ISQLRowDefinition::NamesEqual(GetTable(i)->GetName().GetText(), name))
                return i;
        return -1;
    }

    // The initialisers pass this object's address, which lets a table lead back to the catalogue;
    // a row set over Users can find Logins that way.
    VSQLTable users{this};
    VSQLTable logins{this};
    VSQLTable timesheet{this};
};

// The object is built on the first call, which comes from a running test and thus after the
// namespace-scope entries have been initialised.
const FakeTables& Tables() {
    static const FakeTables tables;
    return tables;
}

// The tokens of a condition in prefix order as a compact text: operators with their operands
// in parentheses, fields by name, tables as T:name, values as type:value, nested conditions in
// braces.
std::string Render(const VSQLQuery& query, unsigned int& at);

// The type number in front makes a wrong conversion visible: '1%' against Hours prints as 4:1 when
// it takes the field's type, while a LIKE pattern keeps its text and prints with type 10.
std::string RenderValue(const VSQLDatum& value) {
    if (value.IsNull())
        return "null";
    std::string text = std::to_string(value.GetType()) + ":";
    switch (value.GetType()) {
    // Dates get a fixed format here, so the expected texts do not depend on what Format yields
    // without an argument.
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return text + U8(value.Format(u"%Y-%m-%d"));
    case TYPE_BIT:
        return text + std::to_string(value.ValueBit());
    default:
        return text + U8(value.Format());
    }
}

// Each Render call moves the shared index past one whole operand, however deeply nested, so the
// next call starts at the next operand. For =(Hours,4:3) the index enters as 1, is 2 after the
// field and 3 after the value.
std::string RenderOperands(const VSQLQuery& query, unsigned int& at, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + Render(query, at);
    return text + ")";
}

std::string Render(const VSQLQuery& query, unsigned int& at) {
    // The index moves on as the token is read, so while an operator is handled it already points
    // at the first operand.
    const VSQLQueryToken& token = query.GetToken(at++);
    // Operators are looked up by the number of their kind, so these names must stand in the order
    // of the kinds' values, starting at 0.
    static const char* const names[] = {
        "+",      "-",       "NEG", "*",     "/",       "=",        "<>", "<",
        "<=",     ">",       ">=",  "LIKE",  "NOTLIKE", "AND",      "OR", "NOT",
        "ISNULL", "NOTNULL", "IN",  "NOTIN", "INLIST",  "NOTINLIST"};
    switch (token.GetKind()) {
    case QUERY_FIELD:
        return U8(token.GetName());
    case QUERY_TABLE:
        return "T:" + U8(token.GetName());
    case QUERY_VALUE:
        return RenderValue(token.GetValue());
    case QUERY_NESTED: {
        // A nested condition is a query with its own token numbering, so it is read from 0 and the
        // outer index stays where it is. An empty one, from a sub-select without a condition, has
        // no first token to read and prints as {}.
        unsigned int inner = 0;
        const VSQLQuery& nested = token.GetNested();
        return "{" + (nested.IsEmpty() ? std::string() : Render(nested, inner)) + "}";
    }
    case QUERY_NEGATE:
    case QUERY_NOT:
    case QUERY_IS_NULL:
    case QUERY_IS_NOT_NULL:
        return names[token.GetKind()] + RenderOperands(query, at, 1);
    // The four operands are the compared field, the table, the selected field and the nested
    // condition, as in IN(UserId,T:Logins,UserId,{=(LoginId,1:5)}).
    case QUERY_IN_SELECT:
    case QUERY_NOT_IN_SELECT:
        return names[token.GetKind()] + RenderOperands(query, at, 4);
    case QUERY_IN_LIST:
    case QUERY_NOT_IN_LIST: {
        // A list stores its own length as the second operand, behind the field. For
        // INLIST(Hours,4:2,4:1,4:2) the index stands at token 1, the field, so token 2 gives the
        // count 2, and 2 + 2 = 4 operands are rendered. The count has type 4 even when the values
        // are dates.
        const int count = static_cast<int>(query.GetToken(at + 1).GetValue().Value());
        return names[token.GetKind()] + RenderOperands(query, at, 2 + count);
    }
    default:
        return names[token.GetKind()] + RenderOperands(query, at, 2);
    }
}

// Renders a complete query from its first token; an empty query gives an empty text, which is what
// blank WHERE texts are expected to produce.
std::string Render(const VSQLQuery& query) {
    if (query.IsEmpty())
        return "";
    unsigned int at = 0;
    std::string text = Render(query, at);
    // A prefix expression shows by itself where it ends, so tokens left over mean that the parser
    // produced too many. They are added to the text so that the comparison fails instead of
    // passing over them.
    if (at != query.GetCount())
        text += " +" + std::to_string(query.GetCount() - at) + " stray tokens";
    return text;
}

// The rendered condition, or the code and message of the failure.
std::string Outcome(const char16_t* text, const VSQLWhereScope& scope, VSQLWhereTrust trust) {
    // A new parser for each text keeps one case from influencing the next.
    VFormatProvider provider;
    VSQLWhereParser parser(scope, provider, trust);
    try {
        return Render(parser.Parse(text));
    } catch (const VException& e) {
        // Code and message go into the same string as a successful result would, so one column of
        // expectations covers both. An exception that is not a VException leaves the function and
        // fails the test.
        return std::to_string(e.GetCode()) + " " + U8(e.GetMessage());
    }
}

// The scope is returned by value, so a test may alter its copy, as the one that removes the
// catalogue does.
VSQLWhereScope UsersScope() {
    return VSQLWhereScope::ForTable(Tables().users);
}

std::string Narrow(const char16_t* text) {
    return U8(String(text));
}

struct Case {
    const char16_t* text;
    const char* expected;
};

// EXPECT_EQ lets the remaining rows run after a mismatch, and the printed text shows which row
// failed.
void CheckCases(const Case* cases, size_t count, const VSQLWhereScope& scope,
                VSQLWhereTrust trust) {
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(Outcome(cases[i].text, scope, trust), cases[i].expected)
            << "text: " << Narrow(cases[i].text);
}

// Texts that parse the same from a request as from a template.
const Case goodCases[] = {
    {u"", ""},
    {u" \t\r\n ", ""},
    {u"[UserId] = '12'", "=(UserId,1:12)"},
    {u"[userid]=='12'", "=(userid,1:12)"},
    {u"  [Hours]<>'3'", "<>(Hours,4:3)"},
    {u"[Hours] != '3'", "<>(Hours,4:3)"},
    {u"[Hours] < '3'", "<(Hours,4:3)"},
    {u"[Hours] <= '3'", "<=(Hours,4:3)"},
    {u"[Hours] > '3'", ">(Hours,4:3)"},
    {u"[Hours] >= \"3\"", ">=(Hours,4:3)"},
    {u"[Start] >= 'March 5, 2004'", ">=(Start,11:2004-03-05)"},
    {u"[Start] < '2004-03-05'", "<(Start,11:2004-03-05)"},
    {u"[Rate] <= '1,234.56'", "<=(Rate,7:1234.56)"},
    {u"[Disabled] = 'no'", "=(Disabled,15:0)"},
    // Not strict: trailing text after a number is ignored.
    {u"[Hours] = '42abc'", "=(Hours,4:42)"},
    // The quote characters are not special inside the other kind of quote, nor are brackets.
    {u"[Name] = \"O'Hara\"", "=(Name,9:O'Hara)"},
    {u"[Name] = 'a[b]\"c'", "=(Name,9:a[b]\"c)"},
    // Operands are percent-decoded after they are read.
    {u"[Na%6De] = 'O%27Hara'", "=(Name,9:O'Hara)"},
    {u"[Name] = 'a+b%u00e9'", "=(Name,9:a+b\u00e9)"},
    // LIKE patterns are text whatever the field's type; NOT LIKE keeps the type.
    {u"[Hours] ~ '%1%'", "LIKE(Hours,10:%1%)"},
    {u"[Name] ~ '%smith%'", "LIKE(Name,10:%smith%)"},
    {u"[Hours] !~ '1%'", "NOTLIKE(Hours,4:1)"},
    {u"[Hours] !~ '%1%'",
     "202 VSQLDatum::Assign: cannot parse string [%1%], multiple formats tried"},
    // NULL in any case, with equals or not equals only.
    {u"[Start] = null", "ISNULL(Start)"},
    {u"[Start] == NULL", "ISNULL(Start)"},
    {u"[Start] != Null", "NOTNULL(Start)"},
    {u"[Start] <> NULL", "NOTNULL(Start)"},
    // Fields on both sides; a value on the left.
    {u"[Name] < [Login]", "<(Name,Login)"},
    {u"[Name] !~ [Login]", "NOTLIKE(Name,Login)"},
    {u"'5' < [Hours]", "<(4:5,Hours)"},
    {u"\"5\" != [Hours]", "<>(4:5,Hours)"},
    {u"'%x%' ~ [Hours]", "LIKE(10:%x%,Hours)"},
    {u"'March 5, 2004' >= [Start]", ">=(11:2004-03-05,Start)"},
    // Value lists: the comma is optional, the values take the field's type.
    {u"[Hours] IN ('1','2')", "INLIST(Hours,4:2,4:1,4:2)"},
    {u"[Hours] IN ('1' '2')", "INLIST(Hours,4:2,4:1,4:2)"},
    {u"[Hours] in ( \"1\" ,\t'2' )", "INLIST(Hours,4:2,4:1,4:2)"},
    {u"[Hours] IN ()", "INLIST(Hours,4:0)"},
    {u"[Hours] !iN ('3')", "NOTINLIST(Hours,4:1,4:3)"},
    {u"'Hours' IN ('3')", "INLIST(Hours,4:1,4:3)"},
    {u"[Start] IN ('2004-03-05')", "INLIST(Start,4:1,11:2004-03-05)"},
    // Groups and connectives, nesting to the right without precedence; the next group follows
    // the connective directly.
    {u"([Hours] = '1')", "=(Hours,4:1)"},
    {u"(([Hours] = '1'))", "=(Hours,4:1)"},
    {u"( [Hours] = '1')  ", "=(Hours,4:1)"},
    {u"([UserId] = '12') &([Disabled] = '0')", "AND(=(UserId,1:12),=(Disabled,15:0))"},
    {u"([Hours] = '1') &&([Hours] = '2')", "AND(=(Hours,4:1),=(Hours,4:2))"},
    {u"([Hours] = '1') |([Hours] = '2')", "OR(=(Hours,4:1),=(Hours,4:2))"},
    {u"([Hours] = '1')||([Hours] = '2')", "OR(=(Hours,4:1),=(Hours,4:2))"},
    {u"([Hours] = '1') &([Hours] = '2') |([Hours] = '3')",
     "AND(=(Hours,4:1),OR(=(Hours,4:2),=(Hours,4:3)))"},
    {u"(([Hours] = '1') |([Hours] = '2'))&([Hours] = '3')",
     "AND(OR(=(Hours,4:1),=(Hours,4:2)),=(Hours,4:3))"},
    {u"([Hours] = '1') &(([Start] = NULL) |([Name] ~ 'a%'))",
     "AND(=(Hours,4:1),OR(ISNULL(Start),LIKE(Name,10:a%)))"},
    // A text with no delimiter until its percent escapes are decoded.
    {u"%5BHours%5D%20%3D%20%271%27", "=(Hours,4:1)"},
    {u"  %28%5BHours%5D%3D%271%27%29%26%28%5BName%5D%3D%27x%27%29",
     "AND(=(Hours,4:1),=(Name,9:x))"},
    // Text after the first complete statement is not examined.
    {u"[Hours] = '1' and other words", "=(Hours,4:1)"},
    {u"[Start] = NULLS", "ISNULL(Start)"},
};

// Both runs share one set of expectations, so a row belongs in goodCases just when trust makes no
// difference to it. Value types follow the field: 1 for UserId, 4 for Hours, 7 for Rate, 9 for
// Name, 11 for Start and 15 for Disabled. LIKE patterns print as 10 instead, and the first value
// of a list is its count.
TEST(WhereClause, ParsesTheLanguageForTemplatesAndRequests) {
    const size_t count = sizeof goodCases / sizeof goodCases[0];
    CheckCases(goodCases, count, UsersScope(), VSQLWhereTrust::Trusted);
    CheckCases(goodCases, count, UsersScope(), VSQLWhereTrust::Request);
}

// These texts run as Trusted because a request may not use sub-selects at all. The condition
// behind the table is optional, with or without the comma before it. Inside a group the closing
// parenthesis ends the sub-select, so the [Hours] in the group that follows is typed by Users
// again and gives 4:1.
TEST(WhereClause, SubSelectsFromTemplates) {
    const Case cases[] = {
        // The sub-select's condition is typed by the inner table (LoginId is its SEQUENCE).
        {u"[UserId] IN [UserId],[Logins],[LoginId] = '5'",
         "IN(UserId,T:Logins,UserId,{=(LoginId,1:5)})"},
        {u"[UserId] !in [UserId] , [Logins] , ([Password] = 'x') &([LoginId] > '2')",
         "NOTIN(UserId,T:Logins,UserId,{AND(=(Password,9:x),>(LoginId,1:2))})"},
        {u"[UserId] IN [UserId],[Logins]", "IN(UserId,T:Logins,UserId,{})"},
        {u"[UserId] IN [UserId],[Logins],", "IN(UserId,T:Logins,UserId,{})"},
        {u"([UserId] IN [UserId],[Logins],[Password] = 'x') &([Hours] = '1')",
         "AND(IN(UserId,T:Logins,UserId,{=(Password,9:x)}),=(Hours,4:1))"},
        // Fields of the inner table are not fields of the outer one.
        {u"[UserId] IN [UserId],[Logins],[Hours] = '1'",
         "255 Table [Logins] does not contain field [Hours]"},
        {u"[UserId] IN [UserId],[Nowhere],[Hours] = '1'", "254 Table [Nowhere] is not described."},
        // Outside a group the sub-select takes the rest: [Hours] is read against Logins.
        {u"[UserId] IN [UserId],[Logins],([Password] = 'x') &([Hours] = '1')",
         "255 Table [Logins] does not contain field [Hours]"},
    };
    CheckCases(cases, std::size(cases), UsersScope(), VSQLWhereTrust::Trusted);

    // Without a catalogue a sub-select with a condition cannot find its table.
    VSQLWhereScope alone = UsersScope();
    // Just the catalogue is removed; the definition stays, so the outer [UserId] could still be
    // resolved. The failure has code 2, unlike the 254 for a table that a present catalogue lacks.
    alone.catalog = nullptr;
    EXPECT_EQ(
        Outcome(u"[UserId] IN [UserId],[Logins],[LoginId] = '5'", alone, VSQLWhereTrust::Trusted),
        "2 VSQLQuery::ProcessParams called with no associated VSQLDatabase");
}

// Broken grammar gives code 2, unknown names 255 and unconvertible values 202. Blanks matter in
// places: "( [Hours] = '1')" parses, but a blank before the closing parenthesis fails, and so does
// one between a connective and the next group. Text behind an encoded statement is an error, while
// goodCases accepts it behind a plain one.
TEST(WhereClause, MalformedTextsFailWithTheirMessages) {
    const Case cases[] = {
        {u"abc", "2 Invalid WHERE statement"},
        {u"()", "2 Invalid WHERE statement"},
        {u"%41%42", "2 Invalid WHERE statement"},
        {u"%5BHours%5D%3D%271%27 x", "2 Extra characters at end of WHERE statement"},
        {u"([Hours] = '1' )", "2 ')' expected"},
        {u"([Hours] = '1'", "2 ')' expected"},
        {u"([Hours] = '1') &([Hours] = '2' )", "2 ')' expected"},
        {u"([Hours] = '1') ([Hours] = '2')", "2 Operator expected in WHERE statement"},
        {u"([Hours] = '1') and ([Hours] = '2')", "2 Operator expected in WHERE statement"},
        {u"([Hours] = '1') & ([Hours] = '2')", "2 '(' expected in WHERE statement"},
        {u"([Hours] = '1') &([Hours] = '2') | ([Hours] = '3')",
         "2 '(' expected in WHERE statement"},
        {u"([Hours] = '1') &&& ([Hours] = '2')", "2 '(' expected in WHERE statement"},
        {u"([Hours] = '1') | [Hours] = '2'", "2 '(' expected in WHERE statement"},
        {u"Hours = '1'", "2 Field names must be in square brackets [] and values in quotes in "
                         "WHERE statement"},
        {u"[Hours = '1'", "2 Field names must be in square brackets [] and values in quotes in "
                          "WHERE statement"},
        {u"[Hours] = 1", "2 Field names must be in square brackets [] and values in quotes in "
                         "WHERE statement"},
        {u"[Hours] = ", "2 Field names must be in square brackets [] and values in quotes in "
                        "WHERE statement"},
        {u"[Hours] = 'x", "2 Field names must be in square brackets [] and values in quotes in "
                          "WHERE statement"},
        {u"[Hours] = [Name", "2 Field names must be in square brackets [] and values in quotes "
                             "in WHERE statement"},
        {u"'Hours' IN [UserId],[Logins]", "2 Field names must be in square brackets [] and "
                                          "values in quotes in WHERE statement"},
        {u"[Hours] '1'", "2 Operator expected in WHERE statement"},
        {u"[Hours]", "2 Operator expected in WHERE statement"},
        {u"[Hours] !x '1'", "2 Operator expected in WHERE statement"},
        {u"[Hours] !I ('1')", "2 Operator expected in WHERE statement"},
        {u"[Hours] Ix ('1')", "2 Operator expected in WHERE statement"},
        {u"[Hours] & '1'", "2 Statements on either side of '&amp;' operator must be contained "
                           "in brackets '( )' in WHERE statement"},
        {u"[Hours] | '1'", "2 Statements on either side of '|' operator must be contained in "
                           "brackets '( )' in WHERE statement"},
        {u"[Hours] IN '1'", "2 Unrecognized character after IN clause in WHERE statement"},
        {u"[Hours] in", "2 Unrecognized character after IN clause in WHERE statement"},
        {u"[Hours] !IN '1'", "2 Unrecognized character after !IN clause in WHERE statement"},
        {u"[Hours] IN ('1'", "2 IN clause must be in format [field] IN ( 'Value1', 'Value2', "
                             "'Value3' )"},
        {u"[Hours] IN (,'1')", "2 IN clause must be in format [field] IN ( 'Value1', 'Value2', "
                               "'Value3' )"},
        {u"[Hours] IN ('1',,'2')", "2 IN clause must be in format [field] IN ( 'Value1', "
                                   "'Value2', 'Value3' )"},
        {u"[Hours] IN ('1',)", "2 IN clause must be in format [field] IN ( 'Value1', "
                               "'Value2', 'Value3' )"},
        {u"[Hours] IN (1)", "2 IN clause must be in format [field] IN ( 'Value1', 'Value2', "
                            "'Value3' )"},
        {u"[Hours] IN ('1)", "2 IN clause must be in format [field] IN ( 'Value1', 'Value2', "
                             "'Value3' )"},
        {u"[Start] > NULL", "2 Can only use equals or not equals operators with NULL in WHERE "
                            "statement."},
        {u"[Name] ~ null", "2 Can only use equals or not equals operators with NULL in WHERE "
                           "statement."},
        {u"'x' = NULL", "2 Cannot compare constants in WHERE statement"},
        {u"'x' = 'y'", "2 Cannot compare constants in WHERE statement"},
        // Names the table lacks, and values that fit no format of the field's type.
        {u"[Nope] = '1'", "255 Table [Users] does not contain field [Nope]"},
        {u"'1' < [Nope]", "255 Table [Users] does not contain field [Nope]"},
        {u"[Nope] = NULL", "255 Table [Users] does not contain field [Nope]"},
        {u"[Nope] IN ('1')", "255 Table [Users] does not contain field [Nope]"},
        {u"[Hours] = 'abc'",
         "202 VSQLDatum::Assign: cannot parse string [abc], multiple formats tried"},
        {u"[Start] = 'someday'",
         "202 VSQLDatum::Assign: cannot parse string [someday], multiple formats tried"},
        // Value lists parse strictly: nothing may follow the number.
        {u"[Hours] IN ('42abc')",
         "202 VSQLDatum::Assign: cannot parse string [42abc], multiple formats tried"},
    };
    CheckCases(cases, std::size(cases), UsersScope(), VSQLWhereTrust::Trusted);
    // The same messages are expected under the request rules. The row "'Hours' IN
    // [UserId],[Logins]" shows an order of checks: the quoted left side is reported first, before
    // the sub-select could be refused.
    CheckCases(cases, std::size(cases), UsersScope(), VSQLWhereTrust::Request);

    // These run as Trusted only, since a request is meant to get the refusal for sub-selects and
    // not a message about their format. A comma behind the selected field must be followed by a
    // table, whereas one behind the table may end the text.
    const Case subSelects[] = {
        {u"[UserId] IN [UserId] [Logins]",
         "2 IN clause must be in format [field] IN [field],[table],(where)"},
        {u"[UserId] IN [UserId], Logins",
         "2 IN clause must be in format [field] IN [field],[table],(where)"},
        {u"[UserId] IN [UserId],[Logins",
         "2 IN clause must be in format [field] IN [field],[table],(where)"},
        {u"[UserId] IN [UserId],",
         "2 IN clause must be in format [field] IN [field],[table],(where)"},
    };
    CheckCases(subSelects, std::size(subSelects), UsersScope(), VSQLWhereTrust::Trusted);
}

// A filter on a procview sets parameters, so names and types come from timesheetParameters: '7'
// for UserId becomes 2:7. An unknown name gives code 256, where a table gives 255. The name is
// matched without regard to case, yet rendered as written, as the row with [userid] shows.
TEST(WhereClause, ProcviewsTypeValuesByTheirParameters) {
    const VSQLWhereScope scope = VSQLWhereScope::ForTable(Tables().timesheet);
    const Case cases[] = {
        {u"([UserId] = '7') &([From] = '2004-03-05')", "AND(=(UserId,2:7),=(From,11:2004-03-05))"},
        {u"'7' = [userid]", "=(2:7,userid)"},
        {u"[From] = NULL", "ISNULL(From)"},
        // A result field is not a parameter.
        {u"[Day] = '2004-03-05'", "256 Table [Timesheet] does not contain parameter [Day]"},
        {u"[Nope] = '1'", "256 Table [Timesheet] does not contain parameter [Nope]"},
    };
    CheckCases(cases, std::size(cases), scope, VSQLWhereTrust::Trusted);
    CheckCases(cases, std::size(cases), scope, VSQLWhereTrust::Request);
}

TEST(WhereClause, JoinHasNoTableForValueLists) {
    // A join row set: fields to compare, but no single table.
    VSQLWhereScope scope;
    // With just the definition set, a comparison can still take its type from the field, hence
    // 4:1. A value list is typed by the table, which this scope lacks, so it fails even under
    // Trusted.
    scope.definition = &Tables().users;
    EXPECT_EQ(Outcome(u"[Hours] = '1'", scope, VSQLWhereTrust::Request), "=(Hours,4:1)");
    EXPECT_EQ(Outcome(u"[Hours] IN ('1')", scope, VSQLWhereTrust::Trusted),
              "2 VSQLQuery::ProcessParams called with no associated VSQLTable");
    // An unbound row set has nothing to type values by.
    EXPECT_EQ(Outcome(u"[Hours] = '1'", VSQLWhereScope(), VSQLWhereTrust::Trusted),
              "2 VSQLQuery::ProcessParams called with no associated VSQLTable");
}

TEST(WhereClause, RequestTextsReachOnlyTheirOwnTable) {
    // Shared by the encoded text further down, so a change of the message is made in one place.
    // The two later checks through ThrowsCode spell the text without its code.
    const char* refused = "2 Sub-selects are not allowed in this WHERE statement";
    // One refused part fails the whole text: in the third row the first group is a valid
    // comparison, yet no condition comes back. Sub-selects are refused with code 2, foreign field
    // names with code 255.
    const Case cases[] = {
        // A sub-select would read another table, for example the passwords.
        {u"[UserId] IN [UserId],[Logins],[Password] ~ 'a%'", refused},
        {u"[UserId] !IN [UserId],[Logins]", refused},
        {u"([Hours] = '1') |([UserId] IN [UserId],[Logins],[Password] = 'x')", refused},
        {u"%5BUserId%5D%20IN%20%5BUserId%5D%2C%5BLogins%5D", refused},
        // Every name must be a field of the filtered table, also where the language would
        // not look it up.
        {u"[Name] = [Password]", "255 Table [Users] does not contain field [Password]"},
        {u"[Password] < [Name]", "255 Table [Users] does not contain field [Password]"},
        {u"[Password] ~ 'a%'", "255 Table [Users] does not contain field [Password]"},
        {u"'a%' ~ [Password]", "255 Table [Users] does not contain field [Password]"},
    };
    CheckCases(cases, std::size(cases), UsersScope(), VSQLWhereTrust::Request);

    // Templates keep the whole language.
    EXPECT_EQ(Outcome(u"[UserId] !IN [UserId],[Logins]", UsersScope(), VSQLWhereTrust::Trusted),
              "NOTIN(UserId,T:Logins,UserId,{})");
    // Neither side holds a value that needs a type, so under Trusted the field [Password] passes
    // although Users has no such field.
    EXPECT_EQ(Outcome(u"[Name] = [Password]", UsersScope(), VSQLWhereTrust::Trusted),
              "=(Name,Password)");
    // A LIKE pattern has type 10 whatever the field is, so the unknown name passes here as well.
    EXPECT_EQ(Outcome(u"[Password] ~ 'a%'", UsersScope(), VSQLWhereTrust::Trusted),
              "LIKE(Password,10:a%)");

    // A whole statement that arrives percent-encoded travelled in a URL: even inside a
    // template's text it gets the request rules, so a variable filled from a request cannot
    // smuggle in a sub-select or another table's field.
    EXPECT_EQ(Outcome(u"%5BUserId%5D%20IN%20%5BUserId%5D%2C%5BLogins%5D", UsersScope(),
                      VSQLWhereTrust::Trusted),
              refused);
    // The same comparison in plain form was accepted just above as =(Name,Password);
    // percent-encoding alone brings in the field check.
    EXPECT_EQ(Outcome(u"%5BName%5D%20%3D%20%5BPassword%5D", UsersScope(), VSQLWhereTrust::Trusted),
              "255 Table [Users] does not contain field [Password]");
    // Encoding by itself is no reason to fail: a text that keeps to the request rules parses under
    // Trusted too.
    EXPECT_EQ(Outcome(u"%5BName%5D%20%3D%20%27x%27", UsersScope(), VSQLWhereTrust::Trusted),
              "=(Name,9:x)");

    // Callers that do not say where the text comes from get the request rules.
    VFormatProvider provider;
    // The parser is built without a trust argument here, and the SetQueryFromText call below also
    // leaves it out, so both defaults are covered.
    VSQLWhereParser parser(UsersScope(), provider);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { parser.Parse(u"[UserId] IN [UserId],[Logins],[Password] = 'x'"); }, 2,
        u"Sub-selects are not allowed in this WHERE statement"));
    VSQLQuery query;
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { SetQueryFromText(query, u"[UserId] IN [UserId],[Logins]", UsersScope(), provider); },
        2, u"Sub-selects are not allowed in this WHERE statement"));
}

TEST(WhereClause, RowSetsGiveTheirDefinitionTableAndCatalogue) {
    VFormatProvider provider;
    // One query object serves all the row sets below; a successful SetQueryFromText replaces its
    // former condition.
    VSQLQuery query;

    // A whole-table row set: sub-selects find their table through the table's database.
    VSQLRowSet users(nullptr, &Tables().users);
    SetQueryFromText(query, u"([Hours] = '1') &([UserId] IN [UserId],[Logins],[LoginId] > '2')",
                     users, provider, VSQLWhereTrust::Trusted);
    // The value 1:2 is typed by LoginId, so Logins was really found although the row set was given
    // the table Users alone.
    EXPECT_EQ(Render(query), "AND(=(Hours,4:1),IN(UserId,T:Logins,UserId,{>(LoginId,1:2)}))");

    // A partial row set compares only the fields it selects, but types value lists by its
    // table.
    VSQLFieldList fields;
    // Hours is left out of the list on purpose: it is a field of the table but not of this row
    // set, so the checks below can tell which of the two was asked.
    fields.AddField(u"UserId");
    fields.AddField(u"Name");
    VSQLRowSet partial(nullptr, &Tables().users, fields);
    SetQueryFromText(query, u"[Name] = 'x'", partial, provider);
    EXPECT_EQ(Render(query), "=(Name,9:x)");
    SetQueryFromText(query, u"[Hours] IN ('1')", partial, provider, VSQLWhereTrust::Trusted);
    // The first 4:1 is the number of values, the second the value '1' itself.
    EXPECT_EQ(Render(query), "INLIST(Hours,4:1,4:1)");
    // The same field that passed in a value list fails in a comparison, and the message names the
    // row definition instead of the table.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { SetQueryFromText(query, u"[Hours] = '1'", partial, provider); }, 255,
        u"Row definition does not contain field [Users.Hours]"));

    // The procview row set takes its parameters.
    VSQLRowSet timesheet(nullptr, &Tables().timesheet);
    // From exists only as a parameter of Timesheet, so success shows that the row set offers the
    // parameters and not its result fields.
    SetQueryFromText(query, u"[From] = '2004-03-05'", timesheet, provider);
    EXPECT_EQ(Render(query), "=(From,11:2004-03-05)");
}

// The two dialects differ here in the N prefix of text literals and in the separators of dates;
// the rest of the SQL is expected to be the same.
TEST(WhereClause, ParsedConditionsBecomeSqlText) {
    VFormatProvider provider;
    const VSQLProductDialect sqlServer = VSQLProductDialect::ForProduct(DBMS_SQLSERVER);
    const VSQLProductDialect sqlite = VSQLProductDialect::ForProduct(DBMS_SQLITE);
    struct SqlCase {
        const char16_t* text;
        const char16_t* sqlServer;
        const char16_t* sqlite;
    };
    // In the row with '%27) OR (1=1' the pattern decodes to a quote followed by ") OR (1=1". The
    // dialect doubles that quote, giving ''') OR (1=1' with one opening quote, two for the
    // character and one at the end. In the row after it, AND holds the OR group as its right
    // operand; the parentheses are needed because SQL binds AND more tightly than OR.
    const SqlCase cases[] = {
        {u"([UserId] = '12') &([Disabled] = '0')", u"UserId = 12 AND Disabled = 0",
         u"UserId = 12 AND Disabled = 0"},
        {u"[Name] = \"O'Hara\"", u"Name = N'O''Hara'", u"Name = 'O''Hara'"},
        // A decoded quote stays inside its literal.
        {u"[Name] ~ '%27) OR (1=1'", u"Name LIKE N''') OR (1=1'", u"Name LIKE ''') OR (1=1'"},
        {u"([Hours] = '1') &([Start] >= 'March 5, 2004') |([Start] = NULL)",
         u"Hours = 1 AND (Start >= '2004/03/05' OR Start IS NULL)",
         u"Hours = 1 AND (Start >= '2004-03-05' OR Start IS NULL)"},
        {u"[Hours] !IN ('1' '2')", u"Hours NOT IN (1, 2)", u"Hours NOT IN (1, 2)"},
        {u"[UserId] IN [UserId],[Logins],[Password] = 'x'",
         u"UserId IN (SELECT UserId FROM Logins WHERE Password = N'x')",
         u"UserId IN (SELECT UserId FROM Logins WHERE Password = 'x')"},
    };
    for (const SqlCase& c : cases) {
        VSQLWhereParser parser(UsersScope(), provider, VSQLWhereTrust::Trusted);
        // The text is parsed once and the same tokens go to both dialects, so differences in the
        // SQL can come only from the dialect.
        const VSQLQuery query = parser.Parse(c.text);
        EXPECT_EQ(U8(sqlServer.WhereText(&Tables(), query, Tables().users)), Narrow(c.sqlServer))
            << Narrow(c.text);
        EXPECT_EQ(U8(sqlite.WhereText(&Tables(), query, Tables().users)), Narrow(c.sqlite))
            << Narrow(c.text);
    }
}

TEST(WhereClause, SetQueryFromTextReplacesTheSharedTokensOnlyOnSuccess) {
    VFormatProvider provider;
    // Starting with a condition already in place shows that the first call replaces tokens and
    // does not append to them.
    VSQLQuery query = WhereIsNull(u"Start");
    // The copy shares its tokens with the original, so the checks read through it to see what
    // happened to the shared content.
    VSQLQuery sharing = query;

    SetQueryFromText(query, u"[Hours] = '1'", UsersScope(), provider);
    EXPECT_EQ(Render(sharing), "=(Hours,4:1)");

    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] {
            // The first group is valid and the second names an unknown field. If tokens were
            // written into the query while parsing, the first group would already have overwritten
            // the old condition when the exception came.
            SetQueryFromText(query, u"([Hours] = '2') &([Nope] = '3')", UsersScope(), provider);
        },
        255));
    EXPECT_EQ(Render(sharing), "=(Hours,4:1)");

    // A null text means no condition: it clears the shared tokens instead of failing, so the copy
    // becomes empty too.
    SetQueryFromText(query, nullptr, UsersScope(), provider);
    EXPECT_TRUE(sharing.IsEmpty());
}

TEST(WhereClause, CursorStopsBehindTheStatement) {
    VFormatProvider provider;
    VSQLWhereParser parser(UsersScope(), provider, VSQLWhereTrust::Trusted);
    const char16_t* text = u"  [Hours] = '1'  rest";
    const char16_t* cursor = text;
    EXPECT_EQ(Render(parser.ProcessParams(cursor)), "=(Hours,4:1)");
    // Two leading blanks and the 13 characters of the comparison make 15, so the cursor stops
    // right behind the closing quote, before the blanks.
    EXPECT_EQ(cursor - text, 15);

    text = u"([Hours] = '1') ) rest";
    cursor = text;
    EXPECT_EQ(Render(parser.ProcessParams(cursor)), "=(Hours,4:1)");
    // Behind a group the blank is skipped while looking for a connective, and the cursor stops at
    // the unmatched parenthesis without an error.
    EXPECT_EQ(*cursor, u')');

    // ProcessParams is called with a cursor variable that it can move, so the null has to be put
    // in a variable first.
    const char16_t* none = nullptr;
    EXPECT_TRUE(parser.ProcessParams(none).IsEmpty());
}

// A statement ends where its comparison or its last group ends: a second comparison joined
// by a word or a connective outside parentheses is left behind, and given back so that a
// caller can tell. (Groups followed by anything but a connective fail outright.)
TEST(WhereClause, ParseGivesBackWhatFollowsTheStatement) {
    VFormatProvider provider;
    VSQLWhereParser parser(UsersScope(), provider, VSQLWhereTrust::Trusted);
    // The unread text starts at its first non-blank character, and trailing blanks alone leave it
    // empty. ProcessParams differs: it leaves the cursor in front of blanks that follow a
    // comparison.
    const struct {
        const char16_t* text;
        const char16_t* unread;
        std::string condition;
    } cases[] = {
        {u"[Hours] = '1' AND [Name] = 'x'", u"AND [Name] = 'x'", "=(Hours,4:1)"},
        {u"[Hours] = '1' & [Name] = 'x'", u"& [Name] = 'x'", "=(Hours,4:1)"},
        {u"([Hours] = '1')&([Name] = 'x') ", u"", "AND(=(Hours,4:1),=(Name,9:x))"},
        {u" \t[Hours] = '1'\r\n", u"", "=(Hours,4:1)"},
        {u"", u"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(String(c.text)));
        // The marker text shows whether Parse assigns the output at all; starting from an empty
        // view, a forgotten assignment would look like a statement read to its end.
        std::u16string_view unread = u"not set";
        EXPECT_EQ(Render(parser.Parse(c.text, unread)), c.condition);
        EXPECT_EQ(std::u16string(unread), std::u16string(c.unread));
    }
    // A null text must reset the output as well, so the marker is used here again.
    std::u16string_view unread = u"not set";
    EXPECT_TRUE(parser.Parse(nullptr, unread).IsEmpty());
    EXPECT_TRUE(unread.empty());
}

TEST(WhereClause, DeepNestingFailsInsteadOfExhaustingTheStack) {
    VFormatProvider provider;
    // The nesting limit holds for both kinds of text, but a request needs shorter samples to stay
    // below its length limit.
    for (VSQLWhereTrust trust : {VSQLWhereTrust::Request, VSQLWhereTrust::Trusted}) {
        VSQLWhereParser parser(UsersScope(), provider, trust);
        // Within a request's length bound, so that the nesting is what fails.
        const int deep = trust == VSQLWhereTrust::Request ? 300 : 5000;
        // For a request this makes 300 * 20 = 6000 open parentheses, for a template 100000. None
        // is closed, so the nesting error has to come before the one about a missing ')'.
        std::u16string groups(deep * 20, u'(');
        groups += u"[Hours] = '1'";
        EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { parser.Parse(groups.c_str()); }, 2,
                                                  u"WHERE statement is nested too deeply"));

        // Groups in a row count as nesting too, because the right side of each connective holds
        // all that follows. The text is never more than one parenthesis deep, yet 300 links nest
        // 300 levels.
        std::u16string chain;
        for (int i = 0; i < deep; ++i)
            chain += u"([Hours] = '1') &";
        chain += u"([Hours] = '1')";
        EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { parser.Parse(chain.c_str()); }, 2,
                                                  u"WHERE statement is nested too deeply"));

        // Nesting within the limit parses, and the parser is usable again after a failure.
        std::u16string fine;
        for (int i = 0; i < 50; ++i)
            fine += u"([Hours] = '1') &";
        fine += u"([Hours] = '2')";
        // The 51 comparisons have three tokens each and the 50 connectives one, so 153 + 50 = 203,
        // which is 50 * 4 + 3.
        EXPECT_EQ(parser.Parse(fine.c_str()).GetCount(), 50u * 4u + 3u);
    }
}

// A request's text has a length and a value count it may not pass; a template's has not.
TEST(WhereClause, RequestTextsAreBoundedInLengthAndValues) {
    // The values are separated by blanks alone, as commas are optional. The text has 12 + 1001 *
    // 13 + 1 = 13026 characters and must stay within MaxRequestLength, so that the number of
    // values is what fails and not the length.
    std::u16string dates = u"[Start] IN (";
    for (int i = 0; i < 1001; ++i)
        dates += u"'2005-01-01' ";
    dates += u")";
    std::u16string padded = u"[Hours] = '1'";
    // MaxRequestLength blanks in front of 13 characters put this text 13 over the limit; leading
    // blanks count towards the length.
    padded.insert(0, VSQLWhereParser::MaxRequestLength, u' ');
    std::u16string atLimit = u"[Hours] = '1'";
    // Filled up to exactly MaxRequestLength characters, which must still parse: the limit itself
    // is allowed.
    atLimit.insert(0, VSQLWhereParser::MaxRequestLength - atLimit.size(), u' ');
    const struct {
        // The rows refer to the strings above without copying them, so those must live as long as
        // the array.
        const std::u16string& text;
        const char* request;
    } cases[] = {
        {dates, "2 WHERE statement compares too many values"},
        {padded, "2 WHERE statement is too long"},
        {atLimit, "=(Hours,4:1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Outcome(c.text.c_str(), UsersScope(), VSQLWhereTrust::Request), c.request);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the outcome begins with "2 ". A template must not fail with code 2 on these
        // texts; a parsed condition begins with its operator instead.
        EXPECT_EQ(Outcome(c.text.c_str(), UsersScope(), VSQLWhereTrust::Trusted).rfind("2 ", 0),
                  std::string::npos);
    }
}

} // namespace
