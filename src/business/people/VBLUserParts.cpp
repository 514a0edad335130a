// Which part each kind of a user has; a kind gets its case here when its part is built.
#include "business/people/VBLUserConfiguration.h"
#include "business/people/VBLUserEntitlements.h"
#include "business/people/VBLUserLogin.h"
#include "business/people/VBLUserPart.h"

#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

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

void RewriteUserRows(const VBLUser& user, const char16_t* table, const char16_t* column,
                     const std::vector<VSQLDatum>& ids) {
    ISQLDatabase* database = user.GetDatabase();
    database->DeleteWhere(table, WhereEqual(u"UserId", user.GetId()));
    VSQLRowSet rows(database, table);
    for (const VSQLDatum& id : ids) {
        Row& row = *rows.AddRow();
        row.GetField(u"UserId").Assign(user.GetId());
        row.GetField(column).Assign(id);
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
}
