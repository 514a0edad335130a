/*
 * Reads and writes a rate in two parts: the rate row through VBLObject and the dated entries
 * through a row set on the table named at construction. VBLObject tracks the row, while
 * m_entriesLoaded and m_entriesChanged track the history. SetHistoricalRateSet changes only memory
 * and flags the history for the next save. Save writes the row before the entries, as these are
 * keyed by its Id, and CaptureState supplies the step that puts the object back.
 */
#include "business/money/VBLRateBase.h"

#include "base/VPointerArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

using Vantrel::String;

namespace {

const VBLObjectDescription taskRate{u"VBLRateBase", u"TaskRate", u"Cannot delete a null Rate.",
                                    false};
const VBLObjectDescription costRate{u"VBLRateBase", u"CostRate", u"Cannot delete a null Rate.",
                                    false};
const VBLObjectDescription payrollRate{u"VBLRateBase", u"PayrollRate",
                                       u"Cannot delete a null Rate.", false};

const VBLRateTables taskTables{&taskRate, u"TaskRateEntry", u"TaskRateId"};
const VBLRateTables costTables{&costRate, u"CostRateEntry", u"CostRateId"};
const VBLRateTables payrollTables{&payrollRate, u"PayrollRateEntry", u"PayrollRateId"};

} // namespace

VBLRateBase::VBLRateBase(const VBLRateTables& tables, ISQLDatabase* database)
    : VBLObject(*tables.description, database), m_history(database), m_entriesChanged(true),
      m_entryTable(tables.entryTable), m_keyColumn(tables.keyColumn) {
    MarkDirty();
}

// Nothing of the history is read here. With both flags false, the entries are loaded on first use,
// and a save without a new history leaves the entry rows untouched.
VBLRateBase::VBLRateBase(const VBLRateTables& tables, ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(*tables.description, database, id), m_history(database),
      m_entryTable(tables.entryTable), m_keyColumn(tables.keyColumn) {}

VBLRateBase::VBLRateBase(const VBLRateBase& other)
    : VBLObject(other), m_history(other.m_history), m_entriesLoaded(other.m_entriesLoaded),
      m_entriesChanged(other.m_entriesChanged), m_entryTable(other.m_entryTable),
      m_keyColumn(other.m_keyColumn) {}

VBLRateBase& VBLRateBase::operator=(const VBLRateBase& other) {
    if (this == &other)
        return *this;
    VBLObject::operator=(other);
    m_history = other.m_history;
    m_entriesLoaded = other.m_entriesLoaded;
    m_entriesChanged = other.m_entriesChanged;
    // The names go with the Id, which has a meaning only in the tables it keys.
    m_entryTable = other.m_entryTable;
    m_keyColumn = other.m_keyColumn;
    return *this;
}

VBLRateBase::~VBLRateBase() = default;

void VBLRateBase::LoadRate() {
    try {
        Load();
    } catch (const VBLObjectSoftException& e) {
        // Only the missing row is reported again under this method's name; other errors pass
        // through unchanged.
        if (e.GetCode() != VBLErrorCode::RECORD_MISSING)
            throw;
        Fail(VBLErrorCode::RECORD_MISSING, u"LoadRate", u"Record does not exist.");
    }
}

void VBLRateBase::SaveRate() {
    LoadRate();
    VBLObject::Save();
}

void VBLRateBase::LoadHistoricalRateSet() {
    if (m_entriesLoaded)
        return;
    // The entries are collected in a local history and taken over at the end, so an error halfway
    // leaves m_history and the flag alone and the next call reads again. A new rate has nothing to
    // query and ends up with an empty history that counts as loaded.
    VBLRateHistory loaded(GetDatabase());
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), m_entryTable.GetText());
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(m_keyColumn, GetId()), &order);
        const bool described = rows.FindFieldIndex(u"Description") >= 0;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const VBLCurrency currency(GetDatabase(), row.GetField(u"CurrencyId"));
            // VBLRateEntry keeps the type of the date it is given, so the field is first put into
            // a VSQLDateMin.
            VSQLDateMin effective;
            effective.Assign(row.GetField(u"EffectiveDate"));
            VBLRateEntry entry(VBLMoney(currency, row.GetField(u"HourlyRate")), effective);
            if (described && !row.GetField(u"Description").IsNull())
                entry.SetDescription(row.GetField(u"Description").ValueString());
            loaded.AddHistoricalObject(entry);
        }
    }
    m_history = loaded;
    m_entriesLoaded = true;
}

