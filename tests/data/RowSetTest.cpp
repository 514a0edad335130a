// Rows and row sets: typed new rows, lookups, copying, sorting, comma-separated input, the
// key-order condition, forwarding to the database, and joins.
#include "DataTestUtil.h"
#include "SqlTextFixture.h"

#include "data/Row.h"
#include "data/VSQLJoinRowSet.h"
#include "data/VSQLRowSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace SqlTextFixture;
using Vantrel::String;

namespace {

// Expected SQL texts can then be plain narrow literals, which gtest prints readably when a
// comparison fails.
std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// gtest builds a new fixture for each test, so the recorded calls start empty every time. The
// catalogue entries behind the database are static and shared between tests, so a test must not
// change them.
class RowSetTest : public ::testing::Test {
protected:
    // A login row with the id and name given (a null name when name is null).
    Row* AddLogin(VSQLRowSet& rows, uint32_t id, const char16_t* name) {
        // The pointer leads to the row held inside the set, the same object GetRow returns, so
        // callers must not delete it.
        Row* row = rows.AddRow();
        row->GetField(u"Id") = VSQLSequence::VSQLSequenceFromValue(id);
        // Skipping the assignment is enough for a null name, because a new row starts with null in
        // its fields.
        if (name != nullptr)
            row->GetField(u"Name") = VSQLVarchar::VSQLVarcharFromValue(name);
        return row;
    }
    // Collects field 0 in the present row order, which makes the effect of a sort or copy visible
    // as a list of numbers. It suits Login row sets, where field 0 is the Id.
    std::vector<uint32_t> Ids(const VSQLRowSet& rows) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetFieldAt(0).Value());
        return ids;
    }
    // Renders a condition straight through the dialect, so nothing is added to the recorded calls.
    // The table index matters because the text is produced against that table's definition.
    std::string Where(const VSQLQuery& condition, int table) {
        return U8(database.GetDialect().WhereText(&database.catalog, condition,
                                                  *database.catalog.GetTable(table)));
    }

    // Row sets keep a pointer to this database. As a fixture member it outlives the row sets a
    // test body creates on its stack.
    RecordingDatabase database;
};

} // namespace

TEST_F(RowSetTest, NewRowsHoldTypedNulls) {
    // The lower-case name is deliberate: the lookup must still find the Login entry, and the later
    // comparison with a set opened as "Login" shows that both reach the same table.
    VSQLRowSet login(&database, u"login");
    ASSERT_TRUE(login.IsAssociated());
    EXPECT_EQ(login.GetTableKind(), SQL_KIND_TABLE);
    const Row* row = login.AddRow();
    ASSERT_EQ(row->GetFieldCount(), 6);
    // Expected type words in field order. The nullable bit comes from the catalogue entry: Type,
    // Closed and Hours are marked nullable there, the first three fields are not.
    const int types[] = {TYPE_SEQUENCE,
                         TYPE_VARCHAR,
                         TYPE_INT,
                         TYPE_CHAR | SQL_NULLABLE,
                         TYPE_DATETIME | SQL_NULLABLE,
                         TYPE_REAL | SQL_NULLABLE};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(row->GetFieldAt(i).IsNull()) << i;
        // Masking leaves the type and the nullable bit to compare, so other flags in the type word
        // do not affect the result.
        EXPECT_EQ(row->GetFieldAt(i).GetTypeWord() & (SQL_TYPE_MASK | SQL_NULLABLE), types[i]);
    }

    // A partial row set on Name and COUNT(Id): the aggregate keeps the field's type.
    VSQLFieldList fields;
    fields.AddField(String(u"Name"));
    // An aggregate entry wraps a field of the table, so the select list below reads COUNT(Id)
    // while the datum is still typed from Id.
    fields.Add(VSQLFieldListEntry(String(u"Id"), AGGREGATE_COUNT));
    VSQLRowSet partial(&database, u"Login", fields);
    EXPECT_TRUE(partial.IsPartial());
    EXPECT_EQ(partial.GetFieldCount(), 2);
    const Row* counted = partial.AddRow();
    ASSERT_EQ(counted->GetFieldCount(), 2);
    EXPECT_TRUE(counted->GetFieldAt(0).IsNull());
    EXPECT_EQ(counted->GetFieldAt(0).GetTypeWord() & (SQL_TYPE_MASK | SQL_NULLABLE), TYPE_VARCHAR);
    EXPECT_TRUE(counted->GetFieldAt(1).IsNull());
    EXPECT_EQ(counted->GetFieldAt(1).GetTypeWord() & (SQL_TYPE_MASK | SQL_NULLABLE), TYPE_SEQUENCE);
    EXPECT_EQ(partial.GetRowDefinition()->GetSelectList(), u"Name,COUNT(Id)");
    // A partial row set has two definitions: the row definition holds the two selected entries,
    // the full one is the catalogue's table itself. The comparison is by address.
    EXPECT_EQ(partial.GetFullDefinition(), login.GetTable());

    // Manual selects make rows of explicit types on an unbound row set.
    VSQLRowSet manual;
    const int manualTypes[] = {TYPE_INT, TYPE_VARCHAR};
    // The explicit types belong to this row alone. It has no field names, which is why the name
    // search below gives -1, and it is not added to the row set.
    Row typed = Row::RowFromTypes(manual, manualTypes);
    ASSERT_EQ(typed.GetFieldCount(), 2);
    EXPECT_EQ(typed.GetFieldAt(1).GetType(), TYPE_VARCHAR);
    EXPECT_EQ(typed.GetFieldType(0), TYPE_INT);
    EXPECT_EQ(typed.FindFieldIndex(u"anything"), -1);
    // An unbound set has no table to count fields from, so the count is stored by hand. AddRow
    // then makes rows of that width: 3 here, regardless of the two-field row built above.
    manual.SetStoredFieldCount(3);
    EXPECT_EQ(manual.GetFieldCount(), 3);
    EXPECT_EQ(manual.AddRow()->GetFieldCount(), 3);
}

