// What a person asks of a sheet besides saving its values, shared by the three sheet kinds:
// the page reads the word of the button, the save service runs the action.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <initializer_list>
#include <memory>
#include <optional>

class ISQLDatabase;

enum class SheetAction {
    Delete,
    Submit,
    Unsubmit,
    Approve,
    Reject,
    Cancel,
    Reopen,
    AdminApprove,
    AdminReject,
    Paid,
    Unpaid
};

// The action the posted word names ("CancelRequest" names Cancel; case does not matter) when
// the sheet kind offers it; none otherwise.
std::optional<SheetAction> SheetActionNamed(const Vantrel::String& word,
                                            std::initializer_list<SheetAction> offered);

// Runs the actions that every sheet kind answers alike: unsubmit, approve, reject, reopen and
// the administrator's approve and reject. False leaves the action to the sheet kind.
template <class Sheet>
bool ApplySheetStep(Sheet& sheet, SheetAction action, const VSQLDatum& time,
                    const Vantrel::String& comments) {
    switch (action) {
    case SheetAction::Unsubmit:
        sheet.Unsubmit(time);
        return true;
    case SheetAction::Approve:
        sheet.Approve(time, comments);
        return true;
    case SheetAction::Reject:
        sheet.Reject(time, comments);
        return true;
    case SheetAction::Reopen:
        sheet.Reopen(time);
        return true;
    case SheetAction::AdminApprove:
        sheet.AdminApprove(time);
        return true;
    case SheetAction::AdminReject:
        sheet.AdminReject(time);
        return true;
    default:
        return false;
    }
}

// Submits the sheet along the owner's approval path of its kind, or along the kind's default
// path when the owner has none.
template <class Path, class Sheet>
void SubmitAlongPath(Sheet& sheet, ISQLDatabase* database, const VSQLDatum& ownersPathId,
                     const VSQLDatum& time, const Vantrel::String& comments) {
    std::unique_ptr<Path> path = ownersPathId.IsNull()
                                     ? std::make_unique<Path>(database)
                                     : std::make_unique<Path>(database, ownersPathId);
    sheet.Submit(time, comments, *path);
}
