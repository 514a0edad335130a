// The bulk import of a flat file into one table: comma-separated records, one per line, in
// 16-bit little-endian text without a header line, whose fields fill the table's columns in
// its column order (the key first: imported rows keep the key the file gives them).
//
// The file is read in blocks of 4096 bytes, each block inserted with one call; a block the
// database refuses is inserted record by record, and each refused record is logged as a
// warning and dropped while the others stay. Rows inserted before a failure stay in the table.
//
// The import log ("ZQServer.import.log" by default, in the current folder) is started afresh
// by every import; the previous one is kept under its name followed by the time it was moved
// (and a number when another was kept in the same second). One import runs at a time, so that
// a log holds one import's lines.
//
// Besides the log, the import keeps what became of each record, in file order, for the user
// who started it.
#pragma once

#include "base/StringT.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ISQLDatabase;
class Row;
class RowSet;
class VFileLogger;

class VException;

class VFlatFileImport {
public:
    // What became of one record: its number in the file (from 1), its first fields, and the
    // reason it was refused (empty when it was stored).
    struct RecordOutcome {
        int record = 0;
        Vantrel::String shown;
        Vantrel::String refusal;
    };
    // The reason a refused record shows the user, from the database's exception.
    using ReasonWriter = std::function<Vantrel::String(const VException&)>;

    static constexpr unsigned int blockSize = 4096;
    static constexpr const char16_t* defaultLogPath = u"ZQServer.import.log";

    // Opens the log, moving an earlier one to its time-stamped name.
    explicit VFlatFileImport(ISQLDatabase* database,
                             const Vantrel::String& logPath = Vantrel::String(defaultLogPath));
    ~VFlatFileImport();
    VFlatFileImport(const VFlatFileImport&) = delete;
    VFlatFileImport& operator=(const VFlatFileImport&) = delete;

    // Imports the file at path into the table of that catalogue index. shownName is the name
    // the file errors give (the path when empty), so that a temporary file's path stays on
    // the server. A file that cannot be read, or a full block without a line feed:
    // VTsHardException 555 "Import Error: The file '<name>' does not exist, cannot be opened,
    // or is corrupt." (logged); text the CSV reader refuses: 555 with the reader's message.
    void Import(const Vantrel::String& path, int catalogueIndex,
                const Vantrel::String& shownName = Vantrel::String());
    // Ends the log; later entries are not written.
    void CloseLog();
    // How refusals are told to the user; the database's message when not set.
    void SetReasonWriter(ReasonWriter writer) { m_reason = std::move(writer); }
    // Every record read so far, in file order.
    const std::vector<RecordOutcome>& GetOutcomes() const { return m_outcomes; }

    // Inserts the rows one at a time; each refused row is logged and dropped.
    void InsertRowsSingly(RowSet& rows);
    // "WARNING: <message>" with the table name and every column's value.
    void WarnDroppedRecord(const Row& row, const RowSet& rows, const Vantrel::String& message);

private:
    [[noreturn]] void ImportFileError(const Vantrel::String& shownName);

    void RecordTaken(const Row& row, const RowSet& rows);

    std::unique_lock<std::mutex> m_oneAtATime;
    ISQLDatabase* m_database;
    std::unique_ptr<VFileLogger> m_log;
    ReasonWriter m_reason;
    std::vector<RecordOutcome> m_outcomes;
};
