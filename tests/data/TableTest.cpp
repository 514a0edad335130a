/*
 * Checks table definitions, parameter lists, delete rules, sort orders and field lists. Tests that
 * need well-formed tables build a TC::Tables, which defines one VSQLTable per entry of the small
 * catalogue, and read from it by reference, so that object has to stay alive for the whole test.
 * Tests of broken or unusual records build their own field arrays, end them with a record of id -1
 * and hand them to SetDefinition. Delete rules run against FakeTarget, which logs each request as
 * text in place of a database. Sort orders and field lists need no catalogue.
 */
#include "data/VSQLFieldList.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"

#include "DataTestUtil.h"
#include "TestCatalogue.h"

#include <string>
#include <vector>

using Vantrel::String;
namespace TC = TestCatalogue;

namespace {

// Copies into a standard string so that EXPECT_EQ compares the characters and can print both sides
// on failure.
std::u16string Text(const String& s) {
    return std::u16string(s.GetText());
}

// The id of -1 ends a field array, as in the catalogue's own arrays. It is returned by value so
// that it can stand inside a braced array or be pushed onto a vector.
VSQLFieldEntry End() {
    return {-1, nullptr, nullptr, 0, 0, 0, 0};
}

} // namespace

// --- Table definitions ---

TEST(VSQLTable, DefinitionReadsTheFieldRecords) {
    TC::Tables tables;
    const VSQLTable& login = tables[TC::LOGIN];
    EXPECT_EQ(SQL_KIND_TABLE, login.GetKind());
    EXPECT_EQ(u"Login", Text(login.GetName()));
    EXPECT_EQ(u"Users", Text(login.GetDatabaseName()));
    // The table hands back the address of the entry it was defined from, not a copy. Entries()
    // returns a static array, so that address stays valid for the whole run.
    EXPECT_EQ(&TC::Entries()[TC::LOGIN], login.GetEntry());
    // The closing record with id -1 is not counted.
    ASSERT_EQ(4, login.GetFieldCount());
    EXPECT_EQ(u"Email", Text(login.FieldName(2)));
    EXPECT_EQ(u"EmailAddress", Text(login.ColumnName(2)));
    // The qualifier is the source name Users, not the table's own name Login.
    EXPECT_EQ(u"Users.EmailAddress", Text(login.QualifiedName(2)));
    EXPECT_EQ(u"EmailAddress", Text(login.SelectExpression(2, false)));
    // The record keeps the null flag apart from the type; the table merges the two, so Email reads
    // as TYPE_CHAR with the SQL_NULLABLE bit while the non-null Id below reads as the bare type.
    EXPECT_EQ(TYPE_CHAR | SQL_NULLABLE, login.GetFieldType(2));
    EXPECT_EQ(TYPE_SEQUENCE, login.GetFieldType(0));
    EXPECT_EQ(50, login.GetFieldSize(1));
    EXPECT_TRUE(login.IsPrimary(0));
    EXPECT_FALSE(login.IsPrimary(1));
    EXPECT_FALSE(login.HasAggregates());
    EXPECT_EQ(AGGREGATE_NONE, login.GetAggregate(1));
    EXPECT_EQ(u"Id,Name,EmailAddress,Rate", Text(login.GetSelectList()));
    // Id is the sequence field, so it drops out here although the select list above has it.
    EXPECT_EQ(u"Name,EmailAddress,Rate", Text(login.GetInsertColumnList()));
    EXPECT_TRUE(login.GetGroupByList().IsEmpty());
    // Without a sequence every column is inserted.
    EXPECT_EQ(u"UserId,Day,Hours,Note,Id", Text(tables[TC::TIMESHEET].GetInsertColumnList()));

    // Names are found by the field name, not the column, ignoring case.
    EXPECT_EQ(2, login.FindFieldIndex(u"eMAIL"));
    EXPECT_EQ(-1, login.FindFieldIndex(u"EmailAddress"));
    EXPECT_EQ(1, login.GetFieldIndex(u"NAME"));
    // Unlike FindFieldIndex, which reports an unknown name as -1, GetFieldIndex throws and names
    // both the table and the field.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { login.GetFieldIndex(u"Password"); },
                                              SQL_ERROR_FIELD_UNKNOWN,
                                              u"Table [Login] does not contain field [Password]"));
    // With four fields the valid positions are 0 to 3; one step past each end is tried.
    EXPECT_TRUE(ThrowsBaseCode([&] { login.GetFieldType(4); }, Vantrel::ERROR_OUTOFRANGE));
    EXPECT_TRUE(ThrowsBaseCode([&] { login.FieldName(-1); }, Vantrel::ERROR_OUTOFRANGE));
}

