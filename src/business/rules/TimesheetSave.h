// Saving one timesheet from the values a caller has read (a posted page, an API request):
// its rows and cells, their order, the approval action and the owner's favourite tasks, with
// the validation and overtime rules the save applies and the notices its state changes raise.
// The caller parses; this applies. Every save runs in one transaction of its own and is rolled
// back whole on an error or a refusal.
#pragma once

#include "base/StringT.h"
#include "base/VErrorCodes.h"
#include "base/VPageErrors.h"
#include "business/approval/SheetAction.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <optional>
#include <vector>

class ISQLDatabase;
class ITimesheetNoticeSink;
class VBLPreferenceSource;
class VBLTimesheet;
class VBLUser;
class VBLUserTimesheetPeriod;
class VFormatProvider;

namespace TimesheetSave {

// Error codes of the results.
namespace Code {
constexpr int INVALID_ENTRY = PageErrorCode::INVALID_ENTRY;
constexpr int TS_MODIFIED = PageErrorCode::TS_MODIFIED;
// Hours of a cell, or of a day's lines together, beyond a day.
constexpr int HOURS_BEYOND_A_DAY = PageErrorCode::TS_HOURS_BEYOND_A_DAY;
} // namespace Code

// A posted text of a user-defined field of the sheet, a row or a cell (Info1 to Info5), parsed
// against the field's definition.
struct InfoText {
    unsigned int index = 0; // 0 for Info1
    Vantrel::String value;
    Vantrel::String field; // the full name of the posted field, for its error
};
// The posted ones, in the order of their indexes. Only those posted are kept: a week's save
// holds a hundred and forty cells, and most post none.
struct InfoTexts {
    std::vector<InfoText> posted;
};

struct CellInput {
    VSQLDatum date;
    Vantrel::String dateField;
    // Nothing to store: a day without an entry stays without one; one with an entry is emptied.
    bool blank = false;
    // Emptied ("empty"), or emptied and taken off the day's list so that the save deletes it.
    bool empty = false;
    bool remove = false;
    std::optional<Vantrel::String> actionComment;
    std::optional<VSQLDatum> duration; // numeric, null for none
    // The field of the hours: a cell or a day out of bounds is refused on it.
    Vantrel::String durationField;
    std::optional<Vantrel::String> comments;
    std::optional<VSQLDatum> startTime; // time, null for none
    std::optional<VSQLDatum> endTime;
    InfoTexts info;
    std::optional<int> sequenceIndex;
    // A field that did not parse, an error only once the day is not passed over.
    Vantrel::String invalidField;
    // The field a refusal while applying the cell is reported on.
    Vantrel::String field;
};

// The client of a task row: left as stored, any client, or the one given (null for none).
struct ClientChoice {
    bool any = false;
    VSQLDatum clientId;
};

struct RowInput {
    int rowType = 0; // VBLTimesheetRowType
    VSQLDatum id;    // reference, null for a new row
    std::optional<VSQLDatum> timeOffId;
    std::optional<VSQLDatum> taskId;
    std::optional<VSQLDatum> roleId; // null for none
    std::optional<int> billable;     // 0 to 4
    std::optional<ClientChoice> client;
    InfoTexts info;
    std::optional<Vantrel::String> actionComment;
    std::optional<int> sequenceIndex;
    std::vector<CellInput> cells;
    // The row is deleted (when it exists).
    bool remove = false;
    // The fields refusals are reported on: while setting the row up, and once its cells are done.
    Vantrel::String field;
    Vantrel::String endField;
};

// A favourite task to add, or the list emptied.
struct FavoriteInput {
    bool removeAll = false;
    VSQLDatum taskId;
    Vantrel::String field;
};

struct Input {
    VSQLDatum periodId;
    VSQLDatum actingUserId;
    int accessMode = 0; // VBLTimesheet's access modes; the owner's mode only on one's own sheet
    // The field that asked for the access mode: it is blamed for one the acting user lacks.
    Vantrel::String accessField;
    // The time of the save.
    VSQLDatum time;

    // The sheet's content is saved.
    bool save = false;
    // The time of the save the caller's copy came from: a later save refuses this one.
    std::optional<VSQLDatum> lastModified;
    Vantrel::String lastModifiedField;
    // Every row removed before the posted ones apply.
    bool emptyAll = false;
    InfoTexts info;
    std::optional<Vantrel::String> actionComment;
    Vantrel::String saveField;
    std::vector<RowInput> rows;
    Vantrel::String rowsEndField;

    std::optional<SheetAction> approval;
    Vantrel::String approvalComments;
    Vantrel::String approvalField;

    std::vector<FavoriteInput> favorites;
};

struct Result {
    // An error of the input (on its field) or a failed validation rule; the save rolled back.
    std::shared_ptr<Vantrel::IErrorResult> error;
    // The field being applied when a refusal ends the save.
    Vantrel::String lastField;
};

// Saves the timesheet in its own transaction. Business refusals pass as
// VBLObjectSoftException (rolled back), with the result naming the field being applied.
// Notices raised during a save that is rolled back are the sink's to drop.
void Save(ISQLDatabase& database, const VFormatProvider& formats,
          VBLPreferenceSource& sessionPreferences, ITimesheetNoticeSink& notices,
          const Input& input, Result& result);

// The billing type of a new task line of the owner's sheet that names none: none for a
// non-billable task or project, else the owner's lowest billing type on the project, else
// everybody's, else the project rate.
int BillingOfNewLine(ISQLDatabase& database, const VBLUser& owner, const VSQLDatum& taskId);

// Fills in missing cell times of a classic-format timesheet and saves it (before "Submit").
void CompleteClassicTimesheet(const VBLUserTimesheetPeriod& period,
                              VBLPreferenceSource& ownerPreferences, ISQLDatabase& database,
                              ITimesheetNoticeSink& notices, const VSQLDatum& time);
// The filling itself: for every task cell without a start or an end.
void FillIncompleteCellTimes(VBLTimesheet& timesheet, const Vantrel::String& comment);

} // namespace TimesheetSave
