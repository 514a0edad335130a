// A company database for the live tests: a throw-away SQLite file or PostgreSQL database
// created from the generated schema, opened as a VSQLDatabase with the compiled-in catalogue
// attached and checked, and a proxy per thread slot with the slots' reader mutexes and the
// database lock.
#pragma once

#include "base/Exception.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "data/sources/DbTestDatabases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline std::string ProductName(const testing::TestParamInfo<Product>& info) {
    return info.param == Product::SQLite ? "SQLite" : "PostgreSQL";
}

inline SchemaDialect DialectOf(Product product) {
    return product == Product::SQLite ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
}

// A fresh company database on the product, with its schema (or the scripts' content).
class CompanyDatabase {
public:
    explicit CompanyDatabase(Product product)
        : CompanyDatabase(product, {GetCreateTablesScript(DialectOf(product))}) {}
    CompanyDatabase(Product product, const TestScripts& scripts)
        : m_product(product), m_database(product, scripts) {}
    // Opens the database object on it (not yet attached or checked).
    void Open(VSQLDatabase& database, int poolSize) const {
        database.Open(u"", m_database.ConnectionString().GetText(), poolSize);
    }
    AdminConnection Direct() const { return m_database.Direct(); }
    // The connection kept for the test's own statements.
    AdminConnection& Kept() const { return m_database.Kept(); }
    Product GetProduct() const { return m_product; }
    // For a second database object on it (a system context opens its own).
    const Vantrel::String& ConnectionString() const { return m_database.ConnectionString(); }

private:
    Product m_product;
    TestDatabase m_database;
};

// Skips a PostgreSQL case when the test script started no server.
#define SKIP_WITHOUT_SERVER()                                                                      \
    do {                                                                                           \
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())                             \
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";                                   \
    } while (0)

class LiveDatabase : public testing::TestWithParam<Product> {
protected:
    static constexpr int SLOTS = 8;

    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        company =
            std::make_unique<CompanyDatabase>(GetParam(), CompanyScripts(DialectOf(GetParam())));
        company->Open(database, SLOTS);
        database.AttachCatalogue(GetTableCatalogue()->entries);
        database.CheckSchema();
        readers = std::make_unique<VMutex[]>(SLOTS);
        for (int i = 0; i < SLOTS; ++i)
            proxies.push_back(
                std::make_unique<VSQLDatabaseProxy>(&database, readers.get(), &lock, i, SLOTS));
        db = proxies[0].get();
    }
    void TearDown() override {
        proxies.clear();
        database.Close();
    }
    // What the company database is made of: its tables.
    virtual TestScripts CompanyScripts(SchemaDialect dialect) {
        return {GetCreateTablesScript(dialect)};
    }

    // A new row of a role; its key is left to the database.
    static Row& AddRole(VSQLRowSet& roles, const char16_t* name,
                        const char16_t* description = u"") {
        Row& row = *roles.AddRow();
        row.GetField(u"Name").SetValue(name);
        row.GetField(u"Description").SetValue(description);
        row.GetField(u"Disabled").SetValue(0u);
        return row;
    }
    // A new user row with the columns a user must have; the caller sets what its test needs.
    static Row& AddUser(VSQLRowSet& users, const char16_t* firstName, const char16_t* lastName) {
        Row& user = *users.AddRow();
        user.GetField(u"FirstName").SetValue(firstName);
        user.GetField(u"LastName").SetValue(lastName);
        for (const char16_t* field : {u"Email", u"ExternalEmail", u"ExternalId"})
            user.GetField(field).SetValue(u"");
        user.GetField(u"Disabled").SetValue(0u);
        user.GetField(u"LanguageId").SetValue(1u);
        return user;
    }
    // Inserts one role and returns its new key.
    uint32_t InsertRole(VSQLDatabaseProxy& proxy, const char16_t* name,
                        const char16_t* description = u"") {
        VSQLRowSet roles(&proxy, u"Role");
        AddRole(roles, name, description);
        roles.Insert(1);
        return roles.GetRow(0).GetFieldAt(0).Value();
    }
    // The number of rows of a table matching a condition, seen through another slot.
    int CountRows(const char16_t* table, const VSQLQuery* condition = nullptr) {
        VSQLRowSet rows(proxies[1].get(), table);
        return rows.Count(condition);
    }

    std::unique_ptr<CompanyDatabase> company;
    VSQLDatabase database;
    std::unique_ptr<VMutex[]> readers;
    VMutex lock;
    std::vector<std::unique_ptr<VSQLDatabaseProxy>> proxies;
    VSQLDatabaseProxy* db = nullptr;
};

// Runs `round` on `threads` threads at once, `rounds` times each (given the thread's index and
// the round); the rounds that answered false or threw.
inline int FailedConcurrentRounds(int threads, int rounds,
                                  const std::function<bool(int thread, int round)>& round) {
    std::atomic<int> failures{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                try {
                    if (!round(t, r))
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                } catch (const Vantrel::Exception&) {
                    ++failures;
                }
            }
        });
    for (std::thread& thread : running)
        thread.join();
    return failures.load();
}

#define INSTANTIATE_LIVE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Products, Suite,                                                      \
                             testing::Values(Product::SQLite, Product::PostgreSQL), ProductName)
