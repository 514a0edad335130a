// The proxy's locking, transactions, statement helpers and row reading.
#include "data/database/VSQLDatabaseProxy.h"

#include "base/Exception.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/VSQLDialect.h"
#include "data/VSQLException.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/database/VSQLDatabase.h"
#include "data/sources/VDSException.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using Vantrel::String;
using namespace Vantrel::Database;

namespace {

constexpr int64_t NULL_DATA = -1; // the driver's length of a null value
constexpr int64_t NO_TOTAL = -4;  // a value longer than the buffer whose length is not known

// A fetched datum's type word: the shape's, without the rigid flag, as a copy's is.
int TypeWordOf(const Row& shape, size_t field) {
    return shape.GetFieldAt(static_cast<int>(field)).GetTypeWord() & ~SQL_RIGID;
}

} // namespace

VSQLDatabaseProxy::VSQLDatabaseProxy(VSQLDatabase* database, VMutex* readerMutexes,
                                     VMutex* databaseLock, int index, int proxyCount)
    : m_database(database), m_readerMutexes(readerMutexes), m_databaseLock(databaseLock),
      m_index(index), m_proxyCount(proxyCount) {
    if (database != nullptr)
        m_statement = database->CreateStatement();
}

VSQLDatabaseProxy::~VSQLDatabaseProxy() {
    // A proxy that goes while it still holds a connection (an unmatched Lock) rolls back and
    // gives the connection back, so the pool does not lose it.
    if (m_statement.Get() != nullptr && m_statement->HoldsConnection()) {
        try {
            m_statement->Rollback();
        } catch (...) {
        }
        try {
            m_statement->CommitAndRelease();
        } catch (...) {
        }
    }
}

