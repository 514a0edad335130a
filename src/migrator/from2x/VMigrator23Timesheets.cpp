// Report periods: one destination period per user and source period, with the approval state
// of the 2.x user period, and closed filler periods between a user's periods.
#include "migrator/from2x/VMigrator23.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_date.h"

#include <cstdio>
#include <memory>

// 2.x: 0 waiting, 1 approved, 2 rejected, null or other not submitted; now 0 open, 1 waiting,
// 2 approved, 3 rejected.
int32_t MapApprovalStatus(const VSQLDatum& status) {
    if (status.IsNull())
        return 0;
    // The known states each move up by one, since 0 now means open: an approved period goes from 1
    // to 2.
    switch (status.ValueInt()) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

namespace {

// Writes the value if the row has the column and otherwise does nothing, so the same code serves
// destination schemas with and without it.
void SetIfPresent(Row& row, const char16_t* field, int32_t value) {
    if (row.FindFieldIndex(field) != -1)
        row.GetField(field).SetValue(value);
}

} // namespace

// The order matters. Timesheet lines refer to the periods written first, and the fillers must come
// last: were they present earlier, time from deleted periods would be copied into them instead of
// being reported. Users, supervisors and user units are looked up here and must be migrated
// before.
void VMigrator23::MigrateTimesheets() {
    Progress(u"Migrating Report Periods");
    std::printf("\n     Migrating Report Periods...          ");
    MigrateReportPeriods();
    Progress(u"Migrating Timesheet Data");
    std::printf("     Migrating Timesheet Data...          ");
    MigrateTimesheetData();
    Progress(u"Filling Report Period Holes");
    FillReportPeriodGaps();
}

// Takes the source periods page by page and hands each one to CopyUserPeriods, which adds its rows
// to the shared total.
void VMigrator23::MigrateReportPeriods() {
    unsigned long written = 0;
    ForEachSourcePage(u"ReportPeriod", nullptr, nullptr, kPage, [&](VSQLRowSet& periods) {
        for (int p = 0; p < periods.GetRowCount(); ++p)
            CopyUserPeriods(periods.GetRow(p), written);
        m_current += periods.GetRowCount();
        Progress(nullptr);
    });
    LogCopied(u"UserReportPeriod", u"ReportPeriod", written);
}

// In 2.x the dates belong to the period and the approval state to the user's row for it. This
// joins the two, so a source period with ten migrated users becomes ten destination periods with
// the same dates.
void VMigrator23::CopyUserPeriods(const Row& period, unsigned long& written) {
    const VSQLQuery ofPeriod =
        WhereEqual(u"ReportPeriodId", IntValue(period.GetField(u"Id").ValueInt()));
    // Read once, so that the rows of one source period that need a substitute time share the same
    // one.
    const VSQLDatum now = NowValue();
    unsigned long count = 0;
    ForEachSourcePage(u"UserReportPeriod", &ofPeriod, nullptr, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"UserId");
            // Rows of users that were not migrated are passed over and do not enter the written
            // count.
            if (!user)
                continue;
            VSQLRowSet rows(&Destination(), u"ReportPeriod");
            Row& row = *rows.AddRow();
            row.GetField(u"UserId").SetValue(*user);
            const VSQLDatum& saved = source.GetField(u"LastSaved");
            row.GetField(u"SavedOn").Assign(saved.IsNull() ? now : saved);
            const VSQLDatum& status = source.GetField(u"ApprovalStatus");
            row.GetField(u"ApprovalStatus").SetValue(MapApprovalStatus(status));
            // Waiting and approved periods are closed; rejected and unsubmitted ones stay open.
            const bool closed =
                !status.IsNull() && (status.ValueInt() == 0 || status.ValueInt() == 1);
            SetIfPresent(row, u"Closed", closed ? 1 : 0);
            // Sources other than version 3 have their periods marked as paid. In version 3 a null
            // counts as unpaid and a value of 1 or more as paid.
            bool paid = true;
            if (m_sourceVersion == 3) {
                const VSQLDatum& sourcePaid = source.GetField(u"Paid");
                paid = !sourcePaid.IsNull() && sourcePaid.ValueInt() >= 1;
            }
            row.GetField(u"Paid").SetBit(paid ? 1 : 0);
            for (const char16_t* date : {u"StartDate", u"EndDate", u"DueDate"})
                row.GetField(date).Assign(period.GetField(date));
            // The source holds flags where the destination holds times: a set flag becomes the
            // time of migration, and an unset one leaves the column untouched.
            for (const char16_t* flag : {u"ReminderSent", u"OverdueSent"})
                if (period.GetField(flag).ValueBit() == 1)
                    row.GetField(flag).Assign(now);
            // Keyed by destination user. The pairs come from the department step, so a user
            // without a migrated department gets no UnitId.
            if (const std::optional<int32_t> unit =
                    FindMapped(m_userUnits, static_cast<uint32_t>(*user)))
                row.GetField(u"UnitId").SetValue(*unit);
            if (const std::optional<int32_t> approver = PeriodApprover(source, *user))
                // The current schema names the approver of a period its supervisor.
                row.GetField(row.FindFieldIndex(u"ApproverId") != -1 ? u"ApproverId"
                                                                     : u"SupervisorId")
                    .SetValue(*approver);
            ++count;
            ++written;
            rows.Insert(1);
            // The new Id can be read only after the insert, which is why the rows go in one at a
            // time.
            AddIdPair(m_userReportPeriods, source.GetField(u"Id").Value(),
                      rows.GetRow(0).GetField(u"Id").ValueInt());
        }
        m_current += page.GetRowCount();
        Progress(nullptr);
        // This count starts again with each source period, while written runs on over all of them.
        ShowCounter(count);
    });
    std::printf("\n");
}

