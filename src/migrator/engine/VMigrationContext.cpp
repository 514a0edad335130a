/*
 * Owns the two connections of a migration, passes each request to the right one and answers the
 * questions that need both ends. A Setup call fixes the open mode first and then connects, because
 * the mode counts only for the connects that follow it. The helpers at the top read single facts
 * by query or from a connection string, to refuse a source file that does not exist and to compare
 * the ends. Both pointers are filled in the constructor and later only swapped, so no method has
 * to test them for null.
 */
#include "migrator/engine/VMigrationContext.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigratorException.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

using Vantrel::String;

namespace {

// The query's first row, its columns' texts joined by tabs; empty without a row.
std::string FirstRow(ISQLDatabase& database, const char16_t* text) {
    // Columns holding 5 and ab give the two texts with one tab between them; a single column comes
    // back bare, which EndsAreOneDatabase relies on when it compares the result with "1".
    VSQLRowSet rows;
    database.SelectManual(rows, text, 0, 1, {});
    std::string row;
    if (rows.GetRowCount() == 0)
        return row;
    for (int f = 0; f < rows.GetRow(0).GetFieldCount(); ++f) {
        if (f > 0)
            row += '\t';
        row += Vantrel::WideToUtf8(rows.GetRow(0).GetFieldAt(f).Format()).GetText();
    }
    return row;
}

// The file of a SQLite connection's main database.
std::filesystem::path MainFile(ISQLDatabase& database) {
    VSQLRowSet rows;
    database.SelectManual(rows, u"PRAGMA database_list", 0, -1, {});
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        // A row holds a sequence number, the schema name and the file, so attached databases are
        // passed over by name. An in-memory main database has an empty file and ends as an empty
        // path.
        if (row.GetFieldCount() >= 3 && row.GetFieldAt(1).Format().EqualsText(u"main"))
            return Vantrel::WideToUtf8(row.GetFieldAt(2).Format()).GetText();
    }
    return {};
}

// The value of a key of an ODBC connection string (keys without regard to case, a value in
// braces without them); empty when the key is missing.
std::string ConnectionValue(const std::string& text, const std::string& key) {
    // From "Driver={SQLite3};Database=/data/a.db" the key DRIVER gives SQLite3 and the key
    // Database gives /data/a.db. The first matching key wins, and a last pair without a semicolon
    // runs to the end of the text.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            std::string name = pair.substr(0, equals);
            // A name of nothing but blanks is emptied here; the next line then finds no last
            // character, npos + 1 wraps to 0, and erasing from 0 is harmless.
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            // The sizes must be compared first: std::equal gets no end for the key and would read
            // past a shorter one.
            if (name.size() == key.size() &&
                std::equal(name.begin(), name.end(), key.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
                })) {
                // The pair is divided at its first equals sign, so a value may contain more of
                // them.
                std::string value = pair.substr(equals + 1);
                if (value.size() >= 2 && value.front() == '{' && value.back() == '}')
                    value = value.substr(1, value.size() - 2);
                return value;
            }
        }
        start = end + 1;
    }
    return {};
}

// A SQLite source is a file that exists: the driver would make an empty one for a mistyped
// path, which then tells nothing but an unknown version.
void RequireSqliteSourceFile(const std::string& driver, const std::string& file) {
    std::string lower(driver);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Other drivers pass unchecked, and so does a missing file name, which is left to the connect
    // itself.
    if (lower.find("sqlite") == std::string::npos || file.empty())
        return;
    // With the error code a path that cannot be examined counts as no file and ends in the
    // exception below, not in a filesystem_error.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw VMigratorException(String(u"The source database file ") +
                                 Vantrel::Utf8ToWide(file.c_str()) + u" does not exist.");
}

} // namespace

VMigrationContext::VMigrationContext(VLogger* log)
    : m_source(std::make_unique<VMigrationConnection>(log)),
      m_destination(std::make_unique<VMigrationConnection>(log)) {}

