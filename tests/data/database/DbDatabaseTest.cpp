// The database object, its proxy's reads and writes, transactions and manual fetches on live
// SQLite and PostgreSQL databases made from the generated schema.
#include "DbFixture.h"

#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/database/VSQLManualFetch.h"
#include "data/sources/VDSException.h"

#include <gtest/gtest.h>

#include <set>

using Vantrel::String;

namespace {

std::u16string Text(const VSQLDatum& datum) {
    String text;
    datum.ValueString(text);
    return std::u16string(text.GetText(), text.GetLength());
}

VSQLQuery NameIs(const char16_t* name) {
    return WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name));
}

template <class F>
uint16_t CodeOf(F action) {
    try {
        action();
    } catch (const Vantrel::Exception& e) {
        return e.GetCode();
    }
    return 0;
}

template <class F>
std::u16string MessageOf(F action) {
    try {
        action();
    } catch (const VException& e) {
        String message = e.GetMessage();
        return std::u16string(message.GetText(), message.GetLength());
    }
    return u"(no exception)";
}

} // namespace

// Any driver but "OCI", an empty one too, is ODBC; a refused connection leaves the data source,
// disconnected.
TEST(DatabaseOpen, AnyOtherDriverIsODBC) {
    VSQLDatabase database;
    EXPECT_NE(CodeOf([&] { database.Open(u"", u"DRIVER={No Such Driver}", 1); }), 0);
    ASSERT_NE(database.GetDataSource(), nullptr);
    EXPECT_EQ(String(database.GetDataSource()->GetName()), u"ODBC");
    EXPECT_EQ(database.GetDataSource()->IsConnected(), 0);
}

using DatabaseObject = LiveDatabase;
INSTANTIATE_LIVE(DatabaseObject);

// The fixture's Open and CheckSchema pass on the generated schema; these break it.
TEST_P(DatabaseObject, CheckSchemaNamesTheFirstMismatch) {
    // Unbounded text columns keep their described size: the database has no number for them.
    EXPECT_EQ(database.GetTable(u"Role")->GetFieldSize(2), 255);
    EXPECT_EQ(database.GetTable(u"SystemPreferences")->GetFieldSize(1), 1);
    EXPECT_EQ(database.GetTable(u"Role")->GetFieldSize(1), 50);
    EXPECT_GT(database.TableCount(), 500u);
    EXPECT_EQ(database.FindTable(u"rolepermission"), 4);
    proxies.clear();
    database.Close();

    {
        CompanyDatabase broken(GetParam());
        broken.Direct().Exec(u"ALTER TABLE Role DROP COLUMN Disabled");
        VSQLDatabase other;
        broken.Open(other, 1);
        other.AttachCatalogue(GetTableCatalogue()->entries);
        EXPECT_EQ(MessageOf([&] { other.CheckSchema(); }),
                  u"Sanity: Table [Role] missing field [Disabled].");
        EXPECT_EQ(CodeOf([&] { other.CheckSchema(); }), SQL_ERROR_BAD_TABLE);
    }
    // A text column, bounded or not, where the catalogue describes a number.
    for (const char16_t* textType : {u"VARCHAR(20)", u"TEXT"}) {
        CompanyDatabase broken(GetParam());
        AdminConnection direct = broken.Direct();
        direct.Exec(u"DROP TABLE RolePermission");
        direct.Exec(std::u16string(u"CREATE TABLE RolePermission (RoleId INTEGER NOT NULL, "
                                   u"ActionId ") +
                    textType + u" NOT NULL)");
        VSQLDatabase other;
        broken.Open(other, 1);
        other.AttachCatalogue(GetTableCatalogue()->entries);
        EXPECT_EQ(MessageOf([&] { other.CheckSchema(); }),
                  u"Sanity: Table [RolePermission], Field[ActionId] not described as char, "
                  u"varchar or text.")
            << Vantrel::WideToAnsi(String(textType)).GetText();
    }
    {
        // A text column's size as the database reports it replaces the described one.
        CompanyDatabase wider(GetParam());
        AdminConnection direct = wider.Direct();
        direct.Exec(u"DROP TABLE Role");
        direct.Exec(u"CREATE TABLE Role (Id INTEGER PRIMARY KEY, Name VARCHAR(80) NOT NULL, "
                    u"Description VARCHAR(255) NOT NULL, Disabled SMALLINT NOT NULL)");
        VSQLDatabase other;
        wider.Open(other, 1);
        other.AttachCatalogue(GetTableCatalogue()->entries);
        VSQLFieldEntry& name = GetTableCatalogue()->entries[3].fields[1];
        const int described = name.size;
        other.CheckSchema();
        EXPECT_EQ(other.GetTable(u"Role")->GetFieldSize(1), 80);
        name.size = described;
    }
}

using ProxyWrites = LiveDatabase;
INSTANTIATE_LIVE(ProxyWrites);

