#include "reporting/VReportCatalogue.h"

#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"
#include "reporting/VReportSettings.h"

using Vantrel::String;

namespace {

constexpr uint16_t kReportError = 555;

VSQLReference Id(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

uint32_t IdOf(const VSQLDatum& field) {
    return field.IsNull() ? 0 : static_cast<uint32_t>(field.Value());
}

String TextOf(const VSQLDatum& field) {
    return field.IsNull() ? String() : field.ValueString().Trim();
}

[[noreturn]] void Refuse(const String& message) {
    throw VTsHardException(kReportError, message.GetText());
}

} // namespace

std::optional<VReportEntry> FindReport(ISQLDatabase& database, const String& codeName) {
    if (codeName.Trim().IsEmpty())
        return std::nullopt;
    VSQLRowSet extensions(&database, u"Action_RpExtension");
    extensions.Select(WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(codeName)),
                      nullptr, 0, 1);
    if (extensions.GetRowCount() == 0)
        return std::nullopt;
    const Row& row = extensions.GetRow(0);
    VReportEntry report;
    report.actionId = IdOf(row.GetField(u"ActionId"));
    report.rootActionId = IdOf(row.GetField(u"RootActionId"));
    report.parentId = IdOf(row.GetField(u"ParentId"));
    report.userId = IdOf(row.GetField(u"UserId"));
    report.heading = TextOf(row.GetField(u"ReportTitle"));
    if (report.heading.IsEmpty()) {
        VSQLRowSet actions(&database, u"Action");
        actions.Select(WhereEqual(String(u"Id"), Id(report.actionId)), nullptr, 0, 1);
        if (actions.GetRowCount() > 0)
            report.heading = TextOf(actions.GetRow(0).GetField(u"Name"));
    }
    return report;
}

bool MayReadReport(IReportSession& session, const VReportEntry& report) {
    return !report.IsPrivate() || report.userId == session.GetUserId();
}

bool MayChangeReport(IReportSession& session, const VReportEntry& report) {
    if (report.IsPrivate())
        return report.userId == session.GetUserId();
    return session.HasPermission(String(kReportAdministrationRight));
}

VReportEntry ReadableReport(VReportContext& context, const String& codeName) {
    const std::optional<VReportEntry> report = FindReport(context.GetDatabase(), codeName);
    if (!report || !MayReadReport(context.GetSession(), *report))
        Refuse(context.GetReportText(String(u"Error.ReportUnknown")));
    return *report;
}

String CreateReportAction(ISQLDatabase& database, const String& actionType) {
    const VSQLReference type = VSQLReference::VSQLReferenceFromText(actionType.GetText());
    uint32_t newId = 10001;
    {
        VSQLRowSet actions(&database, u"Action");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id", 1)});
        actions.Select(WhereGreater(String(u"Id"), Id(10000)), &order, 0, 1);
        if (actions.GetRowCount() > 0)
            newId = actions.GetRow(0).GetField(u"Id").Value() + 1;
    }
    {
        VSQLRowSet extensions(&database, u"Action_RpExtension");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"ActionId", 1)});
        extensions.Select(WhereGreaterEqual(String(u"ActionId"), Id(newId)), &order, 0, 1);
        if (extensions.GetRowCount() > 0)
            newId = extensions.GetRow(0).GetField(u"ActionId").Value() + 1;
    }
    VSQLRowSet actions(&database, u"Action");
    Row& action = *actions.AddRow();
    action.GetField(u"Id").SetValue(newId);
    action.GetField(u"ActionTypeId") = type;
    action.GetField(u"Name").SetValue(u"n/a");
    action.GetField(u"Description").SetValue(u"n/a");
    // The catalogue's required columns; the page that saves the report fills in the rest.
    action.GetField(u"ParentId").SetValue(0u);
    action.GetField(u"SortOrder").SetValue(u"");
    action.GetField(u"ToolTip").SetValue(u"");
    actions.Insert(0);
    VSQLRowSet extensions(&database, u"Action_RpExtension");
    Row& extension = *extensions.AddRow();
    extension.GetField(u"ActionId").SetValue(newId);
    extension.GetField(u"DisableSettings").SetBit(0);
    extensions.Insert(0);
    return Vantrel::FormatString(u"%i", static_cast<int>(newId));
}

