/*
 * Checks whole report PDFs by reading them back. Each test fills a layout with headings, nested
 * groups and totals, or a plain listing with lines, has it turned into a document, and passes the
 * written bytes to PdfFile. Page counts and sizes come from pdfinfo, and the order of texts from
 * pdftotext, searched by ExpectInOrder. Indentation is the exception: it is read from the text
 * positions in the PDF bytes themselves.
 */
#include "reporting/pdf/PdfFileCheck.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/pdf/VPdfLayoutBuilder.h"
#include "reporting/pdf/VPdfPlainListing.h"
#include "reporting/pdf/VReportLayout.h"

#include <gtest/gtest.h>

#include <regex>

using Vantrel::FormatString;
using Vantrel::String;

namespace {

// Gives -1 when the tool's output has no page count, a value that no expected count equals, so a
// failed run cannot pass for a short report.
int PageCount(const PdfFile& file) {
    std::smatch match;
    const std::string info = file.Info().output;
    return std::regex_search(info, match, std::regex("Pages: +(\\d+)")) ? std::stoi(match[1]) : -1;
}

// The text of each page (pdftotext ends each page with a form feed).
std::vector<std::string> Pages(const PdfFile& file) {
    std::vector<std::string> pages;
    std::string text = file.Text();
    size_t start = 0;
    // Text after the last form feed is left out: "a\fb\f" gives two pages, not a third empty one.
    for (size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1)
        pages.push_back(text.substr(start, feed - start));
    return pages;
}

// The positions of the texts in the page text, which must come in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search starts where the previous match ended, so a part listed twice must occur twice.
    // Other text may stand between the parts. A failed assertion leaves this helper, but the
    // calling test goes on.
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << text;
        at = found + part.size();
    }
}

// Holds just the title and header items; the caller still has to add column headings and rows
// before building.
VReportLayout HeadedLayout() {
    VReportLayout layout;
    layout.SetTitle(u"Time by Employee");
    layout.AddHeaderItem(0, u"Report Date:", u"12/18/2026");
    layout.AddHeaderItem(1, u"Access Level:", u"All employees");
    layout.AddHeaderItem(2, u"Group By:", u"Employee");
    return layout;
}

// Two employees with two projects each, three detail rows per project.
VReportLayout GroupedLayout() {
    // Groups are filled from the inside out: a group gets its rows, footer and totals before it is
    // moved into its parent, and is not touched afterwards.
    VReportLayout layout = HeadedLayout();
    VReportLayoutGroup& root = layout.GetRoot();
    root.AddColumnHeading(u"Date", 0);
    root.AddColumnHeading(u"Task", 0);
    root.AddColumnHeading(u"Hours", 2);
    for (const char16_t* employee : {u"Adams, Ann", u"Baker, Bob"}) {
        VReportLayoutGroup outer;
        outer.SetTitle(employee);
        for (const char16_t* project : {u"Harbour", u"Lighthouse"}) {
            VReportLayoutGroup inner;
            inner.SetTitle(project);
            // The format has a fixed 0 before the day, so it yields valid dates only for days 1 to
            // 9.
            for (int day = 1; day <= 3; ++day)
                inner.AppendRow({FormatString(u"12/0%i/2026", day), u"Design", u"2.00"});
            inner.SetFooter(u"Total");
            inner.SetTotals({u"", u"", u"6.00"});
            outer.AppendChild(std::move(inner));
        }
        outer.SetFooter(u"Total");
        outer.SetTotals({u"", u"", u"12.00"});
        root.AppendChild(std::move(outer));
    }
    root.SetFooter(u"Grand Total");
    // Totals are texts written by hand and must follow the rows: 3 rows of 2.00 make 6.00 per
    // project, two projects 12.00, two employees 24.00.
    root.SetTotals({u"", u"", u"24.00"});
    return layout;
}

} // namespace

