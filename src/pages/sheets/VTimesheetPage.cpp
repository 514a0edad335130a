#include "pages/sheets/VTimesheetPage.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUserPreferences.h"
#include "business/projects/VBLProject.h"
#include "business/rules/ApplyBusinessRule.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/VBLPayrollRateAdjustment.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "business/timesheet/VBLUserTaskFavorites.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/sheets/VSheetForm.h"
#include "server/http/VFormFieldGroup.h"

#include <map>
#include <vector>

using Vantrel::String;

namespace VTimesheetPage {

namespace {

using namespace VSheetForm;

VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

// A session's preferences as the business layer reads them.
class SessionPreferences : public VBLPreferenceSource {
public:
    explicit SessionPreferences(IPreferenceAccessor& session) : m_session(session) {}
    String GetPreference(const String& name) override { return m_session.GetPreference(name); }
    void SetPreference(const String& name, const String& value) override {
        m_session.SetPreference(name, value);
    }

private:
    IPreferenceAccessor& m_session;
};

// Preferences of no one (a request without a session).
class NoPreferences : public VBLPreferenceSource {
public:
    String GetPreference(const String&) override { return String(); }
    void SetPreference(const String&, const String&) override {}
};

VBLTimesheetRowSequence& Rows(VBLTimesheet& timesheet, int rowType) {
    if (rowType == VBLTimesheetRowType::TASK)
        return timesheet.GetTimesheetTaskRowSequence();
    return timesheet.GetTimesheetTimeOffRowSequence();
}

// The validation rules of the owner on the timesheet; the error when one fails.
std::shared_ptr<Vantrel::IErrorResult> Validate(ISQLDatabase& database, VBLTimesheet& timesheet,
                                                VBLUser& owner, VBLPreferenceSource& preferences) {
    TimesheetRuleData data(&database, timesheet, preferences);
    std::shared_ptr<ValidationRuleError> error =
        ApplyBusinessRule::ApplyValidationRules(&database, owner, data);
    if (error && error->IsError())
        return error;
    return nullptr;
}

bool IsBlankField(FieldReader& cell, const Vantrel::String& name) {
    return !cell.Has(name) || cell.Text(name).Trim().IsEmpty();
}

// A cell that posts an empty (or blank) duration and nothing else to store: no function, no
// comment, no times, no user-defined values.
bool IsBlankCell(FieldReader& cell) {
    if (!cell.Has(u"Duration") || !cell.Text(u"Duration").Trim().IsEmpty() || cell.Has(u"Function"))
        return false;
    for (const char16_t* name :
         {u"Comments", u"StartTime", u"EndTime", u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"})
        if (!IsBlankField(cell, name))
            return false;
    return true;
}

// A new line of the entry grid left as it was offered: no task (or time-off code) chosen and
// every day blank. It is not a line at all.
bool IsBlankNewRow(FieldReader& row) {
    if (!IsBlankField(row, u"Id") || row.Has(u"Function"))
        return false;
    const String type = row.Text(u"Type");
    const char16_t* what = Same(type, u"Task")      ? u"TaskId"
                           : Same(type, u"TimeOff") ? u"TimeOffId"
                                                    : nullptr;
    if (!what || !row.Has(what) || !IsBlankField(row, what))
        return false;
    for (const String& key : row.Keys(u"Cell")) {
        FieldReader cell = row.Sub(u"Cell" + key + u".");
        if (!IsBlankCell(cell))
            return false;
    }
    return true;
}

// Row and cell positions the form asks for: row key -> position, in row key order.
using Positions = std::map<int, int>;

void ApplyRow(FieldReader& row, ISQLDatabase& database, const VFormatProvider& formats,
              VBLTimesheet& timesheet, Positions (&rowPositions)[2],
              std::map<int, Positions> (&cellPositions)[2]) {
    const String type = row.Text(u"Type");
    int rowType;
    if (row.Has(u"Type") && Same(type, u"Task"))
        rowType = VBLTimesheetRowType::TASK;
    else if (row.Has(u"Type") && Same(type, u"TimeOff"))
        rowType = VBLTimesheetRowType::TIME_OFF;
    else
        Fail(Code::INVALID_ENTRY, row.FullName(u"Type"));

    VSQLDatum id = Nullable(TYPE_REFERENCE);
    row.Read(u"Id", id);
    VBLTimesheetRow* existing = nullptr;
    if (!id.IsNull())
        existing = rowType == VBLTimesheetRowType::TASK
                       ? timesheet.GetTimesheetTaskRowSequence().GetTimesheetTaskRow(id)
                       : timesheet.GetTimesheetTimeOffRowSequence().GetTimesheetTimeOffRow(id);

    std::unique_ptr<VBLTimesheetRowDefinition> definition;
    if (rowType == VBLTimesheetRowType::TIME_OFF) {
        VBLTimeOff timeOff =
            existing ? existing->GetTimesheetRowDefinition().AsTimeOffRowDefinition().GetTimeOff()
                     : VBLTimeOff(&database);
        VSQLDatum timeOffId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        if (row.Read(u"TimeOffId", timeOffId))
            timeOff = VBLTimeOff(&database, timeOffId);
        definition = std::make_unique<VBLTimesheetTimeOffRowDefinition>(timeOff);
    } else {
        VBLTask task(&database);
        VBLClient client(&database);
        VBLRole role(&database);
        int billable = 0;
        VBLTimesheetClientFilter filter(&database);
        if (existing) {
            const VBLTimesheetTaskRowDefinition& old =
                existing->GetTimesheetRowDefinition().AsTaskRowDefinition();
            task = old.GetTask();
            client = old.GetClient();
            role = old.GetProjectRole();
            billable = old.GetBillable();
            filter = old.GetClientFilter();
        }
        VSQLDatum taskId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        if (row.Read(u"TaskId", taskId))
            task = VBLTask(&database, taskId);
        VSQLDatum roleId = Nullable(TYPE_REFERENCE);
        if (row.Read(u"RoleId", roleId))
            role = roleId.IsNull() ? VBLRole(&database) : VBLRole(&database, roleId);
        if (row.ReadInt(u"Billable", billable) && (billable < 0 || billable > 4))
            Fail(Code::INVALID_ENTRY, row.FullName(u"Billable"));
        if (row.Has(u"ClientId")) {
            if (Same(row.Text(u"ClientId"), u"All")) {
                filter.SetAnyClient();
            } else {
                VSQLDatum clientId = Nullable(TYPE_REFERENCE);
                row.Read(u"ClientId", clientId);
                filter.SetClient(clientId.IsNull() ? VBLClient(&database)
                                                   : VBLClient(&database, clientId));
            }
            VBLProject project = task.GetProject();
            client = VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter(filter,
                                                                                           project);
        }
        definition =
            std::make_unique<VBLTimesheetTaskRowDefinition>(task, client, role, billable, filter);
    }

    VBLTimesheetRow* target = existing;
    if (target)
        target->SetTimesheetRowDefinition(*definition);
    else
        target = Rows(timesheet, rowType).AddRow(*definition);

    row.ReadInfoFields(
        formats,
        [&](unsigned int k) -> VBLUserDefinedFieldValue& { return target->GetInfoField(k); },
        [&](unsigned int k, const VBLUserDefinedFieldValue& v) { target->SetInfoField(k, v); });
    if (row.Has(u"ActionComment"))
        target->SetModifyComment(row.Text(u"ActionComment"));
    int position = 0;
    if (row.ReadInt(u"SequenceIndex", position))
        rowPositions[rowType][target->GetUniqueKey()] = position;

    for (const String& key : row.Keys(u"Cell")) {
        FieldReader cell = row.Sub(u"Cell" + key + u".");
        VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
        cell.Require(u"Date", date);
        const int columnIndex = timesheet.GetTimesheetColumnSequence().FindByDate(date);
        if (columnIndex < 0)
            Fail(Code::INVALID_ENTRY, cell.FullName(u"Date"));
        VBLTimesheetColumn* column = timesheet.GetTimesheetColumnSequence().GetObject(
            static_cast<unsigned int>(columnIndex));
        // The entry grid posts every day of every line: a blank day that holds no entry stays
        // without one, and a blank day that holds one is emptied.
        const bool blank = IsBlankCell(cell);
        if (blank && column->GetRows(rowType).IndexOfKey(target->GetUniqueKey()) < 0)
            continue;
        VBLTimesheetCell* target_cell = timesheet.GetTimesheetCell(target, column);
        if (cell.Has(u"ActionComment"))
            target_cell->SetModifyComment(cell.Text(u"ActionComment"));
        const String function = cell.Text(u"Function");
        if (blank || (cell.Has(u"Function") && Same(function, u"empty"))) {
            target_cell->Empty();
            target_cell->SetModified();
        } else {
            VSQLDatum duration = Nullable(TYPE_NUMERIC);
            if (cell.Read(u"Duration", duration))
                target_cell->SetDuration(duration.IsNull() ? VBLDuration(0.0)
                                                           : VBLDuration(duration));
            if (cell.Has(u"Comments"))
                target_cell->SetComment(
                    Vantrel::DecodeTextW(cell.Text(u"Comments"), Vantrel::TextKind::Script));
            if (rowType == VBLTimesheetRowType::TASK) {
                auto& taskCell = static_cast<VBLTimesheetTaskCell&>(*target_cell);
                VSQLDatum start = Nullable(TYPE_TIME);
                if (cell.Read(u"StartTime", start))
                    taskCell.SetTimeRange(
                        VBLTimeRange(start, taskCell.GetTimeRange().GetEndTime()));
                VSQLDatum end = Nullable(TYPE_TIME);
                if (cell.Read(u"EndTime", end))
                    taskCell.SetTimeRange(
                        VBLTimeRange(taskCell.GetTimeRange().GetStartTime(), end));
            }
            cell.ReadInfoFields(
                formats,
                [&](unsigned int k) -> VBLUserDefinedFieldValue& {
                    return target_cell->GetUserDefinedFieldValue(k);
                },
                [&](unsigned int k, const VBLUserDefinedFieldValue& v) {
                    target_cell->SetUserDefinedFieldValue(k, v);
                });
        }
        if (cell.ReadInt(u"SequenceIndex", position))
            cellPositions[rowType][column->GetUniqueKey()][target->GetUniqueKey()] = position;
        if (cell.Has(u"Function") && Same(function, u"delete")) {
            // Off the day's list, so that the save deletes the entry instead of keeping it
            // with no hours.
            target_cell->Empty();
            target_cell->SetModified();
            column->GetRows(rowType).RemoveRow(target);
        }
    }

    if (existing && row.Has(u"Function") && Same(row.Text(u"Function"), u"delete")) {
        if (row.Has(u"ActionComment"))
            existing->SetModifyComment(row.Text(u"ActionComment"));
        Rows(timesheet, rowType).RemoveRow(existing);
    }
}

// Moves the rows, then the cells within each day column, to the positions the form asked for.
void Reorder(VBLTimesheet& timesheet, Positions (&rowPositions)[2],
             std::map<int, Positions> (&cellPositions)[2]) {
    for (int rowType : {int(VBLTimesheetRowType::TASK), int(VBLTimesheetRowType::TIME_OFF)}) {
        VBLTimesheetRowSequence& rows = Rows(timesheet, rowType);
        for (const auto& [key, position] : rowPositions[rowType])
            if (VBLTimesheetRow* row = rows.GetObjectByKey(key))
                rows.InsertObjectAt(static_cast<unsigned int>(std::max(position, 0)), row);
    }
    VBLTimesheetColumnSequence& columns = timesheet.GetTimesheetColumnSequence();
    for (unsigned int i = 0; i < columns.GetCount(); ++i) {
        VBLTimesheetColumn* column = columns.GetObject(i);
        for (int rowType : {int(VBLTimesheetRowType::TASK), int(VBLTimesheetRowType::TIME_OFF)}) {
            auto found = cellPositions[rowType].find(column->GetUniqueKey());
            if (found == cellPositions[rowType].end())
                continue;
            VBLTimesheetRowSequence& rows = column->GetRows(rowType);
            for (const auto& [key, position] : found->second)
                if (VBLTimesheetRow* row = rows.GetObjectByKey(key))
                    rows.InsertObjectAt(static_cast<unsigned int>(std::max(position, 0)), row);
        }
    }
}

VSQLDatum Now() {
    return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
}

// The work of one save inside its transaction; field failures and refusals end it.
std::shared_ptr<Vantrel::IErrorResult>
ApplyPostedTimesheet(FieldReader& sheet, ISQLDatabase& database, const VFormatProvider& formats,
                     VBLPreferenceSource& sessionPreferences, VBLUserTimesheetPeriod& period,
                     const VBLModifyingUser& modifyingUser, int accessMode,
                     VPendingNotificationList& pending, const VSQLDatum& time) {
    // The period row is written first, so that saves of one sheet wait for each other.
    // (A period never saved has no SavedOn to set again; its status is written the same way.)
    period.SetApprovalStatus(period.GetApprovalStatus());
    period.SaveReportPeriod();

    VNotifyingTimesheet timesheet(accessMode, modifyingUser, period, &database, pending);
    VBLUser owner = period.GetUser();
    std::unique_ptr<VBLUserPreferences> ownerPreferences;
    VBLPreferenceSource* preferences = &sessionPreferences;
    if (owner.GetId().Compare(modifyingUser.GetActualUser().GetId()) != 0) {
        ownerPreferences = std::make_unique<VBLUserPreferences>(&database, owner.GetId());
        preferences = ownerPreferences.get();
    }

    if (sheet.Has(u"Save")) {
        VSQLDatum lastModified = Nullable(TYPE_DATETIME);
        if (sheet.Read(u"LastModified", lastModified) &&
            lastModified.Compare(timesheet.GetPeriod().GetSavedOn()) != 0)
            Fail(Code::TS_MODIFIED, sheet.FullName(u"LastModified"));
        timesheet.Load();
        if (sheet.Has(u"Function") && Same(sheet.Text(u"Function"), u"empty")) {
            timesheet.GetTimesheetTaskRowSequence().RemoveAllRows();
            timesheet.GetTimesheetTimeOffRowSequence().RemoveAllRows();
        }
        Positions rowPositions[2];
        std::map<int, Positions> cellPositions[2];
        sheet.ReadInfoFields(
            formats,
            [&](unsigned int k) -> VBLUserDefinedFieldValue& {
                return timesheet.GetUserDefinedFieldValue(k);
            },
            [&](unsigned int k, const VBLUserDefinedFieldValue& v) {
                timesheet.SetUserDefinedFieldValue(k, v);
            });
        if (sheet.Has(u"ActionComment"))
            timesheet.SetModifyComment(sheet.Text(u"ActionComment"));
        for (const String& key : sheet.Keys(u"Row")) {
            FieldReader row = sheet.Sub(u"Row" + key + u".");
            if (IsBlankNewRow(row))
                continue;
            ApplyRow(row, database, formats, timesheet, rowPositions, cellPositions);
        }
        Reorder(timesheet, rowPositions, cellPositions);
        timesheet.Save(time);
        if (timesheet.GetPeriod().GetApprovalStatus() == VBLApprovableSheet::WAITING)
            if (auto error = Validate(database, timesheet, owner, *preferences))
                return error;
        TimesheetRuleData overtime(&database, timesheet, *preferences);
        ApplyBusinessRule::ApplyOvertimeRules(owner, &database, overtime);
    }

    if (sheet.Has(u"Approval.Function")) {
        const String function = sheet.Text(u"Approval.Function");
        const String comments =
            Vantrel::DecodeTextW(sheet.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
        if (Same(function, u"Delete")) {
            const VBLDateRange range = timesheet.GetPeriod().GetDateRange();
            VBLPayrollRateAdjustmentSet adjustments(&database);
            adjustments.LoadByUserAndDates(owner.GetId(), range.GetStartDate(), range.GetEndDate());
            timesheet.Delete(time);
            adjustments.DeleteAll();
        } else if (Same(function, u"Submit")) {
            CompleteClassicTimesheet(timesheet.GetPeriod(), *preferences, database, pending, time);
            VNotifyingTimesheet fresh(accessMode, modifyingUser,
                                      VBLUserTimesheetPeriod(&database, period.GetId()), &database,
                                      pending);
            if (auto error = Validate(database, fresh, owner, *preferences))
                return error;
            const VSQLDatum pathId = owner.GetTimesheetApprovalPathId();
            std::unique_ptr<VBLTimesheetApprovalPath> path =
                pathId.IsNull() ? std::make_unique<VBLTimesheetApprovalPath>(&database)
                                : std::make_unique<VBLTimesheetApprovalPath>(&database, pathId);
            fresh.Submit(time, comments, *path);
        } else if (Same(function, u"Unsubmit")) {
            timesheet.Unsubmit(time);
        } else if (Same(function, u"Approve")) {
            timesheet.Approve(time, comments);
        } else if (Same(function, u"Reject")) {
            timesheet.Reject(time, comments);
        } else if (Same(function, u"Reopen")) {
            timesheet.Reopen(time);
        } else if (Same(function, u"AdminApprove")) {
            if (auto error = Validate(database, timesheet, owner, *preferences))
                return error;
            timesheet.AdminApprove(time);
        } else if (Same(function, u"AdminReject")) {
            timesheet.AdminReject(time);
        } else {
            Fail(Code::INVALID_ENTRY, sheet.FullName(u"Approval.Function"));
        }
    }

    const std::vector<String> favoriteKeys = sheet.Keys(u"Favorites");
    if (!favoriteKeys.empty()) {
        VBLUserTaskFavorites favorites(owner);
        for (const String& key : favoriteKeys) {
            FieldReader favorite = sheet.Sub(u"Favorites" + key + u".");
            if (favorite.Has(u"Function") && Same(favorite.Text(u"Function"), u"Empty")) {
                favorites.RemoveAll();
                continue;
            }
            VSQLDatum taskId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
            favorite.Require(u"TaskId", taskId);
            favorites.AddTask(VBLTask(&database, taskId));
        }
        favorites.Save();
    }
    return nullptr;
}

} // namespace

int ErrorCodeOfRefusal(int businessCode) {
    if (businessCode == 649)
        return 22;
    return VSheetForm::SharedRefusalCode(businessCode, Code::UNSPECIFIED);
}

void SaveTimesheetFromForm(ISQLDatabase& database, const VFormatProvider& formats,
                           VBLPreferenceSource& sessionPreferences, const VFormFieldGroup& group,
                           const VSQLDatum& actingUserId, bool actingIsAdministrator,
                           SaveOutcome& outcome) {
    outcome.error.reset();
    const VSQLDatum time = Now();
    FieldReader sheet(group, outcome.lastField);
    outcome.readingFields = true;
    try {
        VSQLDatum periodId = Nullable(TYPE_REFERENCE);
        sheet.Require(u"Id", periodId);
        const int accessMode = ReadAccessMode(sheet, actingUserId, actingIsAdministrator);
        VBLUserTimesheetPeriod period(&database, periodId);
        if (accessMode == VBLTimesheet::OWNER &&
            period.GetUser().GetId().Compare(actingUserId) != 0)
            Fail(Code::INVALID_ENTRY, sheet.FullName(u"ModifyingUser.ModificationLevel"));

        const VBLUser acting(&database, actingUserId);
        const VBLModifyingUser modifyingUser(acting, acting);
        VPendingNotificationList pending;
        {
            VSQLTransaction transaction(&database);
            outcome.error = ApplyPostedTimesheet(sheet, database, formats, sessionPreferences,
                                                 period, modifyingUser, accessMode, pending, time);
            if (outcome.error)
                return; // rolled back, nothing sent
            transaction.Commit();
        }
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        outcome.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
}

void FillIncompleteCellTimes(VBLTimesheet& timesheet, const String& comment) {
    VBLTimesheetTaskRowSequence& rows = timesheet.GetTimesheetTaskRowSequence();
    for (unsigned int r = 0; r < rows.GetCount(); ++r) {
        VBLTimesheetRow* row = rows.GetObject(r);
        for (const auto& [columnKey, cell] : row->GetCells()) {
            auto& taskCell = static_cast<VBLTimesheetTaskCell&>(*cell);
            const VBLTimeRange range = taskCell.GetTimeRange();
            if (!range.IsStartTimeNull() && !range.IsEndTimeNull())
                continue;
            const VSQLDatum midnight = VSQLTime::VSQLTimeFromValue(sql_time(0, 0, 0));
            VBLTimeRange filled;
            const VBLDuration hours = taskCell.GetDuration();
            if (hours.GetHours() != 0.0) {
                const VSQLDatum start = range.IsStartTimeNull() ? midnight : range.GetStartTime();
                filled = range.IsEndTimeNull() ? VBLTimeRange(start, hours)
                                               : VBLTimeRange(start, range.GetEndTime());
            } else if (range.IsStartTimeNull() && range.IsEndTimeNull()) {
                filled = VBLTimeRange(midnight, midnight);
            } else if (range.IsStartTimeNull()) {
                filled = VBLTimeRange(range.GetEndTime(), range.GetEndTime());
            } else {
                filled = VBLTimeRange(range.GetStartTime(), range.GetStartTime());
            }
            taskCell.SetTimeRange(filled);
            taskCell.SetModifyComment(comment);
        }
    }
}

void CompleteClassicTimesheet(const VBLUserTimesheetPeriod& period,
                              VBLPreferenceSource& ownerPreferences, ISQLDatabase& database,
                              VPendingNotificationList& pending, const VSQLDatum& time) {
    VNotifyingTimesheet timesheet(3, VBLModifyingUser(VBLUser(&database)), period, &database,
                                  pending);
    VBLUser owner = timesheet.GetPeriod().GetUser();
    bool classic = false;
    try {
        classic = owner.HasPermission(String(u"ClassicTimesheet"));
    } catch (const VBLObjectSoftException&) {
        classic = false; // a company without the action
    } catch (const VBLObjectHardException&) {
        classic = false;
    }
    if (!classic ||
        !Same(ownerPreferences.GetPreference(String(u"Timesheet.Format")).Trim(), u"Classic"))
        return;
    timesheet.Load();
    String comment;
    if (VLanguageRegistry* registry = database.GetContext()->GetLanguageRegistry())
        registry->GetLanguageText(comment, owner.GetLanguageId(),
                                  String(u"SystemFilledIncompleteData"));
    FillIncompleteCellTimes(timesheet, comment);
    timesheet.Save(time);
}

String UpdateTimesheet(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return String();
    const VFormatProvider& formats = *session;
    const VFormFieldGroup form(&formats, host.GetForm(), prefix);

    const VSQLDatum actingUserId = ActingUserId(*session);
    const bool administrator = IsAdministrator(host);
    SessionPreferences preferences(*session);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"Timesheet"), String(u"."), String(digits));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"Timesheet" + *keys.Get(i) + u".";
            SaveOutcome outcome;
            try {
                SaveTimesheetFromForm(*database, formats, preferences,
                                      form.GetSubGroup(groupPrefix), actingUserId, administrator,
                                      outcome);
            } catch (const VBLObjectSoftException& refusal) {
                const int code = ErrorCodeOfRefusal(refusal.GetCode());
                if (outcome.readingFields)
                    outcome.error =
                        std::make_shared<Vantrel::SimpleFieldError>(code, outcome.lastField);
                else
                    outcome.error = std::make_shared<Vantrel::SimpleError>(code);
            }
            if (!outcome.error || !outcome.error->IsError())
                continue;
            WriteErrorVariables(host, prefix + groupPrefix, *outcome.error);
            if (!requestError)
                requestError = outcome.error;
        }
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

} // namespace VTimesheetPage