// Prefers the approver of the newest approval request and falls back to the user's supervisor.
// Only that one request is tried: if its approver was not migrated, older requests are not
// searched. The result is empty when there is no supervisor either.
std::optional<int32_t> VMigrator23::PeriodApprover(const Row& userPeriod, int32_t user) {
    VSQLRowSet requests(&Source(), u"ApprovalRequest");
    const VSQLQuery condition =
        WhereEqual(u"UserReportPeriodId", IntValue(userPeriod.GetField(u"Id").ValueInt()));
    VSQLSortOrder latest;
    latest.Parse(u"-UpdateDate");
    requests.Select(&condition, &latest, 0, 1);
    if (requests.GetRowCount() > 0)
        if (const std::optional<int32_t> approver =
                FindMappedField(m_userIds, requests.GetRow(0), u"ApproverId"))
            return approver;
    return FindMapped(m_supervisors, static_cast<uint32_t>(user));
}

// Adds a closed period for each stretch of days between two periods of a user. After a period of 1
// to 7 January, expected is 8 January; if the next one starts on 15 January, the filler covers 8
// to 14 January. Nothing is added before the first period or after the last.
void VMigrator23::FillReportPeriodGaps() {
    VSQLSortOrder byStart;
    byStart.Parse(u"StartDate");
    for (auto* item = static_cast<VIdMapItem*>(m_userIds.First()); item != nullptr;
         item = static_cast<VIdMapItem*>(m_userIds.Next())) {
        const int32_t user = item->destinationId;
        // Fillers are held back until the user's pages are read, so that the paging does not meet
        // rows it has just caused.
        VSQLRowSet fillers(&Destination(), u"ReportPeriod");
        const VSQLQuery ofUser = WhereEqual(u"UserId", IntValue(user));
        auto page = std::make_unique<VSQLRowSet>(&Destination(), u"ReportPeriod");
        page->Select(&ofUser, &byStart, 0, kPage);
        bool first = true;
        VSQLDatum expected;
        while (page->GetRowCount() > 0) {
            for (int i = 0; i < page->GetRowCount(); ++i) {
                const Row& period = page->GetRow(i);
                const VSQLDatum start = period.GetField(u"StartDate");
                // Overlapping periods leave no gap to fill.
                if (!first && start.Compare(expected) > 0) {
                    Row& filler = *fillers.AddRow();
                    filler.GetField(u"UserId").SetValue(user);
                    filler.GetField(u"StartDate").Assign(expected);
                    filler.GetField(u"EndDate").Assign(start.PreviousDay());
                    SetIfPresent(filler, u"Closed", 1);
                    filler.GetField(u"Paid").SetBit(0);
                    // 2 is the approved state of the destination, in keeping with the closed flag
                    // above.
                    filler.GetField(u"ApprovalStatus").SetValue(2);
                    filler.GetField(u"SavedOn").Assign(NowValue());
                    filler.GetField(u"DueDate").Assign(start.PreviousDay());
                }
                const VSQLDatum end = period.GetField(u"EndDate");
                // Moves forward only. When 1 to 31 January is followed by 10 to 15 January,
                // expected stays at 1 February and the days after the 15th are not taken for a
                // gap.
                if (first || end.NextDay().Compare(expected) > 0)
                    expected = end.NextDay();
                first = false;
            }
            // The next page is selected from the current one, so the current one must live until
            // that is done.
            auto next = std::make_unique<VSQLRowSet>(&Destination(), u"ReportPeriod");
            next->SelectNext(*page, kPage);
            page = std::move(next);
        }
        if (fillers.GetRowCount() > 0)
            fillers.Insert(0);
    }
}
