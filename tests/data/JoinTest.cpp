/*
 * Checks how row definitions turn table fields into SELECT and GROUP BY texts and map names to
 * positions. A partial definition picks fields from one table, optionally with aggregates; a join
 * appends whole tables or partial definitions and qualifies each column with its table's database
 * name. The second fixture extends the first, so a partial definition can be fed into a join.
 * Field order matters throughout, because the order of adding fixes the positions used by the
 * later lookups.
 */
#include "data/VSQLRowDefinition.h"
#include "data/VSQLTable.h"

#include "DataTestUtil.h"
#include "TestCatalogue.h"

#include <string>

using Vantrel::String;
namespace TC = TestCatalogue;

namespace {

// Copies into a standard string so that EXPECT_EQ compares characters with the u literals, not
// addresses.
std::u16string Text(const String& s) {
    return std::u16string(s.GetText());
}

// Keeps the order of the entries, which becomes the order of columns and positions in the
// definition.
VSQLFieldList Fields(std::initializer_list<VSQLFieldListEntry> entries) {
    VSQLFieldList list;
    for (const VSQLFieldListEntry& entry : entries)
        list.Add(entry);
    return list;
}

} // namespace

class PartialDefinition : public ::testing::Test {
protected:
    // Must stay ahead of the references below: members are initialised in declaration order, and
    // these bind to its elements. It is also destroyed after the definition, which holds a pointer
    // to one of its tables.
    TC::Tables tables;
    const VSQLTable& login = tables[TC::LOGIN];
    const VSQLTable& timesheet = tables[TC::TIMESHEET];
    VSQLRowDefinition definition;
};

// A field without an aggregate goes into GROUP BY as soon as another field has one, so COUNT(Id)
// beside Name groups by Name.
TEST_F(PartialDefinition, AggregatesMakeSelectAndGroupByTexts) {
    EXPECT_FALSE(definition.HasTable());
    definition.SetFields(
        &login, Fields({VSQLFieldListEntry(u"Id", AGGREGATE_COUNT), VSQLFieldListEntry(u"Name")}));
    ASSERT_TRUE(definition.HasTable());
    EXPECT_EQ(&login, definition.GetTable());
    EXPECT_EQ(u"COUNT(Id),Name", Text(definition.GetSelectList()));
    EXPECT_EQ(u"Name", Text(definition.GetGroupByList()));
    EXPECT_TRUE(definition.HasAggregates());
    EXPECT_TRUE(definition.IsAggregate(0));
    EXPECT_FALSE(definition.IsAggregate(1));
    EXPECT_EQ(AGGREGATE_COUNT, definition.GetAggregate(0));
    // Passing true yields the bare column, without the COUNT around it.
    EXPECT_EQ(u"Id", Text(definition.SelectExpression(0, true)));
    // The aggregate does not change what the field is.
    EXPECT_EQ(TYPE_SEQUENCE, definition.GetFieldType(0));
    EXPECT_TRUE(definition.IsPrimary(0));
    EXPECT_EQ(50, definition.GetFieldSize(1));

    // Without aggregates there is no GROUP BY; columns stand for fields.
    definition.SetFields(&login, Fields({VSQLFieldListEntry(u"email"), VSQLFieldListEntry(u"Id")}));
    // The entry email is matched without regard to case. SELECT takes the column, EmailAddress,
    // while FieldName returns the table's own spelling, Email.
    EXPECT_EQ(u"EmailAddress,Id", Text(definition.GetSelectList()));
    EXPECT_TRUE(definition.GetGroupByList().IsEmpty());
    EXPECT_FALSE(definition.HasAggregates());
    EXPECT_EQ(u"Email", Text(definition.FieldName(0)));
    EXPECT_EQ(u"Users.EmailAddress", Text(definition.QualifiedName(0)));
    // The nullable flag is combined with the type, so comparing with TYPE_CHAR alone would fail.
    EXPECT_EQ(TYPE_CHAR | SQL_NULLABLE, definition.GetFieldType(0));
}

