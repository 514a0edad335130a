// Dashboard groups, refresh requests and user dashboards. The dashboard analytics that compute
// the objects are not part of this server yet: a refresh marks its object and wakes the
// monitor, and the page says that the analytics are missing.
#include "pages/admin/configuration/VDashboardEditors.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "business/configuration/VBLDashboard.h"
#include "pages/host/VAdminModule.h"
#include "pages/records/VLookupRecordEditor.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"

using Vantrel::String;
using namespace VAdminModule;
using VRecordEditing::Column;
using VRecordEditing::RecordEditor;
using VRecordEditing::RunRecordEditor;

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

// The sub groups of the groups that the posted delete list names (Ids only), deleted in one
// transaction before their groups go.
void DeleteSubGroups(IAdminModuleHost& host) {
    const String* list = host.GetFormValue(u"deletelist");
    VUserContext* session = host.GetUserContext();
    if (!list || list->Trim().IsEmpty() || !session)
        return;
    ISQLDatabase& database = *host.GetDatabase();
    VBLDashboard::DeleteSubGroupsOf(
        database, VRecordEditing::DeleteListIds(database, u"DO_Group", *list, *session));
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
        ISQLDatabase& database = *host.GetDatabase();
        const VBLDashboard::SubGroup texts{name, code, comments};
        if (host.GetFormValue(u"addsubgroup") && !name.IsEmpty()) {
            VBLDashboard::AddSubGroup(database, IdOf(PostedText(host, u"DO_Group.Id")), texts);
        } else if (host.GetFormValue(u"deletesubgroup")) {
            if (VBLDashboard::DeleteSubGroup(database, IdOf(subGroupText)))
                for (const char16_t* variable :
                     {u"SubName", u"SubCode", u"SubComments", u"SubGroups"})
                    host.SetVariable(String(variable), String());
        } else {
            VBLDashboard::UpdateSubGroup(database, IdOf(subGroupText), texts);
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
    VBLDashboard::MarkForRefresh(*host.GetDatabase(), id);
    if (VSystemContext* system = host.GetSystemContext())
        system->TriggerDashboard();
    return String();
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
    std::vector<VBLDashboard::DashboardPlace> places;
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem& item = *form.GetItem(i);
        if (item.GetName().CompareIgnoringCase(String(u"+UserDashboardObject.DashboardObjectId")) ==
            0)
            places.push_back({item.GetValue(), static_cast<int32_t>(i)});
    }
    if (!VBLDashboard::ReplaceUserDashboard(*host.GetDatabase(), userId, places)) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return host.GetCurrentPage();
    }
    return String();
}

} // namespace VDashboardEditors