TEST_F(RowSetTest, FieldsByNameAndIndex) {
    VSQLRowSet login(&database, LOGIN);
    Row* row = AddLogin(login, 5, u"Smith");
    // Comparing addresses proves that both lookups reach the same datum rather than a copy, and
    // that the name is matched without regard to case.
    EXPECT_EQ(&row->GetField(u"NAME"), &row->GetFieldAt(1));
    EXPECT_EQ(row->GetField(String(u"name")).ValueString(), u"Smith");
    EXPECT_EQ(row->GetFieldIndex(u"closed"), 4);
    // The two lookups differ on failure: FindFieldIndex reports -1, while GetField throws, as
    // checked further down.
    EXPECT_EQ(row->FindFieldIndex(u"Missing"), -1);
    EXPECT_TRUE(row->IsPrimary(0));
    EXPECT_FALSE(row->IsPrimary(1));
    String name;
    // The name comes back in the catalogue's spelling, whatever case a caller used to look it up.
    row->GetFieldName(name, 4);
    EXPECT_EQ(name, u"Closed");
    EXPECT_EQ(row->GetFieldType(3), TYPE_CHAR | SQL_NULLABLE);
    // The message carries the catalogue name Login, not the source name Users that appears in SQL
    // text.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { row->GetField(u"Missing"); },
                                              SQL_ERROR_FIELD_UNKNOWN,
                                              u"Table [Login] does not contain field [Missing]"));
    EXPECT_EQ(login.GetFieldIndex(u"status"), 2);
    EXPECT_EQ(login.FindFieldIndex(u"nothing"), -1);

    // Rows by index: one past the end is out of range.
    EXPECT_EQ(&login.GetRow(0), row);
    // The set holds one row, so index 0 is the last valid one. The failure inside the block is
    // reached only if GetRow(1) returns normally.
    try {
        login.GetRow(1);
        ADD_FAILURE() << "nothing thrown";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }
    EXPECT_EQ(login.GetAssociatedTableIndex(), LOGIN);
    // A default-constructed row set has no table, so there is no index to return and the call
    // throws instead of giving -1.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [] { VSQLRowSet().GetAssociatedTableIndex(); }, SQL_ERROR_NO_TABLE,
        u"RowSet::GetAssociatedTableIndex: table not associated"));
}

