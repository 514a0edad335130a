// What the timesheet needs to know of the project a task line books on: the client billing
// allocation method, the project leader and client representative, whether the project's
// root task asks for approval, and the task rate of each billing rate type. Read from the
// project's rows on first use.
#pragma once

#include "business/VBLUser.h"
#include "data/VSQLDatum.h"

#include <optional>

class ISQLDatabase;

class VBLTimesheetProject {
public:
    // The project of the task (none when the task names no project).
    VBLTimesheetProject(ISQLDatabase* database, const VSQLDatum& taskId);

    bool IsNull() const { return m_projectId.IsNull(); }
    const VSQLDatum& GetId() const { return m_projectId; }
    // 0 for a task without project.
    int GetClientBillingAllocationMethod();
    // Empty users when none.
    VBLUser GetProjectLeader();
    VBLUser GetClientUser();
    // The ApprovalRequired flag of the project's root task.
    bool GetApprovalRequired();

    // Rate Ids; the user's, the role's and the department's fail with 616
    // "VBLObjectSet<Object>::GetObject - Out of range." when the project records none.
    VSQLDatum GetProjectRateId();
    VSQLDatum GetUserRateId(const VSQLDatum& userId);
    VSQLDatum GetRoleRateId(const VSQLDatum& roleId);
    VSQLDatum GetDepartmentRateId(const VSQLDatum& unitId);

private:
    void Load();
    VSQLDatum RateOf(const char16_t* table, const char16_t* column, const VSQLDatum& id);

    ISQLDatabase* m_database;
    VSQLDatum m_projectId;
    bool m_loaded = false;
    int m_method = 0;
    VSQLDatum m_rateId;
    VSQLDatum m_leaderId;
    VSQLDatum m_clientUserId;
};
