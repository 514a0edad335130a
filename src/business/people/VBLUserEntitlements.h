// The parts of a user that say what the user is allowed and told: time-off allowances (with
// a history of every change), notification settings, roles, the permissions the roles grant
// and user groups. VBLUser's operations on them are in VBLUserEntitlements.cpp.
#pragma once

#include "business/configuration/VBLNotificationType.h"
#include "business/configuration/VBLPermission.h"
#include "business/people/VBLUserGroup.h"
#include "business/people/VBLUserPart.h"
#include "business/people/VBLUserTimeOff.h"

class ISQLDatabase;

// The allowances (UserTimeoff), one per time-off type. A new user gets one of every type,
// with no hours, reset at the minimum date and the type's accrual and reset settings. A save
// rewrites the rows and records in UserTimeOffHistory how each allowance differs from the
// allowances as last read or written: 1 added, 2 hours changed, 3 removed, 5 reset date
// changed.
class VBLUserTimeOffPart : public VBLUserPart {
public:
    enum HistoryAction { Added = 1, HoursChanged = 2, Removed = 3, ResetDateChanged = 5 };

    explicit VBLUserTimeOffPart(ISQLDatabase* database) : m_database(database) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;
    // Loads the part even when nothing changed.
    void Save(VBLUser& user) override;
    // Every allowance of a copy is recorded as added.
    void MakeNew() override { written.RemoveAll(); }

    VBLUserTimeOffSet current;
    // As last read or written.
    VBLUserTimeOffSet written;

protected:
    void SetDefaults(VBLUser& user) override;
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;

private:
    ISQLDatabase* m_database;
};

// The notification types the user receives. UserSettings holds a row
// "Notify.<Event>.Disabled" = "1" for each type the user does not receive. A new user
// receives every type but SystemError (99), and writes that.
class VBLUserNotificationPart : public VBLUserPart {
public:
    explicit VBLUserNotificationPart(ISQLDatabase*) { enabled.AddAll(); }

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;
    void StartNew() override;

    VBLNotificationTypeSet enabled;

protected:
    // A new user keeps what it holds.
    void SetDefaults(VBLUser&) override {}
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;
};

// The roles (UserRole). A new user gets the role named "Timesheet" when there is one.
class VBLUserRolePart : public VBLUserPart {
public:
    explicit VBLUserRolePart(ISQLDatabase* database) : m_database(database) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VBLObjectSet<VBLPermissionRole> roles;

protected:
    void SetDefaults(VBLUser& user) override;
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;

private:
    ISQLDatabase* m_database;
};

// The permissions the user's stored roles grant (ActionsByUserRoles), read once; never
// written. A new user has none.
class VBLUserPermissionPart : public VBLUserPart {
public:
    explicit VBLUserPermissionPart(ISQLDatabase*) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VBLPermissionSet permissions;

protected:
    void SetDefaults(VBLUser&) override {}
    void Read(VBLUser& user) override;
    void Write(VBLUser&) override {}
};

// The groups the user belongs to (UserUserGroup). A new user belongs to none.
class VBLUserGroupPart : public VBLUserPart {
public:
    explicit VBLUserGroupPart(ISQLDatabase*) {}

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;

    VBLUserGroupObjectSet groups;

protected:
    void SetDefaults(VBLUser&) override {}
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;
};

// The setting name of a notification type ("Notify.<Event>.Disabled"), or null for a code
// not in use.
const char16_t* NotificationSettingName(int code);

// The part of one of the kinds above, or null.
std::unique_ptr<VBLUserPart> MakeUserEntitlementPart(VBLUserPartKind kind, ISQLDatabase* database);
