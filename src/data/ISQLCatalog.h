// The table catalogue of one database as the data layer reads it: one VSQLTable per catalogue
// entry, found by position (its catalogue index) or by internal name (case ignored). The
// database object implements it; its tables never change once attached.
#pragma once

#include "base/StringT.h"

class VSQLTable;

class ISQLCatalog {
public:
    virtual ~ISQLCatalog() = default;

    virtual unsigned int TableCount() const = 0;
    // By internal name: FindTable, then GetTable by index (so a missing name fails as there).
    virtual const VSQLTable* GetTable(const char16_t* name) const = 0;
    virtual VSQLTable* GetTable(const char16_t* name) = 0;
    // By catalogue index.
    virtual const VSQLTable* GetTable(int index) const = 0;
    virtual VSQLTable* GetTable(int index) = 0;
    virtual void GetTableName(Vantrel::String& name, int index) const = 0;
    // The table's catalogue index.
    virtual int TableIndex(const VSQLTable* table) const = 0;
    // The catalogue index of the name; VSQLHardException 254 "Table [%s] is not described."
    // when the catalogue lacks it.
    virtual int FindTable(const char16_t* name) const = 0;
    // The catalogue index of the name, or -1.
    virtual int FindTableIfAny(const char16_t* name) const = 0;
};
