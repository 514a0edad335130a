// The system report "Billing" over HTTP on a company of either product, run as the report pages
// run it: its filter form as the page shows it counts the approved sheets, every status once
// ticked; the PDF download carries the report's title, its dates and its filters; the XML rowset
// is a document xmllint reads, asked for as the whole answer or through the report module.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using e2e::Response;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The figures of the page's grand total line, in order, joined by "|".
std::string GrandTotal(const std::string& page) {
    std::string figures;
    const std::string open = "<TD ID=GTR>";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const size_t from = at + open.size();
        figures += (figures.empty() ? "" : "|") + page.substr(from, page.find('<', from) - from);
    }
    return figures;
}

struct Tool {
    int status = -1;
    std::string output;
};

// The command run on a file of the bytes (its path after the command, then after), with its
// output and exit status.
Tool RunOn(const std::string& command, const std::string& bytes, const std::string& after = "") {
    char folder[] = "/tmp/zq-doc.XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    std::ofstream(dir / "document", std::ios::binary) << bytes;
    Tool tool;
    const std::string line = command + " '" + (dir / "document").string() + "'" + after + " 2>&1";
    if (FILE* pipe = popen(line.c_str(), "r")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
            tool.output.append(chunk, n);
        tool.status = pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return tool;
}

} // namespace

class E2eSystemReportDocuments : public E2eCompanyPages {
protected:
    // The administrator's hours of November 2026 on Apollo, billable at 80.1 an hour: 2.5 and
    // 0.1 hours on an approved sheet, 5.5 on one that waits.
    void AddHours() {
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'Standard')");
        db.Exec(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
                u"HourlyRate) VALUES (50, '1899-12-31', '2100-01-01', 1, 80.1)");
        db.Exec(u"INSERT INTO Project (Id, TaskRateId, ProjectLeaderId, AllAssignments, "
                u"ClientBillingAllocationMethod) VALUES (60, 50, 2, 1, 0)");
        for (const char* task : {"101, 101, 'Apollo', NULL", "102, 101, 'Design', 101"})
            db.Exec(Wide(std::string("INSERT INTO Task (Id, RootId, Name, ParentId, ProjectId, "
                                     "EstimatedHours, EstimatedCost, EstimatedCostCurrencyId, "
                                     "TimeEntryAllowed, ActualHours, ActualHours_RU, "
                                     "EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                                     "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, "
                                     "LevelCount, ApprovalRequired, HierarchyTaskName) VALUES (") +
                         task +
                         ", 60, 40, 2000, 1, 1, 0, 0, '1899-12-31', '2100-01-01', "
                         "'1899-12-31', '2100-01-01', 0, 0, 1, 1, 0, '')"));
        db.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                u"ApprovalStatus, Paid) VALUES (901, 2, '2026-11-02', '2026-11-08', '2026-11-08', "
                u"2, 0), (902, 2, '2026-11-09', '2026-11-15', '2026-11-15', 1, 0)");
        db.Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, TaskRateId, ReportPeriodId) "
                u"VALUES (911, 102, 1, 50, 901), (912, 102, 1, 50, 902)");
        db.Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES "
                u"(911, '2026-11-03', 2.5), (911, '2026-11-04', 0.1), (912, '2026-11-10', 5.5)");
    }
    // The report's filter page, and its form as the page shows it with November 2026 chosen
    // and the status boxes ticked besides those the page ticks.
    std::string FilterForm(const std::string& ticked = "") {
        const Response page = Get("nextpage=reports%2Freport&reportcodename=R_1106");
        EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << page;
        m_filterPage = page.body;
        return e2e::FormAsShown(page.body, "name=\"Filter.optDateRange.startdate\"") +
               "&Filter.optDateRange.startdate=2026-11-01&Filter.optDateRange.enddate=2026-11-30" +
               ticked;
    }

    std::string m_filterPage;
};