TEST_F(RowSetTest, CopyingRowsAndRowSets) {
    VSQLRowSet source(&database, LOGIN);
    AddLogin(source, 1, u"Ann");
    AddLogin(source, 2, nullptr);

    VSQLRowSet target(&database, LOGIN);
    // This row must disappear: Assign replaces the target's rows instead of appending to them.
    // With appending the count below would be 3.
    AddLogin(target, 9, u"Old");
    target.Assign(source);
    ASSERT_EQ(target.GetRowCount(), 2);
    EXPECT_EQ(Ids(target), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(target.GetRow(1).GetField(u"Name").IsNull());
    // The copies are independent of the source.
    source.GetRow(0).GetField(u"Name") = VSQLVarchar::VSQLVarcharFromValue(u"Changed");
    EXPECT_EQ(target.GetRow(0).GetField(u"Name").ValueString(), u"Ann");

    // Self-assignment must not clear the rows before they are read; both have to survive.
    target.Assign(target);
    EXPECT_EQ(target.GetRowCount(), 2);
    // Assigning an empty row set empties the target, which also makes the next appended row land
    // at index 0.
    target.Assign(VSQLRowSet(&database, LOGIN));
    EXPECT_EQ(target.GetRowCount(), 0);

    // A row copy keeps the values; AddRowObject appends a copy.
    Row copy(source.GetRow(0));
    EXPECT_EQ(copy.GetField(u"Name").ValueString(), u"Changed");
    // The return value is the index of the appended row, here 0 because the target was just
    // emptied.
    EXPECT_EQ(target.AddRowObject(copy), 0);
    EXPECT_NE(&target.GetRow(0), &copy);
    EXPECT_EQ(target.GetRow(0).GetField(u"Id").Value(), 1u);
    // The copy is bound to the set that now holds it, not to the one it came from. The block below
    // depends on this.
    EXPECT_EQ(&target.GetRow(0).GetRowSet(), &target);

    // A row appended from a row set that is gone still finds its fields by name.
    {
        VSQLRowSet transient(&database, LOGIN);
        // Dereferencing the pointer gives an lvalue, so the row is copied rather than moved. The
        // set it came from is destroyed at the closing brace, and a row still referring to that
        // set would fail in the name lookup afterwards.
        target.AddRowObject(*AddLogin(transient, 3, u"Gone"));
    }
    EXPECT_EQ(target.GetRow(1).GetField(u"Name").ValueString(), u"Gone");
}

// A row moved into a row set must be what a copy would have been: each datum's type word (the
// rigid flag dropped), null state, length word, stored value and text storage.
TEST_F(RowSetTest, MovedRowsMatchCopiedRows) {
    // The fill step is a function because it runs twice per case, on two separately built rows:
    // one is copied, the other moved, and the results are compared.
    struct Case {
        const char* name;
        int typeWord;
        std::function<void(VSQLDatum&)> fill;
    };
    // The explicit length of 5 keeps the zero and the two characters after it. Built from the bare
    // literal, the view would end after "ab".
    const String withZero(std::u16string_view(u"ab\0cd", 5));
    // The cases mix rigid and plain type words, nulls made in different ways, texts and fixed-size
    // values, since each can settle differently on a move. A new datum type should get a line
    // here.
    const Case cases[] = {
        {"rigid id", TYPE_SEQUENCE | SQL_RIGID, [](VSQLDatum& d) { d.SetValue(7u); }},
        {"null nullable int", TYPE_INT | SQL_NULLABLE, [](VSQLDatum&) {}},
        {"rigid text", TYPE_VARCHAR | SQL_RIGID, [](VSQLDatum& d) { d.SetValue(u"Ann"); }},
        {"null text", TYPE_CHAR | SQL_NULLABLE, [](VSQLDatum& d) { d.SetLength(-1); }},
        {"text with a zero inside", TYPE_TEXT, [&](VSQLDatum& d) { d.SetValue(withZero); }},
        {"text built in pieces", TYPE_TEXT | SQL_RIGID,
         [](VSQLDatum& d) {
             // Gives 1 + 100 * 10 = 1001 characters, reached by appending, so the buffer size
             // comparison also covers a text that grew in steps.
             d.SetValue(u"a");
             for (int i = 0; i < 100; ++i)
                 d.AppendText(u"0123456789");
         }},
        {"open datemin", TYPE_DATE_MIN | SQL_RIGID, [](VSQLDatum&) {}},
        {"null datemax", TYPE_DATE_MAX | SQL_NULLABLE, [](VSQLDatum& d) { d.Null(); }},
        {"money", TYPE_MONEY, [](VSQLDatum& d) { d.SetValue(sql_numeric(1234.5)); }},
        {"datetime", TYPE_DATETIME | SQL_RIGID,
         [](VSQLDatum& d) { d.SetDateTime(2024, 2, 29, 23, 59, 58); }},
        {"bit", TYPE_BIT | SQL_RIGID, [](VSQLDatum& d) { d.SetBit(1); }},
        {"untyped", TYPE_UNKNOWN, [](VSQLDatum&) {}},
    };
    VSQLRowSet source;
    VSQLRowSet target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int types[] = {c.typeWord};
        Row original = Row::RowFromTypes(source, types);
        c.fill(original.GetFieldAt(0));
        // Built and filled exactly like the first row, so any difference found later comes from
        // moving instead of copying.
        Row moving = Row::RowFromTypes(source, types);
        c.fill(moving.GetFieldAt(0));
        // The yardstick: a row copied into the context of the target set without being appended to
        // it.
        const Row copied(original, target);
        const int index = target.AddRowObject(std::move(moving));
        // The move takes the datums out of the source row, which is left with no fields but can
        // still be asked for its count.
        EXPECT_EQ(moving.GetFieldCount(), 0);
        // The returned index is used because the target keeps the rows of earlier cases: the first
        // case lands at 0, the second at 1.
        const Row& moved = target.GetRow(index);
        EXPECT_EQ(&moved.GetRowSet(), &target);
        const VSQLDatum& a = copied.GetFieldAt(0);
        const VSQLDatum& b = moved.GetFieldAt(0);
        EXPECT_EQ(a.GetTypeWord(), b.GetTypeWord());
        // Holds for the cases that started with the rigid flag too: a datum in a row set's row
        // must not keep it, or its type word would differ from a copied one.
        EXPECT_FALSE(b.IsRigid());
        EXPECT_EQ(a.IsNull(), b.IsNull());
        EXPECT_EQ(a.GetLength(), b.GetLength());
        // Storage is compared as well as length, so a moved text cannot keep a buffer of another
        // size than a copy would have.
        EXPECT_EQ(a.BufferSize(), b.BufferSize());
        if (IsTextDatumType(a.GetType())) {
            // Null texts too hold a text: the stored characters must agree.
            const auto chars = [](const VSQLDatum& d) {
                // Building the string needs a valid pointer, so this relies on a null text still
                // pointing at stored characters.
                return std::u16string(static_cast<const char16_t*>(d.GetRawValue().AsPointer()));
            };
            EXPECT_EQ(chars(a), chars(b));
        } else if (a.GetType() != TYPE_UNKNOWN) {
            // Untyped datums are left out of the value comparison; for them the type word, null
            // state, length and buffer size checked above have to do.
            EXPECT_EQ(a.Compare(b), 0);
        }
    }
    // Rows take their datums without the flag already; settling drops it from any datum.
    VSQLSequence id = VSQLSequence::VSQLSequenceFromValue(7);
    id.SettleAsCopy();
    // The expected type word is taken from a freshly copied datum rather than written as a
    // constant, so the check follows whatever copying does.
    EXPECT_EQ(id.GetTypeWord(), VSQLDatum(VSQLSequence::VSQLSequenceFromValue(7)).GetTypeWord());
    EXPECT_EQ(id.Value(), 7u);
}