VDataSource& VSQLDatabaseProxy::Source() {
    VDataSource* source = m_database != nullptr ? m_database->GetDataSource() : nullptr;
    if (source == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSQLDatabaseProxy: the database has no data source");
    return *source;
}

bool VSQLDatabaseProxy::ConcurrentTransactions() {
    VDataSource& source = Source();
    return source.SupportsConcurrentTransactions() != 0;
}

bool VSQLDatabaseProxy::ConcurrentReads() {
    VDataSource& source = Source();
    return source.SupportsConcurrentReads() != 0;
}

bool VSQLDatabaseProxy::ReadersKeptOut() {
    VDataSource& source = Source();
    return !source.SupportsConcurrentTransactions() && source.SupportsConcurrentReads() &&
           !source.SupportsReadsBesideTransactions();
}

VMutex& VSQLDatabaseProxy::ProxyMutex() {
    return ConcurrentReads() ? m_readerMutexes[m_index] : *m_databaseLock;
}

ISQLCatalog* VSQLDatabaseProxy::GetCatalog() {
    return m_database;
}

const VSQLDialect& VSQLDatabaseProxy::GetDialect() {
    return Source().GetDialect();
}

int VSQLDatabaseProxy::GetDBMS() {
    return Source().GetDBMS();
}

IDatabaseContext* VSQLDatabaseProxy::GetContext() {
    throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
}

IDatabaseApplication* VSQLDatabaseProxy::GetApplication() {
    throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
}

// --- Locks and transactions ---

void VSQLDatabaseProxy::ReleaseUse(bool ignoreFailure) {
    if (--m_useCount > 0)
        return;
    m_useCount = 0;
    if (!ignoreFailure) {
        m_statement->CommitAndRelease();
        return;
    }
    try {
        m_statement->CommitAndRelease();
    } catch (...) {
    }
}

void VSQLDatabaseProxy::Lock() {
    ProxyMutex().Lock();
    // Outside a transaction the lock's statements are reads, each whole by itself.
    if (m_useCount == 0 && m_depth == 0)
        m_statement->EndWork();
    ++m_useCount;
}

void VSQLDatabaseProxy::Unlock() {
    ProxyMutex().Unlock();
    ReleaseUse(false);
}

void VSQLDatabaseProxy::BeginTransaction() {
    const bool concurrentTransactions = ConcurrentTransactions();
    if (!concurrentTransactions)
        m_databaseLock->Lock();
    // A thread that has read under its lock holds the view of the database its first read
    // took. Beside readers, another writer may have committed since, and the product refuses
    // to write on a view that is out of date: the reads end (they wrote nothing) before the
    // first write, which then starts from what is committed now, with the writers' lock held.
    if (m_depth == 0 && m_useCount > 0 && !concurrentTransactions && ConcurrentReads() &&
        !ReadersKeptOut() && m_statement->HoldsConnection()) {
        try {
            m_statement->Commit();
        } catch (...) {
            m_databaseLock->Unlock();
            throw;
        }
    }
    if (m_depth == 0) {
        try {
            m_statement->BeginWork();
        } catch (...) {
            if (!concurrentTransactions)
                m_databaseLock->Unlock();
            throw;
        }
    }
    ++m_depth;
    ++m_useCount;
    // Readers may share the database but, unless they can read beside a writer, not with a
    // transaction: keep every reader out.
    if (ReadersKeptOut())
        for (int i = 0; i < m_proxyCount; ++i)
            m_readerMutexes[i].Lock();
}

void VSQLDatabaseProxy::EndTransaction(VSQLTransaction& transaction) {
    const bool concurrentTransactions = ConcurrentTransactions();
    if (ReadersKeptOut())
        for (int i = m_proxyCount - 1; i >= 0; --i)
            m_readerMutexes[i].Unlock();
    if (--m_depth <= 0) {
        m_depth = 0;
        try {
            if (transaction.GetCommit())
                m_statement->Commit();
            else
                m_statement->Rollback();
            m_statement->EndWork();
        } catch (...) {
            try {
                m_statement->EndWork();
            } catch (...) {
            }
            if (!concurrentTransactions)
                m_databaseLock->Unlock();
            ReleaseUse(true);
            throw;
        }
    }
    if (!concurrentTransactions)
        m_databaseLock->Unlock();
    ReleaseUse(false);
}

// --- Catalogue ---

unsigned int VSQLDatabaseProxy::TableCount() {
    return m_database->TableCount();
}

void VSQLDatabaseProxy::GetTableName(String& name, int index) {
    m_database->GetTableName(name, index);
}

int VSQLDatabaseProxy::TableIndex(const VSQLTable* table) {
    return m_database->TableIndex(table);
}

int VSQLDatabaseProxy::FindTable(const char16_t* name) {
    return m_database->FindTable(name);
}

VSQLTable* VSQLDatabaseProxy::GetTable(const char16_t* name) {
    return m_database->GetTable(m_database->FindTable(name));
}

VSQLTable* VSQLDatabaseProxy::GetTable(int index) {
    return m_database->GetTable(index);
}

// --- SQL Server's database name and compatibility level ---

namespace {

bool IsSqlServer(int dbms) {
    return dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE;
}

// The first value of a one-row manual select.
String FirstValue(VSQLDatabaseProxy& proxy, const String& text) {
    VSQLRowSet rows;
    proxy.SelectManual(rows, text, 0, 1, {});
    if (rows.GetRowCount() == 0 || rows.GetRow(0).GetFieldCount() == 0)
        return String();
    return rows.GetRow(0).GetFieldAt(0).Format();
}

} // namespace

String& VSQLDatabaseProxy::GetDatabaseName(String& name) {
    name.Clear();
    if (IsSqlServer(GetDBMS()))
        name = FirstValue(*this,
                          u"select db_name(dbid) from master.dbo.sysprocesses where spid=@@SPID");
    return name;
}

String& VSQLDatabaseProxy::GetCompatibilityLevel(String& level) {
    level.Clear();
    if (!IsSqlServer(GetDBMS()))
        return level;
    String name;
    GetDatabaseName(name);
    String text(u"select convert(char(2),cmptlevel) from master.dbo.sysdatabases where name ='");
    text += name;
    text += u"'";
    level = FirstValue(*this, text);
    return level;
}

void VSQLDatabaseProxy::SetCompatibilityLevel(const String& level) {
    if (!IsSqlServer(GetDBMS()))
        return;
    String name;
    GetDatabaseName(name);
    String text(u"execute sp_dbcmptlevel '");
    text += name;
    text += u"', ";
    text += level;
    m_statement->Execute(text);
}

void VSQLDatabaseProxy::ExecuteMapped(const String& text) {
    try {
        m_statement->Execute(text);
    } catch (const VDSSoftException& failure) {
        if (failure.GetCode() != DS_INTEGRITY)
            throw;
        throw VSQLSoftException(SQL_ERROR_DELETE_REFUSED, failure.GetMessage().GetText());
    }
}

// --- Row operations ---

namespace {

// The datum's length after a read that reported `length`.
void SetFetchedLength(VSQLDatum& datum, int64_t length) {
    datum.SetLength(length == NULL_DATA ? -1
                                        : static_cast<int>(std::min<int64_t>(
                                              length < 0 ? datum.DataSize() : length, INT_MAX)));
}

} // namespace

void VSQLDatabaseProxy::FetchValue(VSQLDatum& datum, int column) {
    int64_t length = 0;
    m_statement->GetData(column, datum.GetType(), datum.GetValueAddress(), datum.BufferSize(),
                         &length);
    SetFetchedLength(datum, length);
}

VSQLDatabaseProxy::BoundRowValues::BoundRowValues(VSQLDatabaseProxy& proxy, const Row& shape)
    : m_proxy(proxy) {
    VDataSource::Stmt& statement = *proxy.m_statement;
    if (proxy.m_valuesBound || !statement.BindsBesideGetData())
        return;
    const size_t count = static_cast<size_t>(shape.GetFieldCount());
    // A column of no type has no buffer to bind: such a result is read column by column.
    for (size_t i = 0; i < count; ++i)
        if ((TypeWordOf(shape, i) & SQL_TYPE_MASK) == TYPE_UNKNOWN)
            return;
    if (proxy.m_rowFields.size() < count)
        proxy.m_rowFields.resize(count);
    proxy.m_rowLengths.assign(count, 0);
    // Texts too, where the driver reads a bound column again: one that outgrew its buffer
    // is then read whole with GetData.
    const bool texts = statement.GetsDataOfBound();
    proxy.m_textBound.assign(count, 0);
    if (texts && proxy.m_textBinds.size() < count)
        proxy.m_textBinds.resize(count);
    try {
        for (size_t i = 0; i < count; ++i) {
            const int typeWord = TypeWordOf(shape, i);
            if (IsTextDatumType(typeWord & SQL_TYPE_MASK)) {
                if (!texts)
                    continue;
                // The buffer is kept from select to select, as large as FetchTextStart's.
                std::vector<char16_t>& buffer = proxy.m_textBinds[i];
                const unsigned int chars = VSQLDatum::FetchBufferChars(typeWord);
                buffer.resize(size_t(chars) + 1);
                statement.Bind(static_cast<int>(i) + 1, typeWord & SQL_TYPE_MASK, buffer.data(),
                               int64_t(2) * (chars + 1), &proxy.m_rowLengths[i]);
                proxy.m_textBound[i] = 1;
                continue;
            }
            VSQLDatum& field = proxy.m_rowFields[i];
            if (field.GetTypeWord() != typeWord)
                field = VSQLDatum::VSQLDatumOfType(typeWord);
            // Zeroed as a read per column leaves it before the driver writes.
            void* buffer = field.GetValueAddress();
            std::memset(buffer, 0, static_cast<size_t>(field.BufferSize()));
            statement.Bind(static_cast<int>(i) + 1, field.GetType(), buffer, field.BufferSize(),
                           &proxy.m_rowLengths[i]);
        }
    } catch (...) {
        statement.Unbind();
        throw;
    }
    proxy.m_valuesBound = m_bound = true;
}

VSQLDatabaseProxy::BoundRowValues::~BoundRowValues() {
    if (!m_bound)
        return;
    // Before the datums can go or the statement run another text.
    m_proxy.m_valuesBound = false;
    try {
        m_proxy.m_statement->Unbind();
    } catch (...) {
    }
}

// Texts are read into one buffer kept for every row and column, of the size a datum's own
// fetch buffer has, and stored at their exact size from there.
const char16_t* VSQLDatabaseProxy::FetchTextStart(int column, int type, int64_t& length) {
    const unsigned int chars = VSQLDatum::FetchBufferChars(type);
    const int dataSize = static_cast<int>(2 * chars);
    if (m_fetchText.size() < size_t(chars) + 1)
        m_fetchText.resize(size_t(chars) + 1);
    char16_t* buffer = m_fetchText.data();
    length = 0;
    m_statement->GetData(column, type, buffer, dataSize + 2, &length);
    if (length == NULL_DATA)
        return nullptr;
    buffer[length < 0 || length > dataSize ? chars : size_t(length) / 2] = 0;
    return buffer;
}

const char16_t* VSQLDatabaseProxy::BoundText(size_t field, int type, int64_t& length) {
    length = m_rowLengths[field];
    if (length == NULL_DATA)
        return nullptr;
    const unsigned int chars = VSQLDatum::FetchBufferChars(type);
    if (length == NO_TOTAL || length > int64_t(2) * chars) {
        // Cut short in its buffer: read whole, as an unbound text is.
        return FetchTextStart(static_cast<int>(field) + 1, type, length);
    }
    char16_t* buffer = m_textBinds[field].data();
    buffer[length < 0 ? 0 : size_t(length) / 2] = 0;
    return buffer;
}

void VSQLDatabaseProxy::FetchTextRest(VSQLDatum& datum, int column, int64_t length) {
    VDataSource::Stmt& statement = *m_statement;
    const int type = datum.GetType();
    const int dataSize = static_cast<int>(2 * VSQLDatum::FetchBufferChars(type));
    if (length > dataSize) {
        // The driver returns the rest whole on the second read.
        const int64_t restBytes = length - dataSize;
        String rest;
        char16_t* restBuffer = rest.GetBufferSetLength(static_cast<unsigned int>(restBytes / 2));
        int64_t scratch = 0;
        statement.GetData(column, type, restBuffer, restBytes + 2, &scratch);
        rest.ReleaseBuffer();
        datum.AppendText(rest);
    } else if (length == NO_TOTAL) {
        // A driver that cannot tell the length: read pieces until one fits.
        for (;;) {
            String piece;
            char16_t* pieceBuffer = piece.GetBufferSetLength(4096);
            int64_t pieceLength = NULL_DATA;
            statement.GetData(column, type, pieceBuffer, 4097 * 2, &pieceLength);
            piece.ReleaseBuffer();
            if (pieceLength == NULL_DATA)
                break;
            datum.AppendText(piece);
            if (pieceLength != NO_TOTAL && pieceLength <= 4096 * 2)
                break;
        }
    }
}

void VSQLDatabaseProxy::FetchRow(Row& row) {
    for (int i = 0; i < row.GetFieldCount(); ++i) {
        VSQLDatum& datum = row.GetFieldAt(i);
        const int type = datum.GetType();
        const int column = i + 1;
        if (!IsTextDatumType(type)) {
            FetchValue(datum, column);
            continue;
        }
        int64_t length = 0;
        const char16_t* text = FetchTextStart(column, type, length);
        if (text == nullptr) {
            // A null text holds the empty text, as a freshly typed one does.
            if (*static_cast<const char16_t*>(datum.GetRawValue().AsPointer()) != 0)
                datum.SetValue(u"");
            datum.SetLength(-1);
            continue;
        }
        datum.SetValue(text);
        FetchTextRest(datum, column, length);
    }
}

// The row's datums and the texts that fit their fetch buffer (the usual case) go into one
// block with the row itself, the text datums borrowing their characters from it: one
// allocation per row. The columns are read first, as the block's size depends on the texts; values
// are read into datums kept from row to row (each read clears the value's storage first, so a kept
// datum reads as a fresh one would).
int VSQLDatabaseProxy::FetchNewRow(RowSet& rows, const Row& shape) {
    const size_t count = static_cast<size_t>(shape.GetFieldCount());
    // Bound datums must not move: the bound result has the shape's columns.
    if (m_valuesBound && count != m_rowLengths.size())
        Vantrel::ThrowNeverHere();
    if (m_rowFields.size() < count)
        m_rowFields.resize(count);
    m_rowFetched.resize(count);
    m_rowText.clear();
    m_rowTexts.clear();
    for (size_t i = 0; i < count; ++i) {
        const int typeWord = TypeWordOf(shape, i);
        const int type = typeWord & SQL_TYPE_MASK;
        const int column = static_cast<int>(i) + 1;
        VSQLDatum& field = m_rowFields[i];
        if (!IsTextDatumType(type)) {
            if (m_valuesBound) {
                // The fetch wrote the value into the datum.
                SetFetchedLength(field, m_rowLengths[i]);
            } else {
                if (field.GetTypeWord() != typeWord)
                    field = VSQLDatum::VSQLDatumOfType(typeWord);
                FetchValue(field, column);
            }
            m_rowFetched[i] = Fetched::VALUE;
            continue;
        }
        int64_t length = 0;
        const char16_t* text = m_valuesBound && m_textBound[i]
                                   ? BoundText(i, type, length)
                                   : FetchTextStart(column, type, length);
        if (text == nullptr) {
            m_rowFetched[i] = Fetched::NULL_TEXT;
            continue;
        }
        if (length == NO_TOTAL || length > int64_t(2) * VSQLDatum::FetchBufferChars(type)) {
            // Longer than the buffer: read the rest into the datum's own storage.
            field = VSQLDatum::VSQLDatumOfText(typeWord, text);
            FetchTextRest(field, column, length);
            m_rowFetched[i] = Fetched::LONG_TEXT;
            continue;
        }
        // Cut at the first zero, as a copy of the text would be.
        const size_t chars = std::char_traits<char16_t>::length(text);
        const size_t offset = m_rowText.size();
        m_rowText.insert(m_rowText.end(), text, text + chars + 1);
        m_rowTexts.push_back(RowText{static_cast<int>(i), static_cast<uint32_t>(offset),
                                     static_cast<uint32_t>(chars)});
        m_rowFetched[i] = Fetched::TEXT;
    }

    RowFields fields = Row::NewBlockFields(count, m_rowText.size());
    char16_t* texts = fields.Texts();
    if (!m_rowText.empty())
        std::memcpy(texts, m_rowText.data(), m_rowText.size() * sizeof(char16_t));
    const RowText* rowText = m_rowTexts.data();
    for (size_t i = 0; i < count; ++i) {
        switch (m_rowFetched[i]) {
        case Fetched::VALUE:
            fields.Emplace(static_cast<const VSQLDatum&>(m_rowFields[i]));
            // A bound value starts the next fetch zeroed, as a read per column does.
            if (m_valuesBound)
                std::memset(m_rowFields[i].GetValueAddress(), 0,
                            static_cast<size_t>(m_rowFields[i].BufferSize()));
            break;
        case Fetched::LONG_TEXT:
            fields.Emplace(std::move(m_rowFields[i]));
            break;
        case Fetched::NULL_TEXT:
            // A null text holds the empty text, as a freshly typed one does.
            fields.Emplace(VSQLDatum::BorrowedText{TypeWordOf(shape, i), nullptr, 0});
            break;
        case Fetched::TEXT:
            fields.Emplace(VSQLDatum::BorrowedText{TypeWordOf(shape, i), texts + rowText->offset,
                                                   rowText->length});
            ++rowText;
            break;
        }
    }
    return rows.AddFetchedRow(std::move(fields));
}

void VSQLDatabaseProxy::AbandonCursor() {
    try {
        m_statement->CloseCursor();
    } catch (...) {
    }
    try {
        m_statement->Cancel();
    } catch (...) {
    }
}

bool VSQLDatabaseProxy::OwnsRowSet(RowSet& rows) {
    ISQLCatalog* catalog = rows.GetCatalog();
    return catalog != nullptr && catalog == GetCatalog();
}

bool VSQLDatabaseProxy::IsPartial(const RowSet& rows) {
    const ISQLRowDefinition* full = rows.GetFullDefinition();
    const ISQLRowDefinition* definition = rows.GetRowDefinition();
    return full != nullptr && definition != nullptr &&
           definition->GetFieldCount() < full->GetFieldCount();
}

VSQLRowSet& VSQLDatabaseProxy::ConceptRowSet(RowSet& rows) {
    auto* conceptRows = dynamic_cast<VSQLRowSet*>(&rows);
    if (conceptRows == nullptr)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    return *conceptRows;
}