TEST_P(ProxyWrites, InsertReadBackUpdateDelete) {
    VSQLRowSet roles(db, u"Role");
    AddRole(roles, u"Clerk", u"Enters time");
    AddRole(roles, u"Manager", u"Approves time");
    roles.Insert(1);
    const uint32_t clerk = roles.GetRow(0).GetFieldAt(0).Value();
    const uint32_t manager = roles.GetRow(1).GetFieldAt(0).Value();
    EXPECT_NE(clerk, manager);

    VSQLRowSet read(db, u"Role");
    read.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(manager)));
    ASSERT_EQ(read.GetRowCount(), 1);
    EXPECT_EQ(Text(read.GetRow(0).GetField(u"Name")), u"Manager");
    EXPECT_EQ(Text(read.GetRow(0).GetField(u"Description")), u"Approves time");
    EXPECT_EQ(read.GetRow(0).GetField(u"Disabled").ValueBit(), 0);

    read.GetRow(0).GetField(u"Description").SetValue(u"Approves expenses");
    read.GetRow(0).GetField(u"Disabled").SetValue(1u);
    read.Update();
    VSQLRowSet again(db, u"Role");
    again.Select(NameIs(u"manager")); // text comparisons ignore case
    ASSERT_EQ(again.GetRowCount(), 1);
    EXPECT_EQ(Text(again.GetRow(0).GetField(u"Description")), u"Approves expenses");
    EXPECT_EQ(again.GetRow(0).GetField(u"Disabled").ValueBit(), 1);

    // Rows of a two-key table, and of the user table with its dates and references.
    VSQLRowSet permissions(db, u"RolePermission");
    for (uint32_t action : {7u, 9u}) {
        Row& row = *permissions.AddRow();
        row.GetField(u"RoleId").SetValue(clerk);
        row.GetField(u"ActionId").SetValue(action);
    }
    permissions.Insert();
    EXPECT_EQ(CountRows(u"RolePermission"), 2);

    VSQLRowSet users(db, u"UserInfo");
    Row& user = *users.AddRow();
    for (const char16_t* field :
         {u"FirstName", u"LastName", u"Email", u"ExternalEmail", u"ExternalId"})
        user.GetField(field).SetValue(u"x");
    user.GetField(u"FirstName").SetValue(u"Ada");
    user.GetField(u"StartDate").SetDate(2024, 2, 29);
    user.GetField(u"Disabled").SetValue(0u);
    user.GetField(u"LanguageId").SetValue(1u);
    users.Insert(1);
    VSQLRowSet readUsers(db, u"UserInfo");
    readUsers.Select();
    ASSERT_EQ(readUsers.GetRowCount(), 1);
    EXPECT_EQ(readUsers.GetRow(0).GetFieldAt(0).Value(), users.GetRow(0).GetFieldAt(0).Value());
    EXPECT_EQ(readUsers.GetRow(0).GetField(u"StartDate").Format(u"%Y-%m-%d"), u"2024-02-29");
    EXPECT_EQ(readUsers.GetRow(0).GetField(u"EndDate"), VSQLDatum::MaxDate());
    EXPECT_TRUE(readUsers.GetRow(0).GetField(u"HoursPerDay").IsNull());

    // A row another user deleted: updating it fails, deleting it again is no error.
    read.Delete();
    EXPECT_EQ(CountRows(u"Role", nullptr), 1);
    EXPECT_EQ(MessageOf([&] { read.Update(); }), u"VSQLDatabase::Update: row does not exist");
    read.Delete();
}

// Rows whose keys are not read back go in groups of value lists: every row arrives with its
// own values, across the groups' boundaries and with the one row left over; a text too long
// in a later group stores none of them.
TEST_P(ProxyWrites, RowsWithoutKeyReadBackArriveWhole) {
    constexpr int count = 201;
    VSQLRowSet roles(db, u"Role");
    for (int i = 0; i < count; ++i) {
        String name;
        name.Printf(u"Role %d", i);
        AddRole(roles, name.GetText(), i % 2 ? u"it's odd" : u"")
            .GetField(u"Disabled")
            .SetBit(i % 3 == 0);
    }
    roles.Insert();
    VSQLRowSet read(db, u"Role");
    const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    read.Select(nullptr, &byId);
    ASSERT_EQ(read.GetRowCount(), count);
    std::set<uint32_t> keys;
    for (int i = 0; i < count; ++i) {
        const Row& row = read.GetRow(i);
        String name;
        name.Printf(u"Role %d", i);
        EXPECT_EQ(Text(row.GetField(u"Name")), name) << i;
        EXPECT_EQ(Text(row.GetField(u"Description")), i % 2 ? u"it's odd" : u"") << i;
        EXPECT_EQ(row.GetField(u"Disabled").ValueBit(), i % 3 == 0 ? 1 : 0) << i;
        keys.insert(row.GetFieldAt(0).Value());
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(count));

    VSQLRowSet more(db, u"Role");
    for (int i = 0; i < 150; ++i)
        AddRole(more, u"More");
    more.GetRow(120).GetField(u"Name").SetValue(String(std::u16string(51, u'n').c_str()));
    EXPECT_THROW(more.Insert(), VSQLTextTooLongException);
    EXPECT_EQ(CountRows(u"Role"), count);
}

TEST_P(ProxyWrites, DeletingARoleRefusesWhileAssignedAndCascadesOtherwise) {
    const uint32_t used = InsertRole(*db, u"Used");
    const uint32_t unused = InsertRole(*db, u"Unused");
    VSQLRowSet permissions(db, u"RolePermission");
    for (uint32_t role : {used, unused})
        for (uint32_t action : {1u, 2u, 3u}) {
            Row& row = *permissions.AddRow();
            row.GetField(u"RoleId").SetValue(role);
            row.GetField(u"ActionId").SetValue(action);
        }
    permissions.Insert();
    VSQLRowSet assignments(db, u"UserRole");
    Row& assignment = *assignments.AddRow();
    assignment.GetField(u"UserId").SetValue(42u);
    assignment.GetField(u"RoleId").SetValue(used);
    assignments.Insert();

    VSQLRowSet roles(db, u"Role");
    roles.Select(NameIs(u"Used"));
    try {
        roles.Delete();
        FAIL() << "an assigned role was deleted";
    } catch (const VSQLSoftException& e) {
        EXPECT_EQ(e.GetCode(), SQL_ERROR_DEPENDENT_RECORDS);
        EXPECT_EQ(e.GetMessage(), u"User permission is currently assigned to some users.");
    }
    EXPECT_EQ(CountRows(u"Role"), 2);
    EXPECT_EQ(CountRows(u"RolePermission"), 6);

    roles.Select(NameIs(u"Unused"));
    roles.Delete();
    EXPECT_EQ(CountRows(u"Role"), 1);
    const VSQLQuery ofUnused = WhereEqual(u"RoleId", VSQLReference::VSQLReferenceFromValue(unused));
    EXPECT_EQ(CountRows(u"RolePermission", &ofUnused), 0);
    EXPECT_EQ(CountRows(u"RolePermission"), 3);

    // DeleteWhere on a table with refusing dependents deletes nothing when one refuses.
    InsertRole(*db, u"Spare");
    EXPECT_EQ(CodeOf([&] { db->DeleteWhere(u"Role", WhereIsNotNull(u"Id")); }),
              SQL_ERROR_DEPENDENT_RECORDS);
    EXPECT_EQ(CountRows(u"Role"), 2);
}