TEST(VSQLTable, FieldRecordsAreReadOnEveryCall) {
    // A schema check writes the sizes its database reports into the shared records.
    TC::Tables tables;
    // The records are one program-wide array, so the old size has to be put back at the end or
    // later tests in the same run would see 80.
    const int before = TC::unitFields[1].size;
    // Written after the tables were defined: reading 80 below shows that the size comes from the
    // record and was not cached by SetDefinition.
    TC::unitFields[1].size = 80;
    EXPECT_EQ(80, tables[TC::UNIT].GetFieldSize(1));
    TC::unitFields[1].size = before;
}

TEST(VSQLTable, DefinitionChecksRefuseBrokenEntries) {
    const char16_t* const firstMessage =
        u"Sequence must be the first field in table [Broken], and must be primary";
    // The rows hold only real fields; the loop adds the closing record. The first two cases break
    // different halves of one rule, position and primary flag, and so share a message.
    const struct {
        const char* name;
        std::vector<VSQLFieldEntry> fields;
        const char16_t* message;
    } cases[] = {
        {"sequence second",
         {{0, u"Name", u"Name", 1, TYPE_CHAR, 0, 50}, {1, u"Id", u"Id", 0, TYPE_SEQUENCE, 0, 1}},
         firstMessage},
        {"sequence not primary", {{0, u"Id", u"Id", 0, TYPE_SEQUENCE, 0, 1}}, firstMessage},
        {"nullable sequence",
         {{0, u"Id", u"Id", 1, TYPE_SEQUENCE, 1, 1}},
         u"Descriptor record 'Broken.Id' cannot allow nulls"},
        {"nullable datemin",
         {{0, u"Id", u"Id", 1, TYPE_INT, 0, 1}, {1, u"From", u"From", 0, TYPE_DATE_MIN, 1, 1}},
         u"Descriptor record 'Broken.From' cannot allow nulls"},
        {"nullable datemax",
         {{0, u"Id", u"Id", 1, TYPE_INT, 0, 1}, {1, u"To", u"To", 0, TYPE_DATE_MAX, 1, 1}},
         u"Descriptor record 'Broken.To' cannot allow nulls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the cases are const while a catalogue entry points at writable records.
        std::vector<VSQLFieldEntry> fields = c.fields;
        // Must come before data() is taken, since growing the vector may move its storage.
        fields.push_back(End());
        const VSQLCatalogEntry entry =
            TC::MakeEntry(7, SQL_KIND_TABLE, u"Broken", u"BrokenTable", fields.data());
        VSQLTable table;
        EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { table.SetDefinition(&entry); },
                                                  SQL_ERROR_BAD_TABLE, c.message));
    }

    // Nullable dates, texts and ids are fine; so is a view with no fields at all.
    VSQLFieldEntry fine[] = {
        {0, u"Id", u"Id", 1, TYPE_REFERENCE, 1, 1}, {1, u"Day", u"Day", 0, TYPE_DATE, 1, 1}, End()};
    // Not const: the same entry is changed below and defined again.
    VSQLCatalogEntry entry = TC::MakeEntry(7, SQL_KIND_VIEW, u"Fine", u"Fine", fine);
    VSQLTable table;
    EXPECT_TRUE(table.SetDefinition(&entry));
    // A null field pointer counts as an empty list. The table already held two fields, so the
    // count of 0 also shows that a new definition drops the old one.
    entry.fields = nullptr;
    EXPECT_TRUE(table.SetDefinition(&entry));
    EXPECT_EQ(0, table.GetFieldCount());
    EXPECT_TRUE(table.GetSelectList().IsEmpty());
}

