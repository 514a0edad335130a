// The system reports over a month of 400 people, through the real report run on both
// products: every total they show (HTML, CSV, PDF) is what the database itself sums; the CSV,
// read by Python's csv module, has the heading's field count on every line; "Billing" counts
// the approved sheets until every status is chosen.
#include "reporting/ReportMonthFixture.h"
#include "reporting/pdf/PdfFileCheck.h"
#include "reporting/run/VReportFilterForm.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

using Vantrel::String;

namespace {

std::string Join(const std::vector<std::string>& parts, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < parts.size(); ++i)
        text += (i > from ? "|" : "") + parts[i];
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The totals a grouped CSV report shows, keyed as ReportMonth::Sums keys them: per group, its
// text after the texts of the groups it is in. The figures are the
// fields at the columns given, joined by "|". A summary report writes only total lines, each
// labelled with its group's text; the others write a head line per group and "[Total]". The
// grand total is keyed "*".
std::map<std::string, std::string> CsvTotals(const std::vector<std::vector<std::string>>& csv,
                                             int groups, bool summary,
                                             const std::vector<size_t>& figures) {
    const std::string total = "[Total]";
    std::map<std::string, std::string> totals;
    std::vector<std::string> open(static_cast<size_t>(groups));
    std::vector<std::pair<std::string, std::string>> inner; // summary: waiting for their outer
    for (size_t r = 1; r < csv.size(); ++r) {
        const std::vector<std::string>& line = csv[r];
        std::string values;
        for (size_t f : figures)
            values += (values.empty() ? "" : "|") + (f < line.size() ? line[f] : "?");
        if (line[0] == "[GrandTotal]") {
            totals["*"] = values;
            continue;
        }
        for (int i = 0; i < groups; ++i) {
            const std::string& cell = line[static_cast<size_t>(i)];
            if (summary && EndsWith(cell, " " + total)) {
                const std::string text = cell.substr(0, cell.size() - total.size() - 1);
                if (i == groups - 1 && groups > 1) {
                    inner.emplace_back(text, values);
                } else {
                    for (const auto& [name, figure] : inner)
                        totals[text + "|" + name] = figure;
                    inner.clear();
                    totals[text] = values;
                }
                break;
            }
            if (!summary && cell == total) {
                totals[Join(open, 0, static_cast<size_t>(i) + 1)] = values;
                break;
            }
            if (!summary && !cell.empty()) {
                open[static_cast<size_t>(i)] = cell;
                break;
            }
        }
    }
    return totals;
}

// The differences of two maps of totals, the first few of them.
std::string Differences(const std::map<std::string, std::string>& shown,
                        const std::map<std::string, std::string>& summed) {
    std::string text;
    int n = 0;
    std::set<std::string> keys;
    for (const auto& [key, value] : shown)
        keys.insert(key);
    for (const auto& [key, value] : summed)
        keys.insert(key);
    for (const std::string& key : keys) {
        const auto a = shown.find(key);
        const auto b = summed.find(key);
        const std::string left = a == shown.end() ? "(none)" : a->second;
        const std::string right = b == summed.end() ? "(none)" : b->second;
        if (left != right && n++ < 6)
            text += "  [" + key + "] shown " + left + ", summed " + right + "\n";
    }
    return n ? std::to_string(n) + " totals differ:\n" + text : std::string();
}

// Python's csv module reads the file: each record as its fields joined by \x1f, a line break
// inside a field written as \x1e, one record a line.
std::vector<std::vector<std::string>> PythonCsv(const std::string& bytes) {
    char folder[] = "/tmp/zq-csv.XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    std::ofstream(dir / "report.csv", std::ios::binary) << bytes;
    std::ofstream(dir / "read.py")
        << "import csv, sys\n"
           "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
           "    for record in csv.reader(f, strict=True):\n"
           "        print('\\x1f'.join(field.replace('\\r', '').replace('\\n', '\\x1e') "
           "for field in record))\n";
    const std::string command =
        "python3 '" + (dir / "read.py").string() + "' '" + (dir / "report.csv").string() + "' 2>&1";
    std::vector<std::vector<std::string>> records;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string out;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        if (pclose(pipe) != 0)
            ADD_FAILURE() << "python's csv refused the file: " << out.substr(0, 500);
        size_t from = 0;
        for (size_t end = out.find('\n'); end != std::string::npos;
             from = end + 1, end = out.find('\n', from)) {
            std::vector<std::string> fields;
            const std::string line = out.substr(from, end - from);
            size_t at = 0;
            for (size_t sep = line.find('\x1f');; sep = line.find('\x1f', at)) {
                fields.push_back(line.substr(at, sep - at));
                if (sep == std::string::npos)
                    break;
                at = sep + 1;
            }
            records.push_back(fields);
        }
    }
    std::filesystem::remove_all(dir);
    return records;
}

