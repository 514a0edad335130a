#include "business/money/VBLTaskRateEntryWriter.h"

#include "base/VTsException.h"
#include "business/base/VBLWritableColumns.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

using Vantrel::String;

namespace {

// The key of an owner table: its columns and the keys that give them. A unit task rate is
// keyed by its unit and task, so that the owner is never some other row of the table.
struct OwnerKey {
    const char16_t* table;
    std::pair<const char16_t*, VSQLReference VBLRateOwnerKeys::*> columns[2];
};
const OwnerKey ownerKeys[] = {
    {u"Task", {{u"Id", &VBLRateOwnerKeys::taskId}, {}}},
    {u"TimesheetUserConfig", {{u"UserId", &VBLRateOwnerKeys::userId}, {}}},
    {u"TimesheetUnitConfig", {{u"UnitId", &VBLRateOwnerKeys::unitId}, {}}},
    {u"EmployeeType", {{u"Id", &VBLRateOwnerKeys::employeeTypeId}, {}}},
    {u"ExpenseType", {{u"Id", &VBLRateOwnerKeys::expenseTypeId}, {}}},
    {u"UnitTaskRate",
     {{u"UnitId", &VBLRateOwnerKeys::unitId}, {u"TaskId", &VBLRateOwnerKeys::taskId}}},
};

// The table is in the catalogue and has the rate column: an owner the database can hold.
bool DescribesRate(ISQLDatabase* database, const char16_t* table) {
    try {
        VSQLRowSet rows(database, table);
        rows.AddRow()->GetField(u"TaskRateId");
        return true;
    } catch (const VException&) {
        return false;
    }
}

// The entry columns a form sets.
constexpr const char16_t* formColumns[] = {u"CurrencyId", u"HourlyRate", u"Description"};

// Stored and posted values are the same; an empty text and no text are (a form posts an empty
// description for one stored as either).
bool Same(const VSQLDatum& a, const VSQLDatum& b) {
    if (a == b)
        return true;
    const auto empty = [](const VSQLDatum& d) {
        return d.IsNull() || (IsTextDatumType(d.GetTypeWord()) && d.ValueString().IsEmpty());
    };
    return IsTextDatumType(a.GetTypeWord()) && IsTextDatumType(b.GetTypeWord()) && empty(a) &&
           empty(b);
}

} // namespace

VBLTaskRateEntryWriter::VBLTaskRateEntryWriter(ISQLDatabase* database)
    : m_database(database), m_entries(database, u"TaskRateEntry") {}

void VBLTaskRateEntryWriter::StartNew() {
    m_entries.AddRow();
    m_new = true;
    m_found = false;
}

bool VBLTaskRateEntryWriter::Find(const VSQLDatum& entryId) {
    if (!entryId.IsNull())
        m_entries.Select(WhereEqual(u"Id", entryId), nullptr, 0, -1);
    m_new = false;
    m_found = m_entries.GetRowCount() == 1;
    m_stored.clear();
    if (m_found)
        for (const char16_t* column : formColumns)
            m_stored.push_back(m_entries.GetRow(0).GetField(column));
    return m_found;
}

bool VBLTaskRateEntryWriter::Writes(std::u16string_view column) {
    return !IsOneOfColumns(column, {u"Id", u"TaskRateId"});
}

VSQLDatum& VBLTaskRateEntryWriter::Column(std::u16string_view name) {
    if (!Writes(name))
        RefuseColumn(u"TaskRateEntry", name);
    return m_entries.GetRow(0).GetField(String(name));
}

