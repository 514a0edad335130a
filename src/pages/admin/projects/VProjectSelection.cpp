#include "pages/admin/projects/VProjectSelection.h"

#include "app/VUserContext.h"
#include "app/VUserPreferenceCache.h"
#include "base/AsciiText.h"
#include "base/TextUtil.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"

using Vantrel::String;

namespace VProjectSelection {

namespace {

constexpr std::u16string_view selectPrefix = u"select_";
constexpr std::u16string_view idPrefix = u"select_([Id]='";

using Vantrel::Ascii::StartsWithNoCase;

bool IsTrueBit(const String& value) {
    if (value.IsEmpty())
        return false;
    VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_BIT);
    bit.FromText(value.GetText());
    return !bit.IsNull() && bit.ValueBit() != 0;
}

// The ticked projects' Ids in posting order; a box posted twice counts twice.
std::vector<uint32_t> TickedIds(const VFormData& form) {
    std::vector<uint32_t> ids;
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = item->GetName().GetView();
        if (!StartsWithNoCase(name, selectPrefix) || !IsTrueBit(item->GetValue()) ||
            !StartsWithNoCase(name, idPrefix))
            continue;
        std::u16string_view digits = name.substr(idPrefix.size());
        digits = digits.substr(0, digits.find_first_not_of(u"0123456789"));
        VSQLReference id;
        id.FromText(String(digits).GetText());
        ids.push_back(id.Value());
    }
    return ids;
}

const char16_t* ClientTypeText(int method) {
    switch (method) {
    case COST_ALLOCATION_NONE:
        return u"None";
    case COST_ALLOCATION_SINGLE:
        return u"Single";
    case COST_ALLOCATION_BUCKET:
        return u"Bucket";
    case COST_ALLOCATION_COST_ALLOCATION:
        return u"CostAllocation";
    default:
        return u"";
    }
}

// Some project's allocation method differs from the first one's in a way that needs a
// project without entries.
bool HasMixedAllocationMethods(ISQLDatabase* database, const std::vector<uint32_t>& ids) {
    int first = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        VBLProject project(database, VSQLReference::VSQLReferenceFromValue(ids[i]));
        const int method = project.GetClientBillingAllocationMethod();
        if (i == 0)
            first = method;
        else if (VBLProject::IsCostAllocationChangeRestricted(method, first))
            return true;
    }
    return false;
}

void SetVariable(IAdminModuleHost& host, const char16_t* name, const String& value) {
    host.SetVariable(String(name), value);
}

String Fail(IAdminModuleHost& host, const char16_t* message) {
    SetVariable(host, u"_error", String(message));
    return host.GetErrorPage();
}

} // namespace

String IdListText(const std::vector<uint32_t>& ids) {
    String text(u"in(");
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += u",";
        text += u"'" + Vantrel::DecimalText(ids[i]) + u"'";
    }
    return text + u")";
}

bool ReadIdList(const String& text, std::u16string_view column, std::vector<uint32_t>& ids) {
    ids.clear();
    std::u16string_view rest = text.GetView();
    const auto skipBlanks = [&rest] {
        while (!rest.empty() && (rest.front() == u' ' || rest.front() == u'\t'))
            rest.remove_prefix(1);
    };
    const auto take = [&rest, &skipBlanks](std::u16string_view word) {
        skipBlanks();
        if (!StartsWithNoCase(rest, word))
            return false;
        rest.remove_prefix(word.size());
        return true;
    };
    if (!take(column) || !take(u"in") || !take(u"("))
        return false;
    do {
        if (!take(u"'"))
            return false;
        const size_t digits = rest.find_first_not_of(u"0123456789");
        if (digits == 0 || digits == std::u16string_view::npos || digits > 9)
            return false;
        ids.push_back(
            static_cast<uint32_t>(std::stoul(std::string(rest.begin(), rest.begin() + digits))));
        rest.remove_prefix(digits);
        if (!take(u"'"))
            return false;
    } while (take(u","));
    if (!take(u")"))
        return false;
    skipBlanks();
    return rest.empty();
}

std::vector<uint32_t> ProjectsWithEditableRates(IFormModuleHost& host,
                                                const std::vector<uint32_t>& projectIds) {
    VUserContext* session = host.GetUserContext();
    if (!session || projectIds.empty())
        return {};
    if (VAdminModule::MayRun(host, u"EditAllProjectRates"))
        return projectIds;
    if (!VAdminModule::MayRun(host, u"EditProjectRates"))
        return {};
    return VBLProject::LedBy(host.GetDatabase(), projectIds, session->GetUserId());
}

String SelectedListProjectRecords(IAdminModuleHost& host) {
    if (host.GetFormValue(u"deleteselected") || host.GetFormValue(u"deleteselected.x"))
        return VRecordEditing::SelectRecords(host, String(u"records"));
    const bool project = host.GetFormValue(u"masseditproject") != nullptr;
    const bool task = host.GetFormValue(u"massedittask") != nullptr;
    const bool team = host.GetFormValue(u"masseditteam") != nullptr;
    const bool rate = host.GetFormValue(u"masseditrate") != nullptr;
    if (!project && !task && !team && !rate)
        VAdminModule::Refuse(String(u"Unknown selection function."));

    std::vector<uint32_t> ids = TickedIds(host.GetForm());
    if (ids.empty())
        return Fail(host, u"Please select the projects to edit.");

    if (project && ids.size() == 1) {
        SetVariable(host, u"edit", String(u"1"));
        host.GetUserContext()->GetPreferences().SetTemporaryValue(
            String(u"Project.ProjectId"), Vantrel::DecimalText(ids.front()));
        return String(u"projects/editproject");
    }
    if (project) {
        SetVariable(host, u"MassEdit.IdList", u"[Id]" + IdListText(ids));
        SetVariable(host, u"MassEdit.ClientTypesNone", String(u"None"));
        SetVariable(host, u"MassEdit.ClientTypesSingle", String(u"Single"));
        SetVariable(host, u"MassEdit.ClientTypesBucket", String(u"Bucket"));
        SetVariable(host, u"MassEdit.ClientTypesCost", String(u"CostAllocation"));
        SetVariable(host, u"MassEdit.ClientTypesMixed", String(u"Mixed"));
        ISQLDatabase* database = host.GetDatabase();
        String type(u"Mixed");
        if (!HasMixedAllocationMethods(database, ids)) {
            VBLProject first(database, VSQLReference::VSQLReferenceFromValue(ids.front()));
            type = String(ClientTypeText(first.GetClientBillingAllocationMethod()));
        }
        SetVariable(host, u"MassEdit.ClientType", type);
        return String(u"projects/massprojectedit");
    }
    if (task || team) {
        SetVariable(host, u"MassEdit.ProjectIdList", u"[ProjectId]" + IdListText(ids));
        return String(task ? u"projects/taskselect" : u"projects/masseditteam");
    }
    ids = ProjectsWithEditableRates(host, ids);
    if (ids.empty())
        return Fail(
            host, u"You do not have permission to edit the rates on any of the selected projects.");
    SetVariable(host, u"MassEdit.ProjectIdList", u"[ProjectId]" + IdListText(ids));
    return String(u"projects/listrates");
}

} // namespace VProjectSelection
