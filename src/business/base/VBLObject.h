// The base of the business objects stored one row per object in a table keyed by a sequence
// column "Id". It carries the load, save and delete convention once, so that an object of a
// later module states only its table, its defaults and its own values:
//
//     class VBLCalendar : public VBLObject {
//     public:
//         explicit VBLCalendar(ISQLDatabase* db) : VBLObject(description, db) {}
//         VBLCalendar(ISQLDatabase* db, const VSQLDatum& id) : VBLObject(description, db, id) {}
//         Vantrel::String GetName() { return Field(u"Name").ValueString(); }
//         void SetName(const char16_t* name) { SetField(u"Name",
//         VSQLChar::VSQLCharFromValue(name)); }
//     private:
//         static const VBLObjectDescription description; // {u"VBLCalendar", u"Calendar",
//                                                         //  u"Cannot delete a null Calendar.",
//                                                         //  true}
//     };
//
// Values may live in the object's row (Field, SetField) or in members of the object, copied
// from and to the row by the ReadRow and WriteRow hooks.
//
// Load is lazy: a null Id prepares a new row with the defaults (SetDefaults), a stored Id
// selects its row (600 "<Class>::Load - Record does not exist." when it is gone). Save loads,
// writes the values into the row, and when the object has changed inserts the row (reading
// the new key back) or updates it, then writes the object's parts (SaveParts), all in one
// VBLTransaction: when anything fails the database is left as it was and so is the object
// (Id, loaded and changed flags). A key that the database refuses becomes 601
// "<Class>::Save - Record already exists." for objects whose description says so. Delete
// refuses a null object with 602 and the description's text, deletes the dependent rows
// (DeleteDependents and the catalogue's delete rules) and the row, and makes the object new
// again without clearing its values.
//
// Business objects are counted per thread (VBLAllocation.h) through their operator new.
#pragma once

#include "base/StringT.h"
#include "business/base/VBLAllocation.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class ISQLDatabase;
class Row;

// Stores the value into the field, converted to the field's type (a null value makes it null).
void AssignConverted(VSQLDatum& field, const VSQLDatum& value);

// What the convention needs to know of one kind of object.
struct VBLObjectDescription {
    // The class named in messages, as "VBLCalendar".
    const char16_t* className;
    // The catalogue name of the table.
    const char16_t* table;
    // The text of the 602 refusal to delete a null object, as "Cannot delete a null Calendar.".
    const char16_t* deleteNullText;
    // A key refused by the database on save is 601 "Record already exists.".
    bool uniqueKeys;
    // The methods named in the 600 and 601 messages, where an object calls them otherwise.
    const char16_t* loadMethod = u"Load";
    const char16_t* saveMethod = u"Save";
};

class VBLObject {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    virtual ~VBLObject();

    // The Id is null while the object is not stored.
    bool IsNull() const { return m_id.IsNull(); }
    VSQLDatum GetId() const { return m_id; }
    ISQLDatabase* GetDatabase() const { return m_database; }
    bool IsLoaded() const { return m_loaded != 0; }
    bool IsDirty() const { return m_dirty != 0; }

    void Load();
    void Save();
    void Delete();
    // Forgets that the row was read, so that the next use reads it again; values already
    // set stay until then.
    void Invalidate() { m_loaded = m_dirty = 0; }

    // The object as it is now, as a function that puts it back (used by VBLTransaction).
    // Objects with flags of their own extend it.
    virtual std::function<void()> CaptureState();

protected:
    // A new object.
    VBLObject(const VBLObjectDescription& description, ISQLDatabase* database);
    // A stored object, loaded on first use.
    VBLObject(const VBLObjectDescription& description, ISQLDatabase* database, const VSQLDatum& id);
    // Copies the Id, the row and the flags.
    VBLObject(const VBLObject& other);
    VBLObject& operator=(const VBLObject& other);

    // --- Hooks ---
    // Fills a new row. The base gives every column that cannot be null a zero value (0, an
    // empty text, bit 0; open dates keep their bounds); objects set their own defaults after
    // calling it.
    virtual void SetDefaults(Row& row);
    // Copies the row, just read or prepared, into members.
    virtual void ReadRow(const Row& row);
    // Copies members into the row before a save.
    virtual void WriteRow(Row& row);
    // Sets the columns only a new row gets, just before it is inserted.
    virtual void PrepareInsert(Row& row);
    // Writes further rows after the object's own row, in the same transaction.
    virtual void SaveParts();
    // Deletes rows that depend on the object before its row, in the same transaction.
    virtual void DeleteDependents();
    // Writes the stored row back (Save's update and UpdateRow). The base writes every column;
    // objects whose row has columns that other requests change at the same time write the
    // others only.
    virtual void DoUpdate();
    // Writes the loaded row back as it is now (for objects that change their row after it
    // was inserted, inside the same save).
    void UpdateRow();
    // The object becomes new with the row it holds, so that saving it inserts a copy.
    void ForgetId();

    // --- For the object's getters and setters ---
    // The row (loaded first).
    Row& GetRow();
    // The named column of the row (loaded first).
    const VSQLDatum& Field(const char16_t* name);
    // Loads, stores the value into the named column (converted to its type) and marks the
    // object changed.
    void SetField(const char16_t* name, const VSQLDatum& value);
    void MarkDirty() { m_dirty = 1; }
    // Makes the object loaded, unchanged, with one new row for the caller to fill with values
    // it read elsewhere (a row of a list); the row's Id is the object's.
    Row& AdoptLoadedRow();
    // Throws VBLObjectSoftException with "<Class>::<method> - <text>".
    [[noreturn]] void Fail(uint16_t code, const char16_t* method, const char16_t* text) const;
    const VBLObjectDescription& GetDescription() const { return *m_description; }

private:
    // The Id into the object and its row.
    void SetId(const VSQLDatum& id);
    // The row set of the object's table, made on first use: most objects are built as members
    // of others and never read or written.
    VSQLRowSet& Rows();
    bool HasRow() const { return m_rows && m_rows->GetRowCount() > 0; }

    const VBLObjectDescription* m_description;
    ISQLDatabase* m_database;
    std::unique_ptr<VSQLRowSet> m_rows;
    VSQLDatum m_id;
    int m_loaded = 0;
    int m_dirty = 0;
};
