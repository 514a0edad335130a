// Dashboard groups, refresh requests and user dashboards. The dashboard analytics that compute
// the objects are not part of this server yet: a refresh marks its object and wakes the
// monitor, and the page says that the analytics are missing.
#include "pages/admin/configuration/VDashboardEditors.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "pages/host/VAdminModule.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"

using Vantrel::String;
using namespace VAdminModule;

namespace VDashboardEditors {

namespace {

constexpr Column groupColumns[] = {
    {u"*DO_Group.Name", u"Name"}, {u"DO_Group.Code", u"Code"}, {u"DO_Group.Comments", u"Comments"}};

// A decimal number; 0 for a text that is not one.
VSQLReference IdOf(const String& text) {
    VSQLReference id;
    try {
        id.FromText(text.GetText(), nullptr, 1);
    } catch (const VSoftException&) {
        id = 0u;
    }
    if (id.IsNull())
        id = 0u;
    return id;
}

// Empty sub group texts are stored as one space.
String OrSpace(const String& text) {
    return text.IsEmpty() ? String(u" ") : text;
}

// The sub groups of the groups that the posted delete list names (Ids only), deleted in one
// transaction before their groups go.
void DeleteSubGroups(IAdminModuleHost& host) {
    const String* list = host.GetFormValue(u"deletelist");
    VUserContext* session = host.GetUserContext();
    if (!list || list->Trim().IsEmpty() || !session)
        return;
    ISQLDatabase* database = host.GetDatabase();
    VSQLRowSet groups(database, u"DO_Group");
    const std::vector<VSQLQuery> conditions =
        VRecordEditing::ParseDeleteList(groups, *list, *session);
    VSQLTransaction transaction(database);
    for (const VSQLQuery& condition : conditions) {
        VSQLRowSet listed(database, u"DO_Group");
        listed.Select(condition, nullptr, 0, -1);
        for (int i = 0; i < listed.GetRowCount(); ++i)
            groups.DeleteWhere(WhereEqual(u"ParentId", listed.GetRow(i).GetField(u"Id")));
    }
    transaction.Commit();
}

} // namespace

String UpdateKestrixGroup(IAdminModuleHost& host) {
    host.EchoPostedForm();
    const String addMoreSub = PostedText(host, u"addmoresub");
    const String function = PostedText(host, u"function");
    const bool deleting = function.CompareIgnoringCase(String(u"delete")) == 0;
    if (deleting)
        DeleteSubGroups(host);
    String subGroupText;
    String apply;
    if (addMoreSub.IsEmpty()) {
        // The group record itself; a refusal leaves its page variables and the module goes on.
        static const RecordEditor editor{u"updateKestrixgroup", u"DO_Group", u"DO_Group.Id",
                                         u"*DO_Group.Name", groupColumns};
        RunRecordEditor(host, editor);
        subGroupText = PostedText(host, u"SubGroups");
        apply = u"y";
    } else {
        subGroupText = PostedText(host, u"subgroupId");
        apply = PostedText(host, u"apply");
    }
    if (deleting)
        return String();

    const String name = PostedText(host, u"SubName");
    const String code = PostedText(host, u"SubCode");
    const String comments = PostedText(host, u"SubComments");
    host.SetVariable(String(u"SubName"), name);
    host.SetVariable(String(u"SubCode"), code);
    host.SetVariable(String(u"SubComments"), comments);
    host.SetVariable(String(u"SubGroups"), PostedText(host, u"SubGroups"));
    if (!apply.IsEmpty()) {
        if (name.IsEmpty() && (!code.IsEmpty() || !comments.IsEmpty())) {
            host.SetVariable(String(u"SubGroups"), PostedText(host, u"subgroupId"));
            if (!code.IsEmpty() && !comments.IsEmpty()) {
                host.SetVariable(String(u"_error"),
                                 String(u"Name of sub group has not been entered."));
                return host.GetCurrentPage();
            }
        }
        ISQLDatabase* database = host.GetDatabase();
        VSQLRowSet rows(database, u"DO_Group");
        if (host.GetFormValue(u"addsubgroup") && !name.IsEmpty()) {
            Row& row = *rows.AddRow();
            row.GetField(u"Name").FromText(name.GetText());
            row.GetField(u"Code").FromText(OrSpace(code).GetText());
            row.GetField(u"Comments").FromText(OrSpace(comments).GetText());
            row.GetField(u"ParentId") = IdOf(PostedText(host, u"DO_Group.Id"));
            VSQLTransaction transaction(database);
            rows.Insert();
            transaction.Commit();
        } else {
            rows.Select(WhereEqual(u"Id", IdOf(subGroupText)), nullptr, 0, 1);
            if (rows.GetRowCount() == 1) {
                VSQLTransaction transaction(database);
                if (host.GetFormValue(u"deletesubgroup")) {
                    for (const char16_t* variable :
                         {u"SubName", u"SubCode", u"SubComments", u"SubGroups"})
                        host.SetVariable(String(variable), String());
                    rows.Delete();
                } else {
                    Row& row = rows.GetRow(0);
                    if (!name.IsEmpty())
                        row.GetField(u"Name").FromText(name.GetText());
                    row.GetField(u"Code").FromText(OrSpace(code).GetText());
                    row.GetField(u"Comments").FromText(OrSpace(comments).GetText());
                    rows.Update();
                }
                transaction.Commit();
            }
        }
    }
    if (!PostedText(host, u"addmore").IsEmpty())
        return PostedText(host, u"morepage");
    return String();
}

String RefreshKestrixObject(IAdminModuleHost& host) {
    if (!host.GetFormValue(u"function"))
        Refuse(String(u"Function name not supplied for module 'updaterecords'."));
    VSQLReference id;
    id.FromText(PostedText(host, u"DashboardObject.Id").GetText());
    ISQLDatabase* database = host.GetDatabase();
    VSQLRowSet objects(database, u"DashboardObject");
    objects.Select(WhereEqual(u"Id", id), nullptr, 0, -1);
    if (objects.GetRowCount() > 0) {
        for (int i = 0; i < objects.GetRowCount(); ++i) {
            objects.GetRow(i).GetField(u"OccursEvery") = 1;
            objects.GetRow(i).GetField(u"Status").FromText(u"Failed");
        }
        VSQLTransaction transaction(database);
        objects.Update();
        transaction.Commit();
    }
    if (VSystemContext* system = host.GetSystemContext())
        system->TriggerDashboard();
    // The scheduler that would refresh the object is not part of this server yet.
    host.SetVariable(String(u"_error"), String(u"The dashboard analytics are not available."));
    return host.GetErrorPage();
}

String UpdateUserDashboard(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function || function->CompareIgnoringCase(String(u"edit")) != 0)
        Refuse(String(u"Function name not supplied for module 'updatuserdashboard'."));
    VSQLReference userId;
    userId.FromText(PostedText(host, u"UserDashboardObject.UserId").GetText());
    // One's own dashboard, or anyone's with the administration menu.
    VUserContext* session = host.GetUserContext();
    const bool own = session && !userId.IsNull() && userId.Value() == session->GetUserId();
    if (!own && !MayRun(host, u"AdminMenu")) {
        host.SetVariable(String(u"_error"), String(u"Permission denied."));
        return host.GetErrorPage();
    }
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    ISQLDatabase* database = host.GetDatabase();
    try {
        VSQLTransaction transaction(database);
        VSQLRowSet rows(database, u"UserDashboardObject");
        rows.DeleteWhere(WhereEqual(u"UserId", userId));
        const VFormData& form = host.GetForm();
        for (unsigned int i = 0; i < form.GetCount(); ++i) {
            const VFormDataItem& item = *form.GetItem(i);
            if (item.GetName().CompareIgnoringCase(
                    String(u"+UserDashboardObject.DashboardObjectId")) != 0)
                continue;
            Row& row = *rows.AddRow();
            row.GetField(u"UserId") = userId;
            row.GetField(u"DashboardObjectId").FromText(item.GetValue().GetText());
            row.GetField(u"Sequence") = static_cast<int32_t>(i);
        }
        if (rows.GetRowCount() > 0)
            rows.Insert();
        transaction.Commit();
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return host.GetCurrentPage();
    }
    return String();
}

} // namespace VDashboardEditors
