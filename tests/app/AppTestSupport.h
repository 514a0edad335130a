// What the tests of the company-database contexts share: a stand-in application server with
// its folders and a log that keeps its lines, and a fresh company database made the way a new
// one is made (tables, views, initial rows) plus one SystemInformation row.
#pragma once

#include "app/IApplicationServer.h"
#include "app/VEmailNotificationService.h"
#include "app/VServerSystemContext.h"
#include "base/TempFolder.h"
#include "base/VLogger.h"
#include "base/VStringPairSet.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps every line in UTF-8.
class LineLog : public VLogger {
public:
    void VPrintfW(const char16_t* format, std::span<const Vantrel::FormatArg> args) override {
        const Vantrel::String line = Vantrel::FormatNew(format, args.data(), args.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(Vantrel::WideToUtf8(line.GetText()).GetText());
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool Has(const std::string& line) {
        for (const std::string& l : Lines())
            if (l == line)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class StandInServer : public IApplicationServer {
public:
    StandInServer() { std::filesystem::create_directories(html.PathOf("styles")); }
    int GetThreadSlotCount() override { return slots; }
    int IsClustered() override { return clustered; }
    unsigned int GetClusterTimeout() override { return clusterTimeout; }
    int IsDatabaseDebug() override { return 0; }
    int IsProfiling() override { return 0; }
    Vantrel::String GetProgramDirectory() override { return program.WidePath(); }
    Vantrel::String GetFileTemplatesFolder() override { return templates.WidePath(); }
    Vantrel::String GetCustomTemplatesFolder() override { return Vantrel::String(); }
    Vantrel::String GetHtmlFolder() override { return html.WidePath(); }
    Vantrel::String NextStyleFileName() override {
        return html.WidePath() + Vantrel::FormatString(u"styles/style%03d.css", styles++);
    }
    VLogger* GetMainLogger() override { return &log; }
    void QueueNotification(ISQLDatabase& proxy, int type, const VSQLDatum& userId,
                           const VStringPairSet& text, const VStringPairSet& html) override {
        Notification recorded{&proxy, type, userId.IsNull() ? 0u : userId.Value(), {}, {}};
        recorded.text = Values(text);
        recorded.html = Values(html);
        notifications.push_back(recorded);
        if (compose)
            VEmailNotificationService(*this, proxy).SendNotification(type, userId, text, html);
    }

    unsigned long CountSessions(bool loggedInOnly) override {
        return loggedInOnly ? loggedInSessions : sessions;
    }
    unsigned int CountQueuedRequests() override { return queuedRequests; }

    struct Notification {
        ISQLDatabase* proxy;
        int type;
        uint32_t userId;
        // The variables by name, as UTF-8.
        std::map<std::string, std::string> text;
        std::map<std::string, std::string> html;
    };
    static std::map<std::string, std::string> Values(const VStringPairSet& set) {
        std::map<std::string, std::string> values;
        auto& pairs = const_cast<VStringPairSet&>(set);
        for (VStringPair* pair = pairs.First(); pair; pair = pairs.Next())
            values[Vantrel::WideToUtf8(pair->name).GetText()] =
                Vantrel::WideToUtf8(pair->value).GetText();
        return values;
    }
    // Notices are also composed into the database's outgoing mail.
    bool compose = false;
    int slots = 4;
    int clustered = 0;
    unsigned int clusterTimeout = 600;
    int styles = 0;
    unsigned long sessions = 0;
    unsigned long loggedInSessions = 0;
    unsigned int queuedRequests = 0;
    TempFolder program;
    TempFolder templates;
    TempFolder html;
    LineLog log;
    std::vector<Notification> notifications;
};

// A new company database on the product: tables, views and initial rows, and a
// SystemInformation row naming root user 1, English and theme 7.
class NewCompanyDatabase {
public:
    explicit NewCompanyDatabase(Product product)
        : m_product(product), m_database(product, {GetCreateTablesScript(DialectOf(product)),
                                                   GetCreateViewsScript(DialectOf(product)),
                                                   GetInitialRowsScript(DialectOf(product))}) {}
    void AddSystemInformation() {
        Exec(u"DELETE FROM SystemInformation");
        Exec(u"INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
             u"BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
             u"DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
             u"NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', "
             u"1, '$', 1, 2, 3, 1, 7, '1', 1)");
    }
    long long Exec(const std::u16string& statement) { return m_database.Kept().Exec(statement); }
    const Vantrel::String& ConnectionString() const { return m_database.ConnectionString(); }
    Product GetProduct() const { return m_product; }

private:
    Product m_product;
    TestDatabase m_database;
};

#define INSTANTIATE_PRODUCTS(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Products, Suite,                                                      \
                             testing::Values(Product::SQLite, Product::PostgreSQL), ProductName)

// A fresh company database and a server context on it, loaded by thread slot 0.
class ContextTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        database = std::make_unique<NewCompanyDatabase>(GetParam());
        database->AddSystemInformation();
    }
    void TearDown() override { context.reset(); }

    // Connects a new context (not loaded yet).
    std::unique_ptr<VServerSystemContext> Connect() {
        auto made = std::make_unique<VServerSystemContext>(u"company", &server);
        made->ConnectWithString(u"", database->ConnectionString().GetText(), 4);
        made->SetTableCatalogue(GetTableCatalogue());
        return made;
    }
    // Connects and starts the context of the test.
    void Start() {
        context = Connect();
        ASSERT_EQ(context->Load(0, &server.log), 1);
        db = context->GetProxy(0);
    }
    // The value of a preference as the database holds it.
    std::string StoredPreference(const char16_t* name) {
        VSQLRowSet rows(context->GetProxy(1), u"SystemPreferences");
        rows.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        if (rows.GetRowCount() == 0)
            return "<none>";
        return Vantrel::WideToUtf8(
                   rows.GetRow(0).GetField(u"PreferenceValue").ValueString().GetText())
            .GetText();
    }

    StandInServer server;
    std::unique_ptr<NewCompanyDatabase> database;
    std::unique_ptr<VServerSystemContext> context;
    ISQLDatabase* db = nullptr;
};

// Language Ids that no other test uses: the registry of languages is one per process.
inline int UniqueLanguageId() {
    static std::atomic<int> next{1000};
    return next++;
}

// A language of the database, and a text of it; the key's entry is made when the database has
// none.
inline void AddLanguage(NewCompanyDatabase& on, int id, const std::string& name) {
    on.Exec(u"INSERT INTO Language (Id, Name, ISOName) VALUES (" +
            std::u16string(Vantrel::String(id, 10).GetView()) + u", '" +
            std::u16string(Vantrel::Utf8ToWide(name.c_str()).GetView()) + u"', 'xx')");
}
inline void AddText(NewCompanyDatabase& on, int language, const std::string& key, int parameters,
                    const std::string& text) {
    const std::u16string name(Vantrel::Utf8ToWide(key.c_str()).GetView());
    on.Exec(u"INSERT INTO LanguageTextEntry (Name, ParameterCount) SELECT '" + name + u"', " +
            std::u16string(Vantrel::String(parameters, 10).GetView()) +
            u" WHERE NOT EXISTS (SELECT 1 FROM LanguageTextEntry WHERE Name = '" + name + u"')");
    on.Exec(u"INSERT INTO LanguageContent (LanguageId, LanguageTextEntryId, TextValue) SELECT " +
            std::u16string(Vantrel::String(language, 10).GetView()) + u", Id, '" +
            std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetView()) +
            u"' FROM LanguageTextEntry WHERE Name = '" + name + u"'");
}
