// The text rules of report output that need no database: digit grouping, comment wrapping,
// the HTML encoding that keeps only the report's own mail links as markup, and the merge rules
// of the grouping's totals.
#include "reporting/VReportCellRow.h"
#include "reporting/output/VReportGrouping.h"
#include "reporting/output/VReportValueFormatter.h"

#include <gtest/gtest.h>

using Vantrel::String;

namespace {

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

TEST(ReportOutputText, DigitsGroupInThrees) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"1234567", "1,234,567"}, {u"-1234567.891", "-1,234,567.891"},
        {u"123.4567", "123.4567"}, {u"-123", "-123"},
        {u"1000", "1,000"},        {u"", ""},
    };
    for (const auto& [text, grouped] : cases)
        EXPECT_EQ(Narrow(GroupReportDigits(String(text))), grouped);
}

TEST(ReportOutputText, CommentsWrapBeforeTheLineWouldReachTheLength) {
    const String words(u"abcde fghij klmno pqrst");
    EXPECT_EQ(Narrow(WrapReportComment(words, 13)), "abcde fghij \nklmno pqrst");
    EXPECT_EQ(Narrow(WrapReportComment(words, 10)), "abcde \nfghij \nklmno \npqrst");
    EXPECT_EQ(Narrow(WrapReportComment(String(u"short"), 10)), "short");
    // A word longer than a line is cut with a hyphen.
    EXPECT_EQ(Narrow(WrapReportComment(String(u"abcdefghijkl"), 5)), "\nabcde-\nfghij-\nkl");
}

TEST(ReportOutputText, HtmlKeepsOnlyTheReportsOwnMailLinks) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {u"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {u"{_{script}_}alert(1){_{/script}_}", "scriptalert(1)/script"},
        {u"{_{A href=\"mailto:ann@example.com\"}_}ann@example.com{_{/A}_}",
         "<A href=\"mailto:ann@example.com\">ann@example.com</A>"},
        {u"{_{A href=\"javascript:x\"}_}x{_{/A}_}", "A href=&quot;javascript:x&quot;x/A"},
        {u"line\nnext", "line<BR>next"},
        {u"&nbsp;&nbsp;Task", "&nbsp;&nbsp;Task"},
    };
    for (const auto& [text, html] : cases)
        EXPECT_EQ(Narrow(EncodeReportHtml(String(text))), html) << html;
}

VReportCellRow OneCell(int kind, std::initializer_list<const char16_t*> keys,
                       std::initializer_list<double> amounts, double value = 0) {
    VReportCellRow row(1);
    VReportCell& cell = row.GetCell(0);
    cell.kind = kind;
    cell.number = value;
    for (const char16_t* key : keys)
        cell.labels.push_back(String(key));
    cell.amounts = amounts;
    return row;
}

TEST(ReportOutputText, TotalsCountEachKeyOnce) {
    // Kind 9: a key already counted adds nothing.
    VReportCellRow total(1);
    VReportGrouping::Accumulate(total, OneCell(9, {u"11"}, {4}, 4));
    VReportGrouping::Accumulate(total, OneCell(9, {u"11"}, {4}, 4));
    VReportGrouping::Accumulate(total, OneCell(9, {u"12"}, {5}, 5));
    EXPECT_DOUBLE_EQ(total.GetCell(0).number, 9);

    // Kind 24: values sum without keys, distinct keys' amounts with them.
    VReportCellRow plain(1);
    VReportGrouping::Accumulate(plain, OneCell(24, {}, {}, 2));
    VReportGrouping::Accumulate(plain, OneCell(24, {}, {}, 3));
    EXPECT_DOUBLE_EQ(plain.GetCell(0).number, 5);

    // Kind 12: a key that extends a counted one changes nothing; one that begins a counted
    // longer key replaces it and its amount.
    VReportCellRow tasks(1);
    VReportGrouping::Accumulate(tasks, OneCell(12, {u"Design"}, {4}, 4));
    VReportGrouping::Accumulate(tasks, OneCell(12, {u"Design/Sketch"}, {9}, 9));
    EXPECT_DOUBLE_EQ(tasks.GetCell(0).number, 4);
    VReportGrouping::Accumulate(tasks, OneCell(12, {u"Des"}, {6}, 6));
    EXPECT_DOUBLE_EQ(tasks.GetCell(0).number, 6);
    EXPECT_EQ(Narrow(tasks.GetCell(0).labels[0]), "Des");

    // Kind 7: amounts add per currency.
    VReportCellRow money(1);
    VReportGrouping::Accumulate(money, OneCell(7, {u"EUR"}, {10}));
    VReportGrouping::Accumulate(money, OneCell(7, {u"USD"}, {5}));
    VReportGrouping::Accumulate(money, OneCell(7, {u"EUR"}, {1}));
    EXPECT_EQ(money.GetCell(0).amounts, (VReportNumberList{11, 5}));
}

TEST(ReportOutputText, UsedAndRemainingEstimatesNeverDivideByZero) {
    VReportCellRow total(1);
    VReportCellRow first = OneCell(20, {u"11"}, {0});
    first.GetCell(0).list2.push_back(String(u"11:1"));
    first.GetCell(0).list4.push_back(3);
    VReportGrouping::Accumulate(total, first);
    VReportGrouping::Accumulate(total, first);
    EXPECT_DOUBLE_EQ(total.GetCell(0).number, 0);
}

} // namespace
