// Conditions of timesheet validation rules, and the outcome a rule evaluation reports to.
//
// A condition is a list of named texts:
//   range     "day", "week" or "period": each day, each block of seven days from the period's
//             start, or the whole period is summed;
//   operator  "=", "<", "<=", ">" or ">=": how the hours must compare with the value;
//   value     a decimal number of hours (text that is not a number counts as 0);
//   dayTypes  for "day" conditions, text containing any of "All", "WorkDays", "WeeklyDaysOff",
//             "Holidays" (separators do not matter).
// Names are found without regard to case. Comparisons allow a tolerance of 0.005 hour, so
// 7.996 hours meet ">= 8".
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"
#include "base/VVariableList.h"

class ITimesheetRange;
class VBLDateRange;
class VLanguage;

class ITimesheetCondition {
public:
    // 0, the one condition type.
    virtual int GetType() const = 0;
    virtual VVariableList& GetVariables() = 0;
    virtual const VVariableList& GetVariables() const = 0;
    // Replaces the value of an existing name or appends the pair.
    virtual void SetValue(const Vantrel::String& name, const Vantrel::String& value) = 0;
    virtual void Clear() = 0;
    // The text that tells the user what the condition asks for, in the language.
    virtual Vantrel::String GetMessage(const VLanguage& language) const = 0;
    // Whether the days meet the condition; days outside the assignment's or the user's own
    // date range are not examined by "day" conditions, and "week" and "period" conditions
    // hold for an assignment that ends, or a user who starts, within the period (see the
    // source for the exact rules).
    virtual bool Evaluate(ITimesheetRange& days, const VBLDateRange& assignment,
                          const VBLDateRange& user) = 0;
    // A debug text, as day[All] > 8.
    virtual Vantrel::String ToString() const = 0;
    virtual ~ITimesheetCondition();

    // The same type and equal variables.
    bool operator==(const ITimesheetCondition& other) const;
    bool operator!=(const ITimesheetCondition& other) const { return !(*this == other); }
    // Clears this condition and sets the source's variables in the source's order; 2 "Cannot
    // assign to a condition of a different type" when the types differ.
    void AssignFrom(const ITimesheetCondition& source);
};

namespace Vantrel {

class TimesheetCondition : public ITimesheetCondition {
public:
    // No variables: the store fills in the defaults.
    TimesheetCondition() = default;

    // Whether the hours compare with the limit as the operator says (0.005 hour tolerance);
    // an unknown operator never does.
    virtual bool Compare(const String& op, double hours, double limit) const;

    int GetType() const override { return 0; }
    VVariableList& GetVariables() override { return m_variables; }
    const VVariableList& GetVariables() const override { return m_variables; }
    void SetValue(const String& name, const String& value) override {
        m_variables.SetValue(name, value);
    }
    void Clear() override { m_variables.Clear(); }
    String GetMessage(const VLanguage& language) const override;
    bool Evaluate(ITimesheetRange& days, const VBLDateRange& assignment,
                  const VBLDateRange& user) override;
    String ToString() const override;

private:
    bool EvaluateDays(ITimesheetRange& days, const VBLDateRange& assignment,
                      const VBLDateRange& user, const String& op, double limit) const;
    bool EvaluateWeeks(ITimesheetRange& days, const VBLDateRange& assignment,
                       const VBLDateRange& user, const String& op, double limit) const;

    VVariableList m_variables;
};

} // namespace Vantrel

class IValidationOutcome {
public:
    virtual void OnPass(const ITimesheetCondition& condition) = 0;
    virtual void OnFail(const ITimesheetCondition& condition) = 0;
    virtual ~IValidationOutcome();
    virtual const VStringArray& GetPassed() const = 0;
    virtual const VStringArray& GetFailed() const = 0;
};

// Collects the messages of passed and failed conditions, in the language given.
class ValidationOutcome : public IValidationOutcome {
public:
    explicit ValidationOutcome(const VLanguage& language) : m_language(&language) {}

    void OnPass(const ITimesheetCondition& condition) override;
    void OnFail(const ITimesheetCondition& condition) override;
    const VStringArray& GetPassed() const override { return m_passed; }
    const VStringArray& GetFailed() const override { return m_failed; }

private:
    VStringArray m_passed;
    VStringArray m_failed;
    const VLanguage* m_language;
};