TEST_F(RowSetTest, SortInMemory) {
    VSQLRowSet login(&database, LOGIN);
    AddLogin(login, 1, u"carol");
    AddLogin(login, 2, nullptr);
    AddLogin(login, 3, u"Alice");
    AddLogin(login, 4, u"bob");
    AddLogin(login, 5, nullptr);

    // The argument is a field index, here Name. Without a second argument the order is ascending.
    login.Sort(1);
    EXPECT_EQ(login.GetSortField(), 1);
    // Rows 2 and 5 have no name and take the first two places, so the comparison starts at the
    // third: Alice is 3, bob 4, carol 1.
    std::vector<uint32_t> ids = Ids(login);
    // Nulls first (in no particular order among themselves), then the names ignoring case.
    EXPECT_EQ(std::vector<uint32_t>(ids.begin() + 2, ids.end()), (std::vector<uint32_t>{3, 4, 1}));
    EXPECT_TRUE(login.GetRow(0).GetFieldAt(1).IsNull());
    EXPECT_TRUE(login.GetRow(1).GetFieldAt(1).IsNull());

    // A second argument of 1 reverses the order, nulls included: carol, bob, Alice come first and
    // the two nulls end up in rows 3 and 4.
    login.Sort(1, 1);
    ids = Ids(login);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + 3),
              (std::vector<uint32_t>{1, 4, 3}));
    EXPECT_TRUE(login.GetRow(4).GetFieldAt(1).IsNull());

    login.Sort(0, 1);
    EXPECT_EQ(Ids(login), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    // Reset drops the sort field along with the rows; -1 means no sort field is set.
    login.Reset();
    EXPECT_EQ(login.GetSortField(), -1);
    EXPECT_EQ(login.GetRowCount(), 0);
}