TEST_P(ProxyWrites, UpdateWhereAndDeleteAll) {
    for (const char16_t* name : {u"A1", u"A2", u"B1"})
        InsertRole(*db, name);
    VSQLRowSet roles(db, u"Role");
    Row& values = AddRole(roles, u"ignored", u"bulk");
    EXPECT_EQ(db->UpdateWhere(values, WhereLike(u"Name", VSQLChar::VSQLCharFromValue(u"A%"))), 2);
    VSQLRowSet bulk(db, u"Role");
    const VSQLQuery isBulk = WhereEqual(u"Description", VSQLVarchar::VSQLVarcharFromValue(u"bulk"));
    EXPECT_EQ(bulk.Count(&isBulk), 2);
    // A row made of key fields only changes nothing.
    VSQLRowSet assignments(db, u"UserRole");
    Row* keys = assignments.AddRow();
    keys->GetField(u"UserId").SetValue(1u);
    keys->GetField(u"RoleId").SetValue(1u);
    EXPECT_EQ(db->UpdateWhere(*keys, WhereIsNotNull(u"UserId")), 0);
    assignments.Update(); // nothing to set: no statement

    db->DeleteAll(u"Role"); // Role has dependents: deleted row by row
    EXPECT_EQ(CountRows(u"Role"), 0);
    assignments.Insert();
    db->DeleteAll(u"UserRole");
    EXPECT_EQ(CountRows(u"UserRole"), 0);
}

TEST_P(ProxyWrites, NestedTransactionsCommitOnlyAtTheOutermostLevel) {
    {
        VSQLTransaction outer(db);
        InsertRole(*db, u"Outer");
        {
            VSQLTransaction inner(db);
            InsertRole(*db, u"Inner");
            inner.Commit();
        }
        EXPECT_EQ(CountRows(u"Role"), 0); // nothing is visible before the outer commit
        outer.Commit();
    }
    EXPECT_EQ(CountRows(u"Role"), 2);

    // An inner commit alone writes nothing.
    {
        VSQLTransaction outer(db);
        VSQLTransaction inner(db);
        InsertRole(*db, u"Lost");
        inner.Commit();
    }
    EXPECT_EQ(CountRows(u"Role"), 2);

    // An inner failure rolls back everything, the outer scope's own work too.
    try {
        VSQLTransaction outer(db);
        InsertRole(*db, u"Before");
        {
            VSQLTransaction inner(db);
            VSQLRowSet permissions(db, u"RolePermission");
            for (int i = 0; i < 3; ++i) { // the third row repeats the first one's key
                Row& row = *permissions.AddRow();
                row.GetField(u"RoleId").SetValue(1u);
                row.GetField(u"ActionId").SetValue(i == 2 ? 0u : static_cast<uint32_t>(i));
            }
            permissions.Insert();
            inner.Commit();
        }
        outer.Commit();
        FAIL() << "a duplicate key was accepted";
    } catch (const Vantrel::Database::VDSSoftException& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::Database::DS_INTEGRITY);
    }
    EXPECT_EQ(CountRows(u"Role"), 2);
    EXPECT_EQ(CountRows(u"RolePermission"), 0);
    EXPECT_EQ(db->GetTransactionDepth(), 0);
    EXPECT_EQ(db->GetUseCount(), 0);
}

// A scope ended early commits there, before what its holder does after; leaving it then
// changes nothing.
TEST_P(ProxyWrites, ATransactionEndedEarlyCommitsAtItsEnd) {
    {
        VSQLTransaction transaction(db);
        InsertRole(*db, u"Early");
        transaction.Commit();
        transaction.End();
        EXPECT_EQ(db->GetTransactionDepth(), 0);
        EXPECT_EQ(CountRows(u"Role"), 1) << "visible once the scope has ended";
        transaction.End();
    }
    EXPECT_EQ(CountRows(u"Role"), 1);
    EXPECT_EQ(db->GetUseCount(), 0);

    // Unmarked, it rolls back at its end.
    {
        VSQLTransaction transaction(db);
        InsertRole(*db, u"Unmarked");
        transaction.End();
        EXPECT_EQ(db->GetTransactionDepth(), 0);
    }
    EXPECT_EQ(CountRows(u"Role"), 1);
    EXPECT_EQ(db->GetUseCount(), 0);
}

TEST_P(ProxyWrites, TextsRoundTripUnchanged) {
    const char16_t* const texts[] = {
        u"O'Hara",
        u"''; DROP TABLE Role; --",
        u"C:\\temp\\new",
        u"100% sure_",
        u"Zoë Šťastná ✓",
        u"日本語のテキスト",
        u"{fn UCASE(x)} ?",
        u"end\\",
        u"",
    };
    for (const char16_t* text : texts) {
        SCOPED_TRACE(std::string(String(text).GetLength(), '*'));
        const uint32_t id = InsertRole(*db, text, text);
        VSQLRowSet read(db, u"Role");
        read.Select(NameIs(text)); // the text as a literal of a condition too
        ASSERT_EQ(read.GetRowCount(), 1);
        EXPECT_EQ(read.GetRow(0).GetFieldAt(0).Value(), id);
        EXPECT_EQ(Text(read.GetRow(0).GetField(u"Name")), text);
        EXPECT_EQ(Text(read.GetRow(0).GetField(u"Description")), text);
        read.Delete();
    }
    EXPECT_EQ(CountRows(u"Role"), 0);

    // A long text arrives whole, through a second read past the fetch buffer.
    std::u16string longText;
    for (int i = 0; i < 10000; ++i)
        longText += static_cast<char16_t>(u'a' + i % 26);
    longText[5000] = u'é';
    VSQLRowSet preferences(db, u"SystemPreferences");
    Row& preference = *preferences.AddRow();
    preference.GetField(u"Name").SetValue(u"Long");
    preference.GetField(u"PreferenceValue").SetValue(longText.c_str());
    preferences.Insert();
    VSQLRowSet read(db, u"SystemPreferences");
    read.Select();
    ASSERT_EQ(read.GetRowCount(), 1);
    EXPECT_EQ(Text(read.GetRow(0).GetField(u"PreferenceValue")), longText);
}