void VBLRateBase::SaveHistoricalRateSet() {
    // This test also protects stored entries: an unchanged history may never have been loaded, and
    // m_history would then be empty while the delete below removes the rows.
    if (!m_entriesChanged)
        return;
    ISQLDatabase* database = GetDatabase();
    VBLTransaction action(database);
    VBLTransaction::Record(*this);
    // A new rate gets its Id from SaveRate, so that has to run first.
    const VSQLDatum id = GetId();
    database->DeleteWhere(m_entryTable.GetText(), WhereEqual(m_keyColumn, id));
    VSQLRowSet rows(database, m_entryTable.GetText());
    const bool ended = rows.FindFieldIndex(u"EndDate") >= 0;
    const bool described = rows.FindFieldIndex(u"Description") >= 0;
    const unsigned int count = m_history.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        const VBLRateEntry& entry = m_history.ElementAt(i);
        // A copy, because GetCurrency is not const and may swap in the base currency, whose Id is
        // then stored.
        VBLMoney rate = entry.GetRate();
        Row& row = *rows.AddRow();
        row.GetField(m_keyColumn).SetValue(id.Value());
        row.GetField(u"CurrencyId").SetValue(rate.GetCurrency().GetId().Value());
        row.GetField(u"HourlyRate") = rate.GetStoredAmount();
        row.GetField(u"EffectiveDate").SetValue(entry.GetEffectiveDate().ValueDate());
        if (ended) {
            VSQLDatum& end = row.GetField(u"EndDate");
            // The end date is derived from the next entry: one followed by an entry effective on
            // the 10th ends on the 9th. This relies on the history being in date order.
            if (i + 1 < count)
                end.SetValue(
                    m_history.ElementAt(i + 1).GetEffectiveDate().PreviousDay().ValueDate());
            else
                end.SetValue(VSQLDatum::MaxDate().ValueDate());
        }
        // Kept, so that a description given with an entry (a client's default billing rate
        // has one) is there when the rate is read again.
        if (described)
            row.GetField(u"Description").SetValue(entry.GetDescription());
    }
    // An empty history leaves it at the delete.
    if (count > 0)
        rows.Insert();
    m_entriesLoaded = true;
    m_entriesChanged = false;
    action.Commit();
}

void VBLRateBase::Save() {
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    SaveRate();
    SaveHistoricalRateSet();
    action.Commit();
}

VBLRateHistory VBLRateBase::GetHistoricalRateSet() {
    LoadHistoricalRateSet();
    return m_history;
}

void VBLRateBase::SetHistoricalRateSet(const VBLRateHistory& history) {
    if (history.GetCount() == 0)
        Fail(VBLErrorCode::RATES_EMPTY, u"SetHistoricalRateSet", u"HistoricalRateSet is Empty.");
    if (history.ElementAt(0).GetEffectiveDate().ValueDate() != sql_date::MinimumDate())
        Fail(VBLErrorCode::RATES_TOO_LATE, u"SetHistoricalRateSet", u"Undefined at Past.");
    // A stored history set again as it is stays as it is: the save writes the entries anew,
    // each under a new Id.
    if (!m_entriesChanged && !IsNull()) {
        // The stored entries may not be in memory yet, so they are loaded before the comparison.
        // Amounts are compared as stored: 10.001 against a stored 10.00 counts as the same, and
        // the history given is then dropped.
        LoadHistoricalRateSet();
        if (SameRateEntries(m_history, history))
            return;
    }
    m_history = history;
    // Marked as loaded, so that a later LoadHistoricalRateSet does not replace the new history
    // with the stored rows.
    m_entriesLoaded = true;
    m_entriesChanged = true;
}

std::function<void()> VBLRateBase::CaptureState() {
    // The history and flags are captured by value, so later changes do not reach them. The object
    // itself is captured by pointer and must still exist when the function runs. The table names
    // are left out, as saving does not change them.
    return [this, base = VBLObject::CaptureState(), history = m_history, loaded = m_entriesLoaded,
            changed = m_entriesChanged] {
        base();
        m_history = history;
        m_entriesLoaded = loaded;
        m_entriesChanged = changed;
    };
}

VBLTaskRate::VBLTaskRate(ISQLDatabase* database) : VBLRateBase(taskTables, database) {}
VBLTaskRate::VBLTaskRate(ISQLDatabase* database, const VSQLDatum& id)
    : VBLRateBase(taskTables, database, id) {}
VBLCostRate::VBLCostRate(ISQLDatabase* database) : VBLRateBase(costTables, database) {}
VBLCostRate::VBLCostRate(ISQLDatabase* database, const VSQLDatum& id)
    : VBLRateBase(costTables, database, id) {}
VBLPayrollRate::VBLPayrollRate(ISQLDatabase* database) : VBLRateBase(payrollTables, database) {}
VBLPayrollRate::VBLPayrollRate(ISQLDatabase* database, const VSQLDatum& id)
    : VBLRateBase(payrollTables, database, id) {}

std::multimap<uint32_t, uint32_t>
VBLTaskRate::ProjectsPriced(ISQLDatabase* database, const std::vector<uint32_t>& rateIds) {
    // A pair can occur more than once: if rate 7 is the rate of project 3 and also of one of its
    // roles, 7 -> 3 is added twice. Callers that count projects must allow for this.
    std::multimap<uint32_t, uint32_t> projects;
    if (rateIds.empty())
        return projects;
    VOwnedRecordArray<VSQLDatum> list;
    for (uint32_t id : rateIds)
        list.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(id)));
    // Project is the project itself and gives its own Id; the other tables refer to it by
    // ProjectId.
    const struct {
        const char16_t* table;
        const char16_t* project;
    } owners[] = {{u"Project", u"Id"},
                  {u"ProjectRoleRate", u"ProjectId"},
                  {u"ProjectUserRate", u"ProjectId"},
                  {u"ProjectUnitRate", u"ProjectId"}};
    for (const auto& owner : owners) {
        VSQLRowSet rows(database, owner.table);
        rows.Select(MakeWhereColumnInList(u"TaskRateId", list), nullptr, 0, -1);
        for (int i = 0; i < rows.GetRowCount(); ++i)
            projects.emplace(rows.GetRow(i).GetField(u"TaskRateId").Value(),
                             rows.GetRow(i).GetField(owner.project).Value());
    }
    return projects;
}