TEST_F(RowSetTest, ReadCSVWithHeader) {
    VSQLRowSet login(&database, LOGIN);
    AddLogin(login, 9, u"replaced");
    // The header assigns columns by name. Other is not a field of Login, so its value x is
    // dropped. The quoted comma stays part of the name, the empty line adds no row, doubled quotes
    // become one, and the empty values in the last line become nulls. The row added beforehand is
    // replaced, which leaves two rows.
    login.ReadCSV(String(u"Name,Other,Status\r\n\"Smith, J\",x,3\n\n\"Say \"\"hi\"\"\",,\n"), 1);
    ASSERT_EQ(login.GetRowCount(), 2);
    const Row& first = login.GetRow(0);
    EXPECT_EQ(first.GetField(u"Name").ValueString(), u"Smith, J");
    EXPECT_EQ(first.GetField(u"Status").ValueInt(), 3);
    // A field the header does not mention keeps the null of a new row.
    EXPECT_TRUE(first.GetField(u"Id").IsNull());
    EXPECT_EQ(login.GetRow(1).GetField(u"Name").ValueString(), u"Say \"hi\"");
    EXPECT_TRUE(login.GetRow(1).GetField(u"Status").IsNull());
}

// With 0 as the second argument the first line is data, and values go to the fields by position:
// UserId, Day, Hours, Note.
TEST_F(RowSetTest, ReadCSVWithoutHeader) {
    VSQLRowSet timesheet(&database, TIMESHEET);
    // A line of only a carriage return still adds a row; an empty line does not.
    timesheet.ReadCSV(String(u"7,\"Jan 31, 2005\",8.5\n\r\n\n8"), 0);
    // The three rows are the line starting with 7, the line holding just a carriage return, and
    // the final 8, which counts although no line feed ends it.
    ASSERT_EQ(timesheet.GetRowCount(), 3);
    EXPECT_EQ(timesheet.GetRow(0).GetFieldAt(0).Value(), 7u);
    // The quotes keep the comma inside the date, so the whole text "Jan 31, 2005" reaches the date
    // field.
    EXPECT_EQ(timesheet.GetRow(0).GetFieldAt(1).ValueDate(), sql_date(2005, 1, 31));
    EXPECT_TRUE(timesheet.GetRow(1).GetFieldAt(0).IsNull());
    EXPECT_EQ(timesheet.GetRow(2).GetFieldAt(0).Value(), 8u);

    // More values than fields: 203, and the rows read so far stay.
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>(
        [&] { timesheet.ReadCSV(String(u"1\n2,,,note,extra\n3"), 0); }, SQL_ERROR_CSV_TOO_MANY,
        u"Too many commas in a single line"));
    // The rows of the earlier read are gone. Line "1" gave the first row, and the second was
    // already in the set when its fifth value was refused. Line "3" is never reached.
    EXPECT_EQ(timesheet.GetRowCount(), 2);
    EXPECT_EQ(timesheet.GetRow(0).GetFieldAt(0).Value(), 1u);
    // Values before the surplus one had already been stored, so the failing row is kept partly
    // filled.
    EXPECT_EQ(timesheet.GetRow(1).GetFieldAt(3).ValueString(), u"note");
    // A trailing comma opens a fifth field as well, with or without a line feed after it.
    for (const char16_t* text : {u"1,,,x,\n", u"1,,,x,"})
        EXPECT_TRUE(ThrowsCode<VSQLSoftException>([&] { timesheet.ReadCSV(String(text), 0); },
                                                  SQL_ERROR_CSV_TOO_MANY));
    // Three commas make exactly four values, the most Timesheet can take. A single row remains
    // because each read starts by dropping the previous rows, also those left by a failed read.
    timesheet.ReadCSV(String(u"1,,,x\n"), 0);
    EXPECT_EQ(timesheet.GetRowCount(), 1);
}