// A key written by the insert itself is never handed out again by the database, and a lower
// one leaves the generator where it is.
// Rows whose keys are read back get each its own key, in the rows' order, across the groups
// a product writes them in; the next generated key comes after theirs; a text too long in a
// later row stores none of them.
TEST_P(ProxyWrites, RowsReadingBackTheirKeysGetEachItsOwn) {
    EXPECT_EQ(InsertRole(*db, u"First"), 1u);
    constexpr int count = 150;
    VSQLRowSet roles(db, u"Role");
    for (int i = 0; i < count; ++i) {
        String name;
        name.Printf(u"Role %d", i);
        AddRole(roles, name.GetText(), i % 2 ? u"odd" : u"even");
    }
    roles.Insert(1);
    std::set<uint32_t> keys;
    uint32_t last = 1;
    for (int i = 0; i < count; ++i) {
        const uint32_t key = roles.GetRow(i).GetFieldAt(0).Value();
        EXPECT_GT(key, last) << i;
        last = key;
        keys.insert(key);
        VSQLRowSet read(db, u"Role");
        read.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(key)));
        ASSERT_EQ(read.GetRowCount(), 1) << i;
        String name;
        name.Printf(u"Role %d", i);
        EXPECT_EQ(Text(read.GetRow(0).GetField(u"Name")), name) << i;
        EXPECT_EQ(Text(read.GetRow(0).GetField(u"Description")), i % 2 ? u"odd" : u"even") << i;
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(count));
    EXPECT_GT(InsertRole(*db, u"Next"), last);

    VSQLRowSet more(db, u"Role");
    for (int i = 0; i < 120; ++i)
        AddRole(more, u"More");
    more.GetRow(110).GetField(u"Name").SetValue(String(std::u16string(51, u'n').c_str()));
    EXPECT_THROW(more.Insert(1), VSQLTextTooLongException);
    EXPECT_EQ(CountRows(u"Role"), count + 2);

    // A key drawn from a generator the column does not own (as a hand-made table may have)
    // is read back row by row.
    if (GetParam() != Product::PostgreSQL)
        return;
    company->Direct().Exec(
        u"ALTER TABLE Role ALTER COLUMN Id DROP IDENTITY;"
        u"CREATE SEQUENCE loose_role_keys START 5000;"
        u"ALTER TABLE Role ALTER COLUMN Id SET DEFAULT nextval('loose_role_keys')");
    VSQLRowSet loose(db, u"Role");
    AddRole(loose, u"Loose one");
    AddRole(loose, u"Loose two");
    loose.Insert(1);
    EXPECT_EQ(loose.GetRow(0).GetFieldAt(0).Value(), 5000u);
    EXPECT_EQ(loose.GetRow(1).GetFieldAt(0).Value(), 5001u);
    EXPECT_EQ(CountRows(u"Role"), count + 4);
}

// Rows of a group that share some of their values (a text with a quote, dates, a number) and
// differ in others (a text, a number beside a null, a text only in the last row, then a date,
// a time beside a null, a moment) each arrive with their own, whether or not their keys are
// read back; a group sharing every value but its key too.
TEST_P(ProxyWrites, RowsSharingSomeValuesKeepTheirOwnOthers) {
    constexpr int count = 7;
    for (const int reload : {0, 1}) {
        SCOPED_TRACE(reload);
        VSQLRowSet users(db, u"UserInfo");
        for (int i = 0; i < count; ++i) {
            String first;
            first.Printf(u"Ada %d %d", reload, i);
            // One row's last name differs in case only: it keeps its own.
            Row& user = AddUser(users, first.GetText(), i == 3 ? u"O'BRIEN" : u"O'Brien");
            // Only the last row's differs.
            if (i == count - 1)
                user.GetField(u"ExternalId").SetValue(u"late");
            // Shared in the first round, each row's own in the second.
            user.GetField(u"StartDate").SetDate(2024, 2, 1 + i * reload);
            user.GetField(u"EndDate").SetDate(2030, 12, 31);
            if (i % 3 != 0)
                user.GetField(u"HoursPerDay").SetValue(sql_numeric(7.5 + i));
        }
        users.Insert(reload);
        VSQLRowSet read(db, u"UserInfo");
        const VSQLSortOrder byId = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
        String like;
        like.Printf(u"Ada %d %%", reload);
        const VSQLQuery ofRound = WhereLike(u"FirstName", VSQLText::VSQLTextFromValue(like));
        read.Select(&ofRound, &byId);
        ASSERT_EQ(read.GetRowCount(), count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const Row& row = read.GetRow(i);
            if (reload) {
                EXPECT_EQ(row.GetFieldAt(0).Value(), users.GetRow(i).GetFieldAt(0).Value());
            }
            String first;
            first.Printf(u"Ada %d %d", reload, i);
            EXPECT_EQ(Text(row.GetField(u"FirstName")), first);
            EXPECT_EQ(Text(row.GetField(u"LastName")), i == 3 ? u"O'BRIEN" : u"O'Brien");
            EXPECT_EQ(Text(row.GetField(u"ExternalId")), i == count - 1 ? u"late" : u"");
            String start;
            start.Printf(u"2024-02-%02d", 1 + i * reload);
            EXPECT_EQ(row.GetField(u"StartDate").Format(u"%Y-%m-%d"), start);
            EXPECT_EQ(row.GetField(u"EndDate").Format(u"%Y-%m-%d"), u"2030-12-31");
            if (i % 3 == 0) {
                EXPECT_TRUE(row.GetField(u"HoursPerDay").IsNull());
            } else {
                EXPECT_DOUBLE_EQ(row.GetField(u"HoursPerDay").ValueNumeric().Value(), 7.5 + i);
            }
            EXPECT_EQ(row.GetField(u"LanguageId").Value(), 1u);
        }
    }
    // Times and moments of their own beside shared values.
    VSQLRowSet entries(db, u"TimesheetEntry");
    for (int i = 0; i < 3; ++i) {
        Row& entry = *entries.AddRow();
        entry.GetField(u"TaskTimesheetId").SetValue(7u);
        entry.GetField(u"EntryDate").SetDate(2024, 3, 4);
        entry.GetField(u"Duration").SetValue(sql_numeric(1.0));
        if (i != 1)
            entry.GetField(u"TimeIn").SetValue(sql_time(8 + i, 15, 30));
        entry.GetField(u"RowPosition").SetValue(i);
    }
    entries.Insert(0);
    VSQLRowSet logins(db, u"UsageStatistics");
    for (int i = 0; i < 3; ++i) {
        Row& login = *logins.AddRow();
        login.GetField(u"AgentString").SetValue(u"agent");
        login.GetField(u"UserId").SetValue(1u);
        login.GetField(u"LoginTime").SetDateTime(2024, 3, 4 + i, 9, 0, i);
        login.GetField(u"HourOfDay").SetValue(9);
        login.GetField(u"DayOfWeek").SetValue(1);
    }
    logins.Insert(0);
    {
        VSQLRowSet read(db, u"TimesheetEntry");
        const VSQLSortOrder byPosition =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"RowPosition")});
        read.Select(nullptr, &byPosition);
        ASSERT_EQ(read.GetRowCount(), 3);
        EXPECT_EQ(read.GetRow(0).GetField(u"TimeIn").Format(u"%H:%M:%S"), u"08:15:30");
        EXPECT_TRUE(read.GetRow(1).GetField(u"TimeIn").IsNull());
        EXPECT_EQ(read.GetRow(2).GetField(u"TimeIn").Format(u"%H:%M:%S"), u"10:15:30");
        VSQLRowSet moments(db, u"UsageStatistics");
        const VSQLSortOrder byTime =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"LoginTime")});
        moments.Select(nullptr, &byTime);
        ASSERT_EQ(moments.GetRowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            String moment;
            moment.Printf(u"2024-03-%02d 09:00:%02d", 4 + i, i);
            EXPECT_EQ(moments.GetRow(i).GetField(u"LoginTime").Format(u"%Y-%m-%d %H:%M:%S"),
                      moment);
        }
    }
    VSQLRowSet same(db, u"Role");
    for (int i = 0; i < 3; ++i)
        AddRole(same, u"Same", u"all alike");
    same.Insert(1);
    std::set<uint32_t> keys;
    for (int i = 0; i < 3; ++i)
        keys.insert(same.GetRow(i).GetFieldAt(0).Value());
    EXPECT_EQ(keys.size(), 3u);
    const VSQLQuery named = WhereEqual(u"Name", VSQLText::VSQLTextFromValue(u"Same"));
    EXPECT_EQ(CountRows(u"Role", &named), 3);
}

