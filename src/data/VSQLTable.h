// The full definition of one catalogue entry (table, view, procview or computed concept), with
// its parameter list, its delete rules and the value list that carries parameter values.
//
// A VSQLTable is built once by its database from a catalogue entry (SetDefinition) and then
// only read, by every thread at once. It keeps the entry and reads the field records from it
// on every call, so sizes that a schema check writes into the records are seen at once.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"
#include "data/ISQLRowDefinition.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

struct VSQLCatalogEntry;
class ISQLCatalog;
class VSQLTable;

// Parameter values of a procview or computed entry, in parameter order. A counted handle:
// copies share the list.
class VSQLValueList {
public:
    // A new handle to a new empty list.
    VSQLValueList();
    VSQLValueList(const VSQLValueList& other) = default;
    VSQLValueList& operator=(const VSQLValueList& other) = default;
    ~VSQLValueList();

    int GetCount() const;
    // The value at position; Vantrel::Exception ERROR_OUTOFRANGE outside 0 to count - 1.
    const VSQLDatum& GetAt(int position) const;
    VSQLDatum& GetAt(int position);
    // Appends a copy of the datum.
    void Add(const VSQLDatum& value);
    void Clear();

private:
    VCountedPtr<VSQLDatumList> m_list;
};

// A table's parameters: the parameter records of a procview or concept; none for tables and
// views.
class VSQLParameterList {
public:
    VSQLParameterList() = default;
    // Takes the entry's parameter records (kinds 2 and 3 only).
    void SetEntry(const VSQLCatalogEntry* entry);

    int GetCount() const { return m_count; }
    // The position of the named parameter (case ignored), or -1; when required, a missing
    // name is VSQLHardException 256 "Table [%s] does not contain parameter [%s]".
    int FindParameter(const char16_t* name, bool required) const;
    // The record fields by position (ERROR_OUTOFRANGE outside 0 to count - 1).
    const char16_t* GetParameterName(int position) const;
    const char16_t* GetParameterColumn(int position) const;
    int GetParameterType(int position) const;
    // The parameter columns in order, each as its 16-bit characters and a zero character,
    // the whole ended by one more zero byte.
    VBuffer GetParameterColumns() const;
    // One value per parameter, in order: the value that the condition gives the parameter's
    // name through an equality term (field = value or value = field, under ANDs), else a null
    // of the parameter's type. An empty condition gives only nulls. A term other than
    // equality, IS NULL and AND: VSQLHardException 257 "ill-formed query"; an operator
    // without its operands: ERROR_OUTOFRANGE.
    VSQLValueList GetParameterValues(const VSQLQuery& condition) const;

private:
    const VSQLCatalogEntry* m_entry = nullptr;
    int m_count = 0;
};

// What a delete rule needs of the database that deletes a row: the referencing table by its
// catalogue index, and deleting or finding the rows that match a condition there. The
// database interface answers it; tests give a fake.
class ISQLDependentTarget {
public:
    virtual ~ISQLDependentTarget();
    virtual const VSQLTable* GetDependentTable(int catalogueIndex) = 0;
    virtual void DeleteDependents(const VSQLTable& table, const VSQLQuery& condition) = 0;
    virtual bool HasDependents(const VSQLTable& table, const VSQLQuery& condition) = 0;
};

// A table's delete rules: the dependent records of a table or view; none for the other kinds.
class VSQLDependentList {
public:
    static constexpr int MaxColumns = 4;

    VSQLDependentList() = default;
    // Takes the entry's dependent records (kinds 0 and 1 only).
    void SetEntry(const VSQLCatalogEntry* entry);

    int GetCount() const { return m_count; }
    // The record fields by position (ERROR_OUTOFRANGE outside 0 to count - 1).
    int GetTableId(int position) const;
    // VSQLDependentAction: refuse, or delete the referencing rows.
    int GetAction(int position) const;
    // The number of columns in use: up to the first empty or null slot.
    int GetColumnCount(int position) const;
    const char16_t* GetColumn(int position, int column) const;
    // The refusal message (empty when the record has none).
    const char16_t* GetMessage(int position) const;

