/*
 * Looks words up with SheetActionNamed against a fixed list of offered actions: letter case is
 * ignored, but an unknown, empty or padded word gives no action.
 */
#include "business/approval/SheetAction.h"

#include <gtest/gtest.h>

namespace {

using enum SheetAction;

// Cancel answers to "CancelRequest", so the word "Cancel" finds nothing although that action is
// offered.
TEST(SheetAction, TheWordNamesAnActionOnlyWhereTheSheetKindOffersIt) {
    const struct {
        const char16_t* word;
        std::optional<SheetAction> expected;
    } cases[] = {{u"Submit", Submit},        {u"aPPROVE", Approve},
                 {u"CancelRequest", Cancel}, {u"Paid", std::nullopt},
                 {u"Cancel", std::nullopt},  {u"", std::nullopt},
                 {u"Submit ", std::nullopt}, {u"AdminReject", AdminReject}};
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(SheetActionNamed(Vantrel::String(word), {Submit, Approve, Cancel, AdminReject}),
                  expected)
            << Vantrel::WideToUtf8(word).GetView();
}

} // namespace
