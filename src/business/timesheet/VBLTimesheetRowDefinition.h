// What a timesheet line is about. A task line books hours on a task, for a client, under a
// project role and a billing rate type, and keeps the client filter the user picked it with;
// a time-off line books hours of one time-off type. Definitions are values: rows own a copy.
#pragma once

#include "business/approval/VBLApproverPermissions.h"
#include "business/organisation/VBLClient.h"
#include "business/organisation/VBLTimeOff.h"
#include "business/projects/VBLRole.h"
#include "business/projects/VBLTask.h"

#include <memory>

class VBLProject;

// Both Ids null, or both set and equal: how the timesheet compares the objects its rows name.
bool SameId(const VSQLDatum& a, const VSQLDatum& b);

// Billing rate types of a task line (the row's Billable value).
namespace VBLBillableRate {
constexpr int NON_BILLABLE = 0;
constexpr int PROJECT_RATE = 1;
constexpr int USER_RATE = 2;
constexpr int ROLE_RATE = 3;
constexpr int DEPARTMENT_RATE = 4;
} // namespace VBLBillableRate

// The client a task line is for: any client (flag 1), or the client held (flag 0).
class VBLTimesheetClientFilter {
public:
    // Any client.
    explicit VBLTimesheetClientFilter(ISQLDatabase* database);
    VBLTimesheetClientFilter(const VBLTimesheetClientFilter& other) = default;
    VBLTimesheetClientFilter& operator=(const VBLTimesheetClientFilter& other) = default;

    // Flags equal and clients equal (by Id).
    bool operator==(const VBLTimesheetClientFilter& other) const;
    bool operator!=(const VBLTimesheetClientFilter& other) const { return !(*this == other); }

    // 1: no particular client; 0: the held client.
    int GetFlag() const { return m_flag; }
    void SetAnyClient();
    void SetClient(const VBLClient& client);
    const VBLClient& GetClient() const { return m_client; }

private:
    int m_flag = 1;
    VBLClient m_client;
};

class VBLTimesheetTaskRowDefinition;
class VBLTimesheetTimeOffRowDefinition;

class VBLTimesheetRowDefinition {
public:
    virtual ~VBLTimesheetRowDefinition() = default;

    VBLTimesheetRowType GetRowType() const { return m_rowType; }
    // A copy of the same kind.
    virtual std::unique_ptr<VBLTimesheetRowDefinition> Clone() const = 0;
    // Takes the other's values (a definition of another kind: the row type alone).
    virtual VBLTimesheetRowDefinition& operator=(const VBLTimesheetRowDefinition& other);
    virtual bool operator==(const VBLTimesheetRowDefinition& other) const;
    bool operator!=(const VBLTimesheetRowDefinition& other) const { return !(*this == other); }

    // The definition as the kind its row type names; 614 "VBLTimesheetRowDefinition::
    // VBLTimesheetTaskRowDefinition - Type is not TASK." / "...::VBLTimesheetTimeOffRow
    // Definition - Type is not TIME_OFF." otherwise.
    const VBLTimesheetTaskRowDefinition& AsTaskRowDefinition() const;
    const VBLTimesheetTimeOffRowDefinition& AsTimeOffRowDefinition() const;

protected:
    explicit VBLTimesheetRowDefinition(int rowType) : m_rowType(rowType) {}
    VBLTimesheetRowDefinition(const VBLTimesheetRowDefinition& other) = default;

private:
    VBLTimesheetRowType m_rowType;
};

class VBLTimesheetTaskRowDefinition : public VBLTimesheetRowDefinition {
public:
    // 602 "VBLTimesheetTaskRowDefinition::VBLTimesheetTaskRowDefinition - Task is null."
    // for a task without Id.
    VBLTimesheetTaskRowDefinition(const VBLTask& task, const VBLClient& client, const VBLRole& role,
                                  int billable, const VBLTimesheetClientFilter& clientFilter);
    // The same with the task of the Id, made in place rather than copied (as loading does).
    VBLTimesheetTaskRowDefinition(ISQLDatabase* database, const VSQLDatum& taskId,
                                  const VBLClient& client, const VBLRole& role, int billable,
                                  const VBLTimesheetClientFilter& clientFilter);
    VBLTimesheetTaskRowDefinition(const VBLTimesheetTaskRowDefinition& other) = default;
    using VBLTimesheetRowDefinition::operator=;
    VBLTimesheetTaskRowDefinition& operator=(const VBLTimesheetTaskRowDefinition& other);

    std::unique_ptr<VBLTimesheetRowDefinition> Clone() const override;
    VBLTimesheetRowDefinition& operator=(const VBLTimesheetRowDefinition& other) override;
    bool operator==(const VBLTimesheetRowDefinition& other) const override;

    const VBLTask& GetTask() const { return m_task; }
    const VBLClient& GetClient() const { return m_client; }
    const VBLRole& GetProjectRole() const { return m_role; }
    int GetBillable() const { return m_billable; }
    const VBLTimesheetClientFilter& GetClientFilter() const { return m_clientFilter; }

private:
    VBLTask m_task;
    VBLClient m_client;
    VBLRole m_role;
    int m_billable;
    VBLTimesheetClientFilter m_clientFilter;
};

class VBLTimesheetTimeOffRowDefinition : public VBLTimesheetRowDefinition {
public:
    // 602 "VBLTimesheetTimeOffRowDefinition::VBLTimesheetTimeOffRowDefinition - Time Off is
    // null." for a type without Id.
    explicit VBLTimesheetTimeOffRowDefinition(const VBLTimeOff& timeOff);
    VBLTimesheetTimeOffRowDefinition(const VBLTimesheetTimeOffRowDefinition& other) = default;
    using VBLTimesheetRowDefinition::operator=;
    VBLTimesheetTimeOffRowDefinition& operator=(const VBLTimesheetTimeOffRowDefinition& other);

    std::unique_ptr<VBLTimesheetRowDefinition> Clone() const override;
    VBLTimesheetRowDefinition& operator=(const VBLTimesheetRowDefinition& other) override;
    bool operator==(const VBLTimesheetRowDefinition& other) const override;

    const VBLTimeOff& GetTimeOff() const { return m_timeOff; }

private:
    VBLTimeOff m_timeOff;
};

struct VBLTimesheetTaskRowDefinitionUtil {
    // The client a task line bills: for a project whose client billing allocation method is 2
    // the filter's client (644 "VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheet
    // ClientFilter - Client must be specified." when the filter names none); for any other
    // method no client.
    static VBLClient GetClientFromTimesheetClientFilter(const VBLTimesheetClientFilter& filter,
                                                        VBLProject& project);
};