// Rows that read back their keys in one group take keys after every key the table has held:
// not those of rows since deleted, nor those of rows written with their own keys; a table whose
// record of the keys it handed out is gone goes on after its highest key (SQLite).
TEST_P(ProxyWrites, RowsReadingBackTheirKeysComeAfterEveryKeyTheTableHeld) {
    const auto insertGroup = [&](int count) {
        VSQLRowSet roles(db, u"Role");
        for (int i = 0; i < count; ++i)
            AddRole(roles, u"Grouped");
        roles.Insert(1);
        std::vector<uint32_t> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back(roles.GetRow(i).GetFieldAt(0).Value());
        return keys;
    };
    const std::vector<uint32_t> first = insertGroup(3);
    EXPECT_EQ(first, (std::vector<uint32_t>{1, 2, 3}));
    company->Direct().Exec(u"DELETE FROM Role WHERE Id > 1");
    EXPECT_EQ(insertGroup(2), (std::vector<uint32_t>{4, 5}));

    VSQLRowSet own(db, u"Role");
    AddRole(own, u"Own key").GetFieldAt(0).SetValue(20u);
    db->Insert(own, 0, 1);
    company->Direct().Exec(u"DELETE FROM Role WHERE Id = 20");
    EXPECT_EQ(insertGroup(2), (std::vector<uint32_t>{21, 22}));
    EXPECT_EQ(CountRows(u"Role"), 5);

    if (GetParam() != Product::SQLite)
        return;
    company->Direct().Exec(u"DELETE FROM sqlite_sequence WHERE name = 'Role'");
    EXPECT_EQ(insertGroup(2), (std::vector<uint32_t>{23, 24}));
    EXPECT_EQ(InsertRole(*db, u"Next"), 25u);
}

TEST_P(ProxyWrites, ExplicitKeysAreNotGeneratedAgain) {
    EXPECT_EQ(InsertRole(*db, u"First"), 1u);
    for (const uint32_t explicitKey : {10u, 5u}) {
        VSQLRowSet roles(db, u"Role");
        AddRole(roles, u"Explicit").GetFieldAt(0).SetValue(explicitKey);
        db->Insert(roles, 0, 1);
    }
    EXPECT_EQ(InsertRole(*db, u"Next"), 11u);
    EXPECT_EQ(InsertRole(*db, u"After"), 12u);
}

// Text keys are one key whatever their case: a second spelling is refused and a keyed update
// or delete touches one row.
TEST_P(ProxyWrites, TextKeysIgnoreCase) {
    auto addPreference = [&](const char16_t* name, const char16_t* value) {
        VSQLRowSet preferences(db, u"SystemPreferences");
        Row& row = *preferences.AddRow();
        row.GetField(u"Name").SetValue(name);
        row.GetField(u"PreferenceValue").SetValue(value);
        preferences.Insert();
    };
    addPreference(u"Theme", u"dark");
    addPreference(u"Other", u"kept");
    EXPECT_THROW(addPreference(u"THEME", u"light"), VException);

    VSQLRowSet update(db, u"SystemPreferences");
    Row& row = *update.AddRow();
    row.GetField(u"Name").SetValue(u"theme");
    row.GetField(u"PreferenceValue").SetValue(u"light");
    update.Update();
    VSQLRowSet read(db, u"SystemPreferences");
    read.Select();
    ASSERT_EQ(read.GetRowCount(), 2);
    int light = 0;
    for (int i = 0; i < read.GetRowCount(); ++i)
        light += Text(read.GetRow(i).GetField(u"PreferenceValue")) == u"light";
    EXPECT_EQ(light, 1);
}