VMigrationContext::~VMigrationContext() {
    // Called from the destructor, this runs the DisconnectAll of this class even when a derived
    // class overrides it.
    DisconnectAll();
}

void VMigrationContext::SetupRawOdbc(const char16_t* source, const char16_t* destination) {
    OpenEnds();
    // The source is opened first, so if it fails by exception the destination is not touched. Its
    // detected version is dropped here; SourceVersion detects it again.
    m_source->ConnectRawOdbc(source);
    m_destination->ConnectRawOdbc(destination);
}

// The five texts are driver, server, database, user and password, in that order. The result is the
// destination's version, not the source's.
int VMigrationContext::SetupDSNless(const char16_t* const s[5], const char16_t* const d[5]) {
    OpenEnds();
    m_source->ConnectDSNless(s[0], s[1], s[2], s[3], s[4]);
    return m_destination->ConnectDSNless(d[0], d[1], d[2], d[3], d[4]);
}

int VMigrationContext::Setup(const char16_t* const s[4], const char16_t* const d[4]) {
    OpenEnds();
    m_source->Connect(s[0], s[1], s[2], s[3]);
    return m_destination->Connect(d[0], d[1], d[2], d[3]);
}

void VMigrationContext::OpenEnds() {
    m_source->SetReadOnly(true);
    m_destination->SetReadOnly(false);
}

void VMigrationContext::DisconnectAll() {
    m_source->Disconnect();
    m_destination->Disconnect();
}

bool VMigrationContext::BothConnected() {
    if (m_destination->IsConnected() && m_source->IsConnected())
        return true;
    // One broken end closes both, so after a false answer the working end has to be connected
    // again too.
    DisconnectAll();
    return false;
}

bool VMigrationContext::SourceConnected() {
    if (m_source->IsConnected())
        return true;
    m_source->Disconnect();
    return false;
}

bool VMigrationContext::DestinationConnected() {
    if (m_destination->IsConnected())
        return true;
    m_destination->Disconnect();
    return false;
}

ISQLDatabase* VMigrationContext::SourceDatabase() {
    return m_source->GetDatabase();
}

ISQLDatabase* VMigrationContext::DestinationDatabase() {
    return m_destination->GetDatabase();
}

int VMigrationContext::SourceVersion() {
    return m_source->DetectVersion();
}

int VMigrationContext::DestinationVersion() {
    return m_destination->DetectVersion();
}

bool VMigrationContext::SourceIsRelease() {
    return m_source->IsReleaseVersion();
}

VMigrationConnection& VMigrationContext::SourceConnection() {
    return *m_source;
}

VMigrationConnection& VMigrationContext::DestinationConnection() {
    return *m_destination;
}

int VMigrationContext::SetupSource(const char16_t* server, const char16_t* database,
                                   const char16_t* user, const char16_t* password) {
    m_source->SetReadOnly(true);
    return m_source->Connect(server, database, user, password);
}

int VMigrationContext::SetupDSNlessSource(const char16_t* driver, const char16_t* server,
                                          const char16_t* database, const char16_t* user,
                                          const char16_t* password) {
    // The check comes before the connect, so a wrong path throws while the earlier connection is
    // still open. The file is the database text or, when that is null or empty, the server text:
    // server "/data/a.db" with database "" checks /data/a.db. A null driver skips the check and
    // goes on to the connect, which then only closes.
    if (driver != nullptr)
        RequireSqliteSourceFile(
            Vantrel::WideToUtf8(driver).GetText(),
            Vantrel::WideToUtf8(database && *database ? database : (server ? server : u""))
                .GetText());
    m_source->SetReadOnly(true);
    return m_source->ConnectDSNless(driver, server, database, user, password);
}

