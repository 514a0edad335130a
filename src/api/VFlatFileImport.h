// The bulk import of a flat file into one table: comma-separated records, one per line, in
// 16-bit little-endian text without a header line, whose fields fill the table's columns in
// its column order (the key first: imported rows keep the key the file gives them).
//
// The file is read in blocks of 4096 bytes, each block inserted with one call; a block the
// database refuses is inserted record by record, and each refused record is logged as a
// warning and dropped while the others stay. Rows inserted before a failure stay in the table.
//
// The import log ("ZQServer.import.log" by default, in the current folder) is started afresh
// by every import; the previous one is kept under its name followed by the time it was moved.
#pragma once

#include "base/StringT.h"

#include <memory>

class ISQLDatabase;
class Row;
class RowSet;
class VFileLogger;

class VFlatFileImport {
public:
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

    // Inserts the rows one at a time; each refused row is logged and dropped.
    void InsertRowsSingly(RowSet& rows);
    // "WARNING: <message>" with the table name and every column's value.
    void WarnDroppedRecord(const Row& row, const RowSet& rows, const Vantrel::String& message);

private:
    [[noreturn]] void ImportFileError(const Vantrel::String& shownName);

    ISQLDatabase* m_database;
    std::unique_ptr<VFileLogger> m_log;
};