// Positions in the list and in the table are separate numberings. FindFieldIndex reports a missing
// name as -1, while GetFieldIndex throws for it.
TEST_F(PartialDefinition, MapsPositionsBothWays) {
    definition.SetFields(&timesheet, Fields({VSQLFieldListEntry(u"Hours", AGGREGATE_SUM),
                                             VSQLFieldListEntry(u"UserId"),
                                             VSQLFieldListEntry(u"Hours", AGGREGATE_MAX)}));
    ASSERT_EQ(3, definition.GetFieldCount());
    EXPECT_EQ(u"SUM(Hours),UserId,MAX(Hours)", Text(definition.GetSelectList()));
    EXPECT_EQ(u"UserId", Text(definition.GetGroupByList()));
    // A field listed twice: both positions read it, the name finds the first.
    EXPECT_EQ(2, definition.GetTablePosition(0));
    // The table's order is UserId, Day, Hours, Note, Id, so Hours is 2 there, whether it is listed
    // at 0 or at 2.
    EXPECT_EQ(2, definition.GetTablePosition(2));
    EXPECT_EQ(0, definition.FindFieldIndex(u"hours"));
    EXPECT_EQ(1, definition.GetFieldIndex(u"USERID"));
    EXPECT_EQ(-1, definition.FindFieldIndex(u"Note")); // in the table, not in the list
    EXPECT_EQ(-1, definition.FindFieldIndex(u"Nope"));
    // The message names the table as Timesheet, its internal name, although SQL texts use
    // TimesheetEntry.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { definition.GetFieldIndex(u"Note"); }, SQL_ERROR_FIELD_UNKNOWN,
        u"Row definition does not contain field [Timesheet.Note]"));
    // 3 equals the field count, so it is the first position past the end.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { definition.GetFieldType(3); },
                                              SQL_ERROR_FIELD_UNKNOWN,
                                              u"Row definition does not contain field Id [3]"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { definition.FieldName(-1); },
                                              SQL_ERROR_FIELD_UNKNOWN,
                                              u"Row definition does not contain field Id [-1]"));
}

TEST_F(PartialDefinition, RefusesUnknownFieldsAndMismatchedAggregates) {
    const struct {
        const char* name;
        VSQLFieldListEntry entry;
        int code;
        const char16_t* message;
    } cases[] = {
        {"SUM of a char", VSQLFieldListEntry(u"Name", AGGREGATE_SUM), SQL_ERROR_NOT_ALLOWED,
         u"Aggregate function and field type mismatch"},
        {"COUNT of money", VSQLFieldListEntry(u"Rate", AGGREGATE_COUNT), SQL_ERROR_NOT_ALLOWED,
         u"Aggregate function and field type mismatch"},
        {"unknown field", VSQLFieldListEntry(u"Password"), SQL_ERROR_FIELD_UNKNOWN,
         u"Table [Login] does not contain field [Password]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a valid definition, so the emptiness checked afterwards shows that
        // the refused call cleared the old fields too. The bad entry comes second, after Id has
        // already been accepted.
        definition.SetFields(&login, Fields({VSQLFieldListEntry(u"Id")}));
        EXPECT_TRUE(ThrowsCode<VSQLHardException>(
            [&] {
                definition.SetFields(&login, Fields({VSQLFieldListEntry(u"Id"), c.entry}));
            },
            static_cast<uint16_t>(c.code), c.message));
        // A refused list leaves no half-built definition behind.
        EXPECT_FALSE(definition.HasTable());
        EXPECT_EQ(0, definition.GetFieldCount());
        EXPECT_TRUE(definition.GetSelectList().IsEmpty());
    }
    // The same object can be filled again after a refusal. With only an aggregate there is nothing
    // to group by, so an empty GROUP BY text does not prove that aggregates are absent.
    definition.SetFields(&login, Fields({VSQLFieldListEntry(u"Rate", AGGREGATE_AVG)}));
    EXPECT_EQ(u"AVG(Rate)", Text(definition.GetSelectList()));
    EXPECT_TRUE(definition.GetGroupByList().IsEmpty());
}

// Later changes to the caller's list must not reach the definition. SetFields may also be handed
// the definition's own list, so it must not empty that list before reading the argument.
TEST_F(PartialDefinition, KeepsItsOwnCopyOfTheList) {
    VSQLFieldList list = Fields({VSQLFieldListEntry(u"Name")});
    definition.SetFields(&login, list);
    list.AddField(u"Id");
    EXPECT_EQ(1, definition.GetFieldCount());
    EXPECT_FALSE(definition.GetFieldList().SharesList(list));
    // Rebuilding from its own list works too.
    definition.SetFields(&login, definition.GetFieldList());
    EXPECT_EQ(u"Name", Text(definition.GetSelectList()));
}

// Inherits the tables and the partial definition; join is declared last, so it is destroyed before
// them.
class JoinDefinition : public PartialDefinition {
protected:
    VSQLJoinRowDefinition join;
};

// AddDefinition returns the running total of fields: 4 for the first table, then 4 + 5 = 9. The
// second table's fields therefore start at position 4.
TEST_F(JoinDefinition, PlainNamesMustNotBeAmbiguous) {
    EXPECT_EQ(4, join.AddDefinition(login));
    EXPECT_EQ(9, join.AddDefinition(timesheet));
    EXPECT_EQ(u"Users.Id,Users.Name,Users.EmailAddress,Users.Rate,TimesheetEntry.UserId,"
              u"TimesheetEntry.Day,TimesheetEntry.Hours,TimesheetEntry.Note,TimesheetEntry.Id",
              Text(join.GetSelectList()));
    EXPECT_TRUE(join.GetGroupByList().IsEmpty());
    EXPECT_FALSE(join.HasAggregates());

    // Both tables have an Id, and the search answers -1 just as for a missing name. Only the
    // exception text from GetFieldIndex tells the two cases apart.
    EXPECT_EQ(-1, join.FindFieldIndex(u"Id"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { join.GetFieldIndex(u"id"); }, SQL_ERROR_FIELD_UNKNOWN,
        u"Ambiguous field name.  Did you mean [Users.Id] or [TimesheetEntry.Id]?"));
    // The qualified name (database name and column) decides.
    EXPECT_EQ(0, join.GetFieldIndex(u"users.id"));
    // Id is at 4 in its own table, and the four fields ahead of it make that 8.
    EXPECT_EQ(8, join.GetFieldIndex(u"TimesheetEntry.Id"));
    EXPECT_EQ(2, join.GetFieldIndex(u"Users.EmailAddress"));
    // A plain name is the field name, Email, while the qualified form above uses the column,
    // EmailAddress. Both lead to position 2.
    EXPECT_EQ(2, join.GetFieldIndex(u"Email"));
    EXPECT_EQ(6, join.FindFieldIndex(u"HOURS"));
    EXPECT_EQ(-1, join.FindFieldIndex(u"Login.Id")); // the internal name does not qualify
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { join.GetFieldIndex(u"Password"); },
                                              SQL_ERROR_FIELD_UNKNOWN,
                                              u"Row definition does not contain field [Password]"));

    // Copies of every property, read by position.
    EXPECT_EQ(u"Note", Text(join.FieldName(7)));
    EXPECT_EQ(u"EmailAddress", Text(join.ColumnName(2)));
    EXPECT_EQ(TYPE_VARCHAR | SQL_NULLABLE, join.GetFieldType(7));
    EXPECT_EQ(255, join.GetFieldSize(7));
    EXPECT_TRUE(join.IsPrimary(5));
    EXPECT_FALSE(join.IsPrimary(6));
    EXPECT_EQ(9, join.GetFieldList().GetCount());
    // A bad position in a join raises the base library's range error, not the SQL error that a
    // partial definition raises.
    EXPECT_TRUE(ThrowsBaseCode([&] { join.GetFieldType(9); }, Vantrel::ERROR_OUTOFRANGE));
    EXPECT_TRUE(ThrowsBaseCode([&] { join.FieldName(-1); }, Vantrel::ERROR_OUTOFRANGE));
}

