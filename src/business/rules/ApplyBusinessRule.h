// The business rules applied after a timesheet has been saved.
//
// The timesheet save calls them in this order: when the saved sheet waits for approval (it
// has just been submitted), ApplyValidationRules on rule data built for the sheet, and it
// stops there when the returned error reports an error; then ApplyOvertimeRules on fresh rule
// data. Exceptions pass to the caller unchanged. The overtime rules write in one transaction,
// which joins the caller's: call them inside the save's transaction so that the sheet and its
// payroll rate adjustments are kept or rolled back together.
#pragma once

#include "business/rules/ValidationRuleError.h"
#include "data/ISQLDatabase.h"

#include <functional>
#include <memory>
#include <vector>

class ITimesheetData;
class IOvertimeRule;
class VBLDateRange;
class VBLOvertimeRule;
class VBLUser;
class VBLUserDatedAssignment;
class VSQLDatum;

class ApplyBusinessRule {
public:
    // What ApplyOvertimeRules reads before it computes (the user's overtime rules and the
    // adjustments of the period's days), read instead with another read of the save's
    // transaction where the database takes several selects in one exchange. Made after the
    // period's row was taken and before the save: nothing the save writes is among these rows.
    class OvertimeReadAhead {
    public:
        OvertimeReadAhead(VBLUser& user, const VSQLDatum& start, const VSQLDatum& end);
        ~OvertimeReadAhead();
        OvertimeReadAhead(const OvertimeReadAhead&) = delete;
        OvertimeReadAhead& operator=(const OvertimeReadAhead&) = delete;
        // The selects to run with the other reads; then Finish, which takes their rows. Until
        // then ApplyOvertimeRules reads for itself.
        std::vector<ISQLDatabase::TogetherSelect> Selects();
        void Finish();

    private:
        friend class ApplyBusinessRule;
        struct Reads;
        std::unique_ptr<Reads> m_reads;
    };

    // Makes the overtime rule of an assignment from the rule's Id (the stored rule by default;
    // tests give rules of their own).
    using OvertimeRuleMaker =
        std::function<std::unique_ptr<VBLOvertimeRule>(ISQLDatabase*, const VSQLDatum&)>;

    // Evaluates the enabled validation rules assigned to the user over the period of the rule
    // data, in the order of their assignments' start dates; the error holds one message per
    // failed condition, in the system's default language (none: it reports no error).
    static std::shared_ptr<ValidationRuleError>
    ApplyValidationRules(ISQLDatabase* database, VBLUser& user, ITimesheetData& data);
    // Replaces the user's payroll rate adjustments by those of the enabled overtime rules
    // assigned to the user, walking the assignments from the period's start; the days from
    // there to the period's end that no enabled rule covers lose theirs.
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data);
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data,
                                   const OvertimeRuleMaker& makeRule);
    // The same, taking what was read ahead for the user (see OvertimeReadAhead) where it was
    // read and covers the period of the rule data.
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data,
                                   const OvertimeReadAhead& ahead);
    // Runs the assignment's overtime rule over the rule data and replaces the user's
    // adjustments in the range it computed, within the assignment's dates. 638 "ApplyBusiness
    // Rule::ApplyOvertimeRule - The StartDate in the results from the rule cannot be the min
    // date." (639 for the EndDate and the max date) when the rule left the result open; nothing
    // is deleted then. Entries of no hours or of rate 0 are not stored.
    static void ApplyOvertimeRule(const VBLUserDatedAssignment& assignment, ISQLDatabase* database,
                                  VBLUser& user, ITimesheetData& data);
    static void ApplyOvertimeRule(IOvertimeRule& rule, const VBLDateRange& assignment,
                                  ISQLDatabase* database, VBLUser& user, ITimesheetData& data);

private:
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data,
                                   const OvertimeRuleMaker& makeRule,
                                   const OvertimeReadAhead::Reads* readAhead);
};
