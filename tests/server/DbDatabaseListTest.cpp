// The registry of company databases against live databases: a company list with its "Company"
// table, and a small database per company.
#include "base/TempFolder.h"
#include "base/VLogger.h"
#include "base/VStringArray.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/sources/DbTestDatabases.h"
#include "data/sources/VDataSource.h"
#include "server/VDatabaseEntry.h"
#include "server/VDatabaseList.h"
#include "server/VServer.h"
#include "server/VSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vantrel;

namespace {

// Used as the suffix of the test names, which may hold only letters, digits and underscores.
std::string ProductName(const testing::TestParamInfo<Product>& info) {
    return info.param == Product::SQLite ? "SQLite" : "PostgreSQL";
}

// The text is not escaped, so it must not contain a single quote.
std::u16string Quoted(const String& text) {
    return u"'" + std::u16string(text.GetText(), text.GetLength()) + u"'";
}

// A database holding the "Company" table. Company databases get the same table (the test
// server's catalogue), with one row that names the company, so a test can tell which
// database a proxy reaches.
class ListShapedDatabase {
public:
    explicit ListShapedDatabase(Product product) : m_database(product) {
        AdminConnection direct = m_database.Direct();
        RunScript(direct,
                  GetCreateTablesScript(product == Product::SQLite ? SchemaDialect::SQLite
                                                                   : SchemaDialect::PostgreSQL,
                                        true));
    }
    void AddCompany(const String& key, const String& driver, const String& connection,
                    int disabled) {
        m_database.Direct().Exec(
            u"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) VALUES (" +
            Quoted(key) + u", " + Quoted(driver) + u", " + Quoted(connection) + u", " +
            (disabled ? u"1" : u"0") + u")");
    }
    // Changes only the row in the table, past the registry, so an open entry learns of it at its
    // next lookup. The key must be spelled as it is stored.
    void SetDisabled(const String& key, int disabled) {
        m_database.Direct().Exec(u"UPDATE Company SET Disabled = " +
                                 std::u16string(disabled ? u"1" : u"0") + u" WHERE CompanyKey = " +
                                 Quoted(key));
    }
    const String& ConnectionString() const { return m_database.ConnectionString(); }

private:
    TestDatabase m_database;
};

// A server whose log is a real file in the test folder, so that tests can read it back. Company
// databases use the list's catalogue, which matches the one table they hold.
class RegistryServer : public VServer {
public:
    explicit RegistryServer(const TempFolder& folder)
        : VServer(0), m_folder(folder.WidePathOf("")), m_log(folder.WidePathOf("server.log"), 0) {}
    String GetIniFileName() override { return u"zqserver.ini"; }
    String GetProgramDirectory() override { return m_folder; }
    VServerLog* GetLog() override { return &m_log; }
    const VSQLCatalogRoot* GetTableCatalogue() override { return GetListCatalogue(); }

private:
    String m_folder;
    VServerLog m_log;
};

// Reads the key from the only row of the database behind the entry. The company list has several
// rows, so an entry bound to it by mistake gives "?" and fails the comparison.
String Marker(VDatabaseEntry* entry) {
    VSQLRowSet rows(entry->GetProxy(0), u"Company");
    rows.Select();
    if (rows.GetRowCount() != 1)
        return u"?";
    String text;
    rows.GetRow(0).GetField(u"CompanyKey").ValueString(text);
    return text;
}

// Sets up a company list with two rows, Acme and beta, each pointing to a database of its own that
// carries a marker row. Every test starts with the list connected and neither company database
// opened by the server.
class DatabaseRegistry : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so it never meets the null
        // pointers.
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        driver = GetParam() == Product::SQLite ? u"SQLite3" : u"PostgreSQL Unicode";
        list = std::make_unique<ListShapedDatabase>(GetParam());
        acme = std::make_unique<ListShapedDatabase>(GetParam());
        beta = std::make_unique<ListShapedDatabase>(GetParam());
        // Only the key of a marker row is read, so driver and connection are placeholders.
        acme->AddCompany(u"marker-acme", u"-", u"-", 0);
        beta->AddCompany(u"marker-beta", u"-", u"-", 0);
        list->AddCompany(u"Acme", driver, acme->ConnectionString(), 0);
        list->AddCompany(u"beta", driver, beta->ConnectionString(), 0);

