#include "business/timeoff/VBLTimeOffRequest.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/timeoff/VBLTimeOffRequestApprovers.h"
#include "business/timeoff/VBLTimeOffRequestTimesheetFiller.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

constexpr const char16_t* kClass = u"VBLTimeOffRequest";
constexpr const char16_t* kTable = u"TimeOffRequest";

VSQLDatum NullId() {
    return VSQLReference(SQL_NULLABLE);
}

} // namespace

VBLTimeOffRequest::VBLTimeOffRequest(ISQLDatabase* database, const VSQLDatum& id,
                                     const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLApprovableSheet(database, id), m_id(id.IsNull() ? NullId() : id),
      m_user(database, NullId()), m_timeOff(database, NullId()),
      m_submittedOn(VSQLDateTime(SQL_NULLABLE)), m_comments(VSQLText(SQL_NULLABLE)),
      m_entries(database), m_modifyingUser(modifyingUser), m_accessMode(accessMode) {}

VBLTimeOffRequest::~VBLTimeOffRequest() = default;

template <class Work>
void VBLTimeOffRequest::Guarded(Work&& work) {
    Load();
    const VSQLDatum id = m_id;
    const int status = m_status;
    const bool changed = m_changed;
    const VSQLDatum submittedOn = m_submittedOn;
    const VBLTimeOffRequestEntryCollection::State entries = m_entries.GetState();
    try {
        RunBusinessAction(GetDatabase(), work);
    } catch (...) {
        m_id = id;
        m_status = status;
        m_changed = changed;
        m_submittedOn = submittedOn;
        m_entries.SetState(entries);
        throw;
    }
}

void VBLTimeOffRequest::Load() {
    if (m_loaded)
        return;
    if (!m_id.IsNull()) {
        VSQLRowSet rows(GetDatabase(), kTable);
        rows.Select(WhereEqual(u"Id", m_id));
        if (rows.GetRowCount() == 0)
            ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kClass, u"Load", u"Record does not exist.");
        const Row& row = rows.GetRow(0);
        m_entries = VBLTimeOffRequestEntryCollection(GetDatabase(), m_id);
        m_user = VBLUser(GetDatabase(), row.GetField(u"UserId"));
        m_timeOff = VBLTimeOff(GetDatabase(), row.GetField(u"TimeOffId"));
        m_status = row.GetField(u"ApprovalStatus").ValueInt();
        m_submittedOn = row.GetField(u"SubmittedOn");
        m_comments = row.GetField(u"Comments");
    }
    m_loaded = true;
    switch (m_accessMode) {
    case OWNER:
        m_modifiable = m_status != WAITING && m_status != APPROVED;
        break;
    case APPROVER:
        m_modifiable = IsWaitingForApprover(m_modifyingUser.GetUser());
        break;
    default:
        m_modifiable = true;
        break;
    }
}

// --- Values ---

VBLUser VBLTimeOffRequest::GetUser() {
    Load();
    return m_user;
}

VBLTimeOff VBLTimeOffRequest::GetTimeOff() {
    Load();
    return m_timeOff;
}

VSQLDatum VBLTimeOffRequest::GetSubmittedOn() {
    Load();
    return m_submittedOn;
}

VSQLDatum VBLTimeOffRequest::GetComments() {
    Load();
    return m_comments;
}

VBLTimeOffRequestEntryCollection VBLTimeOffRequest::GetEntryCollection() {
    Load();
    return VBLTimeOffRequestEntryCollection(m_entries);
}

bool VBLTimeOffRequest::IsModifiable() {
    Load();
    return m_modifiable;
}

void VBLTimeOffRequest::SetUser(const VBLUser& user) {
    Load();
    m_user = user;
    m_changed = true;
}

void VBLTimeOffRequest::SetTimeOff(const VBLTimeOff& timeOff) {
    Load();
    m_timeOff = timeOff;
    m_changed = true;
}

void VBLTimeOffRequest::SetEntries(const VBLTimeOffRequestEntryCollection& entries) {
    Load();
    m_entries = entries;
    m_changed = true;
}

