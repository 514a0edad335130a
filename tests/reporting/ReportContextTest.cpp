// The report context's small services: type codes, key columns, stored numbers and dates, and
// the report slots.
#include "business/base/VBLClock.h"
#include "data/VFormatProvider.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportContext.h"

#include <gtest/gtest.h>

using Vantrel::String;

namespace {

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

TEST(ReportContext, TypeCodesAndKeyColumns) {
    const std::pair<const char16_t*, int> types[] = {
        {u"GR", 0},  {u"gr2", 1},         {u"IR", 2}, {u"IR2", 3}, {u"RD", 4},
        {u"RD2", 5}, {u"UserDefined", 6}, {u"PT", 7}, {u"XX", -1}, {u"", -1}};
    for (const auto& [text, code] : types)
        EXPECT_EQ(GetReportTypeCode(String(text)), code) << Narrow(String(text));
    EXPECT_EQ(Narrow(GetObjectKeyColumn(String(u"Client"))), "clientid");
    EXPECT_EQ(Narrow(GetObjectKeyColumn(String(u"timesheetentry"))), "timesheetentryid");
    EXPECT_EQ(Narrow(GetObjectKeyColumn(String(u"project"))), "");
}

TEST(ReportContext, StoredNumbersReadTheirLeadingDigits) {
    const std::pair<const char16_t*, int> cases[] = {{u"12", 12}, {u"  -3x", -3}, {u"+7", 7},
                                                     {u"", 0},    {u"abc", 0},    {u"4 5", 4}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadReportInteger(String(text)), value) << Narrow(String(text));
}

TEST(ReportContext, StoredDatesParseUnderTheirFormatAndBlanksAreToday) {
    VBLFixedClock clock(sql_datetime(2026, 3, 16, 9, 30, 0));
    const VBLClock* previous = VBLClock::Install(&clock);
    const VFormatProvider formats;
    EXPECT_EQ(
        Narrow(FormatReportDate(ParseReportDate(String(u"   "), &formats, kReportDateFormat))),
        "DMY:16/03/2026");
    EXPECT_EQ(Narrow(FormatReportDate(
                  ParseReportDate(String(u" DMY:01/02/2026 "), &formats, kReportDateFormat))),
              "DMY:01/02/2026");
    EXPECT_ANY_THROW(ParseReportDate(String(u"Monday"), &formats, kReportDateFormat));
    VBLClock::Install(previous);
}

TEST(ReportContext, AReportSlotIsGivenBackOnEveryPath) {
    VReportSlots slots(1);
    {
        VReportConnectionGuard first(slots, std::chrono::milliseconds(0));
        EXPECT_TRUE(first.IsHeld());
        VReportConnectionGuard second(slots, std::chrono::milliseconds(0));
        EXPECT_FALSE(second.IsHeld());
    }
    try {
        VReportConnectionGuard held(slots, std::chrono::milliseconds(0));
        ASSERT_TRUE(held.IsHeld());
        throw 1;
    } catch (int) {
    }
    VReportConnectionGuard again(slots, std::chrono::milliseconds(0));
    EXPECT_TRUE(again.IsHeld());
    EXPECT_EQ(VReportSlots::kWait, std::chrono::milliseconds(1000));
}

} // namespace
