/*
 * Opens the database to migrate, works out which release's schema it holds and attaches that
 * release's table descriptions. Each way to connect stores a callable in m_open and runs it
 * through Open, which creates the proxy for the queries and then calls DetectVersion. That goes by
 * the stored build number first and by probing for tables second. OpenForWriting and OpenSecond
 * run m_open again, so it is kept until Close. FitDescriptorsToColumns can afterwards narrow the
 * attached descriptions to the columns the database has.
 */
#include "migrator/engine/VMigrationConnection.h"

#include "base/VLogger.h"
#include "data/VSQLException.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"

#include <cstdio>
#include <cstdlib>

using Vantrel::String;

namespace {

const char16_t* OrEmpty(const char16_t* text) {
    return text ? text : u"";
}

// Build numbers of releases the migration does not support.
const char16_t* const kUnsupportedBuilds[] = {u"5.0.0.0.unsupported"};

} // namespace

VMigrationSecondConnection::VMigrationSecondConnection(
    const std::function<void(VSQLDatabase&)>& open) {
    open(m_database);
    m_proxy =
        std::make_unique<VSQLDatabaseProxy>(&m_database, &m_readerMutex, &m_databaseLock, 0, 1);
}

VMigrationSecondConnection::~VMigrationSecondConnection() {
    // The proxy holds a pointer to the database, so it goes before the database is closed.
    m_proxy.reset();
    m_database.Close();
}

VMigrationConnection::VMigrationConnection(VLogger* log) : m_log(log) {}

std::unique_ptr<VMigrationSecondConnection> VMigrationConnection::OpenSecond() {
    if (!m_connected || !m_open)
        return nullptr;
    // The callable and the read-only flag are copied, so a later OpenForWriting does not change a
    // second connection already made. A failure to open reaches the caller as thrown, not as the
    // VMigratorException that Open makes of it.
    return std::make_unique<VMigrationSecondConnection>(
        [open = m_open, readOnly = m_readOnly](VSQLDatabase& opened) {
            opened.SetReadOnly(readOnly);
            open(opened);
        });
}

VMigrationConnection::~VMigrationConnection() {
    Close();
}

ISQLDatabase* VMigrationConnection::GetDatabase() {
    if (!m_proxy)
        throw VMigratorException(u"Not connected to Database");
    return m_proxy.get();
}

// Clears m_open too, so whoever opens anew must set it after this call. m_readOnly is left alone
// and applies to the next opening.
void VMigrationConnection::Close() {
    m_proxy.reset();
    if (m_connected)
        m_database.Close();
    m_connected = false;
    m_open = nullptr;
}

template <typename OpenDatabase>
int VMigrationConnection::Open(OpenDatabase open) {
    try {
        m_database.SetReadOnly(m_readOnly);
        open();
        m_connected = true;
        m_proxy =
            std::make_unique<VSQLDatabaseProxy>(&m_database, &m_readerMutex, &m_databaseLock, 0, 1);
        // Needs the proxy, so it comes last. As it runs inside the try, a VException raised while
        // the version is detected is also logged and reported as a failed connect.
        return DetectVersion();
    } catch (const VException& e) {
        // The data source's own failures to open count as the SQL layer's.
        const String message = e.GetMessage();
        std::printf("%s\n", Vantrel::WideToUtf8(message).GetText());
        if (m_log)
            m_log->Printf("%s", message);
        throw VMigratorException(u"Attempt to connect to Database Failed");
    }
}

int VMigrationConnection::Connect(const char16_t* server, const char16_t* database,
                                  const char16_t* user, const char16_t* password) {
    // An existing connection is dropped even when a null server then ends the call with 0.
    Close();
    if (server == nullptr)
        return 0;
    // The callable owns copies of the arguments, because it may run again when the caller's
    // pointers are no longer valid.
    m_open = [server = String(server), database = String(OrEmpty(database)),
              user = String(OrEmpty(user)),
              password = String(OrEmpty(password))](VSQLDatabase& opened) {
        opened.Open(server.GetText(), database.GetText(), user.GetText(), password.GetText(), 1);
    };
    return Open([&] { m_open(m_database); });
}