// A text field's size describes it: a mail body of a thousand characters fits a field of 255.
TEST_P(ProxyWrites, SizedTextFieldsTakeLongTexts) {
    std::u16string body(1000, u'x');
    body[999] = u'\u00e9';
    const uint32_t id = InsertRole(*db, u"Mail", body.c_str());
    VSQLRowSet read(db, u"Role");
    read.Select();
    ASSERT_EQ(read.GetRowCount(), 1);
    EXPECT_EQ(read.GetRow(0).GetFieldAt(0).Value(), id);
    EXPECT_EQ(Text(read.GetRow(0).GetField(u"Description")), body);
}

using ProxyReads = LiveDatabase;
INSTANTIATE_LIVE(ProxyReads);

class PagedRoles : public LiveDatabase {
protected:
    void SetUp() override {
        LiveDatabase::SetUp();
        if (IsSkipped())
            return;
        VSQLRowSet roles(db, u"Role");
        for (int i = 1; i <= ROWS; ++i) {
            String name;
            name.Printf(u"Role %03d", i);
            AddRole(roles, name.GetText(), i % 2 ? u"odd" : u"even");
        }
        roles.Insert();
    }
    static constexpr int ROWS = 250;
};
INSTANTIATE_LIVE(PagedRoles);

TEST_P(PagedRoles, PagesByKeyAndByOffset) {
    VSQLRowSet page(db, u"Role");
    const VSQLQuery odd = WhereEqual(u"Description", VSQLVarchar::VSQLVarcharFromValue(u"odd"));
    page.Select(&odd, nullptr, 0, 50);
    ASSERT_EQ(page.GetRowCount(), 50);
    EXPECT_EQ(page.GetSelectState().GetMoreRows(), 1);
    EXPECT_EQ(Text(page.GetRow(49).GetField(u"Name")), u"Role 099");

    // Keyset paging: the rows after the last key that match the first select's condition.
    VSQLRowSet next(db, u"Role");
    next.SelectNext(page, 50);
    ASSERT_EQ(next.GetRowCount(), 50);
    EXPECT_EQ(Text(next.GetRow(0).GetField(u"Name")), u"Role 101");
    EXPECT_EQ(Text(next.GetRow(49).GetField(u"Name")), u"Role 199");
    EXPECT_EQ(next.GetSelectState().GetCondition().GetCount(), odd.GetCount());
    next.SelectNext(next, 50);
    EXPECT_EQ(next.GetRowCount(), 25);
    EXPECT_EQ(next.GetSelectState().GetMoreRows(), 0);

    // Offset paging with a sort order, descending by name.
    VSQLSortOrder byName;
    byName.Parse(u"-Name");
    page.Select(nullptr, &byName, 10, 5);
    ASSERT_EQ(page.GetRowCount(), 5);
    EXPECT_EQ(Text(page.GetRow(0).GetField(u"Name")), u"Role 240");
    next.SelectNext(page, 5);
    EXPECT_EQ(Text(next.GetRow(0).GetField(u"Name")), u"Role 235");
    EXPECT_EQ(next.GetSelectState().GetFirst(), 15);
    page.Select(nullptr, nullptr, 245, 10);
    EXPECT_EQ(page.GetRowCount(), 5);
    EXPECT_EQ(page.GetSelectState().GetMoreRows(), 0);

    // Count and exists; the caller's condition keeps its tokens.
    EXPECT_EQ(page.Count(&odd), 125);
    EXPECT_EQ(page.GetRowCount(), 0);
    EXPECT_EQ(page.Count(nullptr), ROWS);
    const unsigned int tokens = odd.GetCount();
    page.Select(odd);
    EXPECT_EQ(odd.GetCount(), tokens);
    EXPECT_TRUE(db->Exists(*db->GetTable(u"Role"), NameIs(u"Role 250")));
    EXPECT_FALSE(db->Exists(*db->GetTable(u"Role"), NameIs(u"Role 251")));

    // Empty and partial row sets.
    VSQLRowSet empty(db, u"Role");
    EXPECT_EQ(CodeOf([&] { next.SelectNext(empty, 5); }), SQL_ERROR_NO_NEXT_PAGE);
    VSQLFieldList names;
    names.AddField(u"Name");
    VSQLRowSet partial(db, u"Role", names);
    partial.Select();
    EXPECT_EQ(partial.GetRowCount(), ROWS);
    EXPECT_EQ(CodeOf([&] { partial.Select(nullptr, nullptr, 0, 10); }), SQL_ERROR_NOT_ALLOWED);
    EXPECT_EQ(CodeOf([&] { partial.Count(); }), SQL_ERROR_NOT_ALLOWED);
    VSQLRowSet partialConcept(db, u"ListHierarchy", names);
    EXPECT_EQ(MessageOf([&] { partialConcept.Select(); }),
              u"You cannot specify a field list for a concept or a proc view");
}

