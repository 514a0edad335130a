/*
 * Gathers the tasks of one project, or of one task tree when there is no project, and answers
 * questions about them from memory. GetChildren, GetOwnIndex and GetRows each call Load first, so
 * callers need no set-up call, and the indexes handed out are positions in the shared m_rows.
 * Currencies, the base currency Id and the notification switch are read separately on first
 * request and kept in members for later calls.
 */
#include "business/projects/VBLTaskTreeContext.h"

#include "business/projects/VBLTaskRows.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"

using namespace task_rows;

namespace {

// The template of the notification of changed task assignments.
constexpr uint32_t ASSIGNMENT_NOTIFICATION = 20;

// The task rows are read with these columns; ProjectId and RootId serve only as conditions in
// Load, so they are not listed.
VSQLFieldList RollUpFields() {
    VSQLFieldList fields;
    for (const char16_t* name :
         {u"Id", u"ParentId", u"EstimatedHours", u"EstimatedHours_RU", u"EstimatedCostCurrencyId",
          u"EstimatedCost", u"EstimatedCostCurrencyId_RU", u"EstimatedCost_RU",
          u"EstimatedExpensesCurrencyId", u"EstimatedExpenses", u"EstimatedExpensesCurrencyId_RU",
          u"EstimatedExpenses_RU"})
        fields.AddField(name);
    return fields;
}

} // namespace

VBLTaskTreeContext::VBLTaskTreeContext(ISQLDatabase* database, const VSQLDatum& projectId,
                                       const VSQLDatum& taskId)
    : m_database(database), m_projectId(Reference(projectId)), m_taskId(Reference(taskId)),
      m_rows(database, u"Task", RollUpFields()), m_baseCurrencyId(NullReference()) {}

VBLTaskTreeContext::~VBLTaskTreeContext() = default;

void VBLTaskTreeContext::Load() {
    if (m_loaded)
        return;
    if (!m_projectId.IsNull()) {
        m_rows.Select(WhereEqual(u"ProjectId", m_projectId));
    } else if (!m_taskId.IsNull()) {
        // A task outside any project: the tasks of its own tree.
        VSQLFieldList fields;
        fields.AddField(u"RootId");
        VSQLRowSet task(m_database, u"Task", fields);
        task.Select(WhereEqual(u"Id", m_taskId));
        // A missing task or a null RootId selects nothing, and m_ownIndex then stays -1.
        if (task.GetRowCount() > 0 && !task.GetRow(0).GetField(u"RootId").IsNull())
            m_rows.Select(WhereEqual(u"RootId", Reference(task.GetRow(0).GetField(u"RootId"))));
    }
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        const Row& row = m_rows.GetRow(i);
        if (SameId(row.GetField(u"Id"), m_taskId))
            m_ownIndex = i;
        // Tasks without a parent gather under key 0. With rows 5 (no parent), 6 and 7 (both under
        // 5), the index holds 0: {0} and 5: {1, 2}.
        m_children[IdValue(row.GetField(u"ParentId"))].push_back(i);
    }
    // Set last, so that a read that throws is tried again by the next call.
    m_loaded = true;
}

const std::vector<int>* VBLTaskTreeContext::GetChildren(const VSQLDatum& taskId) {
    Load();
    if (taskId.IsNull())
        return nullptr;
    auto found = m_children.find(taskId.Value());
    return found == m_children.end() ? nullptr : &found->second;
}

int VBLTaskTreeContext::GetOwnIndex() {
    Load();
    return m_ownIndex;
}

VSQLRowSet& VBLTaskTreeContext::GetRows() {
    Load();
    return m_rows;
}

VBLCurrency VBLTaskTreeContext::GetCurrency(const VSQLDatum& id) {
    if (id.IsNull())
        return VBLCurrency(m_database);
    auto found = m_currencies.find(id.Value());
    // The exchange rates are loaded before the currency enters the cache, so a repeated Id costs
    // no second load.
    if (found == m_currencies.end()) {
        VBLCurrency currency(m_database, id);
        currency.LoadExchangeRates();
        found = m_currencies.emplace(id.Value(), currency).first;
    }
    return found->second;
}

VSQLDatum VBLTaskTreeContext::GetBaseCurrencyId() {
    // A null result does not count as cached; the next call asks again.
    if (m_baseCurrencyId.IsNull())
        m_baseCurrencyId = Reference(VBLCurrency::GetBaseCurrencyId(m_database));
    return m_baseCurrencyId;
}

VBLCurrency VBLTaskTreeContext::GetBaseCurrency() {
    return GetCurrency(GetBaseCurrencyId());
}

bool VBLTaskTreeContext::IsAssignmentNotificationEnabled() {
    if (!m_notificationAsked) {
        VSQLFieldList fields;
        fields.AddField(u"Id");
        fields.AddField(u"Disabled");
        VSQLRowSet rows(m_database, u"EmailNotifyTmplt", fields);
        VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_ENUM);
        id.SetValue(ASSIGNMENT_NOTIFICATION);
        rows.Select(WhereEqual(u"Id", id));
        // No template row means false, while a row whose Disabled is null counts as enabled.
        m_notificationEnabled =
            rows.GetRowCount() > 0 && (rows.GetRow(0).GetField(u"Disabled").IsNull() ||
                                       rows.GetRow(0).GetField(u"Disabled").ValueBit() == 0);
        m_notificationAsked = true;
    }
    return m_notificationEnabled;
}
