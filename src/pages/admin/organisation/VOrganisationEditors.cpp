// Departments, clients and employee types share one walk over the numbered groups of the
// form; each group is a record of its own, so a refused record leaves the others saved.
#include "pages/admin/organisation/VOrganisationEditors.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VStringArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLClient.h"
#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLEmployeeType.h"
#include "business/people/VBLUserGroup.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "data/VSQLTransaction.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

#include <memory>
#include <string>
#include <vector>

using Vantrel::String;
using namespace VAdminModule;

namespace VOrganisationEditors {

namespace {

const VFormatProvider* Formats(IAdminModuleHost& host) {
    return host.GetUserContext();
}

// A value that does not parse: "Invalid entry in field." on the prefixed field, the form
// echoed; the posted errorpage as posted, else the current page.
String ReportInvalidEntry(IAdminModuleHost& host, const String& field) {
    host.SetVariable(String(u"_errorfield"), host.GetModulePrefix() + field);
    host.SetVariable(String(u"_error"), String(u"Invalid entry in field."));
    host.EchoPostedForm();
    const String* errorPage = host.GetFormValue(u"errorpage");
    return errorPage ? *errorPage : host.GetCurrentPage();
}

// Thrown out of a group's walk when a value does not parse: the field's full name.
struct InvalidEntry {
    String field;
};

enum class Entity { Department, Client, EmployeeType };

// The fields of one group, applied in order; `applying` names the field being applied.
class GroupWalk {
public:
    GroupWalk(IAdminModuleHost& host, const VFormFieldGroup& group)
        : m_host(host), m_group(group) {}

    // The field when posted, with `applying` set to it.
    const VFormField* Find(const char16_t* name) {
        const VFormField& field = m_group.FindField(String(name));
        if (!field.IsPresent())
            return nullptr;
        applying = field.GetFullName();
        return &field;
    }
    VSQLReference Reference(const VFormField& field, bool nullable = true) {
        VSQLReference value(nullable ? SQL_NULLABLE : 0);
        if (!field.GetDatum(value))
            throw InvalidEntry{field.GetFullName()};
        return value;
    }
    bool Bool(const VFormField& field) {
        uint8_t value = 0;
        if (!field.GetBool(value))
            throw InvalidEntry{field.GetFullName()};
        return value != 0;
    }
    template <class Object>
    void Information(Object& object, unsigned int count) {
        for (unsigned int n = 1; n <= count; ++n)
            if (const VFormField* field = Find((u"Info" + Vantrel::DecimalText(n)).GetText())) {
                const std::unique_ptr<VBLUserDefinedFieldValue> value =
                    object.GetUserDefinedFieldValue(n - 1).Clone();
                if (!ParseUserDefinedFieldValue(m_host.GetUserContext(), *value, field->GetValue()))
                    throw InvalidEntry{field->GetFullName()};
                object.SetUserDefinedFieldValue(n - 1, *value);
            }
    }

