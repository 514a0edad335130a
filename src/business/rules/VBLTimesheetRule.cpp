/*
 * Holds a validation rule's values and its ordered conditions in memory, and evaluates the
 * conditions on a timesheet's days. The accessors call Load first, which has the store fill the
 * rule once; setters then mark it changed until Save writes it back through the store. The store
 * also makes the conditions, so it must exist before a rule can be copied.
 */
#include "business/rules/VBLTimesheetRule.h"

#include "business/rules/ITimesheetData.h"
#include "business/rules/TimesheetRuleStore.h"

namespace {

void AssignId(VSQLDatum& target, const VSQLDatum& id) {
    if (id.IsNull())
        target.Null();
    else
        target.SetValue(id.Value());
}

} // namespace

ITimesheetRuleStore::~ITimesheetRuleStore() = default;

VBLTimesheetRule::VBLTimesheetRule(ISQLDatabase* database)
    : m_database(database), m_store(new TimesheetRuleStore(database)), m_ownsStore(1) {
    m_id.Null();
}

VBLTimesheetRule::VBLTimesheetRule(ISQLDatabase* database, const VSQLDatum& id)
    : VBLTimesheetRule(database) {
    AssignId(m_id, id);
}

// The store is set before the assignment below because cloning the conditions goes through it. A
// source that owns its store gets a separate one made for the copy, since both destructors would
// otherwise delete the same object.
VBLTimesheetRule::VBLTimesheetRule(const VBLTimesheetRule& other)
    : m_database(other.m_database),
      m_store(other.m_ownsStore ? new TimesheetRuleStore(other.m_database) : other.m_store),
      m_ownsStore(other.m_ownsStore) {
    m_id.Null();
    *this = other;
}

VBLTimesheetRule& VBLTimesheetRule::operator=(const VBLTimesheetRule& other) {
    if (this == &other)
        return *this;
    // The loaded flag is copied as well, so a copy of a rule not yet read stays unread and loads
    // itself by its Id on first use.
    m_loaded = other.m_loaded;
    m_changed = other.m_changed;
    AssignId(m_id, other.m_id);
    m_name = other.m_name;
    m_description = other.m_description;
    m_enabled = other.m_enabled;
    m_conditions.clear();
    for (const auto& source : other.m_conditions) {
        // Each condition is made anew and then filled from the source, so changing a condition of
        // one rule leaves the other rule alone.
        std::shared_ptr<ITimesheetCondition> copy = CreateCondition(source->GetType());
        copy->AssignFrom(*source);
        m_conditions.push_back(std::move(copy));
    }
    return *this;
}

VBLTimesheetRule::~VBLTimesheetRule() {
    if (m_ownsStore)
        delete m_store;
}

void VBLTimesheetRule::Load() {
    if (m_loaded)
        return;
    // The flag is set before the store runs because the store fills the rule through public
    // members, and those call Load themselves; with the flag still 0 they would recurse without
    // end.
    m_loaded = 1;
    m_store->Load(*this);
}

bool VBLTimesheetRule::operator==(VBLTimesheetRule& other) {
    Load();
    other.Load();
    if (this == &other)
        return true;
    if (m_id != other.m_id || !(m_name == other.m_name) ||
        !(m_description == other.m_description) || m_enabled != other.m_enabled ||
        m_conditions.size() != other.m_conditions.size())
        return false;
    // Position counts: two rules with the same two different conditions in opposite order are not
    // equal.
    for (size_t i = 0; i < m_conditions.size(); ++i)
        if (*m_conditions[i] != *other.m_conditions[i])
            return false;
    return true;
}

Vantrel::String VBLTimesheetRule::GetName() {
    Load();
    return m_name;
}

Vantrel::String VBLTimesheetRule::GetDescription() {
    Load();
    return m_description;
}

bool VBLTimesheetRule::IsEnabled() {
    Load();
    return m_enabled != 0;
}

void VBLTimesheetRule::SetName(const Vantrel::String& name) {
    // Loading comes before the change, as a later first read would overwrite the new value with
    // the stored one.
    Load();
    m_name = name;
    m_changed = 1;
}

void VBLTimesheetRule::SetDescription(const Vantrel::String& description) {
    Load();
    m_description = description;
    m_changed = 1;
}

void VBLTimesheetRule::SetEnabled(bool enabled) {
    Load();
    m_enabled = enabled ? 1 : 0;
    m_changed = 1;
}

std::shared_ptr<ITimesheetCondition> VBLTimesheetRule::CreateCondition(int type) {
    return m_store->CreateCondition(type);
}

void VBLTimesheetRule::AddCondition(std::shared_ptr<ITimesheetCondition> condition) {
    Load();
    m_conditions.push_back(std::move(condition));
    m_changed = 1;
}

void VBLTimesheetRule::RemoveCondition(int index) {
    Load();
    // Conditions behind the removed one move down by one, so an index above it then names a
    // different condition.
    m_conditions.erase(m_conditions.begin() + index);
    m_changed = 1;
}

ITimesheetCondition& VBLTimesheetRule::GetCondition(int index) {
    Load();
    // The access is checked: a negative index turns into a huge size_t and throws
    // std::out_of_range like one past the end.
    return *m_conditions.at(static_cast<size_t>(index));
}

int VBLTimesheetRule::GetConditionCount() {
    Load();
    return static_cast<int>(m_conditions.size());
}

bool VBLTimesheetRule::Evaluate(ITimesheetData& data, IValidationOutcome& outcome,
                                const VBLDateRange& assignment, const VBLDateRange& user) {
    Load();
    ITimesheetRange& days = data.GetPeriod();
    // A rule without conditions passes. With three conditions of which the second fails, the
    // outcome gets a pass, a fail and a pass, and the result is false.
    bool passed = true;
    // Every condition is evaluated and reported, failed or not.
    for (const auto& condition : m_conditions) {
        if (condition->Evaluate(days, assignment, user)) {
            outcome.OnPass(*condition);
        } else {
            outcome.OnFail(*condition);
            passed = false;
        }
    }
    return passed;
}

Vantrel::String VBLTimesheetRule::ToString() {
    Load();
    Vantrel::String text(u"VBLTimesheetRule: ");
    text += m_enabled ? u"+" : u"-";
    text += m_name.IsEmpty() ? Vantrel::String(u"<empty>") : m_name;
    text += u" ";
    text += m_description.IsEmpty() ? Vantrel::String(u"<empty>") : m_description;
    text += u" ";
    text += Vantrel::FormatString(u"%i", static_cast<int>(m_conditions.size()));
    text += u" Conditions: ";
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        if (i > 0)
            text += u", ";
        text += m_conditions[i]->ToString();
    }
    return text;
}

void VBLTimesheetRule::Save() {
    // The store is given the whole rule, so a rule known only by its Id is read first. The changed
    // flag is cleared last and stays set if the store throws.
    Load();
    const VSQLDatum id = m_store->Save(*this);
    AssignId(m_id, id);
    m_changed = 0;
}

void VBLTimesheetRule::Delete() {
    // The Id is dropped only once the store has returned, so a failed delete leaves the rule tied
    // to its record.
    m_store->Delete(*this);
    m_id.Null();
    m_changed = 1;
    m_loaded = 0;
}
