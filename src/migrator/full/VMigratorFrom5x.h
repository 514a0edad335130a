// The full migrator of sources from release 5.1 on: copies every table the source's catalogue
// describes into the same table of a freshly created destination, page by page with every key
// kept, with the destination's triggers, foreign keys and indexes off meanwhile; the statements
// that switch them come from the destination's own create script.
#pragma once

#include "base/StringT.h"
#include "migrator/engine/VMigratorBase.h"

#include <map>
#include <utility>
#include <vector>

class VSQLQuery;
class VSQLRowSet;
class VSQLSortOrder;

class VMigratorFrom5x : public VMigratorBase {
public:
    VMigratorFrom5x(VModuleHandle module, VLogger* log);
    ~VMigratorFrom5x() override;
    static VMigratorBase* Create(VModuleHandle module, VLogger* log);

    void Run() override;
    void CheckSource() override;
    // The rows of every table of the source catalogue.
    int GetProgressTotal() override { return CountRecords(); }
    virtual int CountRecords();
    virtual void BeginRun() {}
    virtual void EndRun() {}

    int CopyAllTables(ISQLDatabase& source, ISQLDatabase& destination);
    // SQLite keeps any text in a date or time column, which the reading would turn into no
    // value: such a row is reported as dropped (which ends the move) before anything is written.
    void RefuseUnreadableDates(ISQLDatabase& source);
    void BeginTableCopy(ISQLDatabase& destination, const Vantrel::String& table);
    void CopyTableRows(ISQLDatabase& source, ISQLDatabase& destination,
                       const Vantrel::String& table, const VSQLQuery* condition,
                       const VSQLSortOrder* order);
    void EndTableCopy(ISQLDatabase& destination, const Vantrel::String& table);

    static bool HasSequenceColumn(ISQLDatabase& database, const Vantrel::String& table);

    // The statements of the destination's create script (VMigratorFrom5xScripts.cpp).
    void PrepareScripts();
    void DisableTriggers(ISQLDatabase& destination, const Vantrel::String& table);
    void EnableTriggers(ISQLDatabase& destination, const Vantrel::String& table);
    void DisableForeignKeys(ISQLDatabase& destination, const Vantrel::String& table);
    void EnableForeignKeys(ISQLDatabase& destination, const Vantrel::String& table);
    void DropIndexes(ISQLDatabase& destination);
    void RebuildIndexes(ISQLDatabase& destination);

    const std::vector<Vantrel::String>& GetForeignKeyStatements() const { return m_foreignKeys; }
    const std::vector<Vantrel::String>& GetForeignKeyDropStatements() const {
        return m_foreignKeyDrops;
    }
    const std::vector<Vantrel::String>& GetIndexStatements() const { return m_indexes; }
    const std::vector<Vantrel::String>& GetIndexDropStatements() const { return m_indexDrops; }

    // Splits the script text into the four lists for the product (VSQLDBMS).
    void ClassifyScript(const Vantrel::String& text, int dbms);

private:
    // Calls the switch once per table of the destination catalogue when table is empty, else
    // only for a described table.
    template <typename Switch>
    void ForTables(ISQLDatabase& destination, const Vantrel::String& table, Switch perTable);
    void SwitchForeignKeys(ISQLDatabase& destination, const Vantrel::String& table, bool enable);
    void RunSelectedStatements(ISQLDatabase& destination, const Vantrel::String& query);
    int DestinationDBMS();
    // PostgreSQL: the columns and types of every table of the destination, by lower-case
    // names; the types of a row set's fields in its order (empty when one is missing).
    void LoadColumnTypes(ISQLDatabase& destination);
    // PostgreSQL: drops the table's primary key; the statements that add it again.
    static std::vector<Vantrel::String> DropPrimaryKey(ISQLDatabase& destination,
                                                       const Vantrel::String& table);
    std::vector<Vantrel::String> ColumnTypes(const VSQLRowSet& rows) const;

    std::vector<Vantrel::String> m_foreignKeys;
    std::vector<Vantrel::String> m_foreignKeyDrops;
    std::vector<Vantrel::String> m_indexes;
    std::vector<Vantrel::String> m_indexDrops;
    std::map<Vantrel::String, std::vector<std::pair<Vantrel::String, Vantrel::String>>>
        m_columnTypes;
    // The table being copied is large: its pages go over a second connection too.
    bool m_parallelCopy = false;
};

// A destination counts as empty with at most the two built-in users and no timesheet entry: the
// test of the old releases' migrators, which write their defaults before it.
bool IsDestinationEmpty(ISQLDatabase& destination);
// Whether no table of the destination's catalogue holds more rows than a new company's initial
// rows: the test made before anything is written.
bool HoldsOnlyInitialRows(ISQLDatabase& destination);