    String applying;

private:
    IAdminModuleHost& m_host;
    const VFormFieldGroup& m_group;
};

// Name, code, comments, disabled setting and the twelve information fields of a unit.
template <class Unit>
void ApplyUnitFields(GroupWalk& walk, Unit& unit) {
    if (const VFormField* field = walk.Find(u"Name"))
        unit.SetName(field->GetValue());
    if (const VFormField* field = walk.Find(u"Code"))
        unit.SetCode(field->GetValue());
    if (const VFormField* field = walk.Find(u"Comments"))
        unit.SetComments(field->GetValue());
    if (const VFormField* field = walk.Find(u"DisabledSetting"))
        unit.SetDisabledSetting(walk.Bool(*field));
    walk.Information(unit, 12);
}

// Makes, fills and saves the record of one group; throws InvalidEntry or the business
// object's refusal.
void SaveGroup(ISQLDatabase* database, Entity entity, const VFormFieldGroup& group,
               GroupWalk& walk) {
    VSQLReference id(SQL_NULLABLE);
    if (const VFormField* field = walk.Find(u"Id"))
        id = walk.Reference(*field);
    if (entity == Entity::Department) {
        VBLDepartment department =
            id.IsNull() ? VBLDepartment(database) : VBLDepartment(database, id);
        if (const VFormField* field = walk.Find(u"ParentId")) {
            const VSQLReference parentId = walk.Reference(*field);
            if (!parentId.IsNull()) {
                // Only a department holds a department: a client as parent would carry it,
                // with its users, into the client tree (refused as "Unit is not a Department.").
                VBLUnit unit(database, parentId);
                VBLDepartment parent(unit);
                department.SetParent(parent);
            }
        }
        ApplyUnitFields(walk, department);
        walk.applying = String();
        // Validate writes the unit with its configuration and rates.
        department.Validate();
    } else if (entity == Entity::Client) {
        VBLClient client = id.IsNull() ? VBLClient(database) : VBLClient(database, id);
        ApplyUnitFields(walk, client);
        // Setting the default rate replaces the client's whole rate history, later entries
        // included: only a rate that the form changes is set, so that a client saved as shown
        // keeps its history.
        const VFormFieldGroup rate = group.GetSubGroup(String(u"DefaultBillingRate."));
        const VFormField& currency = rate.FindField(String(u"CurrencyId"));
        const VFormField& amount = rate.FindField(String(u"Rate"));
        if (currency.IsPresent() || amount.IsPresent()) {
            const VBLMoney shown = client.GetDefaultBillingRate();
            VBLMoney money = shown;
            if (currency.IsPresent()) {
                walk.applying = currency.GetFullName();
                const VSQLReference currencyId = walk.Reference(currency, false);
                money.SetCurrency(VBLCurrency(database, currencyId));
            }
            if (amount.IsPresent()) {
                walk.applying = amount.GetFullName();
                VSQLMoney value;
                if (amount.IsBlank())
                    value = 0.0;
                else if (!amount.GetDatum(value))
                    throw InvalidEntry{amount.GetFullName()};
                money.SetAmount(value);
            }
            if (!money.CurrencyAndAmountEqual(shown))
                client.SetDefaultBillingRate(money);
        }
        const VFormField& description = rate.FindField(String(u"Description"));
        if (description.IsPresent() &&
            description.GetValue() != client.GetDefaultBillingRateDescription()) {
            walk.applying = description.GetFullName();
            client.SetDefaultBillingRateDescription(description.GetValue());
        }
        walk.applying = String();
        client.Validate();
    } else {
        VBLEmployeeType type =
            id.IsNull() ? VBLEmployeeType(database) : VBLEmployeeType(database, id);
        if (const VFormField* field = walk.Find(u"Name"))
            type.SetName(field->GetValue());
        if (const VFormField* field = walk.Find(u"Description"))
            type.SetDescription(field->GetValue());
        walk.Information(type, 12);
        walk.applying = String();
        type.Save();
    }
}

String RunGroupEditor(IAdminModuleHost& host, Entity entity) {
    const char16_t* name = entity == Entity::Department ? u"Department"
                           : entity == Entity::Client   ? u"Client"
                                                        : u"EmployeeType";
    const VFormFieldGroup root(Formats(host), host.GetForm());
    // The client editor echoes the form only when it shows it again after an error.
    if (entity != Entity::Client)
        host.EchoPostedForm();
    const String* function = host.GetFormValue(u"function");
    if (!function)
        return String();
    if (!host.CheckRequiredFields()) {
        host.EchoPostedForm();
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    }
    String errorMessage, errorField;
    if (function->CompareIgnoringCase(String(u"update")) == 0) {
        VStringArray keys;
        root.ListKeys(keys, String(name), String(u"."), String(u"0123456789"));
        ISQLDatabase* database = host.GetDatabase();
        for (unsigned int k = 0; k < keys.GetCount(); ++k) {
            const VFormFieldGroup group =
                root.GetSubGroup(String(name) + *keys.Get(k) + String(u"."));
            GroupWalk walk(host, group);
            try {
                VSQLTransaction transaction(database);
                SaveGroup(database, entity, group, walk);
                transaction.Commit();
            } catch (const InvalidEntry& invalid) {
                return ReportInvalidEntry(host, invalid.field);
            } catch (const VBLObjectSoftException& e) {
                if (!errorMessage.IsEmpty())
                    continue;
                errorMessage = e.GetCode() == VBLErrorCode::ALREADY_EXISTS
                                   ? String(u"Record already exists.")
                               : e.GetCode() == VBLErrorCode::BELOW_MINIMUM
                                   ? String(u"The rate can not be less than 0.")
                                   : String(u"Error");
                if (entity == Entity::EmployeeType)
                    errorField = u"EmployeeType.Name";
                if (!walk.applying.IsEmpty())
                    errorField = walk.applying;
            }
        }
    }
    if (errorMessage.IsEmpty())
        return SuccessPage(host);
    if (!errorField.IsEmpty())
        host.SetVariable(String(u"_errorfield"), errorField);
    host.SetVariable(String(u"_error"), errorMessage);
    const String errorPage = PostedText(host, u"errorpage");
    host.EchoPostedForm();
    return errorPage.IsEmpty() ? host.GetCurrentPage() : errorPage;
}

// A posted Id, absent or "null" meaning none; a text that does not parse gives none too.
VSQLReference PostedId(const VFormFieldGroup& fields, const String& name) {
    VSQLReference id(SQL_NULLABLE);
    const VFormField& field = fields.FindField(name);
    if (field.IsPresent() && field.GetValue().CompareIgnoringCase(String(u"null")) != 0 &&
        !field.GetDatum(id))
        id.Null();
    return id;
}

// A count or flag that parses, else nothing.
bool PostedInt(const VFormFieldGroup& fields, const String& name, int& value) {
    const VFormField& field = fields.FindField(name);
    return field.IsPresent() && field.GetInt(value);
}

bool PostedBool(const VFormFieldGroup& fields, const String& name) {
    uint8_t value = 0;
    fields.FindField(name).GetBool(value);
    return value != 0;
}

// The members of the group after the posted removals, then the posted additions.
void ChangeMembers(ISQLDatabase* database, const VFormFieldGroup& fields, const String& prefix,
                   VBLUserGroup& group) {
    for (const bool adding : {false, true}) {
        const String list = prefix + (adding ? u"addeduser" : u"removeduser");
        int count = 0;
        if (!PostedInt(fields, list + u".count", count))
            continue;
        VBLUserRefSet users = group.GetUsers();
        for (int k = 0; k < count; ++k) {
            const String field = list + Vantrel::DecimalText(k);
            if (!fields.FindField(field).IsPresent())
                continue;
            const VBLUserRef user(database, PostedId(fields, field));
            if (adding)
                users.Add(user);
            else if (!user.IsNull())
                users.Remove(static_cast<int>(user.GetId().Value()));
        }
        group.SetUsers(users);
    }
}

} // namespace

String UpdateDepartment(IAdminModuleHost& host) {
    return RunGroupEditor(host, Entity::Department);
}

String UpdateClient(IAdminModuleHost& host) {
    return RunGroupEditor(host, Entity::Client);
}

String UpdateEmployeeType(IAdminModuleHost& host) {
    return RunGroupEditor(host, Entity::EmployeeType);
}

String UserGroups(IAdminModuleHost& host) {
    const VFormFieldGroup fields(Formats(host), host.GetForm(), host.GetModulePrefix());
    const VFormField& function = fields.FindField(String(u"function"));
    if (!function.IsPresent() || function.GetValue().CompareIgnoringCase(String(u"update")) != 0)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    String messageName;
    bool savingSet = true;
    try {
        const VSQLReference setId = PostedId(fields, String(u"usergroupset.id"));
        VBLUserGroupSet set =
            setId.IsNull() ? VBLUserGroupSet(database) : VBLUserGroupSet(database, setId);
        int dirty = 0;
        if (PostedInt(fields, String(u"usergroupset.dirty"), dirty) && dirty != 0) {
            set.SetName(fields.FindField(String(u"usergroupset.name")).GetValue());
            set.SetDisabled(!PostedBool(fields, String(u"usergroupset.enabled")));
        }
        messageName = set.GetName();
        VSQLTransaction transaction(database);
        set.Save();
        set.RefuseSharedName();
        int deleted = 0;
        if (PostedInt(fields, String(u"usergroupset.deletedgroup.count"), deleted))
            for (int n = 0; n < deleted; ++n) {
                const String field = u"usergroupset.deletedgroup" + Vantrel::DecimalText(n);
                if (!fields.FindField(field).IsPresent())
                    continue;
                VBLUserGroup group(database, PostedId(fields, field));
                group.Delete();
            }
        savingSet = false;
        std::vector<String> saved;
        int groups = 0;
        if (PostedInt(fields, String(u"usergroup.count"), groups))
            for (int n = 0; n < groups; ++n) {
                const String prefix = u"usergroup" + Vantrel::DecimalText(n) + u".";
                VBLUserGroup group(set);
                const VSQLReference id = PostedId(fields, prefix + u"id");
                if (!id.IsNull())
                    group = VBLUserGroup(database, id);
                if (PostedInt(fields, prefix + u"dirty", dirty) && dirty != 0) {
                    messageName = fields.FindField(prefix + u"name").GetValue();
                    group.SetName(messageName);
                    group.SetCode(fields.FindField(prefix + u"code").GetValue());
                    group.SetDescription(fields.FindField(prefix + u"description").GetValue());
                    group.SetDisabled(!PostedBool(fields, prefix + u"enabled"));
                }
                ChangeMembers(database, fields, prefix, group);
                group.Save();
                saved.push_back(group.GetName());
            }
        // Names are checked once every group is saved, so that groups may swap names.
        for (const String& groupName : saved) {
            messageName = groupName;
            VBLUserGroup::RefuseSharedName(database, set.GetId(), groupName);
        }
        transaction.Commit();
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VException& e) {
        if (e.GetCode() == 100 || e.GetCode() == VBLErrorCode::ALREADY_EXISTS)
            host.SetVariable(String(u"_error"), u"There is already a User Group" +
                                                    String(savingSet ? u" Set" : u"") +
                                                    u" with the name '" + messageName + u"'.");
        else
            host.SetVariable(String(u"_error"), host.FailureText(e));
        return host.GetErrorPage();
    }
    return String();
}

} // namespace VOrganisationEditors