TEST(VSQLTable, IdsOutOfOrderReturnFalse) {
    // Each id should equal its position. Here position 1 holds id 2, and position 2 holds id 3.
    VSQLFieldEntry fields[] = {{0, u"A", u"A", 1, TYPE_INT, 0, 1},
                               {2, u"B", u"B", 0, TYPE_INT, 0, 1},
                               {3, u"C", u"C", 0, TYPE_INT, 0, 1},
                               End()};
    const VSQLCatalogEntry entry = TC::MakeEntry(7, SQL_KIND_TABLE, u"Gaps", u"Gaps", fields);
    VSQLTable table;
    // A gap in the ids is reported by the return value, whereas the broken entries of the test
    // above throw.
    EXPECT_FALSE(table.SetDefinition(&entry));
    // The three records are still counted, but the select list stays empty, so callers have to
    // look at the result of SetDefinition before using the table.
    EXPECT_EQ(3, table.GetFieldCount());
    EXPECT_TRUE(table.GetSelectList().IsEmpty());
}

TEST(VSQLTable, FieldsAreFoundByNameIgnoringCaseTheFirstOfTwoAlike) {
    // TaskId and TASKID differ only in case, so both match the same lookups and the lower position
    // has to win.
    VSQLFieldEntry fields[] = {{0, u"Id", u"Id", 1, TYPE_INT, 0, 1},
                               {1, u"TaskId", u"TaskId", 0, TYPE_INT, 0, 1},
                               {2, u"TASKID", u"TaskId2", 0, TYPE_INT, 0, 1},
                               {3, u"Task", u"Task", 0, TYPE_INT, 0, 1},
                               End()};
    VSQLCatalogEntry entry = TC::MakeEntry(7, SQL_KIND_VIEW, u"Alike", u"Alike", fields);
    VSQLTable table;
    ASSERT_TRUE(table.SetDefinition(&entry));
    // Matches must cover the whole name: "task" gives 3 and not the longer TaskId at 1, while
    // "TaskI" and "TaskIds", one letter short and one too long, give -1. Empty and null names are
    // simply not found.
    const struct {
        const char16_t* name;
        int position;
    } cases[] = {{u"taskid", 1}, {u"TaskID", 1},   {u"task", 3}, {u"ID", 0},
                 {u"TaskI", -1}, {u"TaskIds", -1}, {u"", -1},    {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.position, table.FindFieldIndex(c.name))
            << (c.name ? Vantrel::WideToUtf8(String(c.name)).GetText() : "null");

    // Defined again, the table knows the new names only; refused, it knows none.
    VSQLFieldEntry other[] = {{0, u"Name", u"Name", 1, TYPE_CHAR, 0, 50}, End()};
    entry.fields = other;
    ASSERT_TRUE(table.SetDefinition(&entry));
    EXPECT_EQ(-1, table.FindFieldIndex(u"TaskId"));
    EXPECT_EQ(0, table.FindFieldIndex(u"NAME"));
    // Refused because the sequence field comes second.
    VSQLFieldEntry broken[] = {{0, u"Name", u"Name", 1, TYPE_CHAR, 0, 50},
                               {1, u"Id", u"Id", 0, TYPE_SEQUENCE, 0, 1},
                               End()};
    entry.fields = broken;
    EXPECT_THROW(table.SetDefinition(&entry), VSQLHardException);
    // Name is in both the previous definition and the refused one, so -1 proves that neither is
    // left behind after the exception.
    EXPECT_EQ(-1, table.FindFieldIndex(u"Name"));
}

// --- Parameters ---

TEST(VSQLParameterList, FindsParametersAndListsTheirColumns) {
    TC::Tables tables;
    const VSQLParameterList& parameters = tables[TC::RPUSERS].GetParameters();
    ASSERT_EQ(2, parameters.GetCount());
    // The second argument decides what an unknown name does: true throws, false returns -1.
    EXPECT_EQ(1, parameters.FindParameter(u"REPORTCODENAME", true));
    EXPECT_EQ(-1, parameters.FindParameter(u"other", false));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { parameters.FindParameter(u"other", true); }, SQL_ERROR_PARAMETER_UNKNOWN,
        u"Table [RpUsers] does not contain parameter [other]"));
    EXPECT_EQ(std::u16string(u"@Code"), parameters.GetParameterColumn(1));
    EXPECT_EQ(TYPE_REFERENCE, parameters.GetParameterType(0));
    EXPECT_TRUE(ThrowsBaseCode([&] { parameters.GetParameterName(2); }, Vantrel::ERROR_OUTOFRANGE));

    // "@UserId\0@Code\0" in 16-bit characters, then one more zero byte.
    const VBuffer columns = parameters.GetParameterColumns();
    // The length is given because the text contains zero characters; without it the string would
    // end after "@UserId". The first name takes 7 + 1 characters and the second 5 + 1, together
    // 14.
    const std::u16string expected(u"@UserId\0@Code\0", 14);
    // 14 characters of two bytes plus the closing byte make 29.
    ASSERT_EQ(expected.size() * 2 + 1, columns.GetSize());
    EXPECT_EQ(expected, std::u16string(reinterpret_cast<const char16_t*>(columns.GetData()), 14));
    EXPECT_EQ(0, columns.GetData()[columns.GetSize() - 1]);

    // Tables and views have no parameters; procviews and concepts have no delete rules.
    EXPECT_EQ(0, tables[TC::LOGIN].GetParameters().GetCount());
    EXPECT_EQ(0, tables[TC::RPUSERS].GetDependents().GetCount());
    EXPECT_EQ(0, tables[TC::REPEAT].GetParameters().GetCount());
    // With no names to list, only the closing zero byte is left.
    EXPECT_EQ(1u, tables[TC::REPEAT].GetParameters().GetParameterColumns().GetSize());
}