bool IsReportDeletable(ISQLDatabase& database, const VSQLDatum& actionId) {
    VSQLRowSet extensions(&database, u"Action_RpExtension");
    extensions.Select(WhereEqual(String(u"ActionId"), actionId), nullptr, 0, 1);
    if (extensions.GetRowCount() == 0)
        throw VTsHardException(kReportError, u"ActionId not found in Action_RpExtension");
    const Row& row = extensions.GetRow(0);
    const VSQLDatum& root = row.GetField(u"RootActionId");
    if (!root.IsNull() && row.GetField(u"ActionId") == root)
        return false;
    const VSQLDatum& url = row.GetField(u"Report_Invoking_URL");
    return url.IsNull() || !url.ValueString().EqualsText(u"NoDelete!");
}

void DeleteReport(VReportContext& context) {
    const String* codeName = context.GetFormValue(String(u"reportcodename"));
    if (!codeName)
        return;
    ISQLDatabase& database = context.GetDatabase();
    IReportSession& session = context.GetSession();
    VSQLTransaction transaction(&database);
    const VReportEntry report = ReadableReport(context, *codeName);
    if (!IsReportDeletable(database, Id(report.actionId)))
        Refuse(String(u"System Report can't be deleted!"));
    if (!MayChangeReport(session, report))
        Refuse(String(u"Permission denied."));
    // A public report takes along the reports saved from it; of those, only the user's own:
    // another user's private report is his to delete.
    VSQLRowSet doomed(&database, u"Action_RpExtension");
    doomed.Select(report.IsPrivate()
                      ? WhereEqual(String(u"ActionId"), Id(report.actionId))
                      : WhereOr(WhereEqual(String(u"ActionId"), Id(report.actionId)),
                                WhereEqual(String(u"ParentId"), Id(report.actionId))));
    for (int i = 0; i < doomed.GetRowCount(); ++i) {
        const Row& row = doomed.GetRow(i);
        const uint32_t owner = IdOf(row.GetField(u"UserId"));
        if (owner != 0 && owner != session.GetUserId())
            continue;
        const VSQLReference id = Id(IdOf(row.GetField(u"ActionId")));
        if (!IsReportDeletable(database, id))
            Refuse(String(u"System Report can't be deleted!"));
        database.DeleteWhere(u"RolePermission", WhereEqual(String(u"ActionId"), id));
        database.DeleteWhere(u"ActionDependencyMap",
                             WhereOr(WhereEqual(String(u"DependentActionId"), id),
                                     WhereEqual(String(u"ActionId"), id)));
        VSQLRowSet actions(&database, u"Action");
        actions.Select(WhereEqual(String(u"Id"), id));
        if (actions.GetRowCount() != 1)
            Refuse(String(u"ActionId not found in Action"));
        actions.Delete();
        VSQLRowSet extension(&database, u"Action_RpExtension");
        extension.Select(WhereEqual(String(u"ActionId"), id), nullptr, 0, 1);
        if (extension.GetRowCount() != 1)
            Refuse(String(u"ActionId not found in Action_RpExtension"));
        extension.Delete();
        database.DeleteWhere(u"RpUIColSecurity", WhereEqual(String(u"ActionId"), id));
        database.DeleteWhere(u"RpTbSecurity", WhereEqual(String(u"RootActionId"), id));
        // Each deleted report's own settings; those of the report it was saved from stay.
        DeleteReportSettings(context, TextOf(row.GetField(u"ReportCodeName")));
    }
    transaction.Commit();
}
