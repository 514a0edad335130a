// Payroll rate adjustments: a number of a user's hours on one day paid at a multiple of the
// user's payroll rate, the form in which overtime reaches payroll. The business rules of a
// timesheet save replace them (ApplyBusinessRule); the sheet pages delete a deleted
// timesheet's adjustments.
//
// Replacing a range: LoadByUserAndDates for the user and the range, DeleteAll, then save new
// adjustments one by one.
#pragma once

#include "business/base/VBLObject.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"

#include <map>

class VSQLRowSet;

class VBLPayrollRateAdjustment : public VBLObject {
public:
    // A new adjustment, loaded and changed; a null date stands for today.
    VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& userId, const VSQLDatum& date,
                             double hours, double factor);
    // A stored adjustment whose values were read by a select: loaded, not changed.
    VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& id, const VSQLDatum& userId,
                             const VSQLDatum& date, double hours, double factor);
    // A stored adjustment read on first use (600 "VBLPayrollRateAdjustment::Load - Record does
    // not exist." when it is gone).
    VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& id);
    VBLPayrollRateAdjustment(const VBLPayrollRateAdjustment&) = default;
    VBLPayrollRateAdjustment& operator=(const VBLPayrollRateAdjustment&) = default;

    VSQLDatum GetUserId() { return Field(u"UserId"); }
    VSQLDatum GetEntryDate() { return Field(u"EntryDate"); }
    double GetHours();
    double GetAdjustmentFactor();

    // Save inserts a new adjustment or updates a changed one (601 "VBLPayrollRateAdjustment::
    // Save - Record already exists." when the database refuses it).
    // Deletes the stored row and makes the adjustment new again; nothing for a new one.
    void Delete();

protected:
    void SetDefaults(Row& row) override;

private:
    void Fill(const VSQLDatum& userId, const VSQLDatum& date, double hours, double factor);
};

// A user's adjustments selected by dates, held in ascending Id order.
class VBLPayrollRateAdjustmentSet {
public:
    explicit VBLPayrollRateAdjustmentSet(ISQLDatabase* database) : m_database(database) {}

    // Adds the user's adjustments dated from start to end (both inclusive); adjustments already
    // held keep their place and are not added twice.
    void LoadByUserAndDates(const VSQLDatum& userId, const VSQLDatum& start, const VSQLDatum& end);
    // The condition of that read, for a read of PayrollRateAdjustment made with others.
    static VSQLQuery UserAndDates(const VSQLDatum& userId, const VSQLDatum& start,
                                  const VSQLDatum& end);
    // Adds, as LoadByUserAndDates does, the adjustments dated from start to end among rows
    // of PayrollRateAdjustment read before.
    void TakeByDates(const VSQLRowSet& rows, const VSQLDatum& start, const VSQLDatum& end);
    unsigned int GetCount() const { return static_cast<unsigned int>(m_adjustments.size()); }
    // A copy of the adjustment at the position in ascending Id order; 616
    // "VBLObjectSet<Object>::GetObject - Out of range." beyond the count.
    VBLPayrollRateAdjustment GetObject(unsigned int index) const;
    // Deletes every held adjustment's stored row, in ascending Id order, and empties the set.
    void DeleteAll();

private:
    ISQLDatabase* m_database;
    std::map<long long, VBLPayrollRateAdjustment> m_adjustments;
};
