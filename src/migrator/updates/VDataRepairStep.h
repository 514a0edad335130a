// The base of the update steps that convert data besides running their scripts: the repairs
// and conversions several steps of the 3.x and 4.x releases share. Each works on the source
// database in place, without a transaction of its own, through hand-written SQL, since the
// catalogue does not describe the tables of those releases.
#pragma once

#include "data/VSQLDatum.h"
#include "migrator/steps/VUpdateStep.h"

#include <initializer_list>
#include <vector>

class VDataRepairStep : public VUpdateStep {
public:
    using VUpdateStep::VUpdateStep;

    // Every payroll rate a timesheet configuration uses keeps one entry, valid from the
    // minimum date.
    void FixPayrollRateEntries();
    // Every task rate begins at the minimum date.
    void AddDefaultTaskRateEntries();
    // Top-level tasks sharing a name are numbered "Name (2)", "Name (3)", ...
    void MakeTopLevelTaskNamesUnique();
    // Renames the rows the query lists as colliding ("Name (2)", "Name (3)", ...); the query
    // gives (id, name) per collision, ordered by name and id.
    void MakeDuplicateNamesUnique(const Vantrel::String& query, const char16_t* table);
    // Replaces "$LASTACCESSINFO" in every notification template body.
    void ReplaceLastAccessInfo(const Vantrel::String& replacement);
    // Adds the grant; false when the database refused it as an integrity violation.
    bool GrantRolePermission(const VSQLDatum& role, int action);
    void GrantRolePermissions(const std::vector<VSQLDatum>& roles, const std::vector<int>& actions);

    // Rewrites the saved report filter dates in the "%B %d, %Y" form; values that do not read
    // as dates are logged and deleted.
    void ConvertFilterDatePreferences();
    // The same for the users' filter dates only, leaving values that do not read as they are.
    void ConvertUserFilterDates();
    // Drops blank information fields with their switches and gives the others a type and a
    // required flag.
    void ConvertInfoFieldPreferences();
    // Moves each further timesheet entry of one task timesheet and date to a copy of the task
    // timesheet.
    void SplitDuplicateTaskTimesheets();
    // Gives every currency a non-empty symbol and numbers repeated symbols.
    void MakeCurrencySymbolsUnique();

    // The rows the filter date conversions visit (progress units are counted per row).
    int CountFilterDatePreferences(bool systemToo);
    int CountDuplicateTaskTimesheetEntries();

protected:
    ISQLDatabase& Db() { return Source(); }
    // Adds one record's weight to the progress and reports it without a text.
    void StepRecord();
    // The roles with one of the names, in key order, at most count.
    std::vector<VSQLDatum> FindRoles(std::initializer_list<const char16_t*> names, int count);
    // The action numbers of a grant list: single numbers, and ranges written {first, -last}.
    static std::vector<int> ExpandActions(std::initializer_list<int> numbers);

private:
    void ConvertUserFilterDateRows(bool deleteFailures);
    void ConvertSystemFilterDateRows();
};