TEST_F(RowSetTest, AfterKeyCondition) {
    VSQLRowSet timesheet(&database, TIMESHEET);
    Row* row = timesheet.AddRow();
    // Just the two key fields are set; Hours and Note stay null and play no part in the condition.
    row->GetFieldAt(0) = VSQLReference::VSQLReferenceFromValue(1);
    row->GetFieldAt(1) = VSQLDate(2005, 1, 31);
    // Continues in key order over two columns. The row (1, 1 February) matches through the second
    // part and (2, 1 January) through the first, while (1, 31 January) itself is excluded.
    // Comparing both columns with AND alone would lose the row of user 2.
    EXPECT_EQ(Where(row->GetAfterKeyCondition(), TIMESHEET),
              "UserId > 1 OR (UserId = 1 AND Day > '2005/01/31')");

    VSQLRowSet login(&database, LOGIN);
    // With a single key field there is no tie to break, so one comparison is enough.
    EXPECT_EQ(Where(AddLogin(login, 50, u"x")->GetAfterKeyCondition(), LOGIN), "Id > 50");

    // Day is left null. A null key has no place in the order to continue from, so the call throws
    // instead of building a condition.
    Row* nullKey = timesheet.AddRow();
    nullKey->GetFieldAt(0) = VSQLReference::VSQLReferenceFromValue(1);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { nullKey->GetAfterKeyCondition(); },
                                              SQL_ERROR_NULL_KEY));

    // The list includes the key field Id, yet a row of this partial set cannot give a key
    // condition and reports that there is no table.
    VSQLFieldList fields;
    fields.AddField(String(u"Name"));
    fields.AddField(String(u"Id"));
    VSQLRowSet unkeyed(&database, u"Login", fields);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { unkeyed.AddRow()->GetAfterKeyCondition(); },
                                              SQL_ERROR_NO_TABLE));
}

TEST_F(RowSetTest, SelectStateResetEmptiesSharedLists) {
    VSQLRowSet first(&database, LOGIN);
    // A reference to the state inside the first row set, so later reads through it show what
    // happens to that set, not to a snapshot.
    VSQLSelectState& state = first.GetSelectState();
    state.SetFirst(10);
    state.SetTotal(99);
    state.SetMoreRows(1);
    state.GetCondition().Assign(WhereEqual(u"Status", VSQLInt::VSQLIntFromValue(1)));
    state.GetSortOrder().Add(VSQLSortField(String(u"Name"), 1));

    VSQLRowSet second(&database, LOGIN);
    second.CopySelectState(first);
    EXPECT_EQ(second.GetSelectState().GetFirst(), 10);
    EXPECT_EQ(second.GetSelectState().GetTotal(), 99);
    EXPECT_EQ(second.GetSelectState().GetMoreRows(), 1);
    // The numbers were copied, but the condition list is shared, which is what the reset below
    // makes visible.
    EXPECT_TRUE(second.GetSelectState().GetCondition().SharesList(state.GetCondition()));

    // Gives the second set a row, so the count of 0 after Reset shows that rows are cleared
    // together with the select state.
    AddLogin(second, 1, u"a");
    second.Reset();
    EXPECT_EQ(second.GetRowCount(), 0);
    EXPECT_EQ(second.GetSelectState().GetFirst(), 0);
    EXPECT_TRUE(second.GetSelectState().GetCondition().IsEmpty());
    // The first row set shares the lists, so it sees them emptied too; its numbers stay.
    EXPECT_TRUE(state.GetCondition().IsEmpty());
    EXPECT_TRUE(state.GetSortOrder().IsEmpty());
    EXPECT_EQ(state.GetFirst(), 10);
}