        server = std::make_unique<RegistryServer>(folder);
        auto* listEntry = new VDatabaseEntry(u"ListDbKey", server->GetThreadSlotCount());
        server->SetListDatabase(listEntry);
        listEntry->ConnectWithString(driver.GetText(), list->ConnectionString().GetText(), 1);
        listEntry->SetTableCatalogue(GetListCatalogue());
        // Checked after both the connection and the catalogue are in place; a fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(listEntry->IsReady());
        // The default entry is never connected in these tests; they only compare its address.
        defaultEntry = server->CreateDatabase(u"default");
        server->GetDatabaseList()->SetDefaultDatabase(defaultEntry);
    }

    ISQLDatabase* ListProxy() { return server->GetListDatabase()->GetProxy(0); }
    std::string LogText() const { return folder.Read("server.log"); }

    TempFolder folder;
    String driver;
    std::unique_ptr<ListShapedDatabase> list, acme, beta;
    // Declared after the databases, so the server is destroyed first, while the databases it
    // connects to still exist.
    std::unique_ptr<RegistryServer> server;
    VDatabaseEntry* defaultEntry = nullptr;
};

} // namespace

TEST_P(DatabaseRegistry, EachKeyBindsItsCompanyDatabase) {
    VDatabaseList& registry = *server->GetDatabaseList();
    int created = 0;
    // The lookup ignores case, and created becomes 1 only for the call that opens the database.
    VDatabaseEntry* a = registry.GetCompanyDatabase(ListProxy(), u"ACME", created);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, created);
    EXPECT_EQ(u"Acme", a->GetKey()); // named as the list holds it
    EXPECT_TRUE(a->IsReady());
    EXPECT_EQ(u"marker-acme", Marker(a));

    // The server's own lookup goes through the same registry; its first argument is the thread
    // slot.
    VDatabaseEntry* b = server->GetDatabase(0, u"Beta");
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(u"marker-beta", Marker(b));

    // Opened once: later lookups in any case find the same entry.
    EXPECT_EQ(a, registry.GetCompanyDatabase(ListProxy(), u"acme", created));
    EXPECT_EQ(0, created);

    // A session keeps the database it was bound to and reaches it through its proxy.
    VSession session(u"S", server.get());
    session.BindDatabase(b, 0);
    EXPECT_EQ(b, session.GetDatabase());
    EXPECT_EQ(b->GetProxy(0), session.GetDatabaseProxy(0));
    // A slot number outside the server's slots gives null instead of a proxy.
    EXPECT_EQ(nullptr, session.GetDatabaseProxy(99));

    // The arrays only borrow the entries, so DestroyElement does nothing. RemoveAll must run in
    // this destructor: once the base destructor has begun, a virtual call would reach the base
    // class's DestroyElement instead.
    struct Entries : VPointerArray {
        ~Entries() override { RemoveAll(); }
        void DestroyElement(void*) override {}
    } open, served;
    registry.GetOpenDatabases(open);
    ASSERT_EQ(3u, open.GetCount());
    // The default database comes first, then the companies in the order they were opened.
    EXPECT_EQ(defaultEntry, open.GetAt(0));
    EXPECT_EQ(a, open.GetAt(1));
    EXPECT_EQ(b, open.GetAt(2));
    // Unlike the registry's list, this one leaves out the default database.
    server->GetDatabases(0, served);
    ASSERT_EQ(2u, served.GetCount());
    EXPECT_EQ(a, served.GetAt(0));
    EXPECT_EQ(b, served.GetAt(1));
    VStringArray hourly; // the monitor's hourly work walks the same list
    server->GetIntervalDatabaseKeys(0, hourly);
    ASSERT_EQ(2u, hourly.GetCount());
    EXPECT_EQ(u"Acme", *hourly.Get(0));
    EXPECT_EQ(u"beta", *hourly.Get(1));
}

TEST_P(DatabaseRegistry, UnknownKeysGetTheDefaultDatabase) {
    int created = 0;
    EXPECT_EQ(defaultEntry,
              server->GetDatabaseList()->GetCompanyDatabase(ListProxy(), u"nobody", created));
    EXPECT_EQ(0, created);
    // An empty key gets the default database as well.
    EXPECT_EQ(defaultEntry, server->GetDatabase(0, u""));
}

