// A month of a company of 400 people for the system reports, November 2026: each works every
// weekday on three projects, in tenths of an hour on "Apollo, Inc." (billable at 80.1 an
// hour), in quarter hours on Borealis (billable at 120) and on the internal project, with one
// entry of 2.5 and one of 5.5 hours each; a weekly sheet each, in each of the four approval
// states by turns; time off of two kinds; and three expense lines each, one of 412.8. Names and
// texts hold commas, quotes and line breaks. The session's user is an administrator.
//
// The reports run through the real report run; what they show is compared with what the
// database itself sums (Sum), read with a plain query.
#pragma once

#include "reporting/ReportDbFixture.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportSettings.h"
#include "reporting/output/VReportRowset.h"
#include "reporting/run/VReportRun.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class ReportMonth : public ReportDb {
protected:
    static constexpr int kPeople = 400;
    // The weeks' Mondays in November 2026 (the last sheet runs into December).
    static constexpr int kWeekStarts[] = {2, 9, 16, 23, 30};

    void SetUp() override {
        ReportDb::SetUp();
        if (IsSkipped())
            return;
        Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
        SeedMonth();
    }

    static std::u16string Wide(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }
    static std::string Day(int day) {
        return day <= 30 ? "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day)
                         : "2026-12-0" + std::to_string(day - 30);
    }
    // units / 10^scale written as a decimal literal: 25 at scale 2 is "0.25".
    static std::string Decimal(int units, int scale) {
        std::string digits = std::to_string(units);
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
        return digits.substr(0, digits.size() - static_cast<size_t>(scale)) + "." +
               digits.substr(digits.size() - static_cast<size_t>(scale));
    }
    // Inserts the rows (each the text of its values) in statements of 500 rows.
    void InsertRows(const std::string& head, const std::vector<std::string>& rows) {
        for (size_t at = 0; at < rows.size(); at += 500) {
            std::string statement = head + " VALUES ";
            for (size_t i = at; i < rows.size() && i < at + 500; ++i)
                statement += (i > at ? ", (" : "(") + rows[i] + ")";
            Sql(Wide(statement));
        }
    }
    // A product's expression for a line break inside a text.
    std::string LineBreak() const {
        return company->GetProduct() == Product::SQLite ? "char(10)" : "chr(10)";
    }

    void SeedMonth() {
        Sql(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
            u"Disabled, DisabledSetting) VALUES (50, 2, 2, 0, 'Acme, Ltd.', 1, 0, 0), "
            u"(51, 2, 2, 0, 'Bolt \"North\"', 1, 0, 0)");
        Sql(u"INSERT INTO TaskRate (Id, Description) VALUES (20, 'Standard'), (21, 'Senior')");
        Sql(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
            u"HourlyRate) VALUES (20, '1899-12-31', '2100-01-01', 1, 80.1), "
            u"(21, '1899-12-31', '2100-01-01', 1, 120)");
        Sql(u"INSERT INTO Project (Id, TaskRateId, ProjectLeaderId, AllAssignments, "
            u"ClientBillingAllocationMethod) VALUES (1, 20, 1, 1, 0), (2, 21, 1, 1, 0), "
            u"(3, 20, 1, 1, 0)");
        std::vector<std::string> tasks;
        const char* const projects[] = {"'Apollo, Inc.'", "'Borealis \"B\"'", "'Internal'"};
        for (int p = 1; p <= 3; ++p) {
            const std::string root = std::to_string(p * 10);
            for (const std::string& task :
                 {root + ", " + std::to_string(p) + ", " + root + ", " + projects[p - 1] + ", NULL",
                  std::to_string(p * 10 + 1) + ", " + std::to_string(p) + ", " + root +
                      ", 'Work', " + root})
                tasks.push_back(task + ", 40, 2000, 1, 1, 0, 0, '1899-12-31', '2100-01-01', "
                                       "'1899-12-31', '2100-01-01', 0, 0, 1, 1, 0, ''");
        }
        InsertRows("INSERT INTO Task (Id, ProjectId, RootId, Name, ParentId, EstimatedHours, "
                   "EstimatedCost, EstimatedCostCurrencyId, TimeEntryAllowed, ActualHours, "
                   "ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                   "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
                   "ApprovalRequired, HierarchyTaskName)",
                   tasks);
        Sql(u"INSERT INTO Timeoff (Id, Name, Code, SystemRequired, Disabled) VALUES "
            u"(1, 'Vacation', 'VAC', 0, 0), (2, 'Sick, short', 'SICK', 0, 0)");
        Sql(u"INSERT INTO ExpenseType (Id, Name, Disabled) VALUES (1, 'Travel', 0), "
            u"(2, 'Meals, drinks', 0)");

        std::vector<std::string> users, sheets, rows, entries, offRows, offEntries, expenses, lines;
        const char* const firsts[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal"};
        for (int u = 1; u <= kPeople; ++u) {
            const std::string id = std::to_string(u);
            // Some names hold a comma or a quote, as people's names do.
            const std::string last = u % 50 == 1   ? "O''Hara, Jr. " + id
                                     : u % 50 == 2 ? "\"Doc\" Brown " + id
                                                   : "Member " + id;
            users.push_back(id + ", '" + firsts[u % 8] + "', '" + last +
                            "', '', '', '1899-12-31', '2100-01-01', '', 0, 1");
            for (int w = 0; w < 5; ++w) {
                const int sheet = u * 10 + w;
                const int start = kWeekStarts[w];
                sheets.push_back(std::to_string(sheet) + ", " + id + ", '" + Day(start) + "', '" +
                                 Day(start + 6) + "', '" + Day(start + 6) + "', " +
                                 std::to_string((u + w) % 4) + ", 0");
                const char* const kinds[] = {"11, 1, 20, 50", "21, 1, 21, 51", "31, 0, NULL, NULL"};
                for (int p = 1; p <= 3; ++p)
                    rows.push_back(std::to_string(sheet * 10 + p) + ", " + kinds[p - 1] + ", " +
                                   std::to_string(sheet));
                for (int day = start; day < start + 5 && day <= 30; ++day) {
                    const std::string row = std::to_string(sheet);
                    entries.push_back(row + "1, '" + Day(day) + "', " +
                                      Decimal((u * 7 + day) % 40 + 1, 1));
                    entries.push_back(row + "2, '" + Day(day) + "', " +
                                      Decimal(((u + 3 * day) % 16 + 1) * 25, 2));
                    if (day == start + 1)
                        entries.push_back(row + "3, '" + Day(day) + "', " +
                                          Decimal(((u + day) % 8 + 1) * 25, 2));
                    if (day == 10)
                        entries.push_back(row + "1, '" + Day(day) + "', 2.5");
                    if (day == 19)
                        entries.push_back(row + "1, '" + Day(day) + "', 5.5");
                }
            }
            // Time off: a day of vacation for every third, sick hours for every fifth.
            if (u % 3 == 0) {
                offRows.push_back(std::to_string(u * 10 + 1) + "1, 1, " +
                                  std::to_string(u * 10 + 1) + ", 0");
                offEntries.push_back(std::to_string(u * 10 + 1) + "1, '2026-11-13', 7.5, 0, 0");
            }
            if (u % 5 == 0) {
                offRows.push_back(std::to_string(u * 10 + 3) + "2, 2, " +
                                  std::to_string(u * 10 + 3) + ", 0");
                offEntries.push_back(std::to_string(u * 10 + 3) + "2, '2026-11-24', " +
                                     Decimal(u % 9 + 1, 1) + ", 0, 0");
                offEntries.push_back(std::to_string(u * 10 + 3) + "2, '2026-11-25', 2.5, 0, 0");
            }
            expenses.push_back(id + ", " + std::to_string(u % 4) + ", " + id +
                               ", '2026-11-25', 'November', '2026-11-30 09:00:00', 0");
            const std::string common = ", 1, 1, 0, 1";
            lines.push_back(id + ", 1, 1, '2026-11-25', 412.8, 412.8, 'Taxi, airport \"express\"'" +
                            common + ", NULL");
            lines.push_back(id + ", 2, 2, '2026-11-03', 41.15, 38.1, 'Dinner' || " + LineBreak() +
                            " || 'with the client'" + common + ", 3.05");
            lines.push_back(id + ", 1, 1, '2026-11-30', 0.1, 0.1, 'Parking'" + common + ", NULL");
        }
        InsertRows("INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                   "StartDate, EndDate, ExternalId, Disabled, LanguageId)",
                   users);
        InsertRows("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                   "ApprovalStatus, Paid)",
                   sheets);
        InsertRows("INSERT INTO TaskTimesheet (Id, TaskId, Billable, TaskRateId, ClientId, "
                   "ReportPeriodId)",
                   rows);
        InsertRows("INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration)", entries);
        InsertRows("INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition)",
                   offRows);
        InsertRows("INSERT INTO TimeOffEntry (TimeOffTimesheetId, EntryDate, Duration, "
                   "RowPosition, IsUserModified)",
                   offEntries);
        InsertRows("INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, Description, "
                   "SavedOn, Paid)",
                   expenses);
        InsertRows("INSERT INTO ExpenseEntry (ExpenseId, ProjectId, ExpenseTypeId, EntryDate, "
                   "Amount, NetAmount, Description, CurrencyId, RequestReimbursement, "
                   "BillToClient, ExchangeValue, TaxAmount1)",
                   lines);
    }

    // The system report for November 2026 (or the days given, as the date fields hold them)
    // straight into the output, in the format (the XML rowset document for "msowcxml").
    std::string Run(const char16_t* codeName, const char16_t* format,
                    const char16_t* start = u"DMY:01/11/2026",
                    const char16_t* end = u"DMY:30/11/2026") {
        const bool rowset = std::u16string_view(format) == u"msowcxml";
        Post({});
        variables.Set(Vantrel::String(u"reportcodename"), Vantrel::String(codeName));
        variables.Set(Vantrel::String(u"reporttype"), Vantrel::String(rowset ? u"PT" : u"GR2"));
        variables.Set(Vantrel::String(u"outputformat"), Vantrel::String(format));
        StartReportSettings(*context, Vantrel::String(codeName));
        const std::u16string filter = std::u16string(codeName) + u".Filter.";
        SetPref((filter + u"optDateRange.startdate").c_str(), start);
        SetPref((filter + u"optDateRange.enddate").c_str(), end);
        output.clear();
        if (rowset)
            WriteRowsetDocument(*context, slots);
        else
            GenerateReportDirect(*context, slots);
        return output;
    }

    // The database's own sums of the view's columns over November 2026 (or from the first day
    // given to the day before the second), per group of the
    // columns named, each with two decimals as the database rounds them; the key is the group
    // texts joined by "|" (a null as ""), or "*" for the grand total of no group; the value the
    // sums joined by "|".
    std::map<std::string, std::string>
    Sums(const std::string& view, const std::string& date, const std::vector<std::string>& groups,
         const std::vector<std::string>& columns, const std::string& where = "",
         const std::string& from = "2026-11-01", const std::string& to = "2026-12-01") {
        const bool sqlite = company->GetProduct() == Product::SQLite;
        std::string select;
        for (const std::string& group : groups)
            select += (select.empty() ? "" : ", ") + group;
        for (const std::string& column : columns)
            select += (select.empty() ? "" : ", ") +
                      (sqlite ? "printf('%.2f', SUM(" + column + "))"
                              : "CAST(ROUND(SUM(" + column + "), 2) AS VARCHAR)");
        std::string query = "SELECT " + select + " FROM " + view + " WHERE " + date + " >= '" +
                            from + "' AND " + date + " < '" + to + "'" + where;
        if (!groups.empty()) {
            query += " GROUP BY ";
            for (size_t i = 0; i < groups.size(); ++i)
                query += (i ? ", " : "") + groups[i];
        }
        std::map<std::string, std::string> sums;
        for (const std::string& row : company->Kept().Rows(Wide(query))) {
            std::vector<std::string> fields;
            size_t from = 0;
            for (size_t tab = row.find('\t');; tab = row.find('\t', from)) {
                const std::string field = row.substr(from, tab - from);
                fields.push_back(field == "\\N" ? "" : field);
                if (tab == std::string::npos)
                    break;
                from = tab + 1;
            }
            const auto join = [&](size_t from, size_t to) {
                std::string text;
                for (size_t i = from; i < to; ++i)
                    text += (i > from ? "|" : "") + fields[i];
                return text;
            };
            sums[groups.empty() ? std::string("*") : join(0, groups.size())] =
                join(groups.size(), fields.size());
        }
        return sums;
    }

    VReportSlots slots{2};
};

// An RFC 4180 reader, apart from the report code: records end at CRLF (or a lone LF) outside
// quotes; a quoted field may hold separators, doubled quotes and line breaks.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        any = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}