TEST_F(RowSetTest, OperationsForwardToTheDatabase) {
    VSQLRowSet login(&database, LOGIN);
    const VSQLQuery condition = WhereEqual(u"Status", VSQLInt::VSQLIntFromValue(1));
    const VSQLSortOrder order;
    login.Select(&condition, &order, 5, 10);
    EXPECT_EQ(database.lastRows, &login);
    // Addresses are compared: the row set passes on the caller's own condition and order without
    // copying them.
    EXPECT_EQ(database.lastCondition, &condition);
    EXPECT_EQ(database.lastOrder, &order);
    EXPECT_EQ(database.lastFirst, 5);
    EXPECT_EQ(database.lastCount, 10);
    // The defaults are no condition and a count of -1.
    login.Select();
    EXPECT_EQ(database.lastCondition, nullptr);
    EXPECT_EQ(database.lastCount, -1);

    VSQLRowSet next(&database, LOGIN);
    // The set the call is made on receives the rows; the argument is the earlier result to
    // continue from.
    next.SelectNext(login, 20);
    EXPECT_EQ(database.lastPrevious, &login);
    EXPECT_EQ(database.lastRows, &next);
    EXPECT_EQ(database.lastCount, 20);

    // The argument is the reload flag. The explicit sequence flag keeps its default of 0.
    login.Insert(1);
    EXPECT_EQ(database.lastReload, 1);
    EXPECT_EQ(database.lastExplicit, 0);
    login.Update();
    login.Delete();
    login.DeleteWhere(condition);
    // Shows that the row set passes its catalogue table by reference, since the recorder's other
    // DeleteWhere overloads leave lastTable alone.
    EXPECT_EQ(database.lastTable, login.GetTable());
    // The recorder answers 42 to any count, so this proves the database's answer is returned and
    // not the number of rows held, which is 0.
    EXPECT_EQ(login.Count(&condition), 42);
    const int types[] = {TYPE_INT};
    login.SelectManual(String(u"SELECT 1"), 2, 3, types);
    EXPECT_EQ(database.lastText, u"SELECT 1");
    EXPECT_EQ(database.lastTypes, std::vector<int>{TYPE_INT});
    // Comparing the whole list checks the order and also that no operation caused an extra call.
    EXPECT_EQ(database.calls,
              (std::vector<std::string>{"Select", "Select", "SelectNext", "Insert", "Update",
                                        "Delete", "DeleteWhere", "Count", "SelectManual"}));

    VSQLRowSet unbound;
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { unbound.Select(); }, SQL_ERROR_NO_TABLE,
                                              u"RowSet::Select: no database"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { unbound.GetTableKind(); }, SQL_ERROR_NO_TABLE));
}

TEST_F(RowSetTest, DeleteRulesRunThroughTheDatabase) {
    VSQLRowSet login(&database, LOGIN);
    Row* row = AddLogin(login, 7, u"x");
    // Login's delete rules run in list order: the cascade into Timesheet gives DeleteWhere, then
    // the refusing rule on Project asks Exists. The recorder answers false, so nothing is thrown.
    row->CheckDependents();
    EXPECT_EQ(database.calls, (std::vector<std::string>{"DeleteWhere", "Exists"}));
    // Both calls write lastWhere, so this is the text of the later one, the Exists on Project.
    EXPECT_EQ(U8(database.lastWhere), "OwnerId = 7");
    // With a dependent project reported, the same call must now refuse, using the message stored
    // in the delete rule.
    database.existsAnswer = true;
    EXPECT_TRUE(ThrowsCode<VSQLSoftException>(
        [&] { row->CheckDependents(); }, SQL_ERROR_DEPENDENT_RECORDS, u"The user owns a project."));
    // A table without delete rules asks nothing.
    database.calls.clear();
    VSQLRowSet project(&database, PROJECT);
    // The Project entry has no dependents list, so even a row without a key value passes.
    project.AddRow()->CheckDependents();
    EXPECT_TRUE(database.calls.empty());
}