void VBLTimeOffRequest::SetComments(const VSQLDatum& comments) {
    Load();
    m_comments = comments;
    m_changed = true;
}

VSQLDatum VBLTimeOffRequest::GetTotalHours() {
    Load();
    Validate();
    VBLTimeOffRequestTimesheetFiller filler(*this);
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(filler.GetTotalHours()));
}

void VBLTimeOffRequest::Validate() {
    Load();
    if (m_user.GetId().IsNull())
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kClass, u"Validate", u"User was null.");
    if (m_timeOff.GetId().IsNull())
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kClass, u"Validate",
                    u"Time off code was null.");
}

void VBLTimeOffRequest::CheckSave() {
    Load();
    if (m_modifiable)
        return;
    if (m_accessMode == OWNER)
        ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, kClass, u"Save",
                    u"Sheet has already been submitted.");
    if (m_accessMode == APPROVER)
        ThrowBLSoft(VBLErrorCode::NOT_WAITING_FOR_APPROVER, kClass, u"Save",
                    u"Not waiting for approver.");
}

// --- Saving ---

void VBLTimeOffRequest::SaveTimeOffRequest(const VSQLDatum& time) {
    Load();
    Validate();
    m_submittedOn = time;
    const VSQLDatum total = GetTotalHours();
    if (!m_changed)
        return;
    Guarded([&] {
        // The owner's supervisor and department are those of the time's date (a null time
        // fails here).
        const VSQLDatum date = VSQLDate::VSQLDateFromValue(time.ValueDateTime());
        VSQLRowSet rows(GetDatabase(), kTable);
        Row& row = *rows.AddRow();
        if (!m_id.IsNull())
            AssignConverted(row.GetField(u"Id"), m_id);
        AssignConverted(row.GetField(u"TimeOffId"), m_timeOff.GetId());
        AssignConverted(row.GetField(u"UserId"), m_user.GetId());
        row.GetField(u"ApprovalStatus").SetValue(static_cast<uint32_t>(m_status));
        AssignConverted(row.GetField(u"SubmittedOn"), m_submittedOn);
        AssignConverted(row.GetField(u"Comments"), m_comments);
        AssignConverted(row.GetField(u"TotalHours"), total);
        AssignConverted(row.GetField(u"SupervisorId"), m_user.GetSupervisor(date).GetId());
        AssignConverted(row.GetField(u"UnitId"), m_user.GetUnitId(date));
        WriteTimeOffRow(rows, m_id, kClass, u"SaveTimeOffRequest");
        m_changed = false;
    });
}

void VBLTimeOffRequest::Save(const VSQLDatum& time) {
    Load();
    CheckSave();
    Guarded([&] {
        SaveTimeOffRequest(time);
        m_entries.Save(m_id);
        ClearModifyRecorded();
        Route(time);
    });
}

// --- Actions ---

void VBLTimeOffRequest::Allow(const char16_t* action, bool allowed) const {
    if (!allowed)
        ThrowBLSoft(VBLErrorCode::PERMISSION_DENIED, kClass, action, u"Permission denied.");
}

void VBLTimeOffRequest::Approve(const VSQLDatum& time, const String& comments) {
    Allow(u"Approve", m_accessMode != OWNER);
    Guarded([&] { VBLApprovableSheet::Approve(m_modifyingUser, time, comments); });
}

void VBLTimeOffRequest::Reject(const VSQLDatum& time, const String& comments) {
    Allow(u"Reject", m_accessMode != OWNER);
    Guarded([&] { VBLApprovableSheet::Reject(m_modifyingUser, time, comments); });
}

void VBLTimeOffRequest::Unsubmit(const VSQLDatum& time) {
    Allow(u"Unsubmit", m_accessMode != APPROVER);
    Guarded([&] { VBLApprovableSheet::Unsubmit(m_modifyingUser, time); });
}

