#include "api/VFlatFileImport.h"

#include "base/VFile.h"
#include "base/VLogger.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"

#include <cstdint>
#include <mutex>

using Vantrel::String;

namespace {

// The log's mode that keeps the previous log under its name and the time it was moved.
constexpr int keepPreviousLog = 2;

// Little-endian 16-bit text up to its first NUL.
String BlockText(const uint8_t* bytes, unsigned int count) {
    std::u16string text;
    text.reserve(count / 2);
    for (unsigned int i = 0; i + 1 < count; i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return String(text.c_str());
}

// Imports of the process, one at a time: each starts its log afresh.
std::mutex g_importing;

// The record as the user knows it: its first fields, as the file gave them.
String Shown(const Row& row, const RowSet& rows) {
    constexpr int shownFields = 3;
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    String text;
    for (int f = 0; f < definition.GetFieldCount() && f < shownFields; ++f) {
        if (f > 0)
            text += u", ";
        text += row.GetFieldAt(f).Format();
    }
    return text;
}

} // namespace

VFlatFileImport::VFlatFileImport(ISQLDatabase* database, const String& logPath)
    : m_oneAtATime(g_importing), m_database(database),
      m_log(std::make_unique<VFileLogger>(logPath, keepPreviousLog)) {}

VFlatFileImport::~VFlatFileImport() = default;

void VFlatFileImport::CloseLog() {
    m_log.reset();
}

void VFlatFileImport::ImportFileError(const String& shownName) {
    const String text = u"Import Error: The file '" + shownName +
                        u"' does not exist, cannot be opened, or is corrupt.";
    if (m_log)
        m_log->PrintfW(u"%s", text);
    throw VTsHardException(555, text.GetText());
}

void VFlatFileImport::Import(const String& path, int catalogueIndex, const String& shownName) {
    const String name = shownName.IsEmpty() ? path : shownName;
    if (m_log)
        m_log->PrintfW(u"Importing %s ...", name);
    VFile file;
    try {
        file.Open(path, VFile::modeRead);
    } catch (const Vantrel::Exception&) {
        ImportFileError(name);
    }
    VSQLRowSet rows(m_database, catalogueIndex);
    uint8_t buffer[blockSize];
    bool full = true;
    bool first = true;
    while (full) {
        int64_t start = 0;
        unsigned int count = 0;
        try {
            start = file.Tell();
            count = file.Read(buffer, blockSize);
        } catch (const Vantrel::Exception&) {
            file.Close();
            ImportFileError(name);
        }
        full = count == blockSize;
        String text = BlockText(buffer, count);
        // A byte order mark that an editor put before the first record is not part of it.
        int64_t skipped = 0;
        if (first && text.GetLength() > 0 && text.GetText()[0] == u'\xFEFF') {
            text = String(text.GetView().substr(1));
            skipped = 1;
        }
        first = false;
        if (full) {
            // The block may end inside a record: it is cut at its last line feed, and the
            // next block begins there (the reader skips a leading line feed).
            const std::u16string_view view = text.GetView();
            const size_t lineFeed = view.rfind(u'\n');
            if (lineFeed == std::u16string_view::npos) {
                file.Close();
                ImportFileError(name);
            }
            // The characters before the line feed, with a dropped mark's.
            const int64_t consumed = skipped + static_cast<int64_t>(lineFeed);
            text = String(view.substr(0, lineFeed));
            if (file.Seek(start + consumed * 2) < 0) {
                file.Close();
                ImportFileError(name);
            }
        }
        try {
            rows.ReadCSV(text, 0);
        } catch (const VException& e) {
            file.Close();
            throw VTsHardException(555, e.GetMessage().GetText());
        }
        if (rows.GetRowCount() > 0) {
            try {
                m_database->Insert(rows, 0, 1);
                for (int i = 0; i < rows.GetRowCount(); ++i)
                    RecordTaken(rows.GetRow(i), rows);
            } catch (const VException&) {
                InsertRowsSingly(rows);
            }
        }
        rows.RemoveAllRows();
    }
    file.Close();
}

void VFlatFileImport::InsertRowsSingly(RowSet& rows) {
    VSQLRowSet single(m_database, rows.GetTable());
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        Row* row = single.AddRow();
        *row = rows.GetRow(i);
        try {
            m_database->Insert(single, 0, 1);
            RecordTaken(rows.GetRow(i), rows);
        } catch (const VException& e) {
            WarnDroppedRecord(rows.GetRow(i), rows, e.GetMessage());
            String reason = m_reason ? m_reason(e) : e.GetMessage();
            m_outcomes.push_back({static_cast<int>(m_outcomes.size()) + 1,
                                  Shown(rows.GetRow(i), rows), std::move(reason)});
        }
        single.RemoveAllRows();
    }
}

void VFlatFileImport::RecordTaken(const Row& row, const RowSet& rows) {
    m_outcomes.push_back({static_cast<int>(m_outcomes.size()) + 1, Shown(row, rows), String()});
}

void VFlatFileImport::WarnDroppedRecord(const Row& row, const RowSet& rows, const String& message) {
    String text(u"Dropping Record:\n");
    String table;
    rows.GetTableName(table);
    if (!table.IsEmpty())
        text += u"Table Name: " + table;
    text += u"\n";
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    for (int f = 0; f < definition.GetFieldCount(); ++f)
        text += definition.ColumnName(f) + u": " + row.GetFieldAt(f).Format() + u"\n";
    // The database's reason, without the statement: the values are listed below it.
    if (m_log)
        m_log->PrintfW(u"WARNING: %s\n%s", Vantrel::Database::WithoutStatement(message), text);
}