int VMigrationConnection::ConnectDSNless(const char16_t* driver, const char16_t* server,
                                         const char16_t* database, const char16_t* user,
                                         const char16_t* password) {
    Close();
    if (driver == nullptr || server == nullptr)
        return 0;
    m_open = [driver = String(driver), server = String(server),
              database = String(OrEmpty(database)), user = String(OrEmpty(user)),
              password = String(OrEmpty(password))](VSQLDatabase& opened) {
        opened.Open(driver.GetText(), server.GetText(), database.GetText(), user.GetText(),
                    password.GetText(), 1);
    };
    return Open([&] { m_open(m_database); });
}

int VMigrationConnection::ConnectRawOdbc(const char16_t* connectionString) {
    Close();
    if (connectionString == nullptr)
        return 0;
    m_open = [text = String(connectionString)](VSQLDatabase& opened) {
        opened.Open(u"", text.GetText(), 1);
    };
    return Open([&] { m_open(m_database); });
}

// Open sets the mode before it opens, so a read-only connection has to be closed and opened again.
// Without a connection this only clears the flag for the next opening, and DetectVersion returns
// VERSION_NONE.
int VMigrationConnection::OpenForWriting() {
    const bool reopen = m_readOnly && m_connected && m_open;
    m_readOnly = false;
    if (!reopen)
        return DetectVersion();
    // Close empties m_open, so a copy is taken first and put back afterwards.
    const std::function<void(VSQLDatabase&)> open = m_open;
    Close();
    m_open = open;
    return Open([&] { m_open(m_database); });
}

int VMigrationConnection::Disconnect() {
    const bool wasConnected = m_connected;
    Close();
    return wasConnected ? 1 : 0;
}

bool VMigrationConnection::IsConnected() {
    if (m_proxy)
        return true;
    // Open but without a proxy, the connection cannot run queries, so it is closed rather than
    // reported as connected.
    if (m_connected)
        Close();
    return false;
}

// Null detaches the descriptions by attaching an empty list. A fitted set is released last, once
// the database has been given its replacement.
void VMigrationConnection::SetDescriptorSet(const VSQLCatalogRoot* descriptors) {
    if (descriptors)
        m_database.AttachCatalogue(descriptors->entries);
    else
        m_database.AttachTables(VSQLCatalogList());
    m_descriptors = descriptors;
    m_fitted.reset();
}

// Attaches a copy of the descriptions without the columns the database lacks, and returns those
// columns. It starts from m_descriptors, so a second call does not build on an earlier narrowing.
// A later SetDescriptorSet, as when DetectVersion recognises the release again, brings back the
// full descriptions.
std::vector<VMigrationConnection::AbsentColumn> VMigrationConnection::FitDescriptorsToColumns() {
    std::vector<AbsentColumn> absent;
    if (m_descriptors == nullptr)
        return absent;
    const VSQLCatalogEntry* entries = m_descriptors->entries;
    std::vector<String> tables;
    size_t count = 0;
    for (; entries[count].id != -1; ++count)
        if (entries[count].kind == SQL_KIND_TABLE)
            tables.emplace_back(entries[count].sourceName);
    const std::vector<std::vector<String>> held = m_database.ReadColumnNames(tables);
    auto fitted = std::make_unique<FittedDescriptors>();
    // Sized once, because the fitted entries point into these vectors' data.
    fitted->fields.resize(count);
    const std::vector<String> none;
    size_t table = 0;
    for (size_t i = 0; i < count; ++i) {
        VSQLCatalogEntry entry = entries[i];
        // held has a list for tables only, so it is walked with its own index, which other kinds
        // of entry do not advance.
        const std::vector<String>& columns = entry.kind == SQL_KIND_TABLE ? held[table++] : none;
        // A table the database lacks is found absent by its reads; its description stays.
        if (!columns.empty()) {
            std::vector<VSQLFieldEntry>& fields = fitted->fields[i];
            for (const VSQLFieldEntry* field = entry.fields; field && field->id != -1; ++field) {
                bool present = false;
                for (const String& column : columns)
                    present = present || column.EqualsText(field->column);
                if (!present) {
                    absent.push_back({String(entry.name), String(field->column)});
                    continue;
                }
                fields.push_back(*field);
                // Ids are numbered anew without gaps: when the second of three columns is absent,
                // the third gets id 1.
                fields.back().id = static_cast<int32_t>(fields.size() - 1);
            }
            fields.push_back(VSQLFieldEntry{-1, nullptr, nullptr, 0, 0, 0, 0});
            entry.fields = fields.data();
        }
        fitted->entries.push_back(entry);
    }
    fitted->entries.push_back(entries[count]);
    m_database.AttachCatalogue(fitted->entries.data());
    m_fitted = std::move(fitted);
    return absent;
}

