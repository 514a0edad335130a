// Row definitions over other definitions: a partial selection of one table's fields, each
// optionally under an aggregate (VSQLRowDefinition), and the fields of several definitions side
// by side for a join (VSQLJoinRowDefinition). Each belongs to one row set and is rebuilt when
// that row set is bound anew; the tables they read are shared read-only.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"
#include "data/ISQLRowDefinition.h"
#include "data/VSQLFieldList.h"

#include <vector>

class VSQLTable;

class VSQLRowDefinition : public ISQLRowDefinition {
public:
    // Empty, without a table.
    VSQLRowDefinition();
    VSQLRowDefinition(const VSQLRowDefinition&) = delete;
    VSQLRowDefinition& operator=(const VSQLRowDefinition&) = delete;
    ~VSQLRowDefinition() override;

    // Rebuilds the definition over the table's fields named in the list (a copy of the list
    // is kept). A name the table lacks: 255 from the table; an aggregate that does not take
    // the field's type: VSQLHardException 263 "Aggregate function and field type mismatch".
    // On failure the definition is left without a table.
    void SetFields(const VSQLTable* table, const VSQLFieldList& fields);
    bool HasTable() const { return m_table != nullptr; }
    const VSQLTable* GetTable() const { return m_table; }
    const VSQLFieldList& GetFieldList() const { return m_fields; }
    // The table position of a definition position (255 when it has none), and the first
    // definition position that reads a table position (-1 when none does).
    int GetTablePosition(int position) const;
    int GetDefinitionPosition(int tablePosition) const;

    // ISQLRowDefinition. A position without a table field: 255 "Row definition does not
    // contain field Id [%d]".
    int GetFieldCount() const override;
    void GetFieldName(Vantrel::String& name, int position) const override;
    void GetColumnName(Vantrel::String& column, int position) const override;
    void GetQualifiedName(Vantrel::String& name, int position) const override;
    // 255 "Row definition does not contain field [%s.%s]" (table's internal name, name).
    int GetFieldIndex(const char16_t* name) const override;
    int FindFieldIndex(const char16_t* name) const override;
    int GetFieldType(int position) const override;
    int GetFieldSize(int position) const override;
    bool IsPrimary(int position) const override;
    bool HasAggregates() const override { return m_hasAggregates; }
    bool IsAggregate(int position) const override;
    int GetAggregate(int position) const override;
    const Vantrel::String& GetGroupByList() const override { return m_groupBy; }
    const Vantrel::String& GetSelectList() const override { return m_selectList; }
    void GetSelectExpression(Vantrel::String& expression, int position, bool plain) const override;

private:
    void Reset();

    VSQLFieldList m_fields;
    std::vector<int> m_tableToDefinition;
    std::vector<int> m_definitionToTable;
    const VSQLTable* m_table = nullptr;
    Vantrel::String m_selectList;
    Vantrel::String m_groupBy;
    bool m_hasAggregates = false;
};

class VSQLJoinRowDefinition : public ISQLRowDefinition {
public:
    VSQLJoinRowDefinition();
    VSQLJoinRowDefinition(const VSQLJoinRowDefinition&) = delete;
    VSQLJoinRowDefinition& operator=(const VSQLJoinRowDefinition&) = delete;
    ~VSQLJoinRowDefinition() override;

    // Appends copies of every field of a table or partial definition (name, column,
    // qualified name, type, size, primary flag, aggregate) and rebuilds the select list and
    // GROUP BY text over all fields so far. Returns the new field count.
    int AddDefinition(const ISQLRowDefinition& definition);
    // Forgets every field.
    void Clear();
    const VSQLFieldList& GetFieldList() const { return m_fields; }

    // ISQLRowDefinition. Positions outside 0 to count - 1: ERROR_OUTOFRANGE. Names are found
    // first by qualified name ("Login.Id"), then by plain field name, which must not be
    // ambiguous: 255 "Ambiguous field name.  Did you mean [%s] or [%s]?" from GetFieldIndex,
    // -1 from FindFieldIndex; a missing name: 255 "Row definition does not contain field
    // [%s]".
    int GetFieldCount() const override;
    void GetFieldName(Vantrel::String& name, int position) const override;
    void GetColumnName(Vantrel::String& column, int position) const override;
    void GetQualifiedName(Vantrel::String& name, int position) const override;
    int GetFieldIndex(const char16_t* name) const override;
    int FindFieldIndex(const char16_t* name) const override;
    int GetFieldType(int position) const override;
    int GetFieldSize(int position) const override;
    bool IsPrimary(int position) const override;
    bool HasAggregates() const override { return m_hasAggregates; }
    bool IsAggregate(int position) const override;
    int GetAggregate(int position) const override;
    const Vantrel::String& GetGroupByList() const override { return m_groupBy; }
    const Vantrel::String& GetSelectList() const override { return m_selectList; }
    void GetSelectExpression(Vantrel::String& expression, int position, bool plain) const override;

private:
    struct Field;
    const Field& At(int position) const;
    // The position of the name, -1 when missing; ambiguous gets the two positions.
    int Lookup(const char16_t* name, int& first, int& second) const;

    VSQLFieldList m_fields;
    std::vector<Field> m_columns;
    Vantrel::String m_selectList;
    Vantrel::String m_groupBy;
    bool m_hasAggregates = false;
};