// One aggregate makes every other column of the join a GROUP BY column, including those of the
// plain table added before it. The aggregate wraps the qualified name, giving
// SUM(TimesheetEntry.Hours).
TEST_F(JoinDefinition, AggregatesOfAPartialDefinitionGroupByTheRest) {
    definition.SetFields(&timesheet, Fields({VSQLFieldListEntry(u"UserId"),
                                             VSQLFieldListEntry(u"Hours", AGGREGATE_SUM)}));
    join.AddDefinition(login);
    // Only the two listed fields are added, so the total is 4 + 2 and the sum sits at position 5.
    EXPECT_EQ(6, join.AddDefinition(definition));
    EXPECT_TRUE(join.HasAggregates());
    EXPECT_EQ(u"Users.Id,Users.Name,Users.EmailAddress,Users.Rate,TimesheetEntry.UserId,"
              u"SUM(TimesheetEntry.Hours)",
              Text(join.GetSelectList()));
    EXPECT_EQ(u"Users.Id,Users.Name,Users.EmailAddress,Users.Rate,TimesheetEntry.UserId",
              Text(join.GetGroupByList()));
    EXPECT_TRUE(join.IsAggregate(5));
    EXPECT_EQ(AGGREGATE_SUM, join.GetAggregate(5));
    EXPECT_EQ(u"TimesheetEntry.Hours", Text(join.SelectExpression(5, true)));
    EXPECT_EQ(AGGREGATE_SUM, join.GetFieldList().GetAt(5).GetAggregate());

    // Clearing must also drop the aggregate state, or a reused join could still report aggregates
    // with no fields.
    join.Clear();
    EXPECT_EQ(0, join.GetFieldCount());
    EXPECT_TRUE(join.GetSelectList().IsEmpty());
    EXPECT_FALSE(join.HasAggregates());
}
