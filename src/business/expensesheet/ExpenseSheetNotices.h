// The notices an expense sheet's state changes call for (waiting for an approver, approved,
// rejected, modified by someone else). Whoever saves the sheet supplies the sink: each notice
// carries the sheet's header as the save holds it when the notice is raised, and the sink
// decides when to send them, normally only once the save has committed.
#pragma once

#include "base/StringT.h"
#include "business/expensesheet/VBLExpenseSheet.h"
#include "data/VSQLDatum.h"

// The sheet a notice is about, as the save holds it.
struct ExpenseSheetNotice {
    VSQLDatum sheetId;
    VSQLDatum ownerId;
    Vantrel::String description;
    VSQLDatum expenseDate;
};

class IExpenseSheetNoticeSink {
public:
    virtual ~IExpenseSheetNoticeSink() = default;
    virtual void WaitingApprover(const ExpenseSheetNotice& sheet, const VSQLDatum& approverId) = 0;
    virtual void Approved(const ExpenseSheetNotice& sheet) = 0;
    // The reason is the rejecting approver's comment.
    virtual void Rejected(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                          const Vantrel::String& reason) = 0;
    virtual void Modified(const ExpenseSheetNotice& sheet, const VSQLDatum& byUserId,
                          const VSQLDatum& effectiveDate) = 0;
};

// An expense sheet whose notification hooks raise their notices in a sink (not owned; it
// outlives the sheet).
class VNoticeExpenseSheet : public VBLExpenseSheet {
public:
    VNoticeExpenseSheet(ISQLDatabase* database, const VSQLDatum& id,
                        const VBLModifyingUser& modifyingUser, int accessMode,
                        IExpenseSheetNoticeSink& sink)
        : VBLExpenseSheet(database, id, modifyingUser, accessMode), m_sink(sink) {}
    // The user's stored sheet that carries the generated key, else a new one.
    VNoticeExpenseSheet(ISQLDatabase* database, const VBLUser& user, const VSQLDatum& generatedKey,
                        const VBLModifyingUser& modifyingUser, int accessMode,
                        IExpenseSheetNoticeSink& sink)
        : VBLExpenseSheet(database, user, generatedKey, modifyingUser, accessMode), m_sink(sink) {}

    void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum&) override {
        m_sink.WaitingApprover(Notice(), user.GetId());
    }
    void NotifyApproved(const VSQLDatum&) override { m_sink.Approved(Notice()); }
    void NotifyRejected(const VBLModifyingUser& user, const VSQLDatum&,
                        const Vantrel::String& comments) override {
        m_sink.Rejected(Notice(), user.GetUser().GetId(), comments);
    }
    void NotifyModified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate) override {
        m_sink.Modified(Notice(), user.GetUser().GetId(), effectiveDate);
    }

private:
    ExpenseSheetNotice Notice() {
        return {GetId(), GetUser().GetId(), GetDescription(), GetExpenseDate()};
    }

    IExpenseSheetNoticeSink& m_sink;
};
