#include "business/rules/TimesheetSave.h"

#include "base/TextEncoding.h"
#include "business/approval/SheetSaveInput.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUserPreferences.h"
#include "business/projects/VBLProject.h"
#include "business/rules/ApplyBusinessRule.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/VBLPayrollRateAdjustment.h"
#include "business/timesheet/TimesheetNotices.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "business/timesheet/VBLUserTaskFavorites.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

using Vantrel::String;

namespace TimesheetSave {

namespace {

using SheetSaveInput::Fail;
using SheetSaveInput::InputError;

bool Same(const String& text, const char16_t* word) {
    return text.CompareIgnoringCase(String(word)) == 0;
}

VBLTimesheetRowSequence& Rows(VBLTimesheet& timesheet, int rowType) {
    if (rowType == VBLTimesheetRowType::TASK)
        return timesheet.GetTimesheetTaskRowSequence();
    return timesheet.GetTimesheetTimeOffRowSequence();
}

// Parses the given texts into copies of the values, stored by the setter.
template <class Get, class Set>
void ApplyInfo(const InfoTexts& info, const VFormatProvider& formats, Get get, Set set) {
    for (const InfoText& text : info.posted) {
        const unsigned int k = text.index;
        std::unique_ptr<VBLUserDefinedFieldValue> value = get(k).Clone();
        if (!ParseUserDefinedFieldValue(&formats, *value, text.value))
            Fail(Code::INVALID_ENTRY, text.field);
        // A value the field already holds is not set again (see the cells in ApplyRow).
        if (*value != get(k))
            set(k, *value);
    }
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

// Both times null, or both the same time of day.
bool SameTime(const VSQLDatum& held, const VSQLDatum& posted) {
    if (held.IsNull() || posted.IsNull())
        return held.IsNull() && posted.IsNull();
    return held == posted;
}

// Row and cell positions asked for: row key -> position, in row key order.
using Positions = std::map<int, int>;

// The field a cell's hours are refused on.
const String& HoursField(const CellInput& cell) {
    return cell.durationField.IsEmpty() ? cell.field : cell.durationField;
}

// A day holds at most a day's hours, its task and time-off lines together: a day given hours
// beyond that is refused on the hours field posted for it.
void CheckDayTotals(VBLTimesheet& timesheet, const std::map<int, String>& daysPosted) {
    VBLTimesheetColumnSequence& columns = timesheet.GetTimesheetColumnSequence();
    for (const auto& [columnIndex, field] : daysPosted) {
        VBLTimesheetColumn* column = columns.GetObject(static_cast<unsigned int>(columnIndex));
        double total = 0;
        for (int rowType : {VBLTimesheetRowType::TASK, VBLTimesheetRowType::TIME_OFF}) {
            VBLTimesheetRowSequence& rows = column->GetRows(rowType);
            for (unsigned int r = 0; r < rows.GetCount(); ++r)
                total +=
                    timesheet.GetTimesheetCell(rows.GetObject(r), column)->GetDuration().GetHours();
        }
        if (!(total <= EntryBounds::kMaxHoursPerDay))
            Fail(Code::HOURS_BEYOND_A_DAY, field);
    }
}

// The task line's definition as posted: what the line holds (`old`, null for a new line), each
// part replaced by what was posted for it; each made once, in its place where it can be (a task
// is a large object to make and copy).
std::unique_ptr<VBLTimesheetRowDefinition>
PostedTaskDefinition(const RowInput& row, ISQLDatabase& database,
                     const VBLTimesheetTaskRowDefinition* old) {
    VBLRole role = row.roleId && !row.roleId->IsNull() ? VBLRole(&database, *row.roleId)
                   : row.roleId || !old                ? VBLRole(&database)
                                                       : old->GetProjectRole();
    int billable = row.billable ? *row.billable : old ? old->GetBillable() : 0;
    if (!row.client) {
        // The line keeps its client and client filter; a new line has neither.
        std::optional<VBLClient> noClient;
        std::optional<VBLTimesheetClientFilter> noFilter;
        const VBLClient& client = old ? old->GetClient() : noClient.emplace(&database);
        const VBLTimesheetClientFilter& filter =
            old ? old->GetClientFilter() : noFilter.emplace(&database);
        std::optional<VBLTask> noTask;
        return row.taskId ? std::make_unique<VBLTimesheetTaskRowDefinition>(
                                &database, *row.taskId, client, role, billable, filter)
                          : std::make_unique<VBLTimesheetTaskRowDefinition>(
                                old ? old->GetTask() : noTask.emplace(&database), client, role,
                                billable, filter);
    } else {
        VBLTask task = row.taskId ? VBLTask(&database, *row.taskId)
                       : old      ? old->GetTask()
                                  : VBLTask(&database);
        VBLTimesheetClientFilter filter =
            old ? old->GetClientFilter() : VBLTimesheetClientFilter(&database);
        if (row.client->any)
            filter.SetAnyClient();
        else
            filter.SetClient(row.client->clientId.IsNull()
                                 ? VBLClient(&database)
                                 : VBLClient(&database, row.client->clientId));
        VBLProject project = task.GetProject();
        const VBLClient client =
            VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter(filter, project);
        return std::make_unique<VBLTimesheetTaskRowDefinition>(task, client, role, billable,
                                                               filter);
    }
}

// A line posted as it stands (the page posts every part of every line) keeps its definition.
bool PostedAsItStands(const RowInput& row, const VBLTimesheetTaskRowDefinition* old) {
    return old && !row.client && (!row.taskId || SameId(*row.taskId, old->GetTask().GetId())) &&
           (!row.roleId || SameId(*row.roleId, old->GetProjectRole().GetId())) &&
           (!row.billable || *row.billable == old->GetBillable());
}

void ApplyRow(const RowInput& row, ISQLDatabase& database, const VFormatProvider& formats,
              VBLTimesheet& timesheet, Positions (&rowPositions)[2],
              std::map<int, Positions> (&cellPositions)[2], std::map<int, String>& daysPosted,
              Result& result) {
    result.lastField = row.field;
    const int rowType = row.rowType;
    VBLTimesheetRow* existing = nullptr;
    if (!row.id.IsNull())
        existing = rowType == VBLTimesheetRowType::TASK
                       ? timesheet.GetTimesheetTaskRowSequence().GetTimesheetTaskRow(row.id)
                       : timesheet.GetTimesheetTimeOffRowSequence().GetTimesheetTimeOffRow(row.id);

    std::unique_ptr<VBLTimesheetRowDefinition> definition;
    if (rowType == VBLTimesheetRowType::TIME_OFF) {
        VBLTimeOff timeOff =
            existing ? existing->GetTimesheetRowDefinition().AsTimeOffRowDefinition().GetTimeOff()
                     : VBLTimeOff(&database);
        if (row.timeOffId)
            timeOff = VBLTimeOff(&database, *row.timeOffId);
        definition = std::make_unique<VBLTimesheetTimeOffRowDefinition>(timeOff);
    } else {
        const VBLTimesheetTaskRowDefinition* old =
            existing ? &existing->GetTimesheetRowDefinition().AsTaskRowDefinition() : nullptr;
        if (!PostedAsItStands(row, old))
            definition = PostedTaskDefinition(row, database, old);
    }

    VBLTimesheetRow* target = existing;
    if (!target)
        target = Rows(timesheet, rowType).AddRow(std::move(definition));
    else if (definition)
        target->SetTimesheetRowDefinition(std::move(definition));

    ApplyInfo(
        row.info, formats,
        [&](unsigned int k) -> VBLUserDefinedFieldValue& { return target->GetInfoField(k); },
        [&](unsigned int k, const VBLUserDefinedFieldValue& v) { target->SetInfoField(k, v); });
    if (row.actionComment)
        target->SetModifyComment(*row.actionComment);
    if (row.sequenceIndex)
        rowPositions[rowType][target->GetUniqueKey()] = *row.sequenceIndex;

    for (const CellInput& cell : row.cells) {
        const int columnIndex = timesheet.GetTimesheetColumnSequence().FindByDate(cell.date);
        if (columnIndex < 0)
            Fail(Code::INVALID_ENTRY, cell.dateField);
        result.lastField = cell.field;
        VBLTimesheetColumn* column = timesheet.GetTimesheetColumnSequence().GetObject(
            static_cast<unsigned int>(columnIndex));
        // Every day of every line comes: a blank day that holds no entry stays without one,
        // and a blank day that holds one is emptied.
        if (cell.blank && column->GetRows(rowType).IndexOfKey(target->GetUniqueKey()) < 0)
            continue;
        if (!cell.invalidField.IsEmpty())
            Fail(Code::INVALID_ENTRY, cell.invalidField);
        VBLTimesheetCell* target_cell = timesheet.GetTimesheetCell(target, column);
        if (cell.actionComment)
            target_cell->SetModifyComment(*cell.actionComment);
        // A cell is set only where the posted value differs from what it holds: setting marks
        // it changed, and a sheet posted back as it was shown would otherwise rewrite every
        // entry and add a change of every line to the sheet's history. A cell the user may not
        // read is set as posted (its setters refuse it as before).
        const bool known = target_cell->IsReadable();
        if (cell.blank || cell.empty) {
            if (!known || !target_cell->IsEmpty() || target_cell->GetId().IsNull()) {
                target_cell->Empty();
                target_cell->SetModified();
            }
        } else {
            if (cell.duration && !cell.duration->IsNull()) {
                const double hours = cell.duration->ValueNumeric().Value();
                if (hours > EntryBounds::kMaxCellHours)
                    Fail(Code::HOURS_BEYOND_A_DAY, HoursField(cell));
                if (!(hours >= EntryBounds::kMinCellHours && hours <= EntryBounds::kMaxCellHours))
                    Fail(Code::INVALID_ENTRY, HoursField(cell));
            }
            if (cell.duration) {
                const VBLDuration duration =
                    cell.duration->IsNull() ? VBLDuration(0.0) : VBLDuration(*cell.duration);
                if (!known || target_cell->GetDuration().GetHours() != duration.GetHours())
                    target_cell->SetDuration(duration);
            }
            if (cell.comments && (!known || target_cell->GetComment() != *cell.comments))
                target_cell->SetComment(*cell.comments);
            if (rowType == VBLTimesheetRowType::TASK) {
                auto& taskCell = static_cast<VBLTimesheetTaskCell&>(*target_cell);
                const VBLTimeRange held = taskCell.GetTimeRange();
                if (cell.startTime && (!known || !SameTime(held.GetStartTime(), *cell.startTime)))
                    taskCell.SetTimeRange(VBLTimeRange(*cell.startTime, held.GetEndTime()));
                const VBLTimeRange now = taskCell.GetTimeRange();
                if (cell.endTime && (!known || !SameTime(now.GetEndTime(), *cell.endTime)))
                    taskCell.SetTimeRange(VBLTimeRange(now.GetStartTime(), *cell.endTime));
            }
            ApplyInfo(
                cell.info, formats,
                [&](unsigned int k) -> VBLUserDefinedFieldValue& {
                    return target_cell->GetUserDefinedFieldValue(k);
                },
                [&](unsigned int k, const VBLUserDefinedFieldValue& v) {
                    target_cell->SetUserDefinedFieldValue(k, v);
                });
        }
        if (cell.duration && !cell.duration->IsNull())
            daysPosted[columnIndex] = HoursField(cell);
        if (cell.sequenceIndex)
            cellPositions[rowType][column->GetUniqueKey()][target->GetUniqueKey()] =
                *cell.sequenceIndex;
        if (cell.remove) {
            // Off the day's list, so that the save deletes the entry instead of keeping it
            // with no hours.
            target_cell->Empty();
            target_cell->SetModified();
            column->GetRows(rowType).RemoveRow(target);
        }
    }

    result.lastField = row.endField;
    if (existing && row.remove) {
        if (row.actionComment)
            existing->SetModifyComment(*row.actionComment);
        Rows(timesheet, rowType).RemoveRow(existing);
    }
}

// Moves the rows, then the cells within each day column, to the positions asked for.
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

// The hours field of the first posted task day that has hours but was posted without its
// start or end time: the day a refused submit names.
const String* DayWithoutTimes(const Input& input) {
    for (const RowInput& row : input.rows) {
        if (row.rowType != VBLTimesheetRowType::TASK)
            continue;
        for (const CellInput& cell : row.cells) {
            const bool hours = cell.duration && !cell.duration->IsNull() &&
                               cell.duration->ValueNumeric().Value() != 0;
            const bool untimed = (cell.startTime && cell.startTime->IsNull()) ||
                                 (cell.endTime && cell.endTime->IsNull());
            if (hours && untimed && !cell.blank && !cell.empty)
                return &HoursField(cell);
        }
    }
    return nullptr;
}

// Runs the posted action on the sheet; the submit and the administrator's approval check
// the sheet's rules first. A submit refused for a day without its times names that day's
// field in lastField.
std::shared_ptr<Vantrel::IErrorResult>
ApplyApproval(const Input& input, ISQLDatabase& database, const VBLUserTimesheetPeriod& period,
              const VBLModifyingUser& modifyingUser, ITimesheetNoticeSink& notices,
              VNoticeTimesheet& timesheet, VBLUser& owner, VBLPreferenceSource& preferences,
              String& lastField) {
    const VSQLDatum& time = input.time;
    switch (*input.approval) {
    case SheetAction::Delete: {
        const VBLDateRange range = timesheet.GetPeriod().GetDateRange();
        VBLPayrollRateAdjustmentSet adjustments(&database);
        adjustments.LoadByUserAndDates(owner.GetId(), range.GetStartDate(), range.GetEndDate());
        timesheet.Delete(time);
        adjustments.DeleteAll();
        return nullptr;
    }
    case SheetAction::Submit: {
        CompleteClassicTimesheet(timesheet.GetPeriod(), preferences, database, notices, time);
        VNoticeTimesheet fresh(input.accessMode, modifyingUser,
                               VBLUserTimesheetPeriod(&database, period.GetId()), notices);
        if (auto error = Validate(database, fresh, owner, preferences))
            return error;
        try {
            SubmitAlongPath<VBLTimesheetApprovalPath>(
                fresh, &database, owner.GetTimesheetApprovalPathId(), time, input.approvalComments);
        } catch (const VBLObjectSoftException& refusal) {
            if (refusal.GetCode() == VBLErrorCode::NO_TIME_RANGE)
                if (const String* day = DayWithoutTimes(input))
                    lastField = *day;
            throw;
        }
        return nullptr;
    }
    case SheetAction::AdminApprove:
        if (auto error = Validate(database, timesheet, owner, preferences))
            return error;
        break;
    default:
        break;
    }
    ApplySheetStep(timesheet, *input.approval, time, input.approvalComments);
    return nullptr;
}

// Marks the sheet's row as taken by the save for the scope.
struct RowTakenBySave {
    explicit RowTakenBySave(VBLTimesheet& sheet) : sheet(sheet) { sheet.SetRowTakenByCaller(true); }
    ~RowTakenBySave() { sheet.SetRowTakenByCaller(false); }
    RowTakenBySave(const RowTakenBySave&) = delete;
    RowTakenBySave& operator=(const RowTakenBySave&) = delete;
    VBLTimesheet& sheet;
};

// Leaves the hours the sheet's saves change on their tasks to the scope's end (Book).
struct HoursBookedLast {
    explicit HoursBookedLast(VBLTimesheet& sheet) : sheet(sheet) {
        sheet.SetHoursLeftToCaller(true);
    }
    ~HoursBookedLast() { sheet.SetHoursLeftToCaller(false); }
    HoursBookedLast(const HoursBookedLast&) = delete;
    HoursBookedLast& operator=(const HoursBookedLast&) = delete;
    void Book() { sheet.BookHoursLeftToCaller(); }
    VBLTimesheet& sheet;
};

// The work of one save inside its transaction, which it commits once its last write is done;
// input errors and refusals end it, and the caller's transaction then rolls back.
std::shared_ptr<Vantrel::IErrorResult>
Apply(const Input& input, ISQLDatabase& database, const VFormatProvider& formats,
      VBLPreferenceSource& sessionPreferences, VBLUserTimesheetPeriod& period,
      const VBLModifyingUser& modifyingUser, ITimesheetNoticeSink& notices, Result& result,
      VSQLTransaction& transaction) {
    const VSQLDatum& time = input.time;
    const int accessMode = input.accessMode;
    if (period.IsNull()) {
        // A period not stored yet is written first, for its Id (its status marks it changed).
        period.SetApprovalStatus(period.GetApprovalStatus());
        period.SaveReportPeriod();
    }

    VNoticeTimesheet timesheet(accessMode, modifyingUser, period, notices);
    // The task rows the save books hours on are shared by everyone who books on their
    // projects: they are written last, so that each stays locked for the commit only.
    HoursBookedLast hours(timesheet);
    VBLUser owner = period.GetUser();
    std::unique_ptr<VBLUserPreferences> ownerPreferences;
    VBLPreferenceSource* preferences = &sessionPreferences;
    if (owner.GetId().Compare(modifyingUser.GetActualUser().GetId()) != 0) {
        ownerPreferences = std::make_unique<VBLUserPreferences>(&database, owner.GetId());
        preferences = ownerPreferences.get();
    }

    if (input.save) {
        if (input.lastModified &&
            input.lastModified->Compare(timesheet.GetPeriod().GetSavedOn()) != 0)
            Fail(Code::TS_MODIFIED, input.lastModifiedField);
        result.lastField = input.lastModifiedField;
        // The period's row is taken (in Save, below) and the sheet saved in this transaction.
        // What the overtime rules read first goes with the sheet's reads where the database
        // takes several in one exchange.
        std::optional<ApplyBusinessRule::OvertimeReadAhead> overtimeAhead;
        std::vector<ISQLDatabase::TogetherSelect> overtimeReads;
        if (database.ReadsTogether()) {
            const VBLDateRange days = timesheet.GetPeriod().GetDateRange();
            overtimeAhead.emplace(owner, days.GetStartDate(), days.GetEndDate());
            overtimeReads = overtimeAhead->Selects();
        }
        if (database.ReadsTogether()) {
            // And what the save reads of the tasks its rows name.
            std::set<uint32_t> tasks;
            for (const RowInput& row : input.rows)
                if (row.rowType == VBLTimesheetRowType::TASK && row.taskId && !row.taskId->IsNull())
                    tasks.insert(static_cast<uint32_t>(row.taskId->Value()));
            timesheet.ReadTasksAlongLoad(tasks);
        }
        if (timesheet.LoadForSave(overtimeReads) && overtimeAhead)
            overtimeAhead->Finish();
        // The owner's own changes of a sheet never submitted go to no audit and no notice: they
        // are not recorded.
        const VBLTimesheetGrid::RecordingPaused unrecorded(timesheet,
                                                           timesheet.ChangesGoUnaudited());
        result.lastField = input.saveField;
        if (input.emptyAll) {
            timesheet.GetTimesheetTaskRowSequence().RemoveAllRows();
            timesheet.GetTimesheetTimeOffRowSequence().RemoveAllRows();
        }
        Positions rowPositions[2];
        std::map<int, Positions> cellPositions[2];
        ApplyInfo(
            input.info, formats,
            [&](unsigned int k) -> VBLUserDefinedFieldValue& {
                return timesheet.GetUserDefinedFieldValue(k);
            },
            [&](unsigned int k, const VBLUserDefinedFieldValue& v) {
                timesheet.SetUserDefinedFieldValue(k, v);
            });
        if (input.actionComment)
            timesheet.SetModifyComment(*input.actionComment);
        // The days given hours, each with the hours field posted last for it.
        std::map<int, String> daysPosted;
        for (const RowInput& row : input.rows)
            ApplyRow(row, database, formats, timesheet, rowPositions, cellPositions, daysPosted,
                     result);
        result.lastField = input.rowsEndField;
        CheckDayTotals(timesheet, daysPosted);
        Reorder(timesheet, rowPositions, cellPositions);
        {
            // The period's row was taken before the period and the sheet were read (in Save,
            // below): the sheet's own take would write it and read its status again for
            // nothing.
            RowTakenBySave taken(timesheet);
            timesheet.Save(time);
        }
        if (timesheet.GetPeriod().GetApprovalStatus() == VBLApprovableSheet::WAITING)
            if (auto error = Validate(database, timesheet, owner, *preferences))
                return error;
        TimesheetRuleData overtime(&database, timesheet, *preferences);
        if (overtimeAhead)
            ApplyBusinessRule::ApplyOvertimeRules(owner, &database, overtime, *overtimeAhead);
        else
            ApplyBusinessRule::ApplyOvertimeRules(owner, &database, overtime);
    }

    if (input.approval) {
        result.lastField = input.approvalField;
        if (auto error = ApplyApproval(input, database, period, modifyingUser, notices, timesheet,
                                       owner, *preferences, result.lastField))
            return error;
    }

    if (!input.favorites.empty()) {
        VBLUserTaskFavorites favorites(owner);
        for (const FavoriteInput& favorite : input.favorites) {
            result.lastField = favorite.field;
            if (favorite.removeAll)
                favorites.RemoveAll();
            else
                favorites.AddTask(VBLTask(&database, favorite.taskId));
        }
        favorites.Save();
    }
    if (input.save)
        result.lastField = input.saveField;
    hours.Book();
    // The commit comes before the sheet and its rows are let go: the tasks' rows, which every
    // save booking on them must wait for, stay locked no longer than the commit takes.
    transaction.Commit();
    transaction.End();
    return nullptr;
}

} // namespace

namespace {

// The lowest billing type of a set, or 0 for an empty one.
int LowestKind(VBLBillingTypeSet set) {
    int lowest = 0;
    for (unsigned int i = 0; i < set.GetCount(); ++i) {
        const int kind = set.GetObjectAt(i).GetKind();
        if (kind != NON_BILLABLE && (lowest == 0 || kind < lowest))
            lowest = kind;
    }
    return lowest;
}

} // namespace

int BillingOfNewLine(ISQLDatabase& database, const VBLUser& owner, const VSQLDatum& taskId) {
    VBLTask task(&database, taskId);
    if (task.GetBillable() == 0)
        return NON_BILLABLE;
    VBLProject project = task.GetProject();
    if (project.IsNew())
        return PROJECT_RATE;
    // A project that bills nothing bills none of its tasks' lines, whatever a task leaves open.
    if (project.GetRootTask().GetBillable() == 0)
        return NON_BILLABLE;
    VBLBilling& billing = project.GetBilling();
    if (const int own = LowestKind(billing.GetUserBillingTypeSet(owner)))
        return own;
    const int everybody = LowestKind(billing.GetAllBillingTypeSet());
    return everybody ? everybody : PROJECT_RATE;
}

void Save(ISQLDatabase& database, const VFormatProvider& formats,
          VBLPreferenceSource& sessionPreferences, ITimesheetNoticeSink& notices,
          const Input& posted, Result& result) {
    result.error.reset();
    Input input = posted;
    result.lastField = input.accessField;
    try {
        VSQLTransaction transaction(&database);
        VBLUserTimesheetPeriod period(&database, input.periodId);
        // The period is read once its row is taken: what the save checks (the time it was last
        // saved) and writes back (its status) is what is stored while no other save or step of
        // the sheet can change it.
        period.TakeRow();
        if (input.accessMode == VBLTimesheet::OWNER &&
            period.GetUser().GetId().Compare(input.actingUserId) != 0)
            Fail(Code::INVALID_ENTRY, input.accessField);
        // A new task line that names no billing is billed as its task and project say.
        for (RowInput& row : input.rows)
            if (row.rowType == VBLTimesheetRowType::TASK && row.id.IsNull() && !row.billable &&
                row.taskId && !row.taskId->IsNull())
                row.billable = BillingOfNewLine(database, period.GetUser(), *row.taskId);

        const VBLUser acting(&database, input.actingUserId);
        const VBLModifyingUser modifyingUser(acting, acting);
        result.error = Apply(input, database, formats, sessionPreferences, period, modifyingUser,
                             notices, result, transaction);
        // Without an error the save has committed; with one, it rolls back here.
    } catch (const InputError& failure) {
        result.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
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
                              ITimesheetNoticeSink& notices, const VSQLDatum& time) {
    VNoticeTimesheet timesheet(3, VBLModifyingUser(VBLUser(&database)), period, notices);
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

} // namespace TimesheetSave
