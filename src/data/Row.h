// One row of a row set: one VSQLDatum per field of the row set's row definition, in field
// order. The row set gives the row its definition (names, columns, types, key flags); the row
// does not own it. A row made on a row set without a definition (a manual select) has no
// names: its types are its datums' types, nothing is primary and lookups by name find nothing.
#pragma once

#include "base/StringT.h"
#include "data/RowFields.h"
#include "data/VSQLDatum.h"

#include <span>

class RowSet;
class ISQLRowDefinition;
class VSQLQuery;

class Row {
public:
    // A row on the row set's current row definition: one null datum per field, typed with the
    // field's type word (type and nullable flag).
    explicit Row(const RowSet& rowSet);
    // Same row set and length; each datum a copy of the other's (taking its type).
    Row(const Row& other);
    // A copy of the other's datums that belongs to the given row set.
    Row(const Row& other, const RowSet& rowSet);
    // The other's datums, taken over and left as a copy would leave them (see
    // VSQLDatum::SettleAsCopy); the other row is left without fields. The datums of a row made
    // in its own block (NewInBlock) are copied instead, as the block goes with that row.
    Row(Row&& other, const RowSet& rowSet);
    // A row of the row set holding the datums (a fetch builds them in place, its text datums
    // borrowing their characters from the block's room; see VSQLDatum::BorrowedText).
    Row(const RowSet& rowSet, RowFields&& fields);
    // Assign.
    Row& operator=(const Row& other) {
        Assign(other);
        return *this;
    }
    virtual ~Row();

    // Room for a fetched row: count datums, textChars characters and the row object in front
    // of them (see NewInBlock).
    static RowFields NewBlockFields(size_t count, size_t textChars);
    // A row of the row set made in the front room of its fields' block (from NewBlockFields),
    // holding the fields; Destroy ends it.
    static Row* NewInBlock(const RowSet& rowSet, RowFields&& fields);
    // Ends a row made by new or by NewInBlock.
    static void Destroy(Row* row);

    // A row with one null datum of each listed type code (manual selects).
    static Row RowFromTypes(const RowSet& rowSet, std::span<const int> types);

    // Nothing when it is this row; otherwise this row's datums, at this row's length, are
    // assigned from the other's at the same positions (VSQLDatum::operator=). The other row
    // must have at least as many fields; VSQLHardException 273 otherwise.
    void Assign(const Row& other);

    const RowSet& GetRowSet() const { return *m_rowSet; }
    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    // The datum at position (not bounds-tested; position < GetFieldCount()).
    VSQLDatum& GetFieldAt(int position) { return m_fields[static_cast<size_t>(position)]; }
    const VSQLDatum& GetFieldAt(int position) const {
        return m_fields[static_cast<size_t>(position)];
    }
    // The datum of the named field; VSQLHardException 255 when the definition lacks it.
    VSQLDatum& GetField(const char16_t* name);
    const VSQLDatum& GetField(const char16_t* name) const;
    VSQLDatum& GetField(const Vantrel::String& name) { return GetField(name.GetText()); }
    const VSQLDatum& GetField(const Vantrel::String& name) const {
        return GetField(name.GetText());
    }
    // The whole datum array (for the delete rules and the drivers).
    VSQLDatum* GetFields() { return m_fields.data(); }
    const VSQLDatum* GetFields() const { return m_fields.data(); }

    // Forwarded to the row set's row definition.
    void GetFieldName(Vantrel::String& name, int position) const;
    void GetColumnName(Vantrel::String& column, int position) const;
    int GetFieldIndex(const char16_t* name) const;
    int FindFieldIndex(const char16_t* name) const;
    int GetFieldType(int position) const;
    bool IsPrimary(int position) const;

    // Applies the table's delete rules to this row through the row set's database: cascading
    // rules delete the referencing rows, refusing ones fail with VSQLSoftException 208.
    void CheckDependents() const;

    // The condition that selects the rows following this one in key order, over the leading
    // primary fields: for keys A, B with values a, b, A > a OR (A = a AND B > b). A definition
    // without a leading primary field: VSQLHardException 253; a null key value: 252.
    VSQLQuery GetAfterKeyCondition() const;

private:
    struct TypesTag {};
    // A block of copies of the fields' datums (each a non-rigid copy, see VSQLDatum).
    static RowFields CopyOf(const RowFields& fields);
    Row(TypesTag, const RowSet& rowSet, std::span<const int> types);
    const ISQLRowDefinition* Definition() const;

    RowFields m_fields;
    const RowSet* m_rowSet;
    bool m_inBlock = false; // made by NewInBlock
};
