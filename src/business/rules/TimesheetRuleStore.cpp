/*
 * Keeps validation rules in two tables, with one ValidationRule row per rule and one
 * ValidationRuleSettings row per named text of a condition. Save numbers the conditions by
 * position and writes their texts under that ConditionIndex; Load groups the rows by it again and
 * lays them over the defaults from CreateCondition. Save and Delete each work inside a transaction
 * that they commit after their last step. Save returns the rule's id and does not set it on the
 * rule.
 */
#include "business/rules/TimesheetRuleStore.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sources/VDSException.h"

namespace {

// Shared by the check before the write and the handler around it, so both report a taken name
// alike.
[[noreturn]] void ThrowNameTaken() {
    ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLOvertimeRule", u"Save",
                u"Record already exists.");
}

} // namespace

std::shared_ptr<VBLTimesheetRule> TimesheetRuleStore::CreateRule() {
    return std::make_shared<VBLTimesheetRule>(m_database);
}

std::shared_ptr<ITimesheetCondition> TimesheetRuleStore::CreateCondition(int type) {
    // 0 is what TimesheetCondition returns from GetType; no other type can be created.
    if (type != 0)
        throw VBLObjectSoftException(
            2, Vantrel::FormatString(u"Unknown timesheet condition type: %i", type).GetText());
    auto condition = std::make_shared<Vantrel::TimesheetCondition>();
    // Load relies on these values too: a name without a stored row keeps its default, which
    // together read day[All] > 8.
    condition->SetValue(u"range", u"day");
    condition->SetValue(u"dayTypes", u"All");
    condition->SetValue(u"operator", u">");
    condition->SetValue(u"value", u"8");
    return condition;
}

// A null id belongs to a rule not stored yet, so the database is not asked.
bool TimesheetRuleStore::Exists(const VSQLDatum& id) {
    if (id.IsNull())
        return false;
    VSQLRowSet rows(m_database, u"ValidationRule");
    const VSQLQuery condition = WhereEqual(u"Id", id);
    return rows.Count(&condition) > 0;
}

void TimesheetRuleStore::Load(VBLTimesheetRule& rule) {
    const VSQLDatum id = rule.GetId();
    if (id.IsNull())
        return;
    VSQLRowSet rules(m_database, u"ValidationRule");
    rules.Select(WhereEqual(u"Id", id));
    // An id without a row leaves the rule as it was handed in, conditions included.
    if (rules.GetRowCount() == 0)
        return;
    const Row& row = rules.GetRow(0);
    rule.SetName(row.GetField(u"Name").Format());
    const VSQLDatum& description = row.GetField(u"Description");
    rule.SetDescription(description.IsNull() ? Vantrel::String() : description.Format());
    const VSQLDatum& enabled = row.GetField(u"Enabled");
    // A null Enabled counts as switched off.
    rule.SetEnabled(!enabled.IsNull() && enabled.ValueBit() != 0);

    VSQLRowSet settings(m_database, u"ValidationRuleSettings");
    // The grouping below notices only a change of index, so the rows of one condition must be
    // adjacent.
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ConditionIndex")});
    settings.Select(WhereEqual(u"ValidationRuleId", id), &order);
    // Each change of index starts a new condition from the defaults.
    std::shared_ptr<ITimesheetCondition> condition = CreateCondition(0);
    // previous starts at 0, which is also a real index, so this flag is what marks the opening
    // row.
    bool first = true;
    int previous = 0;
    for (int i = 0; i < settings.GetRowCount(); ++i) {
        const Row& setting = settings.GetRow(i);
        const int index = setting.GetField(u"ConditionIndex").ValueInt();
        // With indexes 0, 0, 1 the first row opens a condition, the second adds to it, and the
        // third hands it to the rule and opens the next.
        if (first || index != previous) {
            if (!first)
                rule.AddCondition(condition);
            first = false;
            previous = index;
            condition = CreateCondition(0);
        }
        const VSQLDatum& value = setting.GetField(u"SettingValue");
        condition->SetValue(setting.GetField(u"Name").Format(),
                            value.IsNull() ? Vantrel::String() : value.Format());
    }
    // The last condition has no following change of index to hand it over. A rule without settings
    // rows receives the default condition here.
    rule.AddCondition(condition);
}

VSQLDatum TimesheetRuleStore::Save(VBLTimesheetRule& rule) {
    const VSQLDatum previousId = rule.GetId();
    VBLTransaction action(m_database);
    VSQLRowSet rules(m_database, u"ValidationRule");
    // Names are unique among rules, compared as the database compares texts.
    VSQLQuery sameName = WhereEqual(u"Name", VSQLText::VSQLTextFromValue(rule.GetName()));
    // Leaves the rule's own row out of the count; otherwise saving it under an unchanged name
    // would clash with itself.
    if (!previousId.IsNull())
        sameName = WhereAnd(sameName, WhereNotEqual(u"Id", previousId));
    if (rules.Count(&sameName) > 0)
        ThrowNameTaken();

    Row& row = *rules.AddRow();
    row.GetField(u"Name").SetValue(rule.GetName());
    row.GetField(u"Description").SetValue(rule.GetDescription());
    row.GetField(u"Enabled").SetBit(rule.IsEnabled() ? 1 : 0);
    row.GetField(u"Type").SetValue(1u);
    // The count above cannot see a name that another session stores afterwards, so an integrity
    // error from the write is also reported as a taken name. Other errors pass on unchanged.
    try {
        if (previousId.IsNull()) {
            rules.Insert(1);
        } else {
            row.GetField(u"Id").SetValue(previousId.Value());
            rules.Update();
        }
    } catch (const Vantrel::Database::VDSSoftException& e) {
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        ThrowNameTaken();
    }
    // Read after the write, because a new rule's row is given no Id before Insert.
    const VSQLDatum id = row.GetField(u"Id");

    // The settings are replaced as a whole, so conditions or names removed from the rule leave no
    // rows behind.
    if (!previousId.IsNull())
        m_database->DeleteWhere(u"ValidationRuleSettings",
                                WhereEqual(u"ValidationRuleId", previousId));
    VSQLRowSet settings(m_database, u"ValidationRuleSettings");
    const int count = rule.GetConditionCount();
    for (int index = 0; index < count; ++index) {
        const VVariableList& variables = rule.GetCondition(index).GetVariables();
        // Each variable gets its own row, defaults included: two conditions of four names make
        // eight rows, under indexes 0 and 1.
        for (unsigned int v = 0; v < variables.GetCount(); ++v) {
            Row& setting = *settings.AddRow();
            setting.GetField(u"ValidationRuleId").SetValue(id.Value());
            setting.GetField(u"ConditionIndex").SetValue(static_cast<int32_t>(index));
            setting.GetField(u"Name").SetValue(variables.GetName(v));
            setting.GetField(u"SettingValue").SetValue(variables.GetValueAt(v));
        }
    }
    if (settings.GetRowCount() > 0)
        settings.Insert(0);
    action.Commit();
    return id;
}

void TimesheetRuleStore::Delete(VBLTimesheetRule& rule) {
    const VSQLDatum id = rule.GetId();
    if (id.IsNull())
        return;
    VBLTransaction action(m_database);
    // The settings refer to the rule by its id, so they are removed before it.
    m_database->DeleteWhere(u"ValidationRuleSettings", WhereEqual(u"ValidationRuleId", id));
    m_database->DeleteWhere(u"ValidationRule", WhereEqual(u"Id", id));
    action.Commit();
}
