// The rights a timesheet approver gets on the sheet and on its rows, from the approver's
// effective permissions.
#include "business/timesheet/VBLTimesheetApprovers.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

namespace Ids = VBLApproverPermissionIds;

VBLPermissionIdSet Permissions(std::initializer_list<int> ids) {
    VBLPermissionIdSet set(nullptr);
    // Emptied before the ids go in, so the set holds just the listed permissions whatever the
    // constructor put there.
    set.Clear();
    for (int id : ids)
        set.Add(VBLApproverTypePermission(id));
    return set;
}

} // namespace

TEST(VBLTimesheetApproverMask, SheetAndLineRightsFollowThePermissions) {
    struct Case {
        std::initializer_list<int> permissions;
        // The sheet mask joins what task and time-off approval give, while the two line masks stay
        // apart.
        uint32_t sheet;
        // In the last case VIEW_ALL_TASK comes without APPROVE_TASK, so this stays 0 although the
        // sheet and time-off masks are filled.
        uint32_t task;
        uint32_t timeOff;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        // Editing or viewing everything counts only with approval.
        {{Ids::EDIT_TASK, Ids::VIEW_ALL_TASK, Ids::VIEW_TASK_PROGRESS}, 0, 0, 0},
        {{Ids::APPROVE_TASK}, 0x1 | 0x2 | 0x20000 | 0x80000, 0x1 | 0x2, 0},
        {{Ids::APPROVE_TASK, Ids::EDIT_TASK, Ids::VIEW_TASK_PROGRESS},
         0x1 | 0x2 | 0x4 | 0x20000 | 0x80000 | 0x200000,
         0x1 | 0x2 | 0x4 | 0x10000,
         0},
        {{Ids::APPROVE_TIME_OFF, Ids::EDIT_TIME_OFF, Ids::VIEW_ALL_TASK},
         0x1 | 0x2 | 0x4 | 0x20000 | 0x40000 | 0x100000 | 0x400000,
         0,
         0x1 | 0x2 | 0x4},
    };
    for (const Case& c : cases) {
        VBLPermissionIdSet set = Permissions(c.permissions);
        EXPECT_EQ(VBLTimesheetApproverType::GetSheetAccessMask(set).GetMask(), c.sheet);
        EXPECT_EQ(VBLTimesheetApproverType::GetLineAccessMask(set, 0).GetMask(), c.task);
        // The second argument picks the kind of row: 0 reads the task permissions and 1 the
        // time-off ones. Any right for 2 would be a mistake, so 0 is expected whatever the
        // permissions.
        EXPECT_EQ(VBLTimesheetApproverType::GetLineAccessMask(set, 1).GetMask(), c.timeOff);
        EXPECT_EQ(VBLTimesheetApproverType::GetLineAccessMask(set, 2).GetMask(), 0u);
    }
}
