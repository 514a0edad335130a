// Timesheet validation rules: a named, ordered list of conditions on a timesheet's hours that
// an administrator assigns to users over date ranges. When a timesheet is submitted, each
// enabled rule assigned to its owner is evaluated (ApplyBusinessRule), and every condition
// that does not hold gives one message.
//
// A rule reads and writes itself through a rule store (TimesheetRuleStore): its values are
// read once, on first use. Conditions belong to one rule; a copy of a rule clones them.
#pragma once

#include "business/rules/IBusinessRule.h"
#include "business/rules/TimesheetCondition.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

class ISQLDatabase;
class ITimesheetData;
class VBLTimesheetRule;

class ITimesheetRule : public virtual IBusinessRule {
public:
    virtual std::shared_ptr<ITimesheetCondition> CreateCondition(int type) = 0;
    virtual void AddCondition(std::shared_ptr<ITimesheetCondition> condition) = 0;
    // index below the count.
    virtual void RemoveCondition(int index) = 0;
    virtual ITimesheetCondition& GetCondition(int index) = 0;
    virtual int GetConditionCount() = 0;
    // Evaluates every condition on the period's days, reporting each to the outcome; true
    // when none failed. The rule's own enabled flag is not looked at.
    virtual bool Evaluate(ITimesheetData& data, IValidationOutcome& outcome,
                          const VBLDateRange& assignment, const VBLDateRange& user) = 0;
    virtual Vantrel::String ToString() = 0;
};

// Reads, writes and makes rules and conditions (TimesheetRuleStore over the database).
class ITimesheetRuleStore {
public:
    virtual std::shared_ptr<VBLTimesheetRule> CreateRule() = 0;
    // A condition with the default variables; 2 "Unknown timesheet condition type: %i" for a
    // type other than 0.
    virtual std::shared_ptr<ITimesheetCondition> CreateCondition(int type) = 0;
    virtual bool Exists(const VSQLDatum& id) = 0;
    virtual void Load(VBLTimesheetRule& rule) = 0;
    // Returns the rule's Id after the save.
    virtual VSQLDatum Save(VBLTimesheetRule& rule) = 0;
    virtual void Delete(VBLTimesheetRule& rule) = 0;
    virtual ~ITimesheetRuleStore();
};

class VBLTimesheetRule : public ITimesheetRule {
public:
    // A new rule, with a store of its own on the database.
    explicit VBLTimesheetRule(ISQLDatabase* database);
    // A stored rule, read on first use.
    VBLTimesheetRule(ISQLDatabase* database, const VSQLDatum& id);
    // Shares the source's store unless the source owns its own, in which case the copy makes
    // its own too; the conditions are cloned.
    VBLTimesheetRule(const VBLTimesheetRule& other);
    VBLTimesheetRule& operator=(const VBLTimesheetRule& other);
    ~VBLTimesheetRule() override;

    bool operator==(VBLTimesheetRule& other);
    bool operator!=(VBLTimesheetRule& other) { return !(*this == other); }

    // IBusinessRule. GetId does not load.
    VSQLDatum GetId() const override { return m_id; }
    Vantrel::String GetName() override;
    Vantrel::String GetDescription() override;
    bool IsEnabled() override;

    void SetName(const Vantrel::String& name);
    void SetDescription(const Vantrel::String& description);
    void SetEnabled(bool enabled);
    // Never saved (does not load).
    bool IsNew() const { return m_id.IsNull(); }
    bool IsChanged() const { return m_changed != 0; }

    // ITimesheetRule.
    std::shared_ptr<ITimesheetCondition> CreateCondition(int type) override;
    void AddCondition(std::shared_ptr<ITimesheetCondition> condition) override;
    void RemoveCondition(int index) override;
    ITimesheetCondition& GetCondition(int index) override;
    int GetConditionCount() override;
    bool Evaluate(ITimesheetData& data, IValidationOutcome& outcome, const VBLDateRange& assignment,
                  const VBLDateRange& user) override;
    // A debug text: "VBLTimesheetRule: +Max <empty> 1 Conditions: day[All] > 8".
    Vantrel::String ToString() override;

    // Writes the rule and its conditions (601 "VBLOvertimeRule::Save - Record already
    // exists." for a name another rule has).
    void Save();
    // Removes the stored rule and its conditions; the rule becomes new and unloaded.
    void Delete();

private:
    void Load();

    ISQLDatabase* m_database;
    ITimesheetRuleStore* m_store;
    int m_ownsStore;
    VSQLReference m_id{SQL_NULLABLE};
    uint8_t m_loaded = 0;
    uint8_t m_changed = 1;
    Vantrel::String m_name;
    Vantrel::String m_description;
    int32_t m_enabled = 0;
    std::vector<std::shared_ptr<ITimesheetCondition>> m_conditions;
};
