#include "business/configuration/VBLDCAACompliance.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <map>

namespace VBLDCAACompliance {

void Apply(ISQLDatabase& database) {
    VSQLTransaction transaction(&database);
    // The notifications of changes and the daily reminder are on for everybody.
    for (uint32_t id : {20u, 21u, 17u}) {
        VSQLRowSet templates(&database, u"EmailNotifyTmplt");
        templates.Select(WhereEqual(u"Id", VSQLEnum::VSQLEnumFromValue(id)));
        if (templates.GetRowCount() == 0)
            continue;
        templates.GetRow(0).GetField(u"Disabled").SetValue(0u);
        templates.Update();
    }
    for (const char16_t* name :
         {u"Notify.TaskAssignmentsChanged.Disabled", u"Notify.TaskAssignmentModified.Disabled",
          u"Notify.TimesheetDailyReminder.Disabled", u"Notify.TimesheetModified.Disabled"})
        database.DeleteWhere(u"UserSettings",
                             WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
    // No role may allow blank resubmission or rejection comments.
    database.DeleteWhere(
        u"RolePermission",
        WhereOr(WhereEqual(u"ActionId", VSQLReference::VSQLReferenceFromValue(251)),
                WhereEqual(u"ActionId", VSQLReference::VSQLReferenceFromValue(252))));
    VSQLRowSet approvers(&database, u"ApproverType");
    approvers.Select(
        WhereAnd(WhereEqual(u"AllowBlankRejectComment", VSQLBit::VSQLBitFromValue(true)),
                 WhereEqual(u"OverridePermissions", VSQLBit::VSQLBitFromValue(true))));
    if (approvers.GetRowCount() > 0) {
        for (int i = 0; i < approvers.GetRowCount(); ++i)
            approvers.GetRow(i).GetField(u"AllowBlankRejectComment").SetValue(0u);
        approvers.Update();
    }
    // Every role that administers (action type 1) and reports (type 7) gets the timesheet
    // audit trail report.
    constexpr uint32_t auditTrail = 1037;
    VSQLRowSet actions(&database, u"Action");
    actions.Select();
    std::map<uint32_t, uint32_t> typeOfAction;
    for (int i = 0; i < actions.GetRowCount(); ++i) {
        const VSQLDatum& type = actions.GetRow(i).GetField(u"ActionTypeId");
        if (!type.IsNull())
            typeOfAction[actions.GetRow(i).GetField(u"Id").Value()] = type.Value();
    }
    if (typeOfAction.count(auditTrail) == 0) {
        transaction.Commit();
        return;
    }
    struct Holds {
        bool administers = false;
        bool reports = false;
        bool auditTrail = false;
    };
    std::map<uint32_t, Holds> roles;
    VSQLRowSet permissions(&database, u"RolePermission");
    permissions.Select();
    for (int i = 0; i < permissions.GetRowCount(); ++i) {
        const uint32_t role = permissions.GetRow(i).GetField(u"RoleId").Value();
        const uint32_t action = permissions.GetRow(i).GetField(u"ActionId").Value();
        Holds& holds = roles[role];
        auto type = typeOfAction.find(action);
        holds.administers = holds.administers || (type != typeOfAction.end() && type->second == 1);
        holds.reports = holds.reports || (type != typeOfAction.end() && type->second == 7);
        holds.auditTrail = holds.auditTrail || action == auditTrail;
    }
    VSQLRowSet added(&database, u"RolePermission");
    for (const auto& [role, holds] : roles) {
        if (!holds.administers || !holds.reports || holds.auditTrail)
            continue;
        Row* row = added.AddRow();
        row->GetField(u"RoleId").SetValue(role);
        row->GetField(u"ActionId").SetValue(auditTrail);
    }
    if (added.GetRowCount() > 0)
        added.Insert();
    transaction.Commit();
}

} // namespace VBLDCAACompliance