TEST_P(E2eSystemReportDocuments, BillingCountsApprovedSheetsUntilTheFormTicksEveryStatus) {
    SignInAsAdministrator();
    AddHours();
    const Response approved = Send(FilterForm());
    // The page ticks "Approved" alone for Billing.
    EXPECT_TRUE(Has(m_filterPage, "id=\"statusapproved\" name=\"Filter.approvalstatus_approved\" "
                                  "value=\"1\" checked>"))
        << m_filterPage;
    EXPECT_TRUE(Has(m_filterPage, "id=\"statuswaiting\" name=\"Filter.approvalstatus_waiting\" "
                                  "value=\"1\">"))
        << m_filterPage;
    EXPECT_EQ(GrandTotal(approved.body), "2.60|208.26") << approved;

    const Response all = Send(FilterForm("&Filter.approvalstatus_open=1&Filter.approvalstatus_"
                                         "waiting=1&Filter.approvalstatus_rejected=1"));
    EXPECT_EQ(GrandTotal(all.body), "8.10|648.81") << all;
    // The choice is kept: the page shows every box ticked.
    FilterForm();
    EXPECT_TRUE(Has(m_filterPage, "id=\"statuswaiting\" name=\"Filter.approvalstatus_waiting\" "
                                  "value=\"1\" checked>"))
        << m_filterPage;

    // The downloads of the same run, each posted as the output page's form.
    const Response csv = Send(e2e::FormAsShown(all.body, "id=\"downloadcsv\""));
    EXPECT_TRUE(Has(csv.body, "Grand total,,8.10,648.81\r\n")) << csv;
    const Response pdf = Send(e2e::FormAsShown(all.body, "id=\"downloadpdf\""));
    EXPECT_EQ(pdf.Header("Content-type").value_or(""), "application/pdf") << pdf;
    const Tool text = RunOn("pdftotext -layout -enc UTF-8", pdf.body, " -");
    EXPECT_EQ(text.status, 0) << text.output;
    for (const char* part : {"Billing", "Date Range: November 1, 2026 - November 30, 2026",
                             "Access Level: Every record", "User: All",
                             "Approval Status: Not Submitted Waiting Approved Rejected",
                             "Group By: Client, Project", "8.10", "648.81"})
        EXPECT_TRUE(Has(text.output, part)) << part << "\n" << text.output;
}

TEST_P(E2eSystemReportDocuments, TheRowsetIsAnXmlDocumentXmllintReads) {
    SignInAsAdministrator();
    AddHours();
    // The filters of a run, as the filter page posts them.
    Send(FilterForm("&Filter.approvalstatus_waiting=1"));
    const std::string ask = "reportcodename=R_1106&reporttype=PT&outputformat=msowcxml";
    // Asked for as the whole answer: the first request after sign-in has the columns and an
    // empty row, the next the rows.
    const Response first = Send("directContent=msowcxml&" + ask);
    EXPECT_EQ(first.status, "HTTP/1.1 200 OK") << first;
    EXPECT_EQ(first.Header("Content-type").value_or(""), "application/xml; charset=utf-8");
    EXPECT_EQ(first.body.rfind("\xEF\xBB\xBF<xml xmlns:s=", 0), 0u) << first.body;
    EXPECT_TRUE(Has(first.body, "<rs:data><z:row/></rs:data></xml>")) << first.body;
    EXPECT_EQ(RunOn("xmllint --noout", first.body).status, 0) << first.body;
    const Response rows = Send("directContent=msowcxml&" + ask);
    // Billing is consolidated: its one row, the figures as stored, the empty client left out.
    const Tool count = RunOn("xmllint --xpath \"count(//*[local-name()='row'])\"", rows.body);
    EXPECT_EQ(count.output.substr(0, count.output.find('\n')), "1") << rows.body;
    EXPECT_TRUE(Has(rows.body, "<rs:data><z:row projectname=\"Apollo\" billable_hours=\"8.100000\" "
                               "billable_amount=\"648.810000\"/></rs:data></xml>"))
        << rows.body;
    EXPECT_EQ(RunOn("xmllint --noout", rows.body).status, 0) << rows.body;
    // Through the report module on a page, the rowset is written where the module stands.
    const Response module = Send("module=generatereport_directsend&nextpage=reports%2Fcsv&" + ask);
    EXPECT_EQ(module.status, "HTTP/1.1 200 OK") << module << m_server->Log();
    EXPECT_TRUE(Has(module.body, "<s:Schema id=\"RowsetSchema\">")) << module.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eSystemReportDocuments,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