bool VBLTaskRateEntryWriter::FindOwner(const String& table, const VBLRateOwnerKeys& keys) {
    const OwnerKey* ownerKey = nullptr;
    for (const OwnerKey& candidate : ownerKeys)
        if (table.CompareIgnoringCase(String(candidate.table)) == 0)
            ownerKey = &candidate;
    if (!ownerKey || !DescribesRate(m_database, ownerKey->table))
        return false;
    std::optional<VSQLQuery> condition;
    for (const auto& [column, key] : ownerKey->columns) {
        if (!column)
            continue;
        const VSQLReference& value = keys.*key;
        if (value.IsNull())
            return false;
        const VSQLQuery term = WhereEqual(column, value);
        condition = condition ? WhereAnd(*condition, term) : term;
    }
    m_owners.SetTableByName(m_database, ownerKey->table);
    m_owners.Select(*condition, nullptr, 0, 1);
    return m_owners.GetRowCount() > 0;
}

// An entry holds until the day before the next one takes effect, the newest for all time, as
// the rate object writes them: a rate read for a day then finds exactly one entry.
void VBLTaskRateEntryWriter::EndEachEntryBeforeTheNext(const VSQLDatum& rateId) {
    VSQLRowSet entries(m_database, u"TaskRateEntry");
    const VSQLSortOrder oldestFirst =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
    entries.Select(WhereEqual(u"TaskRateId", rateId), &oldestFirst);
    bool changed = false;
    for (int i = 0; i < entries.GetRowCount(); ++i) {
        const VSQLDatum end = i + 1 < entries.GetRowCount()
                                  ? entries.GetRow(i + 1).GetField(u"EffectiveDate").PreviousDay()
                                  : VSQLDatum::MaxDate();
        VSQLDatum& stored = entries.GetRow(i).GetField(u"EndDate");
        if (stored.IsNull() || !(stored.ValueDate() == end.ValueDate())) {
            stored.SetValue(end.ValueDate());
            changed = true;
        }
    }
    if (changed)
        entries.Update();
}

VBLTaskRateEntryWriter::Outcome VBLTaskRateEntryWriter::Save(const Plan& plan) {
    VSQLTransaction transaction(m_database);
    VSQLRowSet rates(m_database, u"TaskRate");
    if (plan.ownerRate) {
        VSQLDatum& ownerRate = m_owners.GetRow(0).GetField(u"TaskRateId");
        if (!ownerRate.IsNull())
            rates.Select(WhereEqual(u"Id", ownerRate), nullptr, 0, 1);
        if (rates.GetRowCount() == 0) {
            // A new rate belongs to its owner from the start.
            rates.AddRow();
            rates.Insert(1);
            ownerRate = rates.GetRow(0).GetField(u"Id");
            m_owners.Update();
        }
    }
    if (plan.entries) {
        Row& entry = m_entries.GetRow(0);
        const VSQLDatum rateId = rates.GetRow(0).GetField(u"Id");
        VSQLRowSet latest(m_database, u"TaskRateEntry");
        const VSQLSortOrder newestFirst =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate", 1)});
        latest.Select(WhereEqual(u"TaskRateId", rateId), &newestFirst, 0, 1);
        bool unchanged = latest.GetRowCount() == 1;
        for (const char16_t* column : formColumns)
            if (unchanged && !Same(latest.GetRow(0).GetField(column), entry.GetField(column)))
                unchanged = false;
        if (!m_new) {
            bool edited = false;
            for (size_t i = 0; i < m_stored.size(); ++i)
                edited = edited || !Same(m_stored[i], entry.GetField(formColumns[i]));
            if (edited)
                m_entries.Update();
        } else if (!unchanged) {
            if (!plan.effectiveDate)
                return Outcome::UnreadableEffectiveDate;
            VSQLDatum& effective = entry.GetField(u"EffectiveDate");
            effective = *plan.effectiveDate;
            VSQLRowSet same(m_database, u"TaskRateEntry");
            same.Select(WhereAnd(WhereEqual(u"TaskRateId", rateId),
                                 WhereEqual(u"EffectiveDate", effective)),
                        nullptr, 0, 1);
            if (same.GetRowCount() > 0)
                return Outcome::SameDateExists;
            entry.GetField(u"TaskRateId") = rateId;
            m_entries.Insert();
            EndEachEntryBeforeTheNext(rateId);
        }
    }
    transaction.Commit();
    return Outcome::Stored;
}