TEST(VSQLParameterList, ValuesComeFromEqualityTerms) {
    TC::Tables tables;
    const VSQLParameterList& parameters = tables[TC::RPUSERS].GetParameters();
    const VSQLReference five = VSQLReference::VSQLReferenceFromValue(5);
    const VSQLChar code = VSQLChar::VSQLCharFromValue(u"R1");

    VSQLValueList values = parameters.GetParameterValues(WhereEqual(u"UserId", five));
    // The result has one value per parameter, in parameter order, whether or not the condition
    // mentions it. Nothing is said about reportcodename here, so slot 1 is a null that still
    // carries its declared type.
    ASSERT_EQ(2, values.GetCount());
    EXPECT_EQ(5u, values.GetAt(0).Value());
    EXPECT_TRUE(values.GetAt(1).IsNull());
    EXPECT_EQ(TYPE_CHAR, values.GetAt(1).GetType());

    // Either order of field and value; under nested ANDs; IS NULL terms give nothing.
    values = parameters.GetParameterValues(WhereAnd(
        WhereIsNull(u"userid"), WhereAnd(MakeWhereValueEqualsColumn(code, u"reportcodename"),
                                         MakeWhereValueEqualsColumn(five, u"userid"))));
    // The condition names the code before the id, yet the values come out in parameter order. The
    // IS NULL term on userid does not stop the later equality from filling the slot.
    EXPECT_EQ(5u, values.GetAt(0).Value());
    EXPECT_EQ(u"R1", Text(values.GetAt(1).ValueString()));

    // An empty condition is allowed and leaves each parameter as a typed null.
    values = parameters.GetParameterValues(VSQLQuery());
    ASSERT_EQ(2, values.GetCount());
    EXPECT_TRUE(values.GetAt(0).IsNull());
    EXPECT_EQ(TYPE_REFERENCE, values.GetAt(0).GetType());

    // Under an OR neither equality has to hold, so no single value per parameter can be read off.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] {
            parameters.GetParameterValues(
                WhereOr(WhereEqual(u"userid", five), WhereEqual(u"reportcodename", code)));
        },
        SQL_ERROR_BAD_CONDITION, u"ill-formed query"));
    // Comparing two fields gives no value to pass on.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { parameters.GetParameterValues(WhereFieldsEqual(u"userid", u"x")); },
        SQL_ERROR_BAD_CONDITION, u"ill-formed query"));
    // This AND has one operand where it needs two, so it fails with the base library's range code
    // and not as an ill-formed query.
    EXPECT_TRUE(ThrowsBaseCode(
        [&] {
            parameters.GetParameterValues(
                VSQLQuery::VSQLQueryUnary(QUERY_AND, WhereIsNull(u"userid")));
        },
        Vantrel::ERROR_OUTOFRANGE));
}