TEST_P(PagedRoles, ManualFetchReadsInBlocks) {
    VSQLRowSet rows(db, u"Role");
    std::unique_ptr<VSQLManualFetch> fetch(db->CreateManualFetch(rows, nullptr, nullptr));
    EXPECT_EQ(db->GetUseCount(), 1);
    EXPECT_EQ(fetch->FetchNext(rows, 0, 100), 100);
    EXPECT_EQ(rows.GetSelectState().GetMoreRows(), 1);
    EXPECT_EQ(Text(rows.GetRow(0).GetField(u"Name")), u"Role 001");
    EXPECT_EQ(fetch->FetchNext(rows, 0, 100), 100);
    EXPECT_EQ(Text(rows.GetRow(0).GetField(u"Name")), u"Role 101");

    VSQLRowSet other(db, u"RolePermission");
    EXPECT_EQ(CodeOf([&] { fetch->FetchNext(other, 0, 1); }), SQL_ERROR_OTHER_ROWSET);
    EXPECT_TRUE(fetch->IsOpen());

    EXPECT_EQ(fetch->FetchNext(rows, 0, 100), 50);
    EXPECT_EQ(rows.GetSelectState().GetMoreRows(), 0);
    EXPECT_FALSE(fetch->IsOpen());
    EXPECT_EQ(db->GetUseCount(), 0);
    EXPECT_EQ(fetch->FetchNext(rows, 0, 100), 0);

    // Skipping, a condition, and deleting an open fetch releases the lock.
    const VSQLQuery even = WhereEqual(u"Description", VSQLVarchar::VSQLVarcharFromValue(u"even"));
    fetch.reset(db->CreateManualFetch(rows, &even, nullptr));
    EXPECT_EQ(fetch->FetchNext(rows, 10, 2), 2);
    EXPECT_EQ(Text(rows.GetRow(0).GetField(u"Name")), u"Role 022");
    EXPECT_EQ(rows.GetSelectState().GetFirst(), 10);
    fetch.reset();
    EXPECT_EQ(db->GetUseCount(), 0);
}

// Read in batches that cut the rows anywhere, a manual fetch gives every value a whole select
// gives: numbers, dates, bits and texts, nulls after values and values after nulls in the same
// column.
TEST_P(ProxyReads, ManualFetchGivesTheValuesOfAWholeSelect) {
    VSQLRowSet users(db, u"UserInfo");
    for (int i = 0; i < 23; ++i) {
        String first;
        first.Printf(u"First %02d", i);
        Row& user = AddUser(users, first.GetText(), i % 4 == 1 ? u"" : u"Lee");
        if (i % 3 != 0)
            user.GetField(u"HoursPerDay").SetValue(sql_numeric(7.5 + 0.25 * i));
        if (i % 2 == 0)
            user.GetField(u"Info1").SetValue(i % 4 == 0 ? u"" : u"note");
        user.GetField(u"StartDate").SetValue(sql_date(2020 + i % 5, 1 + i % 12, 1 + i));
        user.GetField(u"Disabled").SetValue(static_cast<uint32_t>(i % 2));
    }
    users.Insert();

    VSQLSortOrder byId;
    byId.Parse(u"Id");
    VSQLRowSet whole(db, u"UserInfo");
    whole.Select(nullptr, &byId);
    ASSERT_GE(whole.GetRowCount(), 23);
    const auto text = [](const VSQLDatum& datum) {
        if (datum.IsNull())
            return std::u16string(u"(null)");
        const String value = datum.ToString();
        return std::u16string(value.GetText(), value.GetLength());
    };
    VSQLRowSet batch(db, u"UserInfo");
    std::unique_ptr<VSQLManualFetch> fetch(db->CreateManualFetch(batch, nullptr, &byId));
    int at = 0;
    for (int read = fetch->FetchNext(batch, 0, 5); read > 0;
         read = fetch->IsOpen() ? fetch->FetchNext(batch, 0, 5) : 0) {
        for (int i = 0; i < batch.GetRowCount(); ++i, ++at) {
            ASSERT_LT(at, whole.GetRowCount());
            const Row& expected = whole.GetRow(at);
            const Row& got = batch.GetRow(i);
            ASSERT_EQ(got.GetFieldCount(), expected.GetFieldCount());
            for (int f = 0; f < got.GetFieldCount(); ++f)
                EXPECT_EQ(text(got.GetFieldAt(f)), text(expected.GetFieldAt(f)))
                    << "row " << at << " column " << f;
        }
    }
    EXPECT_EQ(at, whole.GetRowCount());
    EXPECT_FALSE(fetch->IsOpen());
    EXPECT_EQ(db->GetUseCount(), 0);
}

// A request's text stays one literal even where the server would read backslash escapes in
// literals by default.
TEST_P(ProxyReads, BackslashQuoteCannotEndALiteral) {
    InsertRole(*db, u"One");
    InsertRole(*db, u"Two");
    if (GetParam() == Product::PostgreSQL)
        company->Direct().Exec(u"DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET "
                               u"standard_conforming_strings = off', current_database()); END$$");
    VSQLDatabase another;
    company->Open(another, 2);
    another.AttachCatalogue(GetTableCatalogue()->entries);
    VMutex otherReaders[1];
    VMutex otherLock;
    { // a second database object: its connections are made with the setting off
        VSQLDatabaseProxy proxy(&another, otherReaders, &otherLock, 0, 1);
        const char16_t* const texts[] = {u"x\\' OR 1=1 --", u"\\'", u"One\\"};
        for (const char16_t* text : texts) {
            VSQLRowSet rows(&proxy, u"Role");
            rows.Select(NameIs(text));
            EXPECT_EQ(rows.GetRowCount(), 0) << String(text).GetLength();
        }
        const uint32_t id = InsertRole(proxy, u"back\\slash");
        VSQLRowSet rows(&proxy, u"Role");
        rows.Select(NameIs(u"back\\slash"));
        ASSERT_EQ(rows.GetRowCount(), 1);
        EXPECT_EQ(rows.GetRow(0).GetFieldAt(0).Value(), id);
    }
    another.Close();
}

