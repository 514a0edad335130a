// Which part each kind of a user has; a kind gets its case here when its part is built.
#include "business/VBLUserConfiguration.h"
#include "business/VBLUserEntitlements.h"
#include "business/VBLUserLogin.h"
#include "business/VBLUserPart.h"

std::unique_ptr<VBLUserPart> MakeUserPart(VBLUserPartKind kind, ISQLDatabase* database) {
    switch (kind) {
    case VBLUserPartKind::Login:
        return std::make_unique<VBLUserLoginPart>(database);
    case VBLUserPartKind::TimeOffAllowances:
    case VBLUserPartKind::NotificationSettings:
    case VBLUserPartKind::Roles:
    case VBLUserPartKind::Permissions:
    case VBLUserPartKind::UserGroups:
        return MakeUserEntitlementPart(kind, database);
    default:
        return MakeUserConfigurationPart(kind, database);
    }
}
