// One cell of a timesheet: what the user entered for one line on one day. A task cell holds
// hours, a comment, a start and end time and five user-defined values (entity TimesheetEntry);
// a time-off cell holds hours, a comment, five user-defined values and whether the user
// changed it by hand. Cells are made by their timesheet when a row is first indexed by a day
// column and live as long as the timesheet.
//
// Every setter of a stored value reports the old and the new value to the timesheet's change
// recorder of the cell before it assigns; a change marks the cell, its row and its column
// modified. Reads need the cell readable (619), writes writable (620); both flags start set.
#pragma once

#include "business/base/VBLDateRange.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

class VBLTimesheetRow;
class VBLTimesheetColumn;
class VBLTimesheetGrid;
class VBLTimesheetFieldValue;

// Field codes of a cell's recorded changes.
namespace VBLCellField {
constexpr int DURATION = 0;
constexpr int COMMENT = 1;
constexpr int USER_DEFINED = 2;
constexpr int START_TIME = 3;
constexpr int END_TIME = 4;
} // namespace VBLCellField

class VBLTimesheetCell {
public:
    static constexpr unsigned int userDefinedFieldCount = 5;

    VBLTimesheetCell(const VBLTimesheetCell&) = delete;
    virtual ~VBLTimesheetCell();

    // Hours and comment equal (the access flags are not compared); task cells compare their
    // times and user-defined values too. The comparison is the left cell's (Equals).
    bool operator==(const VBLTimesheetCell& other) const { return Equals(other); }
    bool operator!=(const VBLTimesheetCell& other) const { return !Equals(other); }
    virtual bool Equals(const VBLTimesheetCell& other) const;
    // Takes the other's content; this cell writable (620), the other readable (619). Records
    // nothing.
    virtual VBLTimesheetCell& operator=(const VBLTimesheetCell& other);
    // The user-modified flag matters to time-off cells only.
    virtual void SetDuration(const VBLDuration& duration, bool userModified = false);
    virtual void SetComment(const Vantrel::String& comment, bool userModified = false);
    // Exchanges the content of the two cells; records nothing.
    virtual void Swap(VBLTimesheetCell& other);
    // No hours, no comment (and no times or user-defined values); records nothing.
    virtual void Empty();
    virtual bool IsEmpty() const;
    // Anything worth storing: the base and time-off cells always answer true.
    virtual bool HasData() const { return true; }

    VBLDuration GetDuration() const;
    Vantrel::String GetComment() const;

    // The user-defined value held at the index (0 to 4); 616 "<class>::GetUserDefinedField
    // Value - Invalid index." past it.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    const VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index) const;
    // Validates the value with the field's definition, records the change and assigns it.
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // The comment written with this cell's recorded changes.
    void SetModifyComment(const Vantrel::String& comment);

    VSQLDatum GetId() const { return m_id; }
    void SetId(const VSQLDatum& id) { m_id = id; }
    VBLTimesheetRow* GetRow() const { return m_row; }
    VBLTimesheetColumn* GetColumn() const { return m_column; }
    VBLTimesheetGrid* GetTimesheet() const;
    int GetUniqueKey() const { return m_uniqueKey; }

    bool IsModified() const { return m_modified != 0; }
    // Marks the cell, its row and its column modified: the next save writes its entry.
    void SetModified() { MarkModified(); }
    void ClearModified() { m_modified = 0; }
    bool IsReadable() const { return m_readable != 0; }
    bool IsWritable() const { return m_writable != 0; }
    // Restricts or frees the cell (the timesheet itself never does).
    void SetReadable(bool readable) { m_readable = readable ? 1 : 0; }
    void SetWritable(bool writable) { m_writable = writable ? 1 : 0; }

protected:
    // Takes the cell's key from the timesheet's counter.
    VBLTimesheetCell(VBLTimesheetRow* row, VBLTimesheetColumn* column);