// The language key of a month as the test session shows it ("[MonthNov]").
const std::string kMonthName =
    "'[Month' || CASE month WHEN 1 THEN 'Jan' WHEN 2 THEN 'Feb' WHEN 3 THEN 'Mar' WHEN 4 THEN "
    "'Apr' WHEN 5 THEN 'May' WHEN 6 THEN 'Jun' WHEN 7 THEN 'Jul' WHEN 8 THEN 'Aug' WHEN 9 THEN "
    "'Sep' WHEN 10 THEN 'Oct' WHEN 11 THEN 'Nov' ELSE 'Dec' END || ']'";

class ReportFigures : public ReportMonth {
protected:
    // The database's sums of the report's view at every level of its groups.
    std::map<std::string, std::string> AllSums(const std::string& view, const std::string& date,
                                               const std::vector<std::string>& groups,
                                               const std::vector<std::string>& columns,
                                               const std::string& where = "",
                                               const std::string& from = "2026-11-01",
                                               const std::string& to = "2026-12-01") {
        std::map<std::string, std::string> all;
        for (size_t level = 0; level <= groups.size(); ++level) {
            const std::vector<std::string> these(groups.begin(),
                                                 groups.begin() + static_cast<long>(level));
            for (const auto& [key, value] : Sums(view, date, these, columns, where, from, to))
                all[key] = value;
        }
        return all;
    }
};

TEST_P(ReportFigures, EveryTotalIsTheDatabasesOwnSum) {
    if (IsSkipped())
        return;
    const std::string time = "Rp_V_TimeEntries";
    const std::vector<std::string> hours = {"billable_hours", "non_billable_hours", "hours"};
    const struct {
        const char16_t* report;
        std::string view;
        std::string date;
        std::vector<std::string> groups;
        std::vector<std::string> columns;
        bool summary;
        std::vector<size_t> figures;
        std::string where;
    } reports[] = {
        {u"R_1101", time, "entrydate", {"projectname", "username"}, hours, true, {2, 3, 4}, ""},
        {u"R_1102", time, "entrydate", {"username", "projectname"}, hours, true, {2, 3, 4}, ""},
        // The month shows as its name, the text of its language key.
        {u"R_1103", time, "entrydate", {"year", kMonthName}, hours, true, {2, 3, 4}, ""},
        {u"R_1105",
         "Rp_V_TimeOffEntries",
         "entrydate",
         {"username", "timeoffname"},
         {"hours"},
         true,
         {2},
         ""},
        // Billing counts the approved sheets (status 2) unless asked otherwise.
        {u"R_1106",
         time,
         "entrydate",
         {"clientname", "projectname"},
         {"billable_hours", "billable_amount"},
         true,
         {2, 3},
         " AND approvalstatus = 2"},
        {u"R_1104",
         "Rp_V_ExpenseEntries",
         "expensedate",
         {"username"},
         {"netamount", "taxamount", "amount"},
         false,
         {5, 6, 7},
         ""},
    };
    for (const auto& report : reports) {
        SCOPED_TRACE(Narrow(String(report.report)));
        const auto csv = ReadCsv(Run(report.report, u"csv"));
        ASSERT_GT(csv.size(), 2u);
        const auto shown =
            CsvTotals(csv, static_cast<int>(report.groups.size()), report.summary, report.figures);
        const auto summed =
            AllSums(report.view, report.date, report.groups, report.columns, report.where);
        EXPECT_GT(summed.size(), 2u);
        EXPECT_EQ(Differences(shown, summed), "");
    }
    // The expense lines themselves, each as stored.
    std::multiset<std::string> lines;
    for (const auto& line : ReadCsv(Run(u"R_1104", u"csv")))
        if (line.size() == 8 && line[0].empty() && !line[1].empty() &&
            line[1].rfind("[Count]", 0) != 0)
            lines.insert(line[5] + "|" + line[6] + "|" + line[7]);
    std::multiset<std::string> stored;
    for (const auto& [key, value] : Sums("Rp_V_ExpenseEntries", "expensedate", {"expenseentryid"},
                                         {"netamount", "taxamount", "amount"}))
        stored.insert(value);
    EXPECT_EQ(lines, stored);
    // Net and tax beside the amount: 38.10 and 3.05 make 41.15.
    EXPECT_EQ(lines.count("412.80|0.00|412.80"), static_cast<size_t>(kPeople));
    EXPECT_EQ(lines.count("38.10|3.05|41.15"), static_cast<size_t>(kPeople));
}

