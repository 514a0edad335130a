// Per-user rates from what 2.x billed: every user gets a rate record on each project they
// booked time to, whose history follows the billed hourly rate of their timesheet rows.
#include "migrator/from2x/VMigrator23.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sql_numeric.h"
#include "migrator/engine/VMigratorException.h"

#include <cstdio>
#include <map>
#include <utility>

void VMigrator23::CreateTaskRates() {
    // The current schema rates a user per project, not per task: the tasks of a 2.x project
    // share their user's rate record.
    for (auto* item = static_cast<VIdMapItem*>(m_userIds.First()); item != nullptr;
         item = static_cast<VIdMapItem*>(m_userIds.Next())) {
        const int32_t user = item->destinationId;
        const VSQLQuery ofUser =
            WhereEqual(u"UserId", IntValue(static_cast<int32_t>(item->sourceId)));
        unsigned long read = 0;
        ForEachSourcePage(u"Timesheet", &ofUser, nullptr, kPage, [&](VSQLRowSet& page) {
            for (int i = 0; i < page.GetRowCount(); ++i) {
                const std::optional<int32_t> root =
                    FindMappedField(m_projectOfTask, page.GetRow(i), u"TaskId");
                if (!root || m_userProjectRates.count({*root, user}) != 0)
                    continue;
                VSQLRowSet rates(&Destination(), u"TaskRate");
                Row& rate = *rates.AddRow();
                if (rate.FindFieldIndex(u"RateTypeId") != -1)
                    rate.GetField(u"RateTypeId").SetValue(7);
                rates.Insert(1);
                const int32_t id = rates.GetRow(0).GetField(u"Id").ValueInt();
                VSQLRowSet userRates(&Destination(), u"ProjectUserRate");
                Row& userRate = *userRates.AddRow();
                userRate.GetField(u"UserId").SetValue(user);
                userRate.GetField(u"ProjectId").SetValue(*FindMapped(m_projectRows, *root));
                userRate.GetField(u"TaskRateId").SetValue(id);
                userRates.Insert(0);
                m_userProjectRates.emplace(std::make_pair(*root, user), id);
            }
            read += static_cast<unsigned long>(page.GetRowCount());
            ShowCounter(read);
        });
    }
    std::printf("\n");
}

void VMigrator23::CreateUserTaskRateHistories() {
    struct LastEntry {
        double rate;
        int32_t entryId;
        VSQLDatum effective;
    };
    std::map<std::pair<int32_t, int32_t>, LastEntry> last;
    VSQLSortOrder byDate;
    byDate.Parse(u"Date");
    const VSQLQuery withHours = WhereNotEqual(u"Hours", IntValue(0));
    unsigned long read = 0;
    ForEachSourcePage(u"Timesheet", &withHours, &byDate, kPage, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& row = page.GetRow(i);
            const std::optional<int32_t> user = FindMappedField(m_userIds, row, u"UserId");
            if (!user)
                ReportDroppedRecord(u"Invalid User Id, Cannot Create History", row);
            const std::optional<int32_t> root = FindMappedField(m_projectOfTask, row, u"TaskId");
            if (!root)
                ReportDroppedRecord(u"Invalid Task Id, Cannot Create History", row);
            const auto key = std::make_pair(*root, *user);
            const auto rateRecord = m_userProjectRates.find(key);
            if (rateRecord == m_userProjectRates.end())
                throw VMigratorException(u"VMigrator23::CreateUserTaskRateHistories, User Task "
                                         u"Rate Does Not Exist.\n");
            const double hours = row.GetField(u"Hours").ValueReal();
            const VSQLDatum& price = row.GetField(u"BillablePrice");
            const double rate = price.IsNull() ? 0.0 : price.ValueReal() / hours;
            const auto found = last.find(key);
            if (found != last.end() && found->second.rate == rate)
                continue;
            const VSQLDatum& date = row.GetField(u"Date");
            // A second rate on the day of the previous entry leaves that entry as it is.
            if (found != last.end() && found->second.effective.Compare(date) == 0)
                continue;
            VSQLRowSet entries(&Destination(), u"TaskRateEntry");
            Row& entry = *entries.AddRow();
            entry.GetField(u"TaskRateId").SetValue(rateRecord->second);
            entry.GetField(u"EffectiveDate").Assign(date);
            entry.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
            entry.GetField(u"CurrencyId")
                .SetValue(FindMappedField(m_currencyIds, row, u"BillableAmountCurrencyId")
                              .value_or(m_baseCurrencyId));
            entry.GetField(u"HourlyRate").SetValue(sql_numeric(rate));
            entries.Insert(1);
            if (found != last.end()) {
                // The entry before ends the day before this one starts.
                VSQLRowSet previous(&Destination(), u"TaskRateEntry");
                const VSQLQuery ofEntry = WhereEqual(u"Id", IntValue(found->second.entryId));
                ReadFirst(previous, &ofEntry);
                previous.GetRow(0).GetField(u"EndDate").Assign(date.PreviousDay());
                previous.Update();
            }
            last[key] = LastEntry{rate, entries.GetRow(0).GetField(u"Id").ValueInt(), date};
        }
        m_current += page.GetRowCount();
        Progress(nullptr);
        read += static_cast<unsigned long>(page.GetRowCount());
        ShowCounter(read);
    });
    std::printf("\n");
}