TEST(VSQLValueList, CopiesShareTheList) {
    VSQLValueList a;
    // Copied while still empty: the two objects share even a list that has no values yet.
    VSQLValueList b = a;
    const VSQLInt seven = VSQLInt::VSQLIntFromValue(7);
    b.Add(seven);
    ASSERT_EQ(1, a.GetCount());
    EXPECT_EQ(7, a.GetAt(0).ValueInt());
    EXPECT_TRUE(ThrowsBaseCode([&] { a.GetAt(1); }, Vantrel::ERROR_OUTOFRANGE));
    // Clear empties the shared list itself and does not detach this object from it.
    a.Clear();
    EXPECT_EQ(0, b.GetCount());
}

// --- Delete rules ---

namespace {

// Records what the rules ask of the database; "referenced" tables have matching rows.
class FakeTarget : public ISQLDependentTarget {
public:
    // Keeps only a reference, so the tables must outlive the target.
    explicit FakeTarget(const TC::Tables& tables) : m_tables(tables) {}

    // Rules name their table by catalogue index. The pointer still belongs to m_tables, and an
    // index outside the catalogue gives null.
    const VSQLTable* GetDependentTable(int index) override {
        return index >= 0 && index < TC::COUNT ? &m_tables[index] : nullptr;
    }
    void DeleteDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        log +=
            u"delete " + std::u16string(table.GetName().GetText()) + u" " + Show(condition) + u";";
    }
    // The request is logged before the answer is given, so it shows up in the log even when that
    // answer makes the rule throw.
    bool HasDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        log +=
            u"exists " + std::u16string(table.GetName().GetText()) + u" " + Show(condition) + u";";
        return referenced;
    }

    // Grows until the test clears it; each request ends with a semicolon, so the log also records
    // their order.
    std::u16string log;
    // One answer for all tables and conditions.
    bool referenced = false;

private:
    // Writes the tokens in stored order, where an operator stands before its operands: UserId = 42
    // becomes "=UserId42". Token kinds not named here add nothing to the text.
    static std::u16string Show(const VSQLQuery& condition) {
        std::u16string text;
        for (unsigned int i = 0; i < condition.GetCount(); ++i) {
            const VSQLQueryToken& token = condition.GetToken(i);
            if (token.GetKind() == QUERY_AND)
                text += u"&";
            else if (token.GetKind() == QUERY_EQUAL)
                text += u"=";
            else if (token.GetKind() == QUERY_FIELD)
                text += token.GetName().GetText();
            else if (token.GetKind() == QUERY_VALUE)
                for (char c : std::to_string(token.GetValue().Value()))
                    text += static_cast<char16_t>(c);
        }
        return text;
    }
    const TC::Tables& m_tables;
};

} // namespace

TEST(VSQLDependentList, CascadeRunsBeforeARefusal) {
    TC::Tables tables;
    const VSQLDependentList& rules = tables[TC::LOGIN].GetDependents();
    ASSERT_EQ(2, rules.GetCount());
    EXPECT_EQ(TC::TIMESHEET, rules.GetTableId(0));
    EXPECT_EQ(SQL_DEPENDENT_DELETE, rules.GetAction(0));
    EXPECT_EQ(1, rules.GetColumnCount(1)); // the empty second slot ends the columns
    // The record has a null message, which reads as an empty text.
    EXPECT_EQ(std::u16string(u""), rules.GetMessage(0));

    // Both rules have one column, so two of Login's four fields are enough. The first value, 42,
    // is what the rules compare with.
    VSQLDatum row[] = {VSQLSequence::VSQLSequenceFromValue(42), VSQLChar::VSQLCharFromValue(u"x")};
    FakeTarget target(tables);
    rules.CheckRow(target, row, 2);
    // Both rules see the value of row field 0, each under its own column name. With referenced
    // still false, the refusing rule finds nothing and CheckRow returns.
    EXPECT_EQ(u"delete Timesheet =UserId42;exists Unit =UnitHeadId42;", target.log);

    target.log.clear();
    // From here on the second rule finds matching rows and refuses with the message of its record.
    target.referenced = true;
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>([&] { rules.CheckRow(target, row, 2); },
                                              SQL_ERROR_DEPENDENT_RECORDS,
                                              u"User is the head of a unit."));
    // The delete was already requested when the refusal was thrown, so an exception from CheckRow
    // does not mean that nothing was deleted.
    EXPECT_EQ(u"delete Timesheet =UserId42;exists Unit =UnitHeadId42;", target.log);
}

