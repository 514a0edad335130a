// An approver type as the node of a path of one sheet kind (0 timesheet, 1 expense sheet,
// 2 time-off request). Each sheet kind derives its own: FindApprovers turns the type's role
// into users for one sheet, and the kind's permission set gives the approvers' rights. The
// effective permissions of each user are worked out once per node object.
#pragma once

#include "business/approval/VBLApprovalRights.h"
#include "business/approval/VBLApproverPermissions.h"
#include "business/approval/VBLApproverType.h"

#include <memory>

class VBLApprovableSheet;

class VBLSheetApproverType {
public:
    enum Kind : int { TIMESHEET = 0, EXPENSE = 1, TIME_OFF_REQUEST = 2 };

    VBLSheetApproverType(ISQLDatabase* database, const VSQLDatum& approverTypeId, int kind);
    VBLSheetApproverType(const VBLSheetApproverType& other);
    virtual ~VBLSheetApproverType();

    virtual int GetKind() const { return m_kind; }
    // The approvers of this node for the sheet: those of the lines sought, with requests
    // wanted for the lines wanted; only users of restrictTo when it is given.
    virtual void FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet& linesSought,
                               VBLApprovableLineSet& linesWanted, VBLUserIdSet* restrictTo,
                               VBLApproverSearchResult& result) = 0;

    VBLApproverType& GetApproverType() { return m_approverType; }
    ISQLDatabase* GetDatabase() const { return m_approverType.GetDatabase(); }
    VSQLDatum GetApproverTypeId() const { return m_approverType.GetId(); }

    // The kind's permission set of the type.
    VBLApproverTypePermissionSet& GetPermissionSet();
    // The user's effective permissions at this node (worked out on the first question).
    VBLPermissionIdSet GetUserPermissions(const VBLUser& user);

protected:
    // The kind's permission set of the approver type.
    virtual std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() = 0;

private:
    struct CachedPermissions {
        VBLUser user;
        VBLPermissionIdSet permissions;
        VSQLDatum GetId() const { return user.GetId(); }
    };

    int m_kind;
    VBLApproverType m_approverType;
    std::unique_ptr<VBLApproverTypePermissionSet> m_permissions;
    VBLObjectSet<CachedPermissions> m_cache;
};
