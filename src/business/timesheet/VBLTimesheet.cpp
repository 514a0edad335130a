#include "business/timesheet/VBLTimesheet.h"

#include "business/approval/VBLApprovalTables.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

const char16_t* const kClass = u"VBLTimesheet";

// Blank after trimming tabs, line ends, form feeds and spaces (9 to 13 and 32).
bool IsBlank(const String& text) {
    for (unsigned int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c != u' ' && (c < 9 || c > 13))
            return false;
    }
    return true;
}

} // namespace

VBLTimesheet::VBLTimesheet(const VBLUserTimesheetPeriod& period,
                           const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLTimesheetGrid(period.GetDatabase(), period.GetId(), modifyingUser, accessMode),
      m_period(period) {}

VBLTimesheet::~VBLTimesheet() = default;

void VBLTimesheet::Allow(const char16_t* action, bool allowed) const {
    if (!allowed)
        ThrowBLSoft(VBLErrorCode::PERMISSION_DENIED, kClass, action, u"Permission denied.");
}

// --- Actions ---

void VBLTimesheet::Approve(const VSQLDatum& effectiveDate, const String& comments) {
    Allow(u"Approve", GetAccessMode() != OWNER);
    VBLApprovableSheet::Approve(GetModifyingUser(), effectiveDate, comments);
}

void VBLTimesheet::Reject(const VSQLDatum& effectiveDate, const String& comments) {
    Allow(u"Reject", GetAccessMode() != OWNER);
    VBLApprovableSheet::Reject(GetModifyingUser(), effectiveDate, comments);
}

void VBLTimesheet::Unsubmit(const VSQLDatum& effectiveDate) {
    Allow(u"Unsubmit", GetAccessMode() != APPROVER);
    VBLApprovableSheet::Unsubmit(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::Reopen(const VSQLDatum& effectiveDate) {
    Allow(u"Reopen", IsAdministrator());
    VBLApprovableSheet::Reopen(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::AdminReject(const VSQLDatum& effectiveDate) {
    Allow(u"AdminReject", IsAdministrator());
    VBLApprovableSheet::AdminReject(GetModifyingUser(), effectiveDate);
}

void VBLTimesheet::RequireCompleteData() {
    if (!CheckForCompleteData())
        ThrowBLSoft(VBLErrorCode::NO_TIME_RANGE, kClass, u"CheckForCompleteData",
                    u"Time range not specified.");
}

void VBLTimesheet::Submit(const VSQLDatum& effectiveDate, const String& comments,
                          VBLApprovalPath& path) {
    Allow(u"Submit", GetAccessMode() != APPROVER);
    if (GetAccessMode() == OWNER && IsBlank(comments) &&
        CountHistoryActions(VBLApprovalAction::SUBMIT) > 0 &&
        !GetUser().HoldsAction(String(u"AllowBlankResubmitComment")))
        ThrowBLSoft(VBLErrorCode::COMMENT_REQUIRED, kClass, u"Submit", u"Comment required.");
    RequireCompleteData();
    VBLApprovableSheet::Submit(GetModifyingUser(), effectiveDate, comments, path);
}

void VBLTimesheet::AdminApprove(const VSQLDatum& effectiveDate) {
    Allow(u"AdminApprove", IsAdministrator());
    RequireCompleteData();
    VBLApprovableSheet::AdminApprove(GetModifyingUser(), effectiveDate);
}

// --- What the sheet gives the approval workflow ---

VBLUser VBLTimesheet::GetUser() {
    return m_period.GetUser();
}

VSQLDatum VBLTimesheet::GetSheetId() {
    return m_period.GetId();
}

VSQLDatum VBLTimesheet::GetApprovalDueDate() {
    VSQLDatum due = m_period.GetDueDate();
    if (due.IsNull())
        return due;
    String text;
    if (IDatabaseContext* context = GetDatabase()->GetContext())
        context->GetSystemPreference(text, u"ApprovalDueDaysTimesheet");
    sql_date date = due.ValueDate();
    date.AddDays(text.ToInt());
    return VSQLDate::VSQLDateFromValue(date);
}

const VBLApprovalPathColumns& VBLTimesheet::GetPathTable() {
    return TimesheetPathColumns();
}

const VBLApprovalRequestColumns& VBLTimesheet::GetRequestTable() {
    return TimesheetRequestColumns();
}

const VBLApprovalHistoryColumns& VBLTimesheet::GetHistoryTable() {
    return TimesheetHistoryColumns();
}

std::unique_ptr<VBLSheetApproverType> VBLTimesheet::NewApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLTimesheetApproverType>(GetDatabase(), id);
}

VBLApprovableLine* VBLTimesheet::GetApprovableLine(const VBLApprovableLineType& type,
                                                   const VSQLDatum& id) {
    Load();
    // A row that is still stored is found also after its removal from the sheet (its save
    // reports it removed); one that a save deleted before is none.
    if (id.IsNull())
        return nullptr;
    try {
        const int key = type.GetValue() == VBLTimesheetRowType::TASK
                            ? GetTimesheetTaskRowUniqueKey(id)
                            : GetTimesheetTimeOffRowUniqueKey(id);
        return GetRows().at(key).get();
    } catch (const VBLObjectSoftException& e) {
        if (e.GetCode() != VBLErrorCode::RECORD_MISSING)
            throw;
        return nullptr;
    }
}

void VBLTimesheet::GetApprovableLines(VBLApprovableLineSet& lines) {
    Load();
    VBLTimesheetTaskRowSequence& tasks = GetTimesheetTaskRowSequence();
    for (unsigned int i = 0; i < tasks.GetCount(); ++i)
        lines.Add(tasks.GetObject(i));
    VBLTimesheetTimeOffRowSequence& timeOff = GetTimesheetTimeOffRowSequence();
    for (unsigned int i = 0; i < timeOff.GetCount(); ++i)
        lines.Add(timeOff.GetObject(i));
}

void VBLTimesheet::SetStatus(int status) {
    m_period.SetApprovalStatus(status);
    m_period.SaveReportPeriod();
}

int VBLTimesheet::GetStatus() {
    return m_period.GetApprovalStatus();
}

void VBLTimesheet::GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                          VBLApprovableLineSet& lines, VBLAccessMask& mask) {
    const uint32_t taskRights = VBLAccessMask::APPROVE_TASK_LINES | VBLAccessMask::ALL_TASK_LINES |
                                VBLAccessMask::EDIT_TASK_LINES;
    const uint32_t timeOffRights = VBLAccessMask::APPROVE_TIME_OFF_LINES |
                                   VBLAccessMask::ALL_TIME_OFF_LINES |
                                   VBLAccessMask::EDIT_TIME_OFF_LINES;
    lines.RemoveAll();
    mask.Add(VBLAccessMask::APPROVE | VBLAccessMask::VIEW | VBLAccessMask::EDIT);
    bool task = false;
    bool timeOff = false;
    for (unsigned int i = 0; i < unapproved.GetCount(); ++i) {
        VBLApprovableLine* line = unapproved.GetLineAt(i);
        if (static_cast<VBLTimesheetRow*>(line)->IsEmpty())
            continue;
        lines.Add(line);
        (line->GetLineType().GetValue() == VBLTimesheetRowType::TASK ? task : timeOff) = true;
    }
    if (task) {
        mask.Add(taskRights);
        if (timeOff)
            mask.Add(timeOffRights);
    } else if (timeOff) {
        mask.Add(timeOffRights);
    } else if (sheetLacksApproval) {
        mask.Add(taskRights | timeOffRights);
    }
}

void VBLTimesheet::WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry) {
    VBLApprovableSheet::WriteHistoryLine(row, entry);
    if (entry.IsLineEntry()) {
        VBLDuration lineHours;
        if (ContainsLine(*entry.lineType, entry.lineId)) {
            VBLApprovableLine* line = GetApprovableLine(*entry.lineType, entry.lineId);
            static_cast<VBLTimesheetRow*>(line)->GetTotalDuration(lineHours);
        }
        row.GetField(u"LineHours").SetValue(sql_numeric(lineHours.GetHours()));
    }
    VBLDuration sheetHours;
    if (m_historySheetHours)
        sheetHours = *m_historySheetHours;
    else
        GetTotalDuration(sheetHours);
    row.GetField(u"SheetHours").SetValue(sql_numeric(sheetHours.GetHours()));
}

void VBLTimesheet::WithHistoryLines(const std::function<void()>& writeLines) {
    VBLDuration sheetHours;
    GetTotalDuration(sheetHours);
    struct Forget {
        const VBLDuration*& hours;
        ~Forget() { hours = nullptr; }
    } forget{m_historySheetHours};
    m_historySheetHours = &sheetHours;
    writeLines();
}

void VBLTimesheet::BeginAction() {
    if (m_period.IsNull() || m_rowTakenByCaller)
        return;
    // Takes the period's row, then reads its status afresh.
    VSQLRowSet stored(GetDatabase(), u"ReportPeriod");
    TakeAndReadSheetRow(stored, m_period.GetId());
    if (stored.GetRowCount() > 0) {
        const int status = stored.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
        if (status != m_period.GetApprovalStatus())
            m_period.SetApprovalStatus(status);
    }
}

void VBLTimesheet::RestoreStatus(int status) {
    if (status != m_period.GetApprovalStatus())
        m_period.SetApprovalStatus(status);
}

VBLUserDefinedFieldValue& VBLTimesheet::PeriodUserDefinedFieldValue(unsigned int index) {
    return m_period.GetUserDefinedFieldValue(index);
}

void VBLTimesheet::StorePeriodUserDefinedFieldValue(unsigned int index,
                                                    const VBLUserDefinedFieldValue& value) {
    m_period.SetUserDefinedFieldValue(index, value);
}

int VBLTimesheet::GetTaskEntryPosition(int cellKey) const {
    auto found = m_taskEntryPositions.find(cellKey);
    return found == m_taskEntryPositions.end() ? -1 : found->second;
}