// A range that starts or ends inside a week counts exactly its own days of a sheet line that
// has entries on both sides of it: every total is the database's own sum over those days, and
// the grand total is the entries' own.
TEST_P(ReportFigures, ARangeThatCutsAWeekCountsOnlyItsOwnDays) {
    if (IsSkipped())
        return;
    const std::vector<std::string> hours = {"billable_hours", "non_billable_hours", "hours"};
    const struct {
        const char16_t* start;
        const char16_t* end;
        std::string from; // the first day
        std::string to;   // the day after the last
    } ranges[] = {
        // Wednesday to Wednesday: two weeks cut, one whole week between.
        {u"DMY:04/11/2026", u"DMY:18/11/2026", "2026-11-04", "2026-11-19"},
        // A sheet's first day alone, and its last working day with the next sheet's first.
        {u"DMY:02/11/2026", u"DMY:02/11/2026", "2026-11-02", "2026-11-03"},
        {u"DMY:06/11/2026", u"DMY:09/11/2026", "2026-11-06", "2026-11-10"},
        // The last sheet runs into December.
        {u"DMY:30/11/2026", u"DMY:30/11/2026", "2026-11-30", "2026-12-01"},
    };
    const bool sqlite = company->GetProduct() == Product::SQLite;
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.from + " to " + range.to);
        const std::string entries =
            company->Kept()
                .Rows(Wide("SELECT " +
                           std::string(sqlite ? "printf('%.2f', SUM(Duration))"
                                              : "CAST(ROUND(SUM(Duration), 2) AS VARCHAR)") +
                           " FROM TimesheetEntry WHERE EntryDate >= '" + range.from +
                           "' AND EntryDate < '" + range.to + "'"))
                .at(0);
        for (const auto& [report, groups] :
             {std::pair{u"R_1101", std::vector<std::string>{"projectname", "username"}},
              std::pair{u"R_1102", std::vector<std::string>{"username", "projectname"}}}) {
            SCOPED_TRACE(Narrow(String(report)));
            const auto csv = ReadCsv(Run(report, u"csv", range.start, range.end));
            ASSERT_GT(csv.size(), 2u);
            const auto shown = CsvTotals(csv, 2, true, {2, 3, 4});
            const auto summed =
                AllSums("Rp_V_TimeEntries", "entrydate", groups, hours, "", range.from, range.to);
            EXPECT_GT(summed.size(), 2u);
            EXPECT_EQ(Differences(shown, summed), "");
            ASSERT_EQ(shown.count("*"), 1u);
            EXPECT_EQ(shown.at("*").substr(shown.at("*").rfind('|') + 1), entries);
        }
    }
}

// Each total of the expense report counts its lines once, beside its label, and not again
// under every text column; the counts are the database's own.
TEST_P(ReportFigures, TheExpenseTotalsCountTheirLinesOnce) {
    if (IsSkipped())
        return;
    const auto counted = Sums("Rp_V_ExpenseEntries", "expensedate", {"username"}, {"1"});
    const auto all = Sums("Rp_V_ExpenseEntries", "expensedate", {}, {"1"});
    std::multiset<std::string> expected;
    for (const auto& [user, sum] : counted)
        expected.insert(sum.substr(0, sum.find('.')));
    expected.insert(all.at("*").substr(0, all.at("*").find('.')));
    ASSERT_GT(expected.size(), 2u);
    const std::string html = Run(u"R_1104", u"html");
    std::multiset<std::string> shown;
    const std::string count = "Count:";
    for (size_t at = html.find(count); at != std::string::npos; at = html.find(count, at + 1)) {
        const size_t from = at + count.size();
        shown.insert(html.substr(from, html.find('<', from) - from));
    }
    EXPECT_EQ(shown, expected);
}