int VMigrationContext::SetupRawOdbcSource(const char16_t* connectionString) {
    // A null string has no file to check but is still passed on, since connecting with null is the
    // way to close the earlier connection.
    if (connectionString != nullptr) {
        const std::string text = Vantrel::WideToUtf8(connectionString).GetText();
        RequireSqliteSourceFile(ConnectionValue(text, "DRIVER"), ConnectionValue(text, "Database"));
    }
    m_source->SetReadOnly(true);
    return m_source->ConnectRawOdbc(connectionString);
}

int VMigrationContext::SetupDestination(const char16_t* server, const char16_t* database,
                                        const char16_t* user, const char16_t* password) {
    m_destination->SetReadOnly(false);
    return m_destination->Connect(server, database, user, password);
}

int VMigrationContext::SetupDSNlessDestination(const char16_t* driver, const char16_t* server,
                                               const char16_t* database, const char16_t* user,
                                               const char16_t* password) {
    // No file check here, unlike for the source: a SQLite destination may be a file that the
    // driver has yet to make.
    m_destination->SetReadOnly(false);
    return m_destination->ConnectDSNless(driver, server, database, user, password);
}

int VMigrationContext::SetupRawOdbcDestination(const char16_t* connectionString) {
    m_destination->SetReadOnly(false);
    return m_destination->ConnectRawOdbc(connectionString);
}

void VMigrationContext::ExchangeConnections() {
    // Only the pointers change places. A connection keeps its open mode, and a reference taken
    // earlier from SourceConnection still names the same object, which is now the destination;
    // fetch it again after the exchange.
    m_source.swap(m_destination);
}

String VMigrationContext::SourceName() {
    // The name is optional information, so a failing query gives an empty text and does not stop
    // the caller.
    try {
        ISQLDatabase& source = *m_source->GetDatabase();
        switch (m_source->GetDBMS()) {
        case DBMS_SQLITE:
            return Vantrel::Utf8ToWide(MainFile(source).string().c_str());
        case DBMS_POSTGRESQL:
            return Vantrel::Utf8ToWide(FirstRow(source, u"SELECT current_database()").c_str());
        default:
            return String();
        }
    } catch (const Vantrel::Exception&) {
        return String();
    }
}

bool VMigrationContext::EndsAreOneDatabase() {
    const int dbms = m_source->GetDBMS();
    // Ends of different kinds cannot be one database, so the queries below may assume the same
    // dialect on both sides.
    if (dbms != m_destination->GetDBMS())
        return false;
    ISQLDatabase& source = *m_source->GetDatabase();
    ISQLDatabase& destination = *m_destination->GetDatabase();
    if (dbms == DBMS_SQLITE) {
        const std::filesystem::path a = MainFile(source);
        const std::filesystem::path b = MainFile(destination);
        std::error_code error;
        // The files themselves are compared, not their spelling, so a relative path or a symbolic
        // link to the same file counts as equal. Without a path on either side, or when the
        // comparison fails, the answer is false.
        return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error);
    }
    if (dbms == DBMS_POSTGRESQL) {
        // The same server, known by its start time, holds the destination's own session in
        // the database the source is connected to.
        const std::string started = FirstRow(source, u"SELECT CAST(pg_postmaster_start_time() AS "
                                                     u"VARCHAR)");
        if (started != FirstRow(destination, u"SELECT CAST(pg_postmaster_start_time() AS "
                                             u"VARCHAR)"))
            return false;
        // Process ids are unique only within one server, which is why the start times had to match
        // first.
        const std::string pid = FirstRow(destination, u"SELECT pg_backend_pid()");
        const String query = String(u"SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ") +
                             Vantrel::Utf8ToWide(pid.c_str()) +
                             u" AND datname = current_database()";
        // The id becomes part of the query text, so the query is sent only when the id consists of
        // digits.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // If the destination's session has id 4711, the source counts the sessions with that id in
        // its own database: 1 when both use the same one, 0 when the destination is in another
        // database of that server.
        return FirstRow(source, query.GetText()) == "1";
    }
    return false;
}