    // The class named in messages of the user-defined value operations.
    virtual const char16_t* ClassName() const = 0;
    // 614 "<class>::<class> - Type is not <TYPE>." unless the row is of this kind, then the
    // five user-defined values of the fields' configured kinds.
    void CheckRowAndMakeValues(int rowType, const char16_t* typeName);
    // Marks the cell, its row and its column modified.
    void MarkModified();
    // Hands the change to the timesheet's recorder of this cell (action 1).
    void RecordChange(int field, unsigned int index, const VBLTimesheetFieldValue& newValue,
                      const VBLTimesheetFieldValue& oldValue);
    void CheckReadable(const char16_t* method) const;
    void CheckWritable(const char16_t* method) const;
    // The base part of operator==, operator=, Swap, Empty and IsEmpty.
    bool BaseEquals(const VBLTimesheetCell& other) const;
    void BaseAssign(const VBLTimesheetCell& other);
    void BaseSwap(VBLTimesheetCell& other);
    void BaseEmpty();
    bool BaseIsEmpty() const;
    void ClearUserDefinedValues();
    bool UserDefinedValuesNull() const;
    bool UserDefinedValuesEqual(const VBLTimesheetCell& other) const;
    void AssignUserDefinedValues(const VBLTimesheetCell& other);
    void SwapUserDefinedValues(VBLTimesheetCell& other);

    VBLDuration m_duration;
    Vantrel::String m_comment;

private:
    int m_modified = 0;
    int m_readable = 1;
    int m_writable = 1;
    VBLTimesheetRow* m_row;
    VBLTimesheetColumn* m_column;
    VSQLDatum m_id;
    int m_uniqueKey;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> m_values;
};

class VBLTimesheetTaskCell : public VBLTimesheetCell {
public:
    // 614 "VBLTimesheetTaskCell::VBLTimesheetTaskCell - Type is not TASK." on a time-off row
    // (after the key was taken).
    VBLTimesheetTaskCell(VBLTimesheetRow* row, VBLTimesheetColumn* column);

    bool Equals(const VBLTimesheetCell& other) const override;
    using VBLTimesheetCell::operator=;
    VBLTimesheetCell& operator=(const VBLTimesheetCell& other) override;
    // With a start time the end follows the new hours (not recorded).
    void SetDuration(const VBLDuration& duration, bool userModified = false) override;
    void Swap(VBLTimesheetCell& other) override;
    void Empty() override;
    bool IsEmpty() const override;
    // Hours, a comment or a user-defined value (the times are not looked at).
    bool HasData() const override;

    VBLTimeRange GetTimeRange() const { return m_timeRange; }
    // Records the start and the end time changes and assigns (the access flags are not
    // checked).
    void SetTimeRange(const VBLTimeRange& range);

protected:
    const char16_t* ClassName() const override { return u"VBLTimesheetTaskCell"; }

private:
    VBLTimeRange m_timeRange;
};

class VBLTimesheetTimeOffCell : public VBLTimesheetCell {
public:
    // 614 "VBLTimesheetTimeOffCell::VBLTimesheetTimeOffCell - Type is not TIME_OFF." on a
    // task row (after the key was taken).
    VBLTimesheetTimeOffCell(VBLTimesheetRow* row, VBLTimesheetColumn* column);

    using VBLTimesheetCell::operator=;
    VBLTimesheetCell& operator=(const VBLTimesheetCell& other) override;
    // A non-zero user-modified flag marks the cell changed by hand.
    void SetDuration(const VBLDuration& duration, bool userModified = false) override;
    void SetComment(const Vantrel::String& comment, bool userModified = false) override;
    void Empty() override;
    bool IsEmpty() const override;

    bool IsUserModified() const { return m_userModified; }
    // As stored (used by loading).
    void SetUserModified(bool userModified) { m_userModified = userModified; }

protected:
    const char16_t* ClassName() const override { return u"VBLTimesheetTimeOffCell"; }

private:
    bool m_userModified = false;
};
