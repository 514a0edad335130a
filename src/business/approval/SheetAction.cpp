/*
 * Turns the word of a page's button into a SheetAction by a table lookup, then checks that the
 * caller offers it. An unknown word and a known one that is not offered both give no action, so
 * the caller cannot tell them apart.
 */
#include "business/approval/SheetAction.h"

#include <algorithm>

namespace {

// The words of the pages' action buttons.
const struct {
    const char16_t* word;
    SheetAction action;
} kWords[] = {{u"Delete", SheetAction::Delete},
              {u"Submit", SheetAction::Submit},
              {u"Unsubmit", SheetAction::Unsubmit},
              {u"Approve", SheetAction::Approve},
              {u"Reject", SheetAction::Reject},
              {u"CancelRequest", SheetAction::Cancel},
              {u"Reopen", SheetAction::Reopen},
              {u"AdminApprove", SheetAction::AdminApprove},
              {u"AdminReject", SheetAction::AdminReject},
              {u"Paid", SheetAction::Paid},
              {u"Unpaid", SheetAction::Unpaid}};

} // namespace

// With Submit and Approve offered, "submit" gives Submit, while "Paid" is found but gives none.
std::optional<SheetAction> SheetActionNamed(const Vantrel::String& word,
                                            std::initializer_list<SheetAction> offered) {
    for (const auto& [name, action] : kWords)
        if (word.CompareIgnoringCase(Vantrel::String(name)) == 0)
            return std::find(offered.begin(), offered.end(), action) != offered.end()
                       ? std::optional(action)
                       : std::nullopt;
    return std::nullopt;
}
