// The rows of the timesheet period definition tables, written one at a time: the system's
// (SystemRPType), a unit's (UnitRPType) and an employee type's (EmployeeTypeRPType). These
// tables have no Id; a row is keyed by its effective date and, below the system level, by its
// owner. The caller fills a new row's columns and saves it as a new row or over the stored one
// with its key; each save and each delete runs in one transaction (joining the
// caller's, when there is one).
#pragma once

#include "base/StringT.h"
#include "data/VSQLRowSet.h"

#include <string_view>

class ISQLDatabase;
class VFormatProvider;

struct VBLPeriodDefinitionTable {
    const char16_t* table;
    const char16_t* ownerColumn; // the key column besides EffectiveDate, or null
};

class VBLPeriodDefinitionWriter {
public:
    // The definition table of the name (compared ignoring case), or null.
    static const VBLPeriodDefinitionTable* FindTable(std::u16string_view name);

    // Deletes the rows of the list: conditions separated by '|', each comparing only the
    // table's key columns with values (joined by AND), read in the formats given. False, with
    // nothing deleted, when any condition is anything else.
    static bool Delete(ISQLDatabase* database, const VBLPeriodDefinitionTable& table,
                       const Vantrel::String& list, const VFormatProvider& formats);

    explicit VBLPeriodDefinitionWriter(ISQLDatabase* database);

    // A new row of the table.
    void StartNew(const VBLPeriodDefinitionTable& table);
    // Whether the caller fills the column of the held row's table (compared ignoring case): the
    // effective date, the owner, the period kind, its offset and correction type (StartNew
    // first).
    bool Writes(std::u16string_view column) const;
    // The held row's column for the caller to fill; VTsHardException 555 for any other.
    VSQLDatum& Column(std::u16string_view name);
    // Inserts the row (add) or writes it over the stored row with its key: false when the
    // database refuses it (a row with the key is already there, on an insert).
    bool Save(bool add);

private:
    ISQLDatabase* m_database;
    const VBLPeriodDefinitionTable* m_table = nullptr;
    VSQLRowSet m_rows;
};
