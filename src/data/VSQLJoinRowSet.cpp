// Join row sets: the join text, the two definitions, and the refused writes.
#include "data/VSQLJoinRowSet.h"

#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLTable.h"

using Vantrel::String;

namespace {

const ISQLRowDefinition& Required(const ISQLRowDefinition* definition) {
    if (definition == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"VSQLJoinRowSet: a joined row set is not associated");
    return *definition;
}

RowSet& Present(const std::shared_ptr<RowSet>& rows) {
    if (!rows)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"VSQLJoinRowSet: a joined row set is not associated");
    return *rows;
}

} // namespace

VSQLJoinRowSet::VSQLJoinRowSet(const String& joinType, std::shared_ptr<RowSet> first,
                               std::shared_ptr<RowSet> second, const VSQLQuery& on)
    : VSQLRowSetBase(Present(first).GetDatabase()), m_first(std::move(first)),
      m_second(std::move(second)), m_joinType(joinType) {
    RowSet& one = *m_first;
    RowSet& two = Present(m_second);
    m_on.Assign(on);
    m_full.AddDefinition(Required(one.GetFullDefinition()));
    m_full.AddDefinition(Required(two.GetFullDefinition()));
    m_selected.AddDefinition(Required(one.GetRowDefinition()));
    m_selected.AddDefinition(Required(two.GetRowDefinition()));
}

VSQLJoinRowSet::~VSQLJoinRowSet() = default;

void VSQLJoinRowSet::MakeInnerJoin(std::shared_ptr<VSQLJoinRowSet>& join, ISQLDatabase* database,
                                   const char16_t* firstTable, const VSQLFieldList& firstFields,
                                   const char16_t* secondTable, const VSQLFieldList& secondFields,
                                   const VSQLQuery& on) {
    auto first = std::make_shared<VSQLRowSet>(database, firstTable, firstFields);
    auto second = std::make_shared<VSQLRowSet>(database, secondTable, secondFields);
    join = std::make_shared<VSQLJoinRowSet>(String(u"INNER JOIN"), std::move(first),
                                            std::move(second), on);
}

void VSQLJoinRowSet::MakeLeftJoin(std::shared_ptr<VSQLJoinRowSet>& join, const char16_t* table,
                                  const VSQLFieldList& fields,
                                  const std::shared_ptr<VSQLRowSet>& source, const VSQLQuery& on) {
    if (!source || source->GetTable() == nullptr || source->GetDatabase() == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"Source table must be associated when creating a VSQLJoinRowSet");
    auto first = std::make_shared<VSQLRowSet>(source->GetDatabase(), table, fields);
    join = std::make_shared<VSQLJoinRowSet>(String(u"LEFT JOIN"), std::move(first), source, on);
}

void VSQLJoinRowSet::GetTableName(String& name) const {
    String first;
    String second;
    m_first->GetTableName(first);
    m_second->GetTableName(second);
    ISQLDatabase* database = GetDatabase();
    if (database == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_CONNECTED,
                                u"VSQLJoinRowSet::GetTableName: no database");
    const String on = database->GetDialect().WhereText(GetCatalog(), m_on, m_full);
    name = Vantrel::FormatString(u"(%s %s %s ON (%s))", second, m_joinType, first, on);
}

const VSQLParameterList& VSQLJoinRowSet::GetParameters() const {
    static const VSQLParameterList none;
    return none;
}

const VSQLDependentList& VSQLJoinRowSet::GetDependents() const {
    static const VSQLDependentList none;
    return none;
}

void VSQLJoinRowSet::Insert(int) {
    throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                            u"INSERT operation not permitted on a JOIN query");
}

void VSQLJoinRowSet::Update() {
    throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                            u"UPDATE operation not permitted on a JOIN query");
}

void VSQLJoinRowSet::Delete() {
    throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                            u"DELETE operation not permitted on a JOIN query");
}

void VSQLJoinRowSet::DeleteWhere(const VSQLQuery&) {
    throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                            u"DELETE operation not permitted on a JOIN query");
}
