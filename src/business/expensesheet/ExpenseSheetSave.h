// Saving one expense sheet from the values a caller has read (a posted page, an API request):
// its owner, header, lines, the approval action and the order of its projects, with the
// notices its state changes raise. The caller parses; this applies. Every save runs in one
// transaction of its own and is rolled back whole on an error or a refusal.
//
// Each value carries the name of the field it was read from: a value that did not parse, a
// required one missing and a refusal while a value is applied are reported on that field,
// in the order the values apply.
#pragma once

#include "base/StringT.h"
#include "base/VErrorCodes.h"
#include "base/VPageErrors.h"
#include "business/approval/SheetAction.h"
#include "business/approval/SheetSaveInput.h"
#include "data/VSQLDatum.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class IExpenseSheetNoticeSink;
class ISQLDatabase;
class VFormatProvider;

namespace ExpenseSheetSave {

// Error codes of the results.
namespace Code {
constexpr int INVALID_ENTRY = SheetSaveInput::Code::INVALID_ENTRY;
constexpr int UNDEFINED_PARAMETER = PageErrorCode::UNDEFINED_PARAMETER;
constexpr int DATA_EXPIRED = PageErrorCode::DATA_EXPIRED;
} // namespace Code

// A value that may be posted, and the field it is read from.
template <class T>
using Posted = SheetSaveInput::Posted<T>;

// The texts of the user-defined fields of a line (Info1 to Info5), parsed against the
// fields' definitions.
struct InfoTexts {
    std::array<std::optional<Vantrel::String>, 5> values;
    std::array<Vantrel::String, 5> fields;
};

// A tax slot; one whose fields are not posted is cleared.
struct TaxInput {
    Posted<VSQLDatum> taxCodeId; // null for none
    Posted<VSQLDatum> amount;    // null for none
};

struct LineInput {
    Posted<VSQLDatum> id; // null or not posted for a new line
    // A stored line is deleted, and nothing else of it applies.
    bool remove = false;
    Vantrel::String removeField;
    // Required for a new line.
    Posted<VSQLDatum> expenseTypeId;
    Posted<VSQLDatum> projectId; // null for none
    Posted<VSQLDatum> clientId;  // null for none
    Posted<VSQLDatum> date;
    // The money: an amount for a type without a rate, a rate and units for one with a rate.
    Posted<VSQLDatum> currencyId;
    Posted<VSQLDatum> amount;
    Posted<VSQLDatum> expenseRate;
    Posted<VSQLDatum> numberOfUnits; // null for none
    Posted<VSQLDatum> netAmount;
    Posted<bool> billToClient;
    Posted<bool> requestReimbursement;
    Posted<Vantrel::String> description;
    Posted<VSQLDatum> exchangeValue;
    InfoTexts info;
    Posted<VSQLDatum> paymentMethodId; // null for none
    std::array<TaxInput, 5> taxes;
};

// A project at the next position, or the order emptied.
struct ProjectOrderInput {
    bool clear = false;
    Vantrel::String clearField;
    Posted<VSQLDatum> projectId; // required unless the order is emptied
    Posted<VSQLDatum> clientId;  // null for none
};

struct Input {
    VSQLDatum id; // null for a new sheet
    VSQLDatum actingUserId;
    // Root or a holder of the administration menu: only they mark a sheet paid or unpaid.
    bool actingIsAdministrator = false;
    int accessMode = 0; // VBLExpenseSheet's access modes
    // The field blamed when the owner's mode is asked for on someone else's sheet.
    Vantrel::String accessField;
    // The field read last before the save begins.
    Vantrel::String startField;
    // The time of the save.
    VSQLDatum time;

    // A new sheet: the key its form generated (a stored sheet of the owner with the key is
    // that sheet), and the owner, who must be the acting user unless an administrator acts.
    Posted<VSQLDatum> generatedKey; // null for none
    Posted<VSQLDatum> ownerId;      // required when the sheet is new

    // The header and lines are saved.
    bool save = false;
    Vantrel::String saveField;
    // The time of the save the caller's copy came from: a later save refuses this one.
    Posted<VSQLDatum> lastModified;
    // Every line removed before the posted ones apply.
    bool emptyAll = false;
    Vantrel::String emptyAllField;
    Posted<VSQLDatum> reimbursementCurrencyId;
    Posted<Vantrel::String> description;
    Posted<VSQLDatum> expenseDate;
    std::vector<LineInput> lines;
    Vantrel::String linesEndField;

    // No value: no action; unreadable: an action of no known name.
    Posted<SheetAction> approval;
    Vantrel::String approvalComments;
    // The field read last before the action applies.
    Vantrel::String approvalField;

    std::vector<ProjectOrderInput> projectOrder;
};

struct Result {
    // An error of the input, on its field; the save rolled back.
    std::shared_ptr<Vantrel::IErrorResult> error;
    // The field being applied when a refusal ends the save.
    Vantrel::String lastField;
};

// Saves the expense sheet in its own transaction. Business refusals pass as
// VBLObjectSoftException (rolled back), with the result naming the field being applied.
// Notices raised during a save that is rolled back are the sink's to drop.
void Save(ISQLDatabase& database, const VFormatProvider& formats, IExpenseSheetNoticeSink& notices,
          const Input& input, Result& result);

} // namespace ExpenseSheetSave
