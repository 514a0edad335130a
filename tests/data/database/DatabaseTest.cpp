// The database object without a database: opening refusals, the choice of data source and the
// catalogue's lookups.
#include "data/VSQLException.h"
#include "data/VSQLTable.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/sources/VDSException.h"
#include "data/sources/VOCIDataSource.h"

#include <gtest/gtest.h>

#include <functional>

using Vantrel::String;

namespace {

// Exercises the database object up to the point where a real connection would be needed. FailureOf
// runs one action and turns what it throws into a Failure, so a test can compare code and message
// as plain values; a code of 0 means that nothing was thrown. The first two tests drive the ways
// of opening into their errors and then look at which data source is left. The third attaches
// catalogues and checks how tables are numbered, found and told apart between two database
// objects.
struct Failure {
    uint16_t code = 0;
    std::u16string message;
};

Failure FailureOf(const std::function<void()>& action) {
    Failure failure;
    try {
        // The first handler keeps code and message, the second only the code, so an empty message
        // can also mean an exception of the plainer class. Exceptions of other classes pass
        // through and fail the test.
        action();
    } catch (const VException& e) {
        failure.code = e.GetCode();
        // The local String keeps the text alive while it is copied; the length is passed
        // explicitly, so the copy does not depend on a terminator.
        String message = e.GetMessage();
        failure.message.assign(message.GetText(), message.GetLength());
    } catch (const Vantrel::Exception& e) {
        failure.code = e.GetCode();
    }
    return failure;
}

} // namespace

TEST(DatabaseObject, OpenRefusesMissingSettingsBeforeChoosingADataSource) {
    VSQLDatabase database;
    // The overloads differ in their arguments: server first, driver and server, or driver and
    // connection string. The second case leaves both server and catalog empty and gets the message
    // about the catalog; the third has a catalog but no driver and gets the same one.
    const struct {
        std::function<void()> open;
        const char16_t* message;
    } cases[] = {
        {[&] { database.Open(u"", u"catalog", u"user", u"", 1); },
         u"VSQLDatabase::Open: the server name is not specified"},
        {[&] { database.Open(u"SQLite3", u"", u"", u"user", u"", 1); },
         u"VSQLDatabase::Open: the driver or catalog is not specified"},
        {[&] { database.Open(u"", u"server", u"catalog", u"user", u"", 1); },
         u"VSQLDatabase::Open: the driver or catalog is not specified"},
        {[&] { database.Open(u"SQLite3", nullptr, 1); },
         u"VSQLDatabase::Open: the connection string not specified"},
    };
    // The cases share one database object, so a refused opening must also leave it fit for the
    // next attempt.
    for (const auto& c : cases) {
        const Failure failure = FailureOf(c.open);
        EXPECT_EQ(failure.code, SQL_ERROR_SETTINGS);
        EXPECT_EQ(failure.message, c.message);
    }
    // The settings are refused before a data source is made, so none is left behind after the four
    // failures.
    EXPECT_EQ(database.GetDataSource(), nullptr);
}

TEST(DatabaseObject, TheDriverChoosesTheDataSource) {
    VSQLDatabase database;
    // "OCI" in any case makes the Oracle data source: it reads its own connection settings,
    // then fails to load the client library, which is not on this platform.
    const Failure noUser = FailureOf([&] { database.Open(u"oCi", u"USER=scott;SERVICE=orcl", 1); });
    EXPECT_EQ(noUser.code, Vantrel::Database::DS_DRIVER);
    EXPECT_EQ(noUser.message, u"VOCIDataSource::Connect: Username not supplied");
    // Here the data source stays attached although connecting failed, which lets the test see
    // which class the driver name chose.
    EXPECT_NE(dynamic_cast<VOCIDataSource*>(database.GetDataSource()), nullptr);
    const Failure oci =
        FailureOf([&] { database.Open(u"OCI", u"SERVICE=orcl;UID=scott;PWD=tiger", 1); });
    EXPECT_EQ(oci.code, Vantrel::Database::DS_LOAD);
    EXPECT_EQ(oci.message, u"Could not load OCI.DLL");
    // An unknown driver number gives the same code as a client library that cannot be loaded, so
    // only the message tells the two apart.
    const Failure invalid = FailureOf([&] { database.Connect(3, u"x", 1); });
    EXPECT_EQ(invalid.code, Vantrel::Database::DS_LOAD);
    EXPECT_EQ(invalid.message, u"Invalid Driver Type");
}

TEST(DatabaseObject, CatalogueLookups) {
    VSQLDatabase database;
    // Only the pointer to the first entry is passed, not a count: the database finds the end by
    // the terminator, and the next line checks that it arrives at the same number.
    database.AttachCatalogue(GetTableCatalogue()->entries);
    EXPECT_EQ(database.TableCount(), static_cast<unsigned int>(GetTableCatalogue()->count));
    EXPECT_EQ(database.FindTable(u"userrole"), 2);
    // Lookup by name and by index must give the same table object, because TableIndex works back
    // from such a pointer to the index.
    EXPECT_EQ(database.GetTable(u"USERROLE"), database.GetTable(2));
    EXPECT_EQ(database.TableIndex(database.GetTable(u"Role")), 3);
    String name;
    database.GetTableName(name, 4);
    EXPECT_EQ(name, u"RolePermission");
    EXPECT_EQ(database.FindTableIfAny(u"NoSuchTable"), -1);
    const Failure unknown = FailureOf([&] { database.FindTable(u"NoSuchTable"); });
    EXPECT_EQ(unknown.code, SQL_ERROR_TABLE_UNKNOWN);
    EXPECT_EQ(unknown.message, u"Table [NoSuchTable] is not described.");
    EXPECT_EQ(FailureOf([&] { database.GetTable(static_cast<int>(database.TableCount())); }).code,
              Vantrel::ERROR_OUTOFRANGE);

    // A table of another database object is alien, even under a name known here.
    VSQLDatabase other;
    // Both databases are attached to the same entries, yet each has table objects of its own. The
    // Role table of one is therefore refused by the other.
    other.AttachCatalogue(GetTableCatalogue()->entries);
    const Failure alien = FailureOf([&] { database.TableIndex(other.GetTable(u"Role")); });
    EXPECT_EQ(alien.code, SQL_ERROR_OTHER_TABLE);
    EXPECT_EQ(alien.message, u"VSQLDatabase::TableIndex: alien table");

    // The list form skips terminators; an array that starts with one leaves no table.
    VSQLCatalogList list;
    list.AppendCopy(&GetTableCatalogue()->entries[3]);
    list.AppendCopy(&GetTableCatalogue()->entries[GetTableCatalogue()->count]);
    list.AppendCopy(&GetTableCatalogue()->entries[4]);
    // Tables are numbered by their place in the list, not by catalogue id. Entry 3 becomes table
    // 0, the terminator takes no number, and RolePermission, id 4 in the catalogue, becomes table
    // 1.
    database.AttachTables(list);
    EXPECT_EQ(database.TableCount(), 2u);
    EXPECT_EQ(database.FindTable(u"RolePermission"), 1);
    // UserRole was found before this attachment; now it is unknown, so attaching replaces the
    // earlier tables and does not add to them.
    EXPECT_EQ(database.FindTableIfAny(u"UserRole"), -1);
    database.AttachCatalogue(&GetTableCatalogue()->entries[GetTableCatalogue()->count]);
    EXPECT_EQ(database.TableCount(), 0u);
}
