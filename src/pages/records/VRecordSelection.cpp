// List selections: ticked rows of a list page become a delete list, a mass edit or the edit of
// one user; and form values kept in the session for a later page.
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"

#include <string_view>

using Vantrel::String;

namespace VRecordEditing {

namespace {

constexpr std::u16string_view selectPrefix = u"select_";
constexpr const char16_t* unknownSelection = u"Unknown selection function.";

bool IsTrueBit(const String& value) {
    VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_BIT);
    try {
        bit.FromText(value.GetText());
    } catch (const VException&) {
        return false;
    }
    return !bit.IsNull() && bit.ValueBit() != 0;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The ticked conditions, each in parentheses, in posting order.
std::vector<String> TickedConditions(const VFormData& form) {
    std::vector<String> ticked;
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = item->GetName().GetView();
        if (StartsWithIgnoringCase(name, selectPrefix) && IsTrueBit(item->GetValue()))
            ticked.push_back(u"(" + String(name.substr(selectPrefix.size())) + u")");
    }
    return ticked;
}

String Join(const std::vector<String>& conditions) {
    String list;
    for (const String& condition : conditions) {
        if (!list.IsEmpty())
            list += u"|";
        list += condition;
    }
    return list;
}

bool AsksForDelete(IFormModuleHost& host) {
    return host.GetFormValue(u"deleteselected") || host.GetFormValue(u"deleteselected.x");
}

} // namespace

String CollectSelection(const VFormData& form) {
    return Join(TickedConditions(form));
}

String SelectRecords(IFormModuleHost& host, const String& word) {
    const String list = CollectSelection(host.GetForm());
    if (list.IsEmpty()) {
        host.SetVariable(String(u"_error"), u"Please select " + word + u" to delete.");
        return host.GetErrorPage();
    }
    host.SetVariable(String(u"deletelist"), list);
    return String();
}

String SelectedRecords(IFormModuleHost& host) {
    if (AsksForDelete(host))
        return SelectRecords(host, String(u"records"));
    throw VTsRequestException(555, unknownSelection);
}

String SelectedListUserRecords(IFormModuleHost& host) {
    if (AsksForDelete(host))
        return SelectRecords(host, String(u"records"));
    if (!host.GetFormValue(u"masseditselected"))
        throw VTsRequestException(555, unknownSelection);
    const std::vector<String> ticked = TickedConditions(host.GetForm());
    if (ticked.empty()) {
        host.SetVariable(String(u"_error"), String(u"Please select the users to edit."));
        return host.GetCurrentPage();
    }
    if (ticked.size() > 1) {
        host.SetVariable(String(u"MassEdit.UserList"), Join(ticked));
        return String(u"admin/usermassedit");
    }
    host.SetVariable(String(u"edit"), String(u"1"));
    constexpr std::u16string_view idTest = u"(([Id]='";
    const std::u16string_view condition = ticked.front().GetView();
    if (!StartsWithIgnoringCase(condition, u"(([id]='"))
        throw VTsRequestException(555, unknownSelection);
    size_t end = idTest.size();
    while (end < condition.size() && condition[end] >= u'0' && condition[end] <= u'9')
        ++end;
    host.SetVariable(String(u"UserLogin.Id"),
                     String(condition.substr(idTest.size(), end - idTest.size())));
    return String(u"admin/edituser");
}

String HoldPageValues(IFormModuleHost& host) {
    VUserContext* user = host.GetUserContext();
    if (!user)
        return String();
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        std::u16string_view name = item->GetName().GetView();
        if (name.find(u'.') == std::u16string_view::npos)
            continue;
        while (!name.empty() &&
               (name.front() == u'*' || name.front() == u'$' || name.front() == u'+'))
            name.remove_prefix(1);
        user->GetPreferences().SetTemporaryValue(u"HoldPageValues." + String(name),
                                                 item->GetValue());
    }
    return String();
}

} // namespace VRecordEditing
