// Saving one time-off request from the values a caller has read (a posted page, an API
// request): its type, first and last day and comment, and the approval action, with the
// notices its state changes raise. The caller parses; this applies. Every save runs in one
// transaction of its own and is rolled back whole on an error or a refusal.
//
// Each value carries the name of the field it was read from: a value that did not parse and a
// refusal while a value is applied are reported on that field, in the order the values apply.
#pragma once

#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "business/approval/SheetAction.h"
#include "business/approval/SheetSaveInput.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <optional>

class ISQLDatabase;
class ITimeOffRequestNoticeSink;

namespace TimeOffRequestSave {

// Error codes of the results.
namespace Code {
constexpr int INVALID_ENTRY = SheetSaveInput::Code::INVALID_ENTRY;
} // namespace Code

// A value that may be posted, and the field it is read from.
template <class T>
using Posted = SheetSaveInput::Posted<T>;

// A day of the request: its date with its hours; a date without its hours leaves the day as
// it was.
struct DayInput {
    Posted<VSQLDatum> date;
    Posted<VSQLDatum> hours;
};

struct Input {
    VSQLDatum id; // null for a new request
    VSQLDatum actingUserId;
    // The user in whose name the acting user acts (the owner of a new request).
    VSQLDatum onBehalfId;
    int accessMode = 0; // VBLTimeOffRequest's access modes
    // The field blamed when the owner's mode is asked for on someone else's request.
    Vantrel::String accessField;
    // The field read last before the save begins.
    Vantrel::String startField;
    // The time of the save.
    VSQLDatum time;

    // No value and not unreadable: no action. Unreadable: an action of no known name, blank
    // when `named` is false.
    Posted<SheetAction> approval;
    bool named = false;
    Vantrel::String approvalComments;

    // With an action other than cancelling: the request's type, days and comment.
    Posted<VSQLDatum> timeOffId;
    DayInput start;
    DayInput end;
    Posted<VSQLDatum> comments; // null for none

    bool save = false;
    Vantrel::String saveField;
};

struct Result {
    // An error of the input, on its field; the save rolled back.
    std::shared_ptr<Vantrel::IErrorResult> error;
    // The field being applied when a refusal ends the save.
    Vantrel::String lastField;
    // The approvers the request now waits for: "First Last, First Last".
    Vantrel::String approverNames;
};

// Saves the request in its own transaction. Business refusals pass as VBLObjectSoftException
// (rolled back), with the result naming the field being applied. Notices raised during a save
// that is rolled back are the sink's to drop.
void Save(ISQLDatabase& database, ITimeOffRequestNoticeSink& notices, const Input& input,
          Result& result);

} // namespace TimeOffRequestSave
