// How the time booked on one project is billed: the project's own rate, a project rate per
// project role, per user and per department (member rates), and the billing types under
// which each assignee may book: one set per assigned user, one per assigned department and
// one for everybody.
//
// Every project owns one billing and saves it inside its own save. Seven parts load lazily and
// independently, each once: the project rate with its history, the role, user and department
// rates, and the user, department and everybody billing types. A new project reads nothing:
// its project rate is 0 in the base currency from the minimum date, each of its roles gets a
// rate history holding the role's own rate, and each assignee the project rate as its billing
// type.
//
// Storage: the project rate is the TaskRate named by Project.TaskRateId; member rates are
// TaskRates linked by ProjectRoleRate, ProjectUserRate and ProjectUnitRate (read through the
// views ListOfProject*Rates, one row per rate entry); billing types are the rows of
// ProjectUserRateType, ProjectUnitRateType and ProjectAllRateType, rewritten whole for each
// member present in memory.
//
// A project's save calls Save twice for a new project: first, while the project has no Id,
// only the project rate is written (its Id goes into the project row); then everything else.
//
// Refusals: 611 for an empty billing type set; 616 "VBLObjectSet<Object>::GetObject - Out of
// range." for the rate Id of a member without a member rate, also when a billing type that
// needs one is written; the rate history's 608, 609 and 610.
#pragma once

#include "business/money/VBLRateBase.h"
#include "business/organisation/VBLDepartment.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLBillingType.h"
#include "business/projects/VBLRole.h"

#include <functional>

class Row;

class VBLProject;

class VBLBilling {
public:
    explicit VBLBilling(VBLProject* project);
    VBLBilling(const VBLBilling&) = delete;
    // Copies the rates, histories, sets and flags; keeps its own project.
    VBLBilling& operator=(const VBLBilling& other);
    ~VBLBilling();

    VBLRateHistory GetProjectHistoricalRateSet();
    // Replaces the working history unchecked; the rate checks it when it is saved.
    void SetProjectHistoricalRateSet(const VBLRateHistory& history);
    // Null while the project rate is unsaved.
    VSQLDatum GetProjectRateId();

    // The member's rate history (empty when it has none); setting one makes the member rate
    // when there is none (609 for an empty history, 610 when it does not start at the minimum
    // date). The rate Id of a member without a member rate is 616.
    VBLRateHistory GetUserHistoricalRateSet(const VBLUser& user);
    void SetUserHistoricalRateSet(const VBLUser& user, const VBLRateHistory& history);
    VSQLDatum GetUserRateId(const VBLUser& user);
    VBLRateHistory GetDepartmentHistoricalRateSet(const VBLDepartment& department);
    void SetDepartmentHistoricalRateSet(const VBLDepartment& department,
                                        const VBLRateHistory& history);
    VSQLDatum GetDepartmentRateId(const VBLDepartment& department);
    VBLRateHistory GetRoleHistoricalRateSet(const VBLRole& role);
    void SetRoleHistoricalRateSet(const VBLRole& role, const VBLRateHistory& history);
    VSQLDatum GetRoleRateId(const VBLRole& role);

    VBLBillingTypeSet GetAllBillingTypeSet();
    // 611 "VBLBilling::SetAllBillingTypeSet - Set is empty." for an empty set.
    void SetAllBillingTypeSet(const VBLBillingTypeSet& set);
    // The user's set; an empty one bound to the user when the user has none.
    VBLUserBillingTypeSet GetUserBillingTypeSet(const VBLUser& user);
    // Replaces the user's set (611 when empty). A set with the user rate gives a user without
    // a project rate one: the project rate in effect today, from the minimum date.
    void SetUserBillingTypeSet(const VBLUserBillingTypeSet& set);
    VBLDepartmentBillingTypeSet GetDepartmentBillingTypeSet(const VBLDepartment& department);
    void SetDepartmentBillingTypeSet(const VBLDepartmentBillingTypeSet& set);

    // Writes the changed parts; runs inside the project's save.
    void Save();
    // Writes the project rate (its Id into a new project's row).
    void SaveProjectRate();
    // This billing of a new copied project becomes a copy of the source's, with new unsaved
    // rates carrying the same histories; saving writes everything under the new project.
    void Copy(VBLBilling& source);

private:
    enum Part {
        PROJECT_RATE_PART,
        ROLE_RATES,
        USER_RATES,
        DEPARTMENT_RATES,
        USER_TYPES,
        DEPARTMENT_TYPES,
        ALL_TYPES,
        PARTS
    };
    // The storage of one kind of member rate.
    struct MemberKind {
        Part part;
        const char16_t* view;
        const char16_t* linkTable;
        const char16_t* keyColumn;
    };
    static const MemberKind roleKind, userKind, departmentKind;

    VBLMemberRateSet& Rates(const MemberKind& kind);
    void LoadAll();
    void LoadProjectRate();
    void LoadMemberRates(const MemberKind& kind);
    void LoadRoleRates();
    void LoadUserTypes();
    void LoadDepartmentTypes();
    void LoadAllTypes();
    // The variant of the copy: the user billing types of the assigned users only.
    void LoadAssignedUserTypes();
    // Adds the billing type of the rate-type number to the set (1 to 3; others add nothing).
    void AddTypeOfRow(VBLBillingTypeSet& set, int rateType, const VSQLDatum& roleId);

    VBLRateHistory GetMemberHistory(const MemberKind& kind, const VSQLDatum& id);
    void SetMemberHistory(const MemberKind& kind, const VSQLDatum& id,
                          const VBLRateHistory& history);
    VSQLDatum GetMemberRateId(const MemberKind& kind, const VSQLDatum& id);
    // The member rate history in effect today of the project rate, from the minimum date.
    VBLRateHistory TodaysProjectRateFromStart();
    void SaveMemberRates(const MemberKind& kind);
    // One row of a rate-type table for the billing type; memberRate gives the member's own
    // rate Id (kind 2).
    void FillTypeRow(Row& row, const VBLBillingType& type,
                     const std::function<VSQLDatum()>& memberRate);
    // Rewrites the rate-type rows of every member set held (users or departments), each
    // member's rows replaced whole.
    template <class Sets>
    void WriteMemberTypes(Sets& sets, Part part, const char16_t* table, const MemberKind& kind);

    ISQLDatabase* m_database;
    VBLProject* m_project;
    VBLTaskRate m_projectRate;
    VBLRateHistory m_projectHistory;
    VBLMemberRateSet m_roleRates;
    VBLMemberRateSet m_userRates;
    VBLMemberRateSet m_departmentRates;
    VBLUserBillingTypeSets m_userTypes;
    VBLDepartmentBillingTypeSets m_departmentTypes;
    VBLBillingTypeSet m_allTypes;
    int m_loaded[PARTS] = {};
    int m_changed[PARTS] = {};
};
