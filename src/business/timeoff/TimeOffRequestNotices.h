// The notices a time-off request's state changes call for (waiting for an approver, approved,
// rejected, cancelled). Whoever saves the request supplies the sink: it composes each notice
// from the request when it is raised (so it reads what the save's transaction sees) and
// decides when to send them, normally only once the save has committed.
#pragma once

#include "business/timeoff/VBLTimeOffRequest.h"

class ITimeOffRequestNoticeSink {
public:
    virtual ~ITimeOffRequestNoticeSink() = default;
    virtual void WaitingApprover(VBLTimeOffRequest& request, const VBLUser& approver) = 0;
    virtual void Approved(VBLTimeOffRequest& request) = 0;
    virtual void Rejected(VBLTimeOffRequest& request, const VBLModifyingUser& byUser,
                          const Vantrel::String& comments) = 0;
    virtual void Cancelled(VBLTimeOffRequest& request, const VBLUser& approver) = 0;
};

// A time-off request whose notification hooks raise their notices in a sink (not owned; it
// outlives the request).
class VNoticeTimeOffRequest : public VBLTimeOffRequest {
public:
    VNoticeTimeOffRequest(ISQLDatabase* database, const VSQLDatum& id,
                          const VBLModifyingUser& modifyingUser, int accessMode,
                          ITimeOffRequestNoticeSink& sink)
        : VBLTimeOffRequest(database, id, modifyingUser, accessMode), m_sink(sink) {}

    void NotifyWaitingApprover(const VBLUser& approver, const VSQLDatum&) override {
        m_sink.WaitingApprover(*this, approver);
    }
    void NotifyApproved(const VSQLDatum&) override { m_sink.Approved(*this); }
    void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum&,
                        const Vantrel::String& comments) override {
        m_sink.Rejected(*this, user, comments);
    }
    void NotifyCancelled(const VBLUser& approver, const VSQLDatum&) override {
        m_sink.Cancelled(*this, approver);
    }

private:
    ITimeOffRequestNoticeSink& m_sink;
};