TEST(PdfReportLayout, GroupedReportShowsHeadingGroupsAndTotalsInOrder) {
    const auto document = BuildReportPdf(GroupedLayout(), false);
    PdfFile file(Written(*document));
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    EXPECT_EQ(PageCount(file), 1);
    EXPECT_NE(file.Info().output.find("612 x 792 pts"), std::string::npos);
    // "Date" is searched after the header items, so it can only match the column heading and not
    // "Report Date:". The repeated "Total" entries step through both projects and then the
    // employee.
    ExpectInOrder(file.Text(), {"Time by Employee",
                                "Report Date: 12/18/2026",
                                "Access Level: All employees",
                                "Group By: Employee",
                                "Date",
                                "Task",
                                "Hours",
                                "Adams, Ann",
                                "Harbour",
                                "12/01/2026",
                                "Design",
                                "2.00",
                                "Total",
                                "6.00",
                                "Lighthouse",
                                "Total",
                                "6.00",
                                "Total",
                                "12.00",
                                "Baker, Bob",
                                "Grand Total",
                                "24.00"});
}

// The 120 rows are enough to need at least three pages in both orientations, so there are first,
// middle and last pages to look at.
TEST(PdfReportLayout, LongReportRepeatsColumnHeadingsOnEveryPage) {
    VReportLayout layout = HeadedLayout();
    VReportLayoutGroup& root = layout.GetRoot();
    root.AddColumnHeading(u"Line", 0);
    root.AddColumnHeading(u"Amount", 2);
    for (int i = 1; i <= 120; ++i)
        root.AppendRow({FormatString(u"Line %i", i), u"1.00"});
    root.SetFooter(u"Grand Total");
    root.SetTotals({u"", u"120.00"});
    // Both orientations are built from the same layout, so building must leave it unchanged for
    // the second round.
    for (bool landscape : {false, true}) {
        const auto document = BuildReportPdf(layout, landscape);
        PdfFile file(Written(*document));
        ASSERT_EQ(file.Check().status, 0) << file.Check().output;
        const std::vector<std::string> pages = Pages(file);
        ASSERT_GE(pages.size(), 3u);
        EXPECT_EQ(PageCount(file), static_cast<int>(pages.size()));
        EXPECT_NE(file.Info().output.find(landscape ? "792 x 612 pts" : "612 x 792 pts"),
                  std::string::npos);
        // "Amount" occurs only in the column headings, so a page that starts straight with rows
        // fails here even though its rows also contain "Line".
        for (const std::string& page : pages)
            ExpectInOrder(page, {"Line", "Amount", "Line ", "1.00"});
        EXPECT_NE(pages.front().find("Time by Employee"), std::string::npos);
        EXPECT_EQ(pages[1].find("Time by Employee"), std::string::npos);
        ExpectInOrder(pages.back(), {"Line 120", "Grand Total", "120.00"});
        // Every line is there once, in order.
        std::string all;
        for (const std::string& page : pages)
            all += page;
        std::vector<std::string> lines;
        for (int i = 1; i <= 120; ++i)
            lines.push_back("Line " + std::to_string(i) + " ");
        ExpectInOrder(all, lines);
    }
}