void VBLTimeOffRequest::Reopen(const VSQLDatum& time) {
    Allow(u"Reopen", m_accessMode != OWNER && m_accessMode != APPROVER);
    Guarded([&] { VBLApprovableSheet::Reopen(m_modifyingUser, time); });
}

void VBLTimeOffRequest::AdminApprove(const VSQLDatum& time) {
    Allow(u"AdminApprove", m_accessMode != OWNER && m_accessMode != APPROVER);
    Guarded([&] { VBLApprovableSheet::AdminApprove(m_modifyingUser, time); });
}

void VBLTimeOffRequest::AdminReject(const VSQLDatum& time) {
    Allow(u"AdminReject", m_accessMode != OWNER && m_accessMode != APPROVER);
    Guarded([&] { VBLApprovableSheet::AdminReject(m_modifyingUser, time); });
}

void VBLTimeOffRequest::Submit(const VSQLDatum& time, const String& comments,
                               VBLApprovalPath& path) {
    Allow(u"Submit", m_accessMode != APPROVER);
    Guarded([&] {
        m_submittedOn = time;
        m_changed = true;
        SaveTimeOffRequest(time);
        m_entries.Save(m_id);
        VBLApprovableSheet::Submit(m_modifyingUser, time, comments, path);
    });
}

void VBLTimeOffRequest::Cancel(const VSQLDatum& time) {
    Guarded([&] { VBLApprovableSheet::Cancel(m_modifyingUser, time); });
}

// --- What the request gives the approval workflow ---

VSQLDatum VBLTimeOffRequest::GetSheetId() {
    return m_id;
}

VSQLDatum VBLTimeOffRequest::GetApprovalDueDate() {
    return VSQLDate(SQL_NULLABLE);
}

const VBLApprovalPathColumns& VBLTimeOffRequest::GetPathTable() {
    return TimeOffRequestPathColumns();
}

const VBLApprovalRequestColumns& VBLTimeOffRequest::GetRequestTable() {
    return TimeOffRequestRequestColumns();
}

const VBLApprovalHistoryColumns& VBLTimeOffRequest::GetHistoryTable() {
    return TimeOffRequestHistoryColumns();
}

std::unique_ptr<VBLSheetApproverType> VBLTimeOffRequest::NewApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLTimeOffRequestApproverType>(GetDatabase(), id);
}

VBLApprovableLine* VBLTimeOffRequest::GetApprovableLine(const VBLApprovableLineType&,
                                                        const VSQLDatum&) {
    throw VBLObjectSoftException(
        VBLErrorCode::INVALID_TIME_OFF,
        u"Time Off Request should not be trying to access approvable lines");
}

void VBLTimeOffRequest::GetApprovableLines(VBLApprovableLineSet& lines) {
    lines.RemoveAll();
}

void VBLTimeOffRequest::SetStatus(int status) {
    Load();
    const int previous = m_status;
    m_status = status;
    m_changed = true;
    SaveTimeOffRequest(m_submittedOn);
    // Only an approved request has hours in the timesheets to take out again.
    if (status == APPROVED) {
        VBLTimeOffRequestTimesheetFiller filler(*this);
        filler.FillTimesheets();
    } else if (status == CANCELLED && previous == APPROVED) {
        VBLTimeOffRequestTimesheetFiller filler(*this);
        filler.RemoveFromTimesheets();
    }
}

int VBLTimeOffRequest::GetStatus() {
    Load();
    return m_status;
}

void VBLTimeOffRequest::GetSystemApprovalLines(bool, VBLApprovableLineSet&, VBLApprovableLineSet&,
                                               VBLAccessMask&) {}

void VBLTimeOffRequest::BeginAction() {
    if (m_id.IsNull())
        return;
    // Takes the request's row, then reads its status afresh.
    VSQLRowSet stored(GetDatabase(), kTable);
    TakeAndReadSheetRow(stored, m_id);
    if (stored.GetRowCount() > 0)
        m_status = stored.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
}

void VBLTimeOffRequest::RestoreStatus(int status) {
    m_status = status;
}