TEST_F(RowSetTest, Joins) {
    VSQLFieldList loginFields;
    loginFields.AddField(String(u"Id"));
    loginFields.AddField(String(u"Name"));
    // Held by a shared pointer because that is how the join functions take their source row set.
    auto source = std::make_shared<VSQLRowSet>(&database, u"Login", loginFields);
    VSQLFieldList timesheetFields;
    timesheetFields.Add(VSQLFieldListEntry(String(u"Hours"), AGGREGATE_SUM));

    VSQLJoinRowSetPtr left;
    // The first argument receives the new join. No database is passed; the join gets it from the
    // source row set.
    VSQLJoinRowSet::MakeLeftJoin(left, u"Timesheet", timesheetFields, source,
                                 WhereFieldsEqual(u"Users.Id", u"TimesheetEntry.UserId"));
    EXPECT_EQ(left->GetTableKind(), SQL_KIND_JOIN);
    EXPECT_TRUE(left->IsAssociated());
    // A join counts as associated although it has no single table, so code must not take an
    // associated set to have one.
    EXPECT_EQ(left->GetTable(), nullptr);
    EXPECT_EQ(left->GetDatabase(), &database);
    String name;
    left->GetTableName(name);
    // The text uses source names and puts the source on the left, the reverse of the field order
    // checked next.
    EXPECT_EQ(U8(name), "(Users LEFT JOIN TimesheetEntry ON (Users.Id = TimesheetEntry.UserId))");
    // The new row set comes first, the source second.
    EXPECT_EQ(left->GetRowDefinition()->GetFieldCount(), 3);
    // The full definition spans both whole tables, 4 fields of Timesheet and 6 of Login. The row
    // definition has just the selected ones: 1 sum plus 2 login fields.
    EXPECT_EQ(left->GetFullDefinition()->GetFieldCount(), 4 + 6);
    const Row* row = left->AddRow();
    // Field 0 is SUM(Hours), which keeps the numeric type of Hours. Field 2 is the source's second
    // field, Name, shifted by the one field in front of it.
    EXPECT_EQ(row->GetFieldAt(0).GetType(), TYPE_NUMERIC);
    EXPECT_EQ(row->GetFieldAt(2).GetType(), TYPE_VARCHAR);

    // Joins nest: a join's name is its join text.
    VSQLJoinRowSet nested(String(u"INNER JOIN"), std::make_shared<VSQLRowSet>(&database, PROJECT),
                          left, WhereFieldsEqual(u"Project.OwnerId", u"Users.Id"));
    nested.GetTableName(name);
    EXPECT_EQ(U8(name), "((Users LEFT JOIN TimesheetEntry ON (Users.Id = TimesheetEntry.UserId)) "
                        "INNER JOIN Project ON (Project.OwnerId = Users.Id))");

    VSQLJoinRowSetPtr inner;
    VSQLFieldList all;
    all.AddField(String(u"Id"));
    VSQLFieldList code;
    code.AddField(String(u"Code"));
    // Here both row sets are made from table names. The second one named takes the part of the
    // source, so Project stands on the left in the text below.
    VSQLJoinRowSet::MakeInnerJoin(inner, &database, u"Login", all, u"Project", code,
                                  WhereFieldsEqual(u"Users.Id", u"Project.OwnerId"));
    inner->GetTableName(name);
    EXPECT_EQ(U8(name), "(Project INNER JOIN Users ON (Users.Id = Project.OwnerId))");

    // The join itself turns down operations that change data, each with the SQL verb in the
    // message. DeleteWhere shares the DELETE text.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { left->Insert(); }, SQL_ERROR_NOT_ALLOWED,
                                              u"INSERT operation not permitted on a JOIN query"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { left->Update(); }, SQL_ERROR_NOT_ALLOWED,
                                              u"UPDATE operation not permitted on a JOIN query"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { left->Delete(); }, SQL_ERROR_NOT_ALLOWED,
                                              u"DELETE operation not permitted on a JOIN query"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { left->DeleteWhere(VSQLQuery()); },
                                              SQL_ERROR_NOT_ALLOWED,
                                              u"DELETE operation not permitted on a JOIN query"));
    // None of the refused operations reached the database, and neither building the joins nor
    // adding a row made a recorded call.
    EXPECT_TRUE(database.calls.empty());

    // Without a database in the source there is nothing to build the Timesheet side from, so
    // creating the join throws.
    auto unbound = std::make_shared<VSQLRowSet>();
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] {
            VSQLJoinRowSet::MakeLeftJoin(left, u"Timesheet", timesheetFields, unbound, VSQLQuery());
        },
        SQL_ERROR_NO_TABLE, u"Source table must be associated when creating a VSQLJoinRowSet"));
}