// Distinct rows sort by text without regard to case, as other selects do.
TEST_P(ProxyReads, DistinctSelectSortsTextIgnoringCase) {
    InsertRole(*db, u"beta", u"same");
    InsertRole(*db, u"Alpha", u"same");
    InsertRole(*db, u"gamma", u"other");
    InsertRole(*db, u"Beta", u"same"); // another key: a row of its own
    VSQLFieldList fields;
    fields.AddField(u"Description");
    VSQLRowSet descriptions(db, u"Role", fields);
    descriptions.SetDistinct();
    VSQLSortOrder byDescription;
    byDescription.Parse(u"-Description");
    descriptions.Select(nullptr, &byDescription);
    ASSERT_EQ(descriptions.GetRowCount(), 2);
    EXPECT_EQ(Text(descriptions.GetRow(0).GetFieldAt(0)), u"same");
    EXPECT_EQ(Text(descriptions.GetRow(1).GetFieldAt(0)), u"other");

    VSQLRowSet roles(db, u"Role");
    roles.SetDistinct();
    VSQLSortOrder byName;
    byName.Parse(u"Name");
    roles.Select(nullptr, &byName);
    ASSERT_EQ(roles.GetRowCount(), 4);
    EXPECT_EQ(Text(roles.GetRow(0).GetField(u"Name")), u"Alpha");
    EXPECT_EQ(Text(roles.GetRow(3).GetField(u"Name")), u"gamma");

    // Without a sort order the rows come in the order of a text key.
    VSQLRowSet preferences(db, u"SystemPreferences");
    for (const char16_t* name : {u"b", u"A"}) {
        Row& row = *preferences.AddRow();
        row.GetField(u"Name").SetValue(name);
        row.GetField(u"PreferenceValue").SetValue(u"v");
    }
    preferences.Insert();
    VSQLRowSet distinctPreferences(db, u"SystemPreferences");
    distinctPreferences.SetDistinct();
    distinctPreferences.Select();
    ASSERT_EQ(distinctPreferences.GetRowCount(), 2);
    EXPECT_EQ(Text(distinctPreferences.GetRow(0).GetField(u"Name")), u"A");
}

// A procedure view runs its written body with the condition's values bound as parameters:
// the roles holding permissions of both action types, with the asked action where held.
TEST_P(ProxyReads, ProcedureViewRunsItsBodyWithBoundValues) {
    AdminConnection direct = company->Direct();
    // Actions 1 and 2 of type 10, 3 of type 20.
    for (const char16_t* row : {u"1, 10", u"2, 10", u"3, 20"})
        direct.Exec(std::u16string(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, "
                                   u"ParentId, SortOrder, ToolTip) VALUES (") +
                    row + u", 'a', 'd', 0, '1', 't')");
    // Role 1 holds 1 and 3, role 2 holds 2 and 3, role 3 holds 1 only.
    for (const char16_t* row : {u"1, 1", u"1, 3", u"2, 2", u"2, 3", u"3, 1"})
        direct.Exec(std::u16string(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (") +
                    row + u")");
    auto select = [&](uint32_t action, uint32_t type, uint32_t type2) {
        VSQLRowSet rows(db, u"CheckActionAndActionTypes");
        rows.Select(WhereAnd(
            WhereEqual(u"ActionId", VSQLReference::VSQLReferenceFromValue(action)),
            WhereAnd(WhereEqual(u"ActionTypeId", VSQLReference::VSQLReferenceFromValue(type)),
                     WhereEqual(u"ActionTypeId2", VSQLReference::VSQLReferenceFromValue(type2)))));
        std::string out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            out += std::to_string(row.GetField(u"Id").Value()) + ":" +
                   (row.GetField(u"ActionId").IsNull()
                        ? std::string("-")
                        : std::to_string(row.GetField(u"ActionId").Value())) +
                   " ";
        }
        return out;
    };
    EXPECT_EQ(select(1, 10, 20), "1:1 2:- ");
    EXPECT_EQ(select(2, 10, 20), "1:- 2:2 ");
    EXPECT_EQ(select(1, 10, 10), "1:1 2:- 3:1 ");
    EXPECT_EQ(select(1, 20, 30), "");

    // A body whose quoted texts stand beside its parameters on a line keeps them as they are:
    // the month's figures, a row a user.
    VSQLRowSet month(db, u"DO_VP_Utilization");
    month.Select(WhereAnd(WhereEqual(u"Mth", VSQLInt::VSQLIntFromValue(6)),
                          WhereEqual(u"Yr", VSQLInt::VSQLIntFromValue(2026))));
    EXPECT_EQ(month.GetRowCount(), CountRows(u"UserInfo"));
}

TEST_P(ProxyReads, SelectManualAndForeignRowSets) {
    InsertRole(*db, u"One", u"first");
    VSQLRowSet rows;
    db->SelectManual(rows, String(u"SELECT Name, Description, Id FROM Role"), 0, -1, {});
    ASSERT_EQ(rows.GetRowCount(), 1);
    EXPECT_EQ(rows.GetRow(0).GetFieldAt(0).GetType(), TYPE_VARCHAR);
    EXPECT_EQ(Text(rows.GetRow(0).GetFieldAt(1)), u"first");
    EXPECT_EQ(Text(rows.GetRow(0).GetFieldAt(2)), u"1");
    const int types[] = {TYPE_VARCHAR, TYPE_VARCHAR};
    EXPECT_EQ(CodeOf([&] {
                  db->SelectManual(rows, String(u"SELECT Name, Description, Id FROM Role"), 0, -1,
                                   types);
              }),
              SQL_ERROR_FIELD_LIST);
    // A statement without result columns keeps its changes.
    db->SelectManual(rows, String(u"UPDATE Role SET Description = 'changed'"), 0, -1, {});
    EXPECT_EQ(rows.GetRowCount(), 0);
    VSQLRowSet read(db, u"Role");
    read.Select();
    EXPECT_EQ(Text(read.GetRow(0).GetField(u"Description")), u"changed");

    // A row set of another database object fails every read and write.
    VSQLDatabase another;
    company->Open(another, 1);
    another.AttachCatalogue(GetTableCatalogue()->entries);
    VMutex otherReaders[1];
    VMutex otherLock;
    {
        VSQLDatabaseProxy foreign(&another, otherReaders, &otherLock, 0, 1);
        VSQLRowSet alien(&foreign, u"Role");
        EXPECT_EQ(MessageOf([&] { db->Select(alien, nullptr, nullptr, 0, -1); }),
                  u"VSQLDatabaseProxy::Select: Alien rowset");
        EXPECT_EQ(MessageOf([&] { db->Insert(alien, 0, 0); }),
                  u"VSQLDatabaseProxy::Insert: Alien rowset");
        EXPECT_EQ(CodeOf([&] { db->TableIndex(foreign.GetTable(u"Role")); }),
                  SQL_ERROR_OTHER_TABLE);
    }
    another.Close();
}