    // The condition on the referencing table for the row being deleted: column k of the
    // record equals the row's field k (its key fields stand first), joined by AND.
    // ERROR_OUTOFRANGE when the row has fewer fields than the record has columns.
    VSQLQuery GetCondition(int position, const VSQLDatum* fields, int fieldCount) const;
    // Applies one rule to the row: cascade deletes the matching rows of the referencing table;
    // restrict fails with VSQLSoftException 208 and the record's message when one matches.
    void CheckDependent(ISQLDependentTarget& target, int position, const VSQLDatum* fields,
                        int fieldCount) const;
    // Applies every rule in order.
    void CheckRow(ISQLDependentTarget& target, const VSQLDatum* fields, int fieldCount) const;

private:
    const VSQLCatalogEntry* m_entry = nullptr;
    int m_count = 0;
};

class VSQLTable : public ISQLRowDefinition {
public:
    // An empty definition belonging to the database (not owned; may be null in tests).
    explicit VSQLTable(ISQLCatalog* database = nullptr);
    VSQLTable(const VSQLTable&) = delete;
    VSQLTable& operator=(const VSQLTable&) = delete;
    ~VSQLTable() override;

    // Checks and takes the entry (kept, not owned). A SEQUENCE field that is not the first
    // field or not primary: VSQLHardException 251 "Sequence must be the first field in table
    // [%s], and must be primary"; a nullable SEQUENCE, DATE_MIN or DATE_MAX field: 251
    // "Descriptor record '%s.%s' cannot allow nulls". Field ids that differ from their
    // positions make it return false with nothing but the field count built.
    bool SetDefinition(const VSQLCatalogEntry* entry);

    ISQLCatalog* GetDatabase() const { return m_database; }
    const VSQLCatalogEntry* GetEntry() const { return m_entry; }
    // The entry's kind (VSQLCatalogKind: table, view, procview, concept).
    int GetKind() const { return m_kind; }
    // The internal name, by which code and WHERE texts find the table.
    const Vantrel::String& GetName() const { return m_name; }
    // The name used in SQL text.
    const Vantrel::String& GetDatabaseName() const { return m_databaseName; }
    const VSQLParameterList& GetParameters() const { return m_parameters; }
    const VSQLDependentList& GetDependents() const { return m_dependents; }
    // The columns of all fields except a SEQUENCE, joined by ",".
    const Vantrel::String& GetInsertColumnList() const { return m_insertColumns; }

    // ISQLRowDefinition. Positions outside 0 to count - 1: ERROR_OUTOFRANGE.
    int GetFieldCount() const override { return m_fieldCount; }
    void GetFieldName(Vantrel::String& name, int position) const override;
    void GetColumnName(Vantrel::String& column, int position) const override;
    void GetQualifiedName(Vantrel::String& name, int position) const override;
    // 255 "Table [%s] does not contain field [%s]" (internal name, field name).
    int GetFieldIndex(const char16_t* name) const override;
    int FindFieldIndex(const char16_t* name) const override;
    int GetFieldType(int position) const override;
    int GetFieldSize(int position) const override;
    bool IsPrimary(int position) const override;
    bool HasAggregates() const override { return false; }
    bool IsAggregate(int) const override { return false; }
    int GetAggregate(int) const override { return AGGREGATE_NONE; }
    const Vantrel::String& GetGroupByList() const override { return m_groupBy; }
    const Vantrel::String& GetSelectList() const override { return m_selectList; }
    void GetSelectExpression(Vantrel::String& expression, int position, bool plain) const override;

    // The field record's name and column without a copy.
    const char16_t* FieldNameText(int position) const;
    const char16_t* ColumnNameText(int position) const;

private:
    void CheckPosition(int position) const;

    // Field names compared as NamesEqual compares them: A-Z folded to a-z.
    struct FoldedHash {
        size_t operator()(std::u16string_view name) const;
    };
    struct FoldedEqual {
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };

    ISQLCatalog* m_database;
    const VSQLCatalogEntry* m_entry = nullptr;
    int m_kind = 0;
    Vantrel::String m_name;
    Vantrel::String m_databaseName;
    int m_fieldCount = 0;
    VSQLParameterList m_parameters;
    VSQLDependentList m_dependents;
    Vantrel::String m_selectList;
    Vantrel::String m_insertColumns;
    Vantrel::String m_groupBy; // always empty
    // The position of each field name (the first of two alike), looked up for every field of
    // every row read or written. The names are the entry's own texts.
    std::unordered_map<std::u16string_view, int, FoldedHash, FoldedEqual> m_positions;
};
