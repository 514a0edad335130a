// Stores timesheet validation rules: one ValidationRule row per rule and one
// ValidationRuleSettings row per variable of each condition (ConditionIndex 0, 1, ... in the
// rule's order). Loading is lenient: a missing rule row leaves the rule empty, and every
// stored condition starts from the default variables, so a variable missing from the table
// keeps its default.
#pragma once

#include "business/rules/VBLTimesheetRule.h"

class TimesheetRuleStore : public ITimesheetRuleStore {
public:
    explicit TimesheetRuleStore(ISQLDatabase* database) : m_database(database) {}

    std::shared_ptr<VBLTimesheetRule> CreateRule() override;
    // Variables, in order: range "day", dayTypes "All", operator ">", value "8".
    std::shared_ptr<ITimesheetCondition> CreateCondition(int type) override;
    bool Exists(const VSQLDatum& id) override;
    void Load(VBLTimesheetRule& rule) override;
    // In one transaction: the rule row, then its settings rows replaced.
    VSQLDatum Save(VBLTimesheetRule& rule) override;
    // In one transaction: the settings rows, then the rule row; nothing for a new rule.
    void Delete(VBLTimesheetRule& rule) override;

private:
    ISQLDatabase* m_database;
};
