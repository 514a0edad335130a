// A row set over two row sets' tables joined by INNER JOIN or LEFT JOIN. It reads only: every
// write fails with VSQLHardException 263. Its two row sets are kept alive by shared pointers;
// since each is named by its own table name, joins nest.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowDefinition.h"
#include "data/VSQLRowSet.h"

#include <memory>

class VSQLJoinRowSet : public VSQLRowSetBase {
public:
    // Takes the first row set's database, copies the ON condition and builds the full
    // definition (both row sets' full definitions, first then second) and the selected one
    // (both row definitions). The join text names the second row set's table first.
    VSQLJoinRowSet(const Vantrel::String& joinType, std::shared_ptr<RowSet> first,
                   std::shared_ptr<RowSet> second, const VSQLQuery& on);
    ~VSQLJoinRowSet() override;

    // Two partial row sets by name, joined with "INNER JOIN".
    static void MakeInnerJoin(std::shared_ptr<VSQLJoinRowSet>& join, ISQLDatabase* database,
                              const char16_t* firstTable, const VSQLFieldList& firstFields,
                              const char16_t* secondTable, const VSQLFieldList& secondFields,
                              const VSQLQuery& on);
    // A partial row set on the named table in the source's database, joined with
    // "LEFT JOIN", the new row set first and the source second, so the source's table is the
    // preserved side. The source must be bound to a table and have a database, else
    // VSQLHardException 253 "Source table must be associated when creating a VSQLJoinRowSet".
    static void MakeLeftJoin(std::shared_ptr<VSQLJoinRowSet>& join, const char16_t* table,
                             const VSQLFieldList& fields, const std::shared_ptr<VSQLRowSet>& source,
                             const VSQLQuery& on);

    // --- RowSet ---
    int GetTableKind() const override { return SQL_KIND_JOIN; }
    bool IsAssociated() const override { return true; }
    // "(<second> <join type> <first> ON (<ON condition's WHERE text>))"; the WHERE text is the
    // database's dialect's, against the full definition.
    void GetTableName(Vantrel::String& name) const override;
    const VSQLTable* GetTable() const override { return nullptr; }
    const ISQLRowDefinition* GetFullDefinition() const override { return &m_full; }
    const ISQLRowDefinition* GetRowDefinition() const override { return &m_selected; }
    const VSQLParameterList& GetParameters() const override;
    const VSQLDependentList& GetDependents() const override;
    void Insert(int reload = 0) override;
    void Update() override;
    void Delete() override;
    void DeleteWhere(const VSQLQuery& condition) override;

    const std::shared_ptr<RowSet>& GetFirst() const { return m_first; }
    const std::shared_ptr<RowSet>& GetSecond() const { return m_second; }
    const VSQLQuery& GetOnCondition() const { return m_on; }
    const Vantrel::String& GetJoinType() const { return m_joinType; }

private:
    std::shared_ptr<RowSet> m_first;
    std::shared_ptr<RowSet> m_second;
    VSQLQuery m_on;
    VSQLJoinRowDefinition m_full;
    VSQLJoinRowDefinition m_selected;
    Vantrel::String m_joinType;
};

using VSQLJoinRowSetPtr = std::shared_ptr<VSQLJoinRowSet>;