TEST(VSQLDependentList, SeveralColumnsMatchTheLeadingFields) {
    // Columns pair with row fields by position, not by name: UserId takes field 0, Day field 1 and
    // Id field 2.
    const VSQLDependentEntry records[] = {
        {TC::TIMESHEET, SQL_DEPENDENT_REFUSE, {u"UserId", u"Day", u"Id", u""}, u"In use."},
        {-1, 0, {nullptr, nullptr, nullptr, nullptr}, nullptr},
    };
    // A copy of the entry, so that replacing its rules leaves the shared catalogue as it was.
    VSQLCatalogEntry entry = TC::Entries()[TC::LOGIN];
    entry.dependents = records;
    VSQLTable table;
    ASSERT_TRUE(table.SetDefinition(&entry));
    const VSQLDependentList& rules = table.GetDependents();
    VSQLDatum row[] = {VSQLInt::VSQLIntFromValue(1), VSQLInt::VSQLIntFromValue(2),
                       VSQLInt::VSQLIntFromValue(3)};

    TC::Tables tables;
    FakeTarget target(tables);
    rules.CheckRow(target, row, 3);
    // Three comparisons need two ANDs. In prefix order both come first: the inner one joins UserId
    // and Day, the outer one adds Id.
    EXPECT_EQ(u"exists Timesheet &&=UserId1=Day2=Id3;", target.log);
    // A row with fewer fields than the rule has columns cannot be matched.
    EXPECT_TRUE(ThrowsBaseCode([&] { rules.CheckRow(target, row, 2); }, Vantrel::ERROR_OUTOFRANGE));
}

// --- Sort orders ---

namespace {

// The sign comes first and shows the direction, so "+-Date;" is an ascending field whose name
// starts with a minus.
std::u16string Show(const VSQLSortOrder& order) {
    std::u16string text;
    for (int i = 0; i < order.GetCount(); ++i) {
        const VSQLSortField& field = order.GetAt(i);
        text +=
            std::u16string(field.IsDescending() ? u"-" : u"+") + field.GetName().GetText() + u";";
    }
    return text;
}

} // namespace

TEST(VSQLSortOrder, ParseReadsCommaSeparatedNames) {
    // The text is split at commas before escapes are decoded, so "A%2CB" stays one name, "A,B".
    // Only a literal minus at the very start of a part means descending: in " -Id" a space comes
    // first, so the minus belongs to the name. Parts without a name are dropped, a lone "-" among
    // them.
    const struct {
        const char16_t* text;
        const char16_t* fields;
    } cases[] = {
        {u"-Date,Name,,-", u"-Date;+Name;"},
        {u"%2DDate", u"+-Date;"}, // an escaped minus is part of the name
        {u"-%2DDate", u"--Date;"},
        {u" Name , -Id", u"+ Name ;+ -Id;"}, // names are not trimmed
        {u"", u""},
        {u",,,", u""},
        {u"A%2CB", u"+A,B;"},
    };
    // One object serves all cases, so each Parse also has to replace what the previous one left.
    VSQLSortOrder order;
    for (const auto& c : cases) {
        order.Parse(c.text);
        EXPECT_EQ(c.fields, Show(order)) << std::string(c.text, c.text + 0);
    }
    // The order still holds "A,B" from the last case, so this shows that null clears it too.
    order.Parse(nullptr);
    EXPECT_TRUE(order.IsEmpty());
}

