// The notification types' switch keys and codes, and which substitutes take which templates.
#include "notify/EmailUserIterator.h"
#include "notify/VNotificationTypes.h"

#include <gtest/gtest.h>

#include <string>

using namespace VNotificationTypes;

namespace {

// Compares the notification lookups with tables of expected values, so a change to a listed type's
// key, code or substitute column must be made here too. The key and code lookups take a
// notification type, while the substitute lookup takes a template id. Both tables also hold inputs
// without an entry, which must give an empty key, code 0 or a null column.
std::u16string Key(int type) {
    const Vantrel::String name = GetNotifySettingName(type);
    return std::u16string(name.GetText(), name.GetLength());
}

} // namespace

TEST(NotificationTypes, KeysAndCodesFollowTheTypeTable) {
    const struct {
        int type;
        const char16_t* key;
        int code;
    } cases[] = {
        {1, u"Notify.TimesheetDue.Disabled", 4},
        {3, u"Notify.TimesheetWaiting.Disabled", 3},
        {4, u"Notify.TimesheetOverdueBatch.Disabled", 9},
        {8, u"Notify.TimesheetApproved.Disabled", 1},
        {13, u"Notify.ExpenseApproved.Disabled", 10},
        {15, u"Notify.Broadcast.Disabled", 15},
        // The welcome message has a key, but no set of received types holds its code.
        {16, u"Notify.Welcome.Disabled", 0},
        {20, u"Notify.TaskAssignmentsChanged.Disabled", 20},
        {25, u"Notify.TimeOffRequestCancelled.Disabled", 25},
        // The stuck approvals share the code of the system notices and have no key.
        {28, u"", 99},
        {30, u"", 99},
        {0, u"", 0},
        {26, u"", 0},
        {27, u"", 0},
        {31, u"", 0},
        {-1, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Key and code are checked apart because one can exist without the other: type 16 has a
        // key with code 0, type 28 has code 99 with an empty key.
        EXPECT_EQ(Key(c.type), c.key);
        EXPECT_EQ(GetNotificationTypeCode(c.type), c.code);
    }
}

TEST(NotificationTypes, TaskAssignmentChangesAreSwitchedUnderBothKeys) {
    const auto names = GetNotifySettingNames(TaskAssignmentsChanged);
    // Fatal on a mismatch, since the next lines index names[0] and names[1] and would read past
    // the end of a shorter list.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::u16string(names[0].GetText()), u"Notify.TaskAssignmentsChanged.Disabled");
    EXPECT_EQ(std::u16string(names[1].GetText()), u"Notify.TaskAssignmentModified.Disabled");
    EXPECT_EQ(GetNotifySettingNames(TimesheetDue).size(), 1u);
    EXPECT_TRUE(GetNotifySettingNames(StuckTimesheetApprovals).empty());
}

TEST(NotificationTypes, SubstitutesTakeTheTemplatesOfTheirGrant) {
    const struct {
        int templateId;
        const char16_t* column;
    } cases[] = {
        {1, u"TimesheetNotify"},
        {8, u"TimesheetNotify"},
        {24, u"TimesheetNotify"},
        {3, u"ApprovalsNotify"},
        {10, u"ApprovalsNotify"},
        {25, u"ApprovalsNotify"},
        {13, u"ExpenseNotify"},
        {18, u"ExpenseNotify"},
        {15, nullptr},
        {16, nullptr},
        {19, nullptr},
        {20, nullptr},
        {28, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateId);
        const char16_t* column = EmailUserIterator::GetSubstituteNotifyColumn(c.templateId);
        // Null is handled apart because a u16string cannot be built from a null pointer. In the
        // other branch a missing column becomes a placeholder text, so template 13 without one
        // fails as a mismatch with ExpenseNotify.
        if (c.column == nullptr)
            EXPECT_EQ(column, nullptr);
        else
            EXPECT_EQ(std::u16string(column ? column : u"<none>"), c.column);
    }
}