TEST_P(ReportFigures, HtmlAndPdfShowTheTotalsTheCsvShows) {
    if (IsSkipped())
        return;
    const auto sums = Sums("Rp_V_TimeEntries", "entrydate", {"projectname"},
                           {"billable_hours", "non_billable_hours", "hours"});
    const auto grand = Sums("Rp_V_TimeEntries", "entrydate", {},
                            {"billable_hours", "non_billable_hours", "hours"});
    ASSERT_EQ(sums.size(), 3u);
    const std::string html = Run(u"R_1101", u"html");
    std::string bytes;
    try {
        bytes = Run(u"R_1101", u"pdf");
    } catch (const Vantrel::Exception& e) {
        FAIL() << "the PDF run failed: " << e.GetCode();
    }
    const PdfFile pdf(bytes);
    const std::string text = pdf.Text();
    EXPECT_EQ(pdf.Check().status, 0) << pdf.Check().output;
    auto figures = [](const std::string& joined) {
        std::vector<std::string> parts;
        size_t from = 0;
        for (size_t bar = joined.find('|');; bar = joined.find('|', from)) {
            parts.push_back(joined.substr(from, bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        return parts;
    };
    for (const auto& [project, joined] : sums)
        for (const std::string& figure : figures(joined)) {
            EXPECT_NE(html.find("<TD ID=TR>" + figure + "</TD>"), std::string::npos)
                << project << " " << figure;
            EXPECT_NE(text.find(figure), std::string::npos) << project << " " << figure;
        }
    for (const std::string& figure : figures(grand.at("*"))) {
        EXPECT_NE(html.find("<TD ID=GTR>" + figure + "</TD>"), std::string::npos) << figure;
        EXPECT_NE(text.find(figure), std::string::npos) << figure;
    }
    // The heading says what the report is, for which dates, and whose rows it shows.
    for (const char* part :
         {"Hours by project", "Date Range: November 1, 2026 - November 30, 2026",
          "Access Level: [Page.Admin.Role.All]", "Group By: Project, User", "User: All",
          "Approval Status: Not Submitted Waiting Approved Rejected"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text.substr(0, 1500);
}

// A tool's output and exit status, run on a file of the bytes.
ToolResult RunOnFile(const std::string& command, const std::string& bytes) {
    const PdfFile file(bytes); // any file of the bytes: the tool is told its path
    return file.Run(command);
}

TEST_P(ReportFigures, TheRowsetOfASystemReportIsADocumentXmllintReads) {
    if (IsSkipped())
        return;
    // The first request after sign-in gets the columns and one empty row, the next all rows.
    const std::string first = Run(u"R_1104", u"msowcxml");
    EXPECT_EQ(RunOnFile("xmllint --noout", first).status, 0) << first.substr(0, 800);
    EXPECT_NE(first.find("<rs:data><z:row/></rs:data></xml>"), std::string::npos) << first;
    const std::string rows = Run(u"R_1104", u"msowcxml");
    EXPECT_EQ(RunOnFile("xmllint --noout", rows).status, 0) << rows.substr(0, 800);
    const auto count = [&](const std::string& test) {
        std::string n =
            RunOnFile("xmllint --xpath \"count(//*[local-name()='row']" + test + ")\"", rows)
                .output;
        while (!n.empty() && (n.back() == '\n' || n.back() == '\r'))
            n.pop_back();
        return n;
    };
    EXPECT_EQ(count(""), std::to_string(3 * kPeople));
    // Amounts as stored, the dates and texts as they are.
    EXPECT_EQ(count("[@amount='412.800000']"), std::to_string(kPeople));
    EXPECT_EQ(count("[contains(@description, 'airport')]"), std::to_string(kPeople));
    EXPECT_NE(rows.find("description=\"Taxi, airport &quot;express&quot;\""), std::string::npos);
    // The schema names each column with its heading and type.
    for (const char* part :
         {"name=\"amount\" rs:name=\"Amount\"><s:datatype dt:type=\"float\"/>",
          "name=\"expensedate\" rs:name=\"Date\"><s:datatype dt:type=\"string\"/>"})
        EXPECT_NE(rows.find(part), std::string::npos) << part;
}

TEST_P(ReportFigures, PythonsCsvReaderFindsTheHeadingsFieldsOnEveryLine) {
    if (IsSkipped())
        return;
    for (const char16_t* report : {u"R_1104", u"R_1101", u"R_1105", u"R_1106"}) {
        SCOPED_TRACE(Narrow(String(report)));
        const auto records = PythonCsv(Run(report, u"csv"));
        ASSERT_GT(records.size(), 2u);
        size_t wrong = 0;
        for (const auto& record : records)
            if (record.size() != records[0].size() && wrong++ < 3)
                ADD_FAILURE() << records[0].size() << " headings, " << record.size()
                              << " fields: " << Join(record, 0, record.size());
        EXPECT_EQ(wrong, 0u);
    }
    // Dates written with a comma, texts with commas, quotes and line breaks stay one field.
    const auto expenses = PythonCsv(Run(u"R_1104", u"csv"));
    EXPECT_EQ(Join(expenses[0], 0, 8),
              "User|Date|Project|Expense type|Description|Net amount|Tax|Amount");
    std::set<std::string> shown;
    for (const auto& record : expenses)
        if (record.size() == 8 && record[0].empty())
            shown.insert(Join(record, 1, 8));
    EXPECT_EQ(
        shown.count(
            "November 25, 2026|Apollo, Inc.|Travel|Taxi, airport \"express\"|412.80|0.00|412.80"),
        1u);
    // A line break in a text becomes a space, as it does in every text cell of the CSV.
    EXPECT_EQ(shown.count("November 3, 2026|Borealis \"B\"|Meals, drinks|Dinner with the "
                          "client|38.10|3.05|41.15"),
              1u);
    std::set<std::string> users;
    for (size_t r = 1; r < expenses.size(); ++r)
        if (const auto& record = expenses[r];
            !record[0].empty() && record[0] != "[Total]" && record[0] != "[GrandTotal]")
            users.insert(record[0]);
    EXPECT_EQ(users.size(), static_cast<size_t>(kPeople));
    EXPECT_EQ(users.count("Bob O'Hara, Jr. 1"), 1u);
    EXPECT_EQ(users.count("Cid \"Doc\" Brown 2"), 1u);
}

TEST_P(ReportFigures, BillingCountsApprovedSheetsUntilEveryStatusIsChosen) {
    if (IsSkipped())
        return;
    const std::vector<std::string> billing = {"billable_hours", "billable_amount"};
    const auto shown = [&] {
        return CsvTotals(ReadCsv(Run(u"R_1106", u"csv")), 2, true, {2, 3}).at("*");
    };
    const auto summed = [&](const std::string& where) {
        return Sums("Rp_V_TimeEntries", "entrydate", {}, billing, where).at("*");
    };
    EXPECT_EQ(shown(), summed(" AND approvalstatus = 2"));
    EXPECT_NE(summed(" AND approvalstatus = 2"), summed(""));
    // The report page's check boxes, posted as a browser posts them: each box's hidden "0"
    // first, then "1" for a box that is ticked.
    const auto choose = [&](std::initializer_list<const char16_t*> ticked) {
        VReportFormFields form;
        for (const char16_t* status : {u"open", u"waiting", u"approved", u"rejected"}) {
            const String name = String(u"Filter.approvalstatus_") + status;
            form.emplace_back(name, String(u"0"));
            for (const char16_t* on : ticked)
                if (std::u16string_view(on) == status)
                    form.emplace_back(name, String(u"1"));
        }
        Post(std::move(form));
        TakePostedReportFilters(*context, String(u"R_1106"));
    };
    choose({u"open", u"waiting", u"approved", u"rejected"});
    EXPECT_EQ(shown(), summed(""));
    choose({u"waiting", u"rejected"});
    EXPECT_EQ(shown(), summed(" AND approvalstatus IN (1, 3)"));
    // The hours reports count every status from the start.
    EXPECT_EQ(
        CsvTotals(ReadCsv(Run(u"R_1101", u"csv")), 2, true, {2, 3, 4}).at("*"),
        Sums("Rp_V_TimeEntries", "entrydate", {}, {"billable_hours", "non_billable_hours", "hours"})
            .at("*"));
}

INSTANTIATE_REPORT_DB(ReportFigures);

} // namespace