TEST(VSQLSortOrder, CopiesShareAndAssignReplacesInPlace) {
    VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name"), VSQLSortField(u"Day", 1)});
    EXPECT_EQ(u"+Name;-Day;", Show(order));
    EXPECT_TRUE(ThrowsBaseCode([&] { order.GetAt(2); }, Vantrel::ERROR_OUTOFRANGE));
    EXPECT_TRUE(ThrowsBaseCode([&] { order.GetAt(-1); }, Vantrel::ERROR_OUTOFRANGE));

    // Copies share one list, so the field added through this one appears in order as well.
    VSQLSortOrder shared = order;
    shared.Add(VSQLSortField(u"Id"));
    EXPECT_EQ(u"+Name;-Day;+Id;", Show(order));

    VSQLSortOrder other;
    other.Parse(u"-X");
    // Assign overwrites the contents of the shared list, which is why shared changes too. The
    // fields are copied out of other, so clearing that one below has no effect here.
    order.Assign(other);
    EXPECT_EQ(u"-X;", Show(shared));
    other.Clear();
    EXPECT_EQ(u"-X;", Show(shared));
    order.Assign(shared); // the same list: kept
    EXPECT_EQ(u"-X;", Show(order));
    // Appending a list to itself must double it once and not chase its own growing end.
    order.Append(order);
    EXPECT_EQ(u"-X;-X;", Show(order));

    const VSQLSortField fields[] = {VSQLSortField(u"A", 1), VSQLSortField(u"B")};
    shared.SetFields(2, fields);
    EXPECT_EQ(u"-A;+B;", Show(order));
}

// --- Field lists ---

TEST(VSQLFieldListEntry, AggregatesAcceptTheirTypes) {
    // The row is the aggregate's value and the column is the type minus 1. In the SUM row the ones
    // stand at types 1, 2, 4, 5, 6, 7 and 13. A new aggregate needs a new row, and a new type one
    // more digit in each row.
    const char* const allowed[] = {
        // type:  1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17
        /*none*/ "11111111111111111",
        /*SUM*/ "11011110000010000",
        /*AVG*/ "11011110000010000",
        /*MIN*/ "11111111111111111",
        /*MAX*/ "11111111111111111",
        /*COUNT*/ "11010000000000000",
    };
    for (int aggregate = AGGREGATE_NONE; aggregate <= AGGREGATE_COUNT; ++aggregate) {
        const VSQLFieldListEntry entry(u"F", aggregate);
        for (int type = TYPE_SEQUENCE; type <= TYPE_LAST; ++type) {
            SCOPED_TRACE(TypeName(type));
            // The nullable bit is added to show that flags on the type do not affect the answer.
            EXPECT_EQ(allowed[aggregate][type - 1] == '1', entry.IsCompatible(type | SQL_NULLABLE))
                << "aggregate " << aggregate;
        }
    }
    // 0, meaning no aggregate, still has a text; 6, one past COUNT, is refused.
    EXPECT_EQ(std::u16string(u"<undefined>"), VSQLFieldListEntry::GetAggregateName(0));
    EXPECT_EQ(std::u16string(u"COUNT"), VSQLFieldListEntry::GetAggregateName(5));
    EXPECT_TRUE(
        ThrowsBaseCode([] { VSQLFieldListEntry::GetAggregateName(6); }, Vantrel::ERROR_NEVERHERE));
    EXPECT_TRUE(ThrowsBaseCode([] { VSQLFieldListEntry(u"F", 6).IsCompatible(TYPE_INT); },
                               Vantrel::ERROR_NEVERHERE));
}

TEST(VSQLFieldList, CopiesShareAndAssignReplacesInPlace) {
    VSQLFieldList list;
    list.AddField(u"Name");
    list.Add(VSQLFieldListEntry(u"Id", AGGREGATE_COUNT));
    // Shares the list, as copies of sort orders do.
    VSQLFieldList shared = list;
    ASSERT_EQ(2, shared.GetCount());
    EXPECT_EQ(AGGREGATE_COUNT, shared.GetAt(1).GetAggregate());
    EXPECT_EQ(AGGREGATE_NONE, shared.GetAt(0).GetAggregate());
    EXPECT_TRUE(ThrowsBaseCode([&] { list.GetAt(2); }, Vantrel::ERROR_OUTOFRANGE));

    VSQLFieldList other;
    other.AddField(u"Hours");
    list.Assign(other);
    ASSERT_EQ(1, shared.GetCount());
    EXPECT_EQ(u"Hours", Text(shared.GetAt(0).GetName()));
    list.Append(other);
    // The list has two fields by now, so appending it to itself gives four.
    list.Append(list);
    EXPECT_EQ(4, shared.GetCount());
}
