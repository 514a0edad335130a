// Timesheet periods of users: a span of days with a due date, an approval status and five
// user-defined values, stored as rows of ReportPeriod.
//
// Periods are not made in advance. VBLAutoUserTimesheetPeriod holds a user's stored periods and,
// when a date is asked for that none of them covers, generates the missing ones from the period
// definitions that apply to the user, filling only the gaps between stored periods. Generated
// periods are new (null Id) until the caller saves the one it uses.
#pragma once

#include "business/base/VBLHistoricalObjectSet.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/organisation/VBLTimesheetPeriodDefinitionSet.h"
#include "business/organisation/VBLUnit.h"
#include "data/VSQLRowSet.h"

#include <memory>

class VBLUser;
class VBLUserPartRead;

class VBLUserTimesheetPeriod : public VBLHistoricalObject {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    // A new period of the user: the user's unit today, due TimesheetDueDays days after its end.
    VBLUserTimesheetPeriod(const VBLUser& user, const VBLDateRange& range);
    // A stored period, read on first use.
    VBLUserTimesheetPeriod(ISQLDatabase* database, const VSQLDatum& id);
    VBLUserTimesheetPeriod(ISQLDatabase* database, const VSQLDatum& id, const VBLDateRange& range);
    // A copy is dirty: saving it writes its row even when nothing changed.
    VBLUserTimesheetPeriod(const VBLUserTimesheetPeriod& other);
    VBLUserTimesheetPeriod& operator=(const VBLUserTimesheetPeriod& other);
    ~VBLUserTimesheetPeriod() override;

    VSQLDatum GetId() const { return m_id; }
    bool IsNull() const { return m_id.IsNull(); }
    bool IsDirty() const { return m_dirty != 0; }
    ISQLDatabase* GetDatabase() const { return m_database; }

    VBLDateRange GetDateRange() const override;
    VBLUser GetUser();
    VBLUnit GetUnit();
    VSQLDatum GetSavedOn();
    VSQLDatum GetDueDate();
    int GetApprovalStatus();
    void SetSavedOn(const VSQLDatum& savedOn);
    void SetApprovalStatus(int status);

    // 616 "VBLUserTimesheetPeriod::<method> - Invalid index." past the fifth value; a value the
    // field definition refuses (614, 618, 637-640) is not assigned.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // Reads a stored period (600 "VBLUserTimesheetPeriod::Save - Timesheet Period does not
    // exist." when its row is gone) or prepares a new one's row; once.
    void Load();
    // Writes the period when it is dirty, in one transaction: a new one is inserted and takes
    // its Id, a stored one updated. The supervisor is the user's on the period's end date.
    void SaveReportPeriod();
    // Inside a transaction, before the period is read: takes its stored row (a write that
    // changes nothing), so that the transaction reads the period as it is while no other can
    // change it, and other saves and steps of the sheet wait for it. What was read before is
    // read again. Nothing for a period not stored yet.
    void TakeRow();
    // The read of the owner's supervisors, which saving the period names, to go with other
    // reads (VBLUserPart::ReadAlong); null when they are read already.
    std::unique_ptr<VBLUserPartRead> ReadSupervisorsAlong();

private:
    friend class VBLAutoUserTimesheetPeriod;
    // A new period of the held user (generation shares one user between its periods).
    VBLUserTimesheetPeriod(std::shared_ptr<VBLUser> user, const VBLDateRange& range);

    void LoadConst() const { const_cast<VBLUserTimesheetPeriod*>(this)->Load(); }
    Row& TheRow();
    void ReadRow();
    VBLUser& User();

    ISQLDatabase* m_database;
    VBLDateRange m_range;
    VSQLRowSet m_rows;
    VSQLDatum m_id;
    // Shared between copies: the user is read, never changed, through a period.
    std::shared_ptr<VBLUser> m_user;
    VSQLDatum m_unitId;
    VSQLDatum m_savedOn;
    VSQLDatum m_dueDate;
    VBLUserDefinedFieldValues m_values{UDF_REPORT_PERIOD, u"VBLUserTimesheetPeriod"};
    int m_approvalStatus = 0;
    int m_loaded = 0;
    int m_rangeKnown = 0;
    int m_dirty = 0;
};

using VBLUserTimesheetPeriodSet = VBLHistoricalObjectSet<VBLUserTimesheetPeriod>;

class VBLAutoUserTimesheetPeriod : public VBLUserTimesheetPeriodSet {
public:
    explicit VBLAutoUserTimesheetPeriod(const VBLUser& user);
    ~VBLAutoUserTimesheetPeriod();

    // A copy of the user's period containing the date, generated with the missing periods
    // before it when none is stored. 621 "VBLAutoUserTimesheetPeriod::GetUserTimesheetPeriodSet
    // - Unable to generate timesheet period for date." when the date is outside the user's
    // dates, before the first definition's effective date, or no definition applies.
    VBLUserTimesheetPeriod GetUserTimesheetPeriod(const VSQLDatum& date);
    // Generates the missing periods from the first definition's effective date through the
    // range.
    void GetUserTimesheetPeriodSet(const VBLDateRange& range);

    // Reads the stored periods (608 when two overlap) and the definitions; once.
    void Load();

private:
    void Make(const VSQLDatum& start, const VSQLDatum& end);
    void Fill(VSQLDatum e, const VSQLDatum& l, const VBLDateRange& userRange, unsigned int& k);

    std::shared_ptr<VBLUser> m_user;
    VBLTimesheetPeriodDefinitionSet m_definitions;
    int m_loaded = 0;
};
