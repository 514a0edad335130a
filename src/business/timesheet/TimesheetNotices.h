// The notices a timesheet's state changes call for (waiting for an approver, approved,
// rejected, modified by someone else). Whoever saves the sheet supplies the sink: it composes
// each notice when it is raised (so it reads what the save's transaction sees) and decides
// when to send them, normally only once the save has committed.
#pragma once

#include "business/timesheet/VBLTimesheet.h"

#include <vector>

class ITimesheetNoticeSink {
public:
    virtual ~ITimesheetNoticeSink() = default;
    virtual void WaitingApprover(const VSQLDatum& periodId, const VSQLDatum& approverId) = 0;
    virtual void Approved(const VSQLDatum& periodId) = 0;
    virtual void Rejected(const VSQLDatum& periodId, const VSQLDatum& byUserId) = 0;
    // changes: the sheet's change recorders, in key order (not owned; valid during the call).
    // byUserId is null for a change made by the system.
    virtual void Modified(const VSQLDatum& periodId, const VSQLDatum& byUserId,
                          const VSQLDatum& modifiedOn,
                          const std::vector<VBLTSModifyDetail*>& changes) = 0;
};

// A timesheet whose notification hooks raise their notices in a sink (not owned; it outlives
// the sheet).
class VNoticeTimesheet : public VBLTimesheet {
public:
    VNoticeTimesheet(int accessMode, const VBLModifyingUser& modifyingUser,
                     const VBLUserTimesheetPeriod& period, ITimesheetNoticeSink& sink)
        : VBLTimesheet(period, modifyingUser, accessMode), m_sink(sink) {}

    void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum&) override {
        m_sink.WaitingApprover(GetSheetId(), user.GetId());
    }
    void NotifyApproved(const VSQLDatum&) override { m_sink.Approved(GetSheetId()); }
    void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum&,
                        const Vantrel::String&) override {
        m_sink.Rejected(GetSheetId(), user.GetActualUser().GetId());
    }
    void NotifyModified(const VBLModifyingUser& user, const VSQLDatum& modifiedOn) override {
        std::vector<VBLTSModifyDetail*> changes;
        GetModifyDetails(changes);
        m_sink.Modified(GetSheetId(), user.GetActualUser().GetId(), modifiedOn, changes);
    }

private:
    ITimesheetNoticeSink& m_sink;
};