TEST_P(DatabaseRegistry, ADisabledCompanyIsMarkedAndLeftOutOfTheBackgroundWork) {
    VDatabaseList& registry = *server->GetDatabaseList();
    VDatabaseEntry* b = server->GetDatabase(0, u"beta");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0, b->IsDisabled());

    list->SetDisabled(u"beta", 1);
    EXPECT_EQ(b, server->GetDatabase(0, u"beta")); // the next lookup sees the flag
    EXPECT_EQ(1, b->IsDisabled());
    VStringArray keys;
    // The keys come from the list's table and not from the open entries: Acme is returned although
    // nothing has opened it yet.
    registry.ListEnabledCompanyKeys(ListProxy(), keys);
    ASSERT_EQ(1u, keys.GetCount());
    EXPECT_EQ(u"Acme", *keys.Get(0));

    list->SetDisabled(u"beta", 0);
    // Called only for its side effect of reading the flag again.
    server->GetDatabase(0, u"BETA");
    EXPECT_EQ(0, b->IsDisabled());

    // A company disabled before its first lookup is opened with the flag already set.
    list->SetDisabled(u"Acme", 1); // the key as the list holds it
    VDatabaseEntry* a = server->GetDatabase(0, u"acme");
    // A disabled company still gets its entry; refusing requests is left to the caller, who has to
    // look at the flag.
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, a->IsDisabled());

    list->SetDisabled(u"beta", 1);
    VStringArray none;
    registry.ListEnabledCompanyKeys(ListProxy(), none);
    EXPECT_EQ(0u, none.GetCount());
}

TEST_P(DatabaseRegistry, ADatabaseThatCannotBeOpenedIsLoggedAndTriedAgain) {
    list->AddCompany(u"gone", u"No Such Driver", u"DRIVER={No Such Driver}", 0);
    int created = 0;
    VDatabaseList& registry = *server->GetDatabaseList();
    // A known key whose database cannot be opened gives null, not the default database, so a
    // company is never served from the wrong data.
    EXPECT_EQ(nullptr, registry.GetCompanyDatabase(ListProxy(), u"gone", created));
    EXPECT_EQ(0, created);
    EXPECT_NE(std::string::npos, LogText().find("main      | "));
    EXPECT_EQ(nullptr, registry.GetCompanyDatabase(ListProxy(), u"gone", created));
    struct Entries : VPointerArray {
        ~Entries() override { RemoveAll(); }
        void DestroyElement(void*) override {}
    } open;
    // The failed attempts leave no half-opened entry behind in the registry.
    registry.GetOpenDatabases(open);
    EXPECT_EQ(1u, open.GetCount()); // only the default
}

// A company database opens as many connections as the server's POOL, or as its own row asks
// for with a "POOL=n" pair in its connection string, which the driver never sees.
TEST_P(DatabaseRegistry, ACompanyDatabaseOpensTheConfiguredPool) {
    // The pool size has to be loaded before the first lookup, because that is when a company
    // database is opened.
    folder.Write("zqserver.ini", "[SERVICE]\nNAME=ZqRegistryPool\n[DATABASE]\nPOOL=4\n");
    server->OpenIniFile();
    ASSERT_TRUE(server->LoadConfiguration());
    // The added companies all reuse Acme's connection string, so each of them must show Acme's
    // marker.
    const std::u16string acmeConnection(acme->ConnectionString().GetView());
    // The pair is recognised at the start or the end of the string, in either case and with blanks
    // around the equals sign. POOL=0 asks for nothing usable, so that company gets the server's 4.
    list->AddCompany(u"own", driver, String(u"Pool = 2;" + acmeConnection), 0);
    list->AddCompany(u"last", driver, String(acmeConnection + u";POOL=3"), 0);
    list->AddCompany(u"zero", driver, String(acmeConnection + u";POOL=0"), 0);
    struct Case {
        const char16_t* key;
        int pool;
    } cases[] = {{u"Acme", 4}, {u"own", 2}, {u"last", 3}, {u"zero", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.key));
        VDatabaseEntry* entry = server->GetDatabase(0, c.key);
        ASSERT_NE(nullptr, entry) << LogText();
        EXPECT_EQ(u"marker-acme", Marker(entry));
        VDataSource* source = entry->GetSQLDatabase()->GetDataSource();
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(c.pool, source->GetPoolSize());
    }
}

// Runs every test once for each product; the PostgreSQL runs are skipped when no server is
// available.
INSTANTIATE_TEST_SUITE_P(Products, DatabaseRegistry,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