void VMigrationConnection::RefreshCatalog() {
    m_database.CheckSchema();
}

int VMigrationConnection::GetDBMS() {
    return m_proxy ? m_proxy->GetDBMS() : 0;
}

// False means that the query ran but found no row; value is then untouched. A failing query
// throws, which the callers below read as a missing table or column. m_proxy must be set.
bool VMigrationConnection::SelectFirst(const char16_t* text, String* value) {
    VSQLRowSet rows;
    m_proxy->SelectManual(rows, text, 0, 1, {});
    if (rows.GetRowCount() == 0)
        return false;
    if (value && rows.GetRow(0).GetFieldCount() > 0)
        *value = rows.GetRow(0).GetFieldAt(0).Format();
    return true;
}

// Selecting a constant tests only whether the table can be read, so an empty table passes.
// ReportPeriod is required together with either SystemInformation or SystemInfo.
bool VMigrationConnection::IsProductDatabase() {
    auto runs = [this](const char16_t* text) {
        try {
            SelectFirst(text, nullptr);
            return true;
        } catch (...) {
            return false;
        }
    };
    bool product = runs(u"SELECT 'Vantrel Orvane' FROM SystemInformation") &&
                   runs(u"SELECT 'Vantrel Orvane' FROM ReportPeriod");
    if (runs(u"SELECT 'Vantrel Orvane' FROM SystemInfo") &&
        runs(u"SELECT 'Vantrel Orvane' FROM ReportPeriod"))
        product = true;
    return product;
}

// Tests whether the column can be selected, whatever it holds; any failure counts as absent. When
// it is there, DetectVersion stops before looking at the build number.
bool VMigrationConnection::IsMigrationMarkAbsent() {
    try {
        SelectFirst(u"SELECT migrating FROM SystemInformation", nullptr);
        return false;
    } catch (...) {
        return true;
    }
}

int VMigrationConnection::DetectVersion() {
    if (!m_proxy || !IsProductDatabase())
        return VERSION_NONE;
    if (!IsMigrationMarkAbsent())
        return VERSION_UNDETERMINED;
    String build;
    bool found = false;
    try {
        found = SelectFirst(u"SELECT BuildNumber FROM SystemInformation", &build);
    } catch (...) {
        found = false;
    }
    if (found) {
        for (const char16_t* unsupported : kUnsupportedBuilds)
            if (build.EqualsText(unsupported))
                return VERSION_NONE;
        for (int j = VERSION_NEWEST; j >= VERSION_FIRST; --j) {
            const VVersionRow& row = GetVersionRow(j);
            const String label(row.label);
            if (label.IsEmpty() || build.GetLength() < label.GetLength())
                continue;
            if (build.CompareN(label, label.GetLength()) == 0) {
                SetDescriptorSet(row.descriptors);
                return j;
            }
        }
        if (std::atoi(Vantrel::WideToUtf8(build).GetText()) >= 5)
            return VERSION_UNDETERMINED;
    }
    return ProbeSchema();
}