TEST(PdfReportLayout, WideReportSpreadsColumnsOverBandPages) {
    VReportLayout layout = HeadedLayout();
    VReportLayoutGroup& root = layout.GetRoot();
    VReportTexts row;
    for (int i = 0; i < 14; ++i) {
        root.AddColumnHeading(FormatString(u"Heading%i", i), 0);
        // Without a space the whole text is one word, so wrapping cannot make the columns narrow
        // enough to share a page.
        row.push_back(FormatString(u"Value%iWithoutBreaks", i));
    }
    for (int i = 0; i < 80; ++i)
        root.AppendRow(row);
    const auto document = BuildReportPdf(layout, false);
    PdfFile file(Written(*document));
    ASSERT_EQ(file.Check().status, 0) << file.Check().output;
    const std::vector<std::string> pages = Pages(file);
    // Three bands of five, five and four columns: one page per band in every page row, each
    // starting with its band's headings and holding only its band's columns.
    const std::vector<std::pair<int, int>> bands = {{0, 4}, {5, 9}, {10, 13}};
    // Six pages are two page rows of three bands, which shows that the sequence of bands starts
    // again after the third.
    ASSERT_GE(pages.size(), 6u);
    ASSERT_EQ(pages.size() % bands.size(), 0u);
    auto named = [](const char* name, int i, const char* after) {
        return name + std::to_string(i) + after;
    };
    for (size_t p = 0; p < pages.size(); ++p) {
        // Pages run through the bands before moving down the rows: page 4 has 4 % 3 = 1, the
        // second band, with columns 5 to 9.
        const auto [first, last] = bands[p % bands.size()];
        // The line break after the last heading and value proves that no further column follows on
        // that line.
        ExpectInOrder(pages[p], {named("Heading", first, " "), named("Heading", last, "\n"),
                                 named("Value", first, "WithoutBreaks "),
                                 named("Value", last, "WithoutBreaks\n")});
        for (int other = 0; other < 14; ++other) {
            if (other < first || other > last) {
                // "With" after the number ends it, so looking for column 1 does not find
                // "Value10".
                EXPECT_EQ(pages[p].find(named("Value", other, "With")), std::string::npos);
            }
        }
    }
    EXPECT_NE(pages[0].find("Time by Employee"), std::string::npos);
    // Page 1 is the second band of the first page row, so the title belongs to the first band
    // alone.
    EXPECT_EQ(pages[1].find("Time by Employee"), std::string::npos);
}

TEST(PdfReportLayout, DeeperRowsAreIndentedWhenLeftAligned) {
    VReportLayout layout;
    VReportLayoutGroup& root = layout.GetRoot();
    root.AddColumnHeading(u"Name", 0);
    // The outer group has a row of its own beside the child, which gives two rows exactly one
    // nesting level apart.
    VReportLayoutGroup outer, inner;
    inner.SetTitle(u"Inner");
    inner.AppendRow({u"Deep"});
    outer.SetTitle(u"Outer");
    outer.AppendRow({u"Shallow"});
    outer.AppendChild(inner);
    root.AppendChild(outer);
    const std::string pdf = Written(*BuildReportPdf(layout, false));
    std::smatch shallow, deep;
    // The captured number is the x in the text matrix directly before the string, in points. The
    // pattern needs each cell to set its own matrix.
    ASSERT_TRUE(
        std::regex_search(pdf, shallow, std::regex("1 0 0 1 (\\d+) \\d+ Tm \\(Shallow\\)")));
    ASSERT_TRUE(std::regex_search(pdf, deep, std::regex("1 0 0 1 (\\d+) \\d+ Tm \\(Deep\\)")));
    // One more nesting level moves a left-aligned cell 5 points to the right.
    EXPECT_EQ(std::stoi(deep[1]) - std::stoi(shallow[1]), 5);
}

TEST(PdfReportLayout, PlainListingFillsPagesOf47Lines) {
    // The counts surround the page limit: 46 lines leave one free, 47 fill the page exactly, and
    // 60 put 13 on the second page.
    for (int count : {2, 46, 47, 60}) {
        VPdfDocument document;
        VPdfPlainListing listing;
        for (int i = 1; i <= count; ++i)
            listing.AddLine(FormatString(u"Error line %i", i));
        listing.Print(document);
        PdfFile file(Written(document));
        ASSERT_EQ(file.Check().status, 0) << file.Check().output;
        // A page filled by the last line is followed by an empty one.
        EXPECT_EQ(PageCount(file), count < 47 ? 1 : 2) << count << " lines";
        ExpectInOrder(file.Text(), {"Error line 1\n", "Error line " + std::to_string(count)});
    }
}
