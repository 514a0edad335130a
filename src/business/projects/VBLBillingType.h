// The value classes of project billing.
//
// A billing type says under which rate an assignee of a project may book time: the project's
// own rate (kind 1), the assignee's own project rate (kind 2: a user's in a user's set, a
// department's in a department's set) or the project rate of one project role (kind 3). The
// kind numbers are the rate-type numbers of the timesheet rows; 0 is "Non Billable" and 4 is
// how the timesheet listing reports a department's kind 2.
//
// A billing type set holds at most one billing type per key (GetKey: -1 for the project rate,
// -2 for the user rate, the role's Id for a role rate). Keys compare as unsigned numbers, so
// a set runs: role rates in ascending role Id, then the user rate, then the project rate.
//
// A member rate binds a task rate (an effective-dated rate history) to one user, department
// or role of one project; member rate sets hold them by the member's Id.
#pragma once

#include "business/base/VBLObjectSet.h"
#include "business/money/VBLRateBase.h"
#include "business/organisation/VBLDepartment.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLRole.h"

enum VBLRateType : int {
    NON_BILLABLE = 0,
    PROJECT_RATE = 1,
    USER_RATE = 2,
    ROLE_RATE = 3,
    DEPARTMENT_RATE = 4,
};

class VBLBillingType {
public:
    VBLBillingType(const VBLBillingType&) = default;
    VBLBillingType& operator=(const VBLBillingType&) = default;
    virtual ~VBLBillingType();

    ISQLDatabase* GetDatabase() const { return m_database; }
    int GetKind() const { return m_kind; }
    // Null unless the kind is ROLE_RATE.
    VSQLDatum GetProjectRoleId() const { return m_projectRoleId; }
    int GetKey() const;

protected:
    VBLBillingType(ISQLDatabase* database, int kind, const VSQLDatum& projectRoleId);

private:
    ISQLDatabase* m_database;
    VSQLReference m_projectRoleId{SQL_NULLABLE};
    int m_kind;
};

class VBLBillingTypeProjectRate : public VBLBillingType {
public:
    explicit VBLBillingTypeProjectRate(ISQLDatabase* database);
};

class VBLBillingTypeUserRate : public VBLBillingType {
public:
    explicit VBLBillingTypeUserRate(ISQLDatabase* database);
};

class VBLBillingTypeRoleRate : public VBLBillingType {
public:
    explicit VBLBillingTypeRoleRate(const VBLRole& role);
    // The role-rate form of the billing type; 614 "VBLBillingType::VBLBillingTypeRoleRate -
    // Billing Type is not ROLE_RATE." for another kind.
    explicit VBLBillingTypeRoleRate(const VBLBillingType& type);
    // The role with the stored Id, read on first use.
    VBLRole GetRole() const;
};

struct VBLBillingTypeKey {
    int operator()(const VBLBillingType& type) const { return type.GetKey(); }
};

class VBLBillingTypeSet : public VBLObjectSet<VBLBillingType, VBLBillingTypeKey> {
public:
    explicit VBLBillingTypeSet(ISQLDatabase* database = nullptr) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }
    // Keeps the held billing type of an equal key.
    void AddObject(const VBLBillingType& type) { Add(type); }
    void RemoveObject(const VBLBillingType& type) { Remove(type); }
    bool ContainsKind(int kind);

private:
    ISQLDatabase* m_database;
};

class VBLUserBillingTypeSet : public VBLBillingTypeSet {
public:
    explicit VBLUserBillingTypeSet(const VBLUser& user);
    VBLUser GetUser() const { return m_user; }
    VSQLDatum GetUserId() const { return m_user.GetId(); }
    VSQLDatum GetId() const { return m_user.GetId(); }

private:
    VBLUser m_user;
};

class VBLDepartmentBillingTypeSet : public VBLBillingTypeSet {
public:
    explicit VBLDepartmentBillingTypeSet(const VBLDepartment& department);
    VBLDepartment GetDepartment() const { return m_department; }
    VSQLDatum GetDepartmentId() const { return m_department.GetId(); }
    VSQLDatum GetId() const { return m_department.GetId(); }

private:
    VBLDepartment m_department;
};

// The billing type sets of the assigned users (departments) of a project, by the member's Id.
using VBLUserBillingTypeSets = VBLObjectSet<VBLUserBillingTypeSet>;
using VBLDepartmentBillingTypeSets = VBLObjectSet<VBLDepartmentBillingTypeSet>;

class VBLMemberRate {
public:
    // A new, unsaved task rate.
    VBLMemberRate(ISQLDatabase* database, const VSQLDatum& key);
    // A copy of the rate.
    VBLMemberRate(ISQLDatabase* database, const VSQLDatum& key, const VBLTaskRate& rate);
    VBLMemberRate(const VBLMemberRate&) = default;
    VBLMemberRate& operator=(const VBLMemberRate&) = default;
    virtual ~VBLMemberRate();

    ISQLDatabase* GetDatabase() const { return m_database; }
    VSQLDatum GetKey() const { return m_key; }
    VSQLDatum GetId() const { return m_key; }
    VBLTaskRate& GetRate() { return m_rate; }
    VBLRateHistory GetHistoricalRateSet() { return m_rate.GetHistoricalRateSet(); }
    bool IsChanged() const { return m_changed != 0; }
    void SetChanged(bool changed) { m_changed = changed ? 1 : 0; }

private:
    ISQLDatabase* m_database;
    int m_changed = 0;
    VSQLReference m_key;
    VBLTaskRate m_rate;
};

class VBLMemberRateSet : public VBLObjectSet<VBLMemberRate> {
public:
    explicit VBLMemberRateSet(ISQLDatabase* database = nullptr) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }
    // The member rate of the member with the Id, or null.
    VBLMemberRate* FindMember(const VSQLDatum& id) { return Find(static_cast<int>(id.Value())); }

private:
    ISQLDatabase* m_database;
};