int VMigrationConnection::ProbeSchema() {
    // Probe, from the newest: the version whose descriptions to load, the tables to select, the
    // build number that does not count as that version (null: none) and the result.
    struct Probe {
        int descriptors;
        const char16_t* tables[5];
        const char16_t* rejectedBuild;
        int result;
    };
    static const Probe kProbes[] = {
        {17, {u"ApprovalPath"}, u"4.9.0.0", 17},
        {16, {u"ServerStatus"}, nullptr, 16},
        {15, {u"TaskRateEntry", u"ExchangeRate"}, nullptr, 15},
        {14, {u"TaxCode"}, u"4.1.0.0", 14},
        {13, {u"RpFilters"}, nullptr, 13},
        {12, {u"Project", u"ProjectRole"}, nullptr, 12},
        {11, {u"ExpenseEntry"}, nullptr, 11},
        {10, {u"SubstituteUsers", u"Server", u"ExpenseEntry"}, nullptr, 10},
        {9, {u"UserHierarchy", u"ExpenseType"}, nullptr, 9},
        {8,
         {u"ReportPeriod", u"TimesheetUserPreferences", u"UserTaskFavorites",
          u"UserPayrollFavorites", u"UserUnitMap"},
         nullptr,
         8},
        {7, {u"ReportPeriod", u"TimesheetUserPreferences", u"ActionDependencyMap"}, nullptr, 7},
        {6, {u"Login", u"ReportPeriod", u"DepartmentalTimekeepers", u"UserTimekeeper"}, nullptr, 6},
        {5, {u"Login", u"ReportPeriod"}, nullptr, 5},
        {4, {u"Login"}, nullptr, 4},
        {3, {u"EmployeeType", u"RemNotify"}, nullptr, 3},
        {2, {u"UserInfo", u"RemNotify"}, nullptr, 2},
    };
    // The first probe whose tables can all be selected wins, and its descriptions stay attached.
    // The order matters because older lists can be part of newer ones: Login and ReportPeriod are
    // in the probe for 6 as well as in that for 5, and Login alone is enough for 4.
    for (const Probe& probe : kProbes) {
        // A release whose table descriptions this library does not carry cannot be probed.
        const VSQLCatalogRoot* descriptors = GetVersionRow(probe.descriptors).descriptors;
        if (descriptors == nullptr)
            continue;
        SetDescriptorSet(descriptors);
        try {
            for (const char16_t* table : probe.tables) {
                if (table == nullptr)
                    break;
                VSQLRowSet rows(m_proxy.get(), table);
                rows.Select(nullptr, nullptr, 0, 1);
            }
        } catch (const Vantrel::Database::VDSHardException& e) {
            // Code 150 is handled like SQL_ERROR_TABLE_UNKNOWN below: this probe fails and the
            // next is tried. Other codes end the detection, so that a broken connection is not
            // taken for an older release.
            if (e.GetCode() != 150)
                throw;
            continue;
        } catch (const VSQLHardException& e) {
            if (e.GetCode() != SQL_ERROR_TABLE_UNKNOWN)
                throw;
            continue;
        }
        if (probe.rejectedBuild == nullptr)
            return probe.result;
        // The tables fit, but the build number decides. The rejected build, or no row to read it
        // from, ends the search with VERSION_NONE instead of trying older probes.
        String build;
        if (SelectFirst(u"SELECT BuildNumber FROM SystemInformation", &build) &&
            !build.EqualsText(probe.rejectedBuild))
            return probe.result;
        return VERSION_NONE;
    }
    return VERSION_NONE;
}

// Versions below the newest count as releases without a look at the flag; if the flag cannot be
// read, the answer is false. DetectVersion runs again here and may attach the full descriptions in
// place of fitted ones.
bool VMigrationConnection::IsReleaseVersion() {
    if (DetectVersion() < VERSION_NEWEST)
        return true;
    try {
        return SelectFirst(u"SELECT 'Release' FROM SystemInformation where IsReleaseVersion=1",
                           nullptr);
    } catch (...) {
        return false;
    }
}
