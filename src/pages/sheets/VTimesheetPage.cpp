#include "pages/sheets/VTimesheetPage.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLUserPreferences.h"
#include "business/rules/TimesheetSave.h"
#include "business/timesheet/VBLTimesheet.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/sheets/VSheetForm.h"
#include "server/http/VFormFieldGroup.h"

#include <cstdio>
#include <vector>

using Vantrel::String;

namespace VTimesheetPage {

namespace {

using namespace VSheetForm;

VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

// Preferences of no one (a request without a session).
class NoPreferences : public VBLPreferenceSource {
public:
    String GetPreference(const String&) override { return String(); }
    void SetPreference(const String&, const String&) override {}
};

bool IsBlankField(FieldReader& cell, std::u16string_view name) {
    const VFormField& field = cell.Field(name);
    return !field.IsPresent() || field.IsBlank();
}

// A cell that posts an empty (or blank) duration and nothing else to store: no function, no
// comment, no times, no user-defined values.
bool IsBlankCell(FieldReader& cell) {
    const VFormField& duration = cell.Field(u"Duration");
    if (!duration.IsPresent() || !duration.IsBlank() || cell.Has(u"Function"))
        return false;
    for (const char16_t* name :
         {u"Comments", u"StartTime", u"EndTime", u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"})
        if (!IsBlankField(cell, name))
            return false;
    return true;
}

// A day of a new line that holds nothing: its duration and every other value not posted or
// blank (a form that leaves empty fields out posts only the date).
bool IsEmptyNewCell(FieldReader& cell) {
    if (cell.Has(u"Function"))
        return false;
    for (const char16_t* name : {u"Duration", u"Comments", u"StartTime", u"EndTime", u"Info1",
                                 u"Info2", u"Info3", u"Info4", u"Info5"})
        if (!IsBlankField(cell, name))
            return false;
    return true;
}

// A new line of the entry grid left as it was offered: no task (or time-off code) chosen, or
// none posted, and every day empty. It is not a line at all.
bool IsBlankNewRow(FieldReader& row) {
    if (!IsBlankField(row, u"Id") || row.Has(u"Function"))
        return false;
    const String type = row.Text(u"Type");
    const char16_t* what = Same(type, u"Task")      ? u"TaskId"
                           : Same(type, u"TimeOff") ? u"TimeOffId"
                                                    : nullptr;
    if (!what || !IsBlankField(row, what))
        return false;
    for (FieldReader& cell : row.Subs(u"Cell"))
        if (!IsEmptyNewCell(cell))
            return false;
    return true;
}

VSQLDatum Now() {
    return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
}

using TimesheetSave::InfoTexts;

InfoTexts ReadInfoTexts(FieldReader& group) {
    InfoTexts info;
    static constexpr const char16_t* names[5] = {u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"};
    for (unsigned int k = 0; k < 5; ++k) {
        const VFormField& field = group.Field(names[k]);
        if (field.IsPresent())
            info.posted.push_back({k, field.GetValue(), group.FullName(names[k])});
    }
    return info;
}

std::optional<String> ReadText(FieldReader& group, const char16_t* name) {
    const VFormField& field = group.Field(name);
    if (!field.IsPresent())
        return std::nullopt;
    return field.GetValue();
}

std::optional<VSQLDatum> ReadDatum(FieldReader& group, const char16_t* name, int type) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
    if (!group.Read(name, datum))
        return std::nullopt;
    return datum;
}

std::optional<int> ReadOptionalInt(FieldReader& group, const char16_t* name) {
    int value = 0;
    if (!group.ReadInt(name, value))
        return std::nullopt;
    return value;
}

TimesheetSave::CellInput ReadCell(FieldReader& cell, int rowType) {
    TimesheetSave::CellInput in;
    in.date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    cell.Require(u"Date", in.date);
    in.dateField = cell.FullName(u"Date");
    in.blank = IsBlankCell(cell);
    in.actionComment = ReadText(cell, u"ActionComment");
    const VFormField& function = cell.Field(u"Function");
    const bool hasFunction = function.IsPresent() != 0;
    in.empty = hasFunction && Same(function.GetValue(), u"empty");
    in.remove = hasFunction && Same(function.GetValue(), u"delete");
    if (!in.blank && !in.empty) {
        in.duration = ReadDatum(cell, u"Duration", TYPE_NUMERIC | SQL_NULLABLE);
        in.durationField = cell.FullName(u"Duration");
        if (const VFormField& comments = cell.Field(u"Comments"); comments.IsPresent())
            in.comments = Vantrel::DecodeTextW(comments.GetValue(), Vantrel::TextKind::Script);
        if (rowType == VBLTimesheetRowType::TASK) {
            in.startTime = ReadDatum(cell, u"StartTime", TYPE_TIME | SQL_NULLABLE);
            in.endTime = ReadDatum(cell, u"EndTime", TYPE_TIME | SQL_NULLABLE);
        }
        in.info = ReadInfoTexts(cell);
    }
    if (in.blank) {
        // A blank day without an entry is passed over whatever else it posts.
        try {
            in.sequenceIndex = ReadOptionalInt(cell, u"SequenceIndex");
        } catch (const FieldFailure& failure) {
            in.invalidField = failure.field;
        }
    } else {
        in.sequenceIndex = ReadOptionalInt(cell, u"SequenceIndex");
    }
    in.field = cell.LastField();
    return in;
}

TimesheetSave::RowInput ReadRow(FieldReader& row) {
    TimesheetSave::RowInput in;
    const String type = row.Text(u"Type");
    if (row.Has(u"Type") && Same(type, u"Task"))
        in.rowType = VBLTimesheetRowType::TASK;
    else if (row.Has(u"Type") && Same(type, u"TimeOff"))
        in.rowType = VBLTimesheetRowType::TIME_OFF;
    else
        Fail(Code::INVALID_ENTRY, row.FullName(u"Type"));

    in.id = Nullable(TYPE_REFERENCE);
    row.Read(u"Id", in.id);
    if (in.rowType == VBLTimesheetRowType::TIME_OFF) {
        in.timeOffId = ReadDatum(row, u"TimeOffId", TYPE_REFERENCE);
    } else {
        in.taskId = ReadDatum(row, u"TaskId", TYPE_REFERENCE);
        in.roleId = ReadDatum(row, u"RoleId", TYPE_REFERENCE | SQL_NULLABLE);
        in.billable = ReadOptionalInt(row, u"Billable");
        if (in.billable && (*in.billable < 0 || *in.billable > 4))
            Fail(Code::INVALID_ENTRY, row.FullName(u"Billable"));
        if (row.Has(u"ClientId")) {
            TimesheetSave::ClientChoice client;
            client.clientId = Nullable(TYPE_REFERENCE);
            if (Same(row.Text(u"ClientId"), u"All"))
                client.any = true;
            else
                row.Read(u"ClientId", client.clientId);
            in.client = client;
        }
    }
    in.field = row.LastField();
    in.info = ReadInfoTexts(row);
    in.actionComment = ReadText(row, u"ActionComment");
    in.sequenceIndex = ReadOptionalInt(row, u"SequenceIndex");
    std::deque<FieldReader> cells = row.Subs(u"Cell");
    in.cells.reserve(cells.size());
    for (FieldReader& cell : cells)
        in.cells.push_back(ReadCell(cell, in.rowType));
    // Only a stored row is deleted.
    if (!in.id.IsNull())
        in.remove = row.Has(u"Function") && Same(row.Text(u"Function"), u"delete");
    in.endField = row.LastField();
    return in;
}

SheetAction ReadApproval(FieldReader& sheet) {
    using enum SheetAction;
    if (auto action = SheetActionNamed(
            sheet.Text(u"Approval.Function"),
            {Delete, Submit, Unsubmit, Approve, Reject, Reopen, AdminApprove, AdminReject}))
        return *action;
    Fail(Code::INVALID_ENTRY, sheet.FullName(u"Approval.Function"));
}

// The posted timesheet as the save's input; a field that does not parse ends the save.
void ReadSheet(FieldReader& sheet, TimesheetSave::Input& in) {
    in.save = sheet.Has(u"Save");
    if (in.save) {
        in.lastModified = ReadDatum(sheet, u"LastModified", TYPE_DATETIME | SQL_NULLABLE);
        in.lastModifiedField = sheet.FullName(u"LastModified");
        in.emptyAll = sheet.Has(u"Function") && Same(sheet.Text(u"Function"), u"empty");
        in.info = ReadInfoTexts(sheet);
        in.actionComment = ReadText(sheet, u"ActionComment");
        in.saveField = sheet.LastField();
        std::deque<FieldReader> rows = sheet.Subs(u"Row");
        in.rows.reserve(rows.size());
        for (FieldReader& row : rows) {
            if (IsBlankNewRow(row))
                continue;
            in.rows.push_back(ReadRow(row));
        }
        in.rowsEndField = sheet.LastField();
    }
    if (sheet.Has(u"Approval.Function")) {
        in.approval = ReadApproval(sheet);
        in.approvalComments =
            Vantrel::DecodeTextW(sheet.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
        in.approvalField = sheet.LastField();
    }
    for (FieldReader& favorite : sheet.Subs(u"Favorites")) {
        TimesheetSave::FavoriteInput in_favorite;
        in_favorite.removeAll =
            favorite.Has(u"Function") && Same(favorite.Text(u"Function"), u"Empty");
        if (!in_favorite.removeAll) {
            in_favorite.taskId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
            favorite.Require(u"TaskId", in_favorite.taskId);
        }
        in_favorite.field = favorite.LastField();
        in.favorites.push_back(in_favorite);
    }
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
                           SaveOutcome& outcome, const String& prefix) {
    outcome.error.reset();
    FieldReader sheet(group, prefix, outcome.lastField);
    outcome.readingFields = true;
    try {
        TimesheetSave::Input input;
        input.time = Now();
        input.periodId = Nullable(TYPE_REFERENCE);
        sheet.Require(u"Id", input.periodId);
        input.accessMode = ReadAccessMode(sheet, actingUserId, actingIsAdministrator);
        input.accessField = sheet.FullName(u"ModifyingUser.ModificationLevel");
        input.actingUserId = actingUserId;
        const String accessLastField = sheet.LastField();
        ReadSheet(sheet, input);
        sheet.SetLastField(accessLastField);
        VPendingNotificationList pending;
        VTimesheetNoticeQueue notices(&database, pending);
        TimesheetSave::Result result;
        try {
            TimesheetSave::Save(database, formats, sessionPreferences, notices, input, result);
        } catch (...) {
            sheet.SetLastField(result.lastField);
            throw;
        }
        outcome.error = result.error;
        if (outcome.error)
            return; // rolled back, nothing sent
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        outcome.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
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
    UserPreferences preferences(*session);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"Timesheet"), String(u"."), String(digits));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"Timesheet" + *keys.Get(i) + u".";
            SaveOutcome outcome;
            try {
                SaveTimesheetFromForm(*database, formats, preferences, form, actingUserId,
                                      administrator, outcome, groupPrefix);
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

namespace {

// A day typed that is no date: its own text, which says how to type one.
class NotADayError : public Vantrel::IErrorResult {
public:
    int IsError() const override { return 1; }
    String GetField() const override { return String(u"day"); }
    String GetLanguageKey() const override { return String(u"Error.TimesheetList.NotADay"); }
    const VStringArray& GetArguments() const override { return m_none; }
    const VStringArray& GetSubMessages() const override { return m_none; }

private:
    VStringArray m_none;
};

} // namespace

String OpenTimesheetDay(IFormModuleHost& host) {
    const String* typed = host.GetFormValue(u"day");
    VUserContext* user = host.GetUserContext();
    VSQLDate day;
    try {
        if (!typed || typed->Trim().IsEmpty() || !user)
            throw VSQLParseFailure(typed ? typed->GetText() : u"");
        day.FromTextWithProvider(typed->Trim().GetText(), *user);
    } catch (const VSQLSoftException&) {
        return host.ShowErrorResult(NotADayError());
    }
    // The timesheet page reads the day in its conditions: it gets the one form they all read.
    const sql_date date = day.ValueDate();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(date.year), int(date.month),
                  int(date.day));
    host.SetVariable(String(u"day"), Vantrel::AnsiToWide(text));
    return String();
}

} // namespace VTimesheetPage
