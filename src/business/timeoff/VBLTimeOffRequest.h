// A user's request for hours off of one time-off type over a range of days: the third
// approvable sheet beside the timesheet and the expense sheet, stored as a row of
// TimeOffRequest with its days in TimeOffRequestEntry. Entering "approved" writes its hours
// into the owner's timesheets; cancelling an approved request takes them out again.
//
// Access modes: 0 owner, 1 approver, 2 and above administrator. The owner may change the
// request unless it waits for approval or is approved, an approver only while it waits for
// him, an administrator always (decided once, when the request is read).
//
// Every public operation that writes is one action: when it fails nothing it wrote stays and
// the object holds what it held before (its Id, status, values and days).
#pragma once

#include "business/approval/VBLApprovableSheet.h"
#include "business/organisation/VBLTimeOff.h"
#include "business/people/VBLUser.h"
#include "business/timeoff/VBLTimeOffRequestEntry.h"

class VBLTimeOffRequest : public VBLApprovableSheet {
public:
    enum AccessMode : int { OWNER = 0, APPROVER = 1, ADMINISTRATOR = 2 };

    // A null Id makes a new request; nothing is read here.
    VBLTimeOffRequest(ISQLDatabase* database, const VSQLDatum& id,
                      const VBLModifyingUser& modifyingUser, int accessMode);
    ~VBLTimeOffRequest() override;

    // Reads the stored request once (600 "VBLTimeOffRequest::Load - Record does not exist.").
    void Load();

    VBLTimeOff GetTimeOff();
    VSQLDatum GetSubmittedOn();
    VSQLDatum GetComments();
    // A copy of the days, rebuilt from start and end.
    VBLTimeOffRequestEntryCollection GetEntryCollection();
    int GetAccessMode() const { return m_accessMode; }
    bool IsModifiable();

    void SetUser(const VBLUser& user);
    void SetTimeOff(const VBLTimeOff& timeOff);
    // Takes the other's range, validated again (641).
    void SetEntries(const VBLTimeOffRequestEntryCollection& entries);
    void SetComments(const VSQLDatum& comments);

    // The requested hours on days that are neither holidays nor weekly days off of the owner.
    VSQLDatum GetTotalHours();
    // 641 "VBLTimeOffRequest::Validate - User was null." / "... - Time off code was null.".
    void Validate();
    // 628 "VBLTimeOffRequest::Save - Sheet has already been submitted." for an owner, 630
    // "VBLTimeOffRequest::Save - Not waiting for approver." for an approver, when the request
    // may not be changed.
    void CheckSave();
    // Writes the request's row when it changed (601 "VBLTimeOffRequest::SaveTimeOffRequest -
    // Record already exists."); the supervisor and department are the owner's on the date of
    // the time given.
    void SaveTimeOffRequest(const VSQLDatum& time);
    // The save of the request page: the row, the days, then routing.
    void Save(const VSQLDatum& time);

    // --- Actions, refused by access mode (625) before the workflow's own checks ---
    using VBLApprovableSheet::AdminApprove;
    using VBLApprovableSheet::AdminReject;
    using VBLApprovableSheet::Approve;
    using VBLApprovableSheet::Cancel;
    using VBLApprovableSheet::Reject;
    using VBLApprovableSheet::Reopen;
    using VBLApprovableSheet::Submit;
    using VBLApprovableSheet::Unsubmit;
    void Approve(const VSQLDatum& time, const Vantrel::String& comments);
    void Reject(const VSQLDatum& time, const Vantrel::String& comments);
    void Unsubmit(const VSQLDatum& time);
    void Reopen(const VSQLDatum& time);
    void AdminApprove(const VSQLDatum& time);
    void AdminReject(const VSQLDatum& time);
    void Submit(const VSQLDatum& time, const Vantrel::String& comments, VBLApprovalPath& path);
    void Cancel(const VSQLDatum& time);

    // --- What the request gives the approval workflow ---
    VBLUser GetUser() override;
    VSQLDatum GetSheetId() override;
    VSQLDatum GetApprovalDueDate() override;
    const VBLApprovalPathColumns& GetPathTable() override;
    const VBLApprovalRequestColumns& GetRequestTable() override;
    const VBLApprovalHistoryColumns& GetHistoryTable() override;
    std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum& id) override;
    // 641 "Time Off Request should not be trying to access approvable lines".
    VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType& type,
                                         const VSQLDatum& id) override;
    void GetApprovableLines(VBLApprovableLineSet& lines) override;
    // Stores the status; approved fills the owner's timesheets, cancelled after approval
    // empties them. A fill that cannot be completed fails the whole action.
    void SetStatus(int status) override;
    int GetStatus() override;
    void GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                VBLApprovableLineSet& lines, VBLAccessMask& mask) override;

protected:
    void BeginAction() override;
    void RestoreStatus(int status) override;

private:
    // 625 "VBLTimeOffRequest::<action> - Permission denied." unless allowed.
    void Allow(const char16_t* action, bool allowed) const;
    // Runs the work as one action; on failure the object takes back what it held.
    template <class Work>
    void Guarded(Work&& work);

    VSQLDatum m_id;
    VBLUser m_user;
    VBLTimeOff m_timeOff;
    VSQLDatum m_submittedOn;
    VSQLDatum m_comments;
    VBLTimeOffRequestEntryCollection m_entries;
    int m_status = 0;
    VBLModifyingUser m_modifyingUser;
    bool m_modifiable = false;
    int m_accessMode;
    bool m_loaded = false;
    bool m_changed = false;
    VSQLDatum m_supervisorId;
    VSQLDatum m_unitId;
};
