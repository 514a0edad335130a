#include "pages/admin/configuration/VInfoFields.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VException.h"
#include "base/VTsException.h"
#include "business/configuration/VBLInfoFieldStore.h"
#include "data/ISQLDatabase.h"
#include "pages/admin/configuration/VSystemConfiguration.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <cstdio>
#include <utility>
#include <vector>

using Vantrel::String;

namespace VInfoFields {

namespace {

const char16_t* const dateFormat = u"DMY:%d/%m/%Y";

using VBLInfoFieldStore::Definition;
using VBLInfoFieldStore::Entity;
using VBLInfoFieldStore::FindEntity;
using VBLInfoFieldStore::Option;

VBLInfoFieldStore::UnitRoots Roots(VSystemContext& context) {
    return {context.GetDepartmentRootId(0), context.GetClientRootId(0)};
}

// The "Invalid entry in field." answer on the module's field.
struct InvalidEntry {
    String field;
    const char16_t* message = u"Invalid entry in field.";
};

String FormatNumber(const VSQLDatum& number) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", number.ValueNumeric().Value());
    return VSystemConfiguration::TrimNumberZeros(Vantrel::Utf8ToWide(text));
}

bool ReadBool(const VFormFieldGroup& group, const char16_t* name) {
    const VFormField& field = group.FindField(String(name));
    uint8_t value = 0;
    if (!field.IsPresent() || !field.GetBool(value))
        throw InvalidEntry{String(name)};
    return value != 0;
}

// A setting of the kind: empty when not posted or empty.
String Setting(const VFormFieldGroup& group, const char16_t* name) {
    return group.FindField(String(name)).GetValue();
}

String ReadNumber(const VFormFieldGroup& group, const char16_t* name) {
    const VFormField& field = group.FindField(String(name));
    if (field.GetValue().IsEmpty())
        return String();
    VSQLNumeric number(SQL_NULLABLE);
    if (!field.GetDatum(number) || number.IsNull())
        throw InvalidEntry{String(name)};
    return FormatNumber(number);
}

// A whole number from low to high, as its decimal text.
String ReadWhole(const VFormFieldGroup& group, const char16_t* name, int low, int high) {
    const VFormField& field = group.FindField(String(name));
    if (field.GetValue().IsEmpty())
        return String();
    int value = 0;
    if (!field.GetInt(value) || value < low || value > high)
        throw InvalidEntry{String(name)};
    return Vantrel::DecimalText(value);
}

// A date in the stored date text; a date that does not parse leaves the setting empty.
String ReadDate(const VFormFieldGroup& group, const char16_t* name) {
    const VFormField& field = group.FindField(String(name));
    VSQLDate date(SQL_NULLABLE);
    if (field.GetValue().IsEmpty() || !field.GetDatum(date) || date.IsNull())
        return String();
    return date.Format(dateFormat);
}

Definition ReadDefinition(const VFormFieldGroup& group, IAdminModuleHost& host,
                          const Entity& entity, int n) {
    Definition definition;
    definition.label = Setting(group, u"info.name").Trim();
    if (definition.label.IsEmpty())
        throw InvalidEntry{String(u"info.name")};
    const String name(entity.name);
    // The label may not be another field's, of this entity or (timesheet rows, cells and
    // periods, which show side by side) of those three.
    VSystemContext* context = host.GetSystemContext();
    std::vector<String> compared = {name};
    if (name.EqualsText(u"ReportPeriod") || name.EqualsText(u"TaskTimesheet") ||
        name.EqualsText(u"TimesheetEntry"))
        compared = {String(u"ReportPeriod"), String(u"TaskTimesheet"), String(u"TimesheetEntry")};
    const int count = entity.fields == 12 ? 12 : 5;
    for (const String& other : compared)
        for (int i = 1; i <= count; ++i) {
            if (other.EqualsText(name.GetText()) && i == n)
                continue;
            const String label = context->GetSystemPreference(
                *host.GetDatabase(), (other + u".Info" + Vantrel::DecimalText(i)).GetText());
            if (!label.IsEmpty() && label.Trim().CompareIgnoringCase(definition.label) == 0)
                throw InvalidEntry{String(u"info.name"), u"Name already exists."};
        }
    definition.type = group.FindField(String(u"info.type")).GetValue();
    bool known = false;
    for (const char16_t* type : {u"Text", u"Number", u"Date", u"Drop-down"})
        if (definition.type.CompareIgnoringCase(String(type)) == 0) {
            definition.type = String(type);
            known = true;
        }
    if (!group.FindField(String(u"info.type")).IsPresent() || !known)
        throw InvalidEntry{String(u"info.type")};
    definition.enabled = ReadBool(group, u"info.enabled");
    definition.required = ReadBool(group, u"info.required");

    if (definition.type.EqualsText(u"Text")) {
        definition.maximum = ReadWhole(group, u"info.maximum", 1, 255);
        definition.defaultValue = Setting(group, u"info.defaultvalue");
        if (definition.defaultValue.GetLength() > 255)
            throw InvalidEntry{String(u"info.defaultvalue")};
    } else if (definition.type.EqualsText(u"Number")) {
        definition.minimum = ReadNumber(group, u"info.minimum");
        definition.maximum = ReadNumber(group, u"info.maximum");
        definition.defaultValue = ReadNumber(group, u"info.defaultvalue");
        definition.decimalPlaces = ReadWhole(group, u"info.decimalplaces", 0, 4);
    } else if (definition.type.EqualsText(u"Date")) {
        definition.minimum = ReadDate(group, u"info.minimum");
        definition.maximum = ReadDate(group, u"info.maximum");
        const String posted = Setting(group, u"info.defaultvalue").Trim();
        definition.defaultValue = posted.CompareIgnoringCase(String(u"$Today")) == 0
                                      ? posted
                                      : ReadDate(group, u"info.defaultvalue");
    } else {
        definition.defaultValue = Setting(group, u"info.defaultvalue").Trim();
        for (unsigned int i = 0;; ++i) {
            const VFormFieldGroup posted =
                group.GetSubGroup(u"info.option" + Vantrel::DecimalText(i) + u".");
            if (!posted.FindField(String(u"name")).IsPresent())
                break;
            Option option;
            option.label = posted.FindField(String(u"name")).GetValue().Trim();
            option.formerLabel = posted.FindField(String(u"originalname")).GetValue().Trim();
            uint8_t flags[4] = {};
            const char16_t* names[] = {u"added", u"updated", u"disabled", u"deleted"};
            if (!posted.FindField(String(u"originalname")).IsPresent())
                VAdminModule::Refuse(String(u"Invalid Option"));
            for (int f = 0; f < 4; ++f) {
                const VFormField& flag = posted.FindField(String(names[f]));
                if (!flag.IsPresent() || !flag.GetBool(flags[f]))
                    VAdminModule::Refuse(String(u"Invalid Option"));
            }
            option.updated = flags[1] != 0;
            option.disabled = flags[2] != 0;
            option.deleted = flags[3] != 0;
            // An empty row of the form is no option.
            if (option.label.IsEmpty() && option.formerLabel.IsEmpty())
                continue;
            definition.options.push_back(option);
        }
    }
    if (name.EqualsText(u"TaskTimesheet"))
        definition.position = Setting(group, u"info.position");
    if (name.EqualsText(u"TaskTimesheet") || name.EqualsText(u"TimesheetEntry"))
        definition.availableFor = Setting(group, u"info.fieldavailablefor");

    return definition;
}

String Answer(IAdminModuleHost& host, const String& field, const String& message) {
    host.SetVariable(String(u"_error"), message);
    host.SetVariable(String(u"_errorfield"), host.GetModulePrefix() + field);
    host.EchoPostedForm();
    return host.GetErrorPage();
}

// The posted name field of the option (without the module prefix); the field's name when no
// option of the form has that name.
String OptionNameField(IAdminModuleHost& host, const String& option) {
    const String prefix = host.GetModulePrefix() + u"info.option";
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const std::u16string_view name = form.GetItem(i)->GetName().GetView();
        if (name.size() > prefix.GetLength() && name.ends_with(u".name") &&
            String(name.substr(0, prefix.GetLength())).CompareIgnoringCase(prefix) == 0 &&
            form.GetItem(i)->GetValue() == option)
            return String(name.substr(host.GetModulePrefix().GetLength()));
    }
    return String(u"info.name");
}

} // namespace

String InfoConfig(IAdminModuleHost& host) {
    host.EchoFields(u".");
    const VFormFieldGroup group(host.GetUserContext(), host.GetForm(), host.GetModulePrefix());
    const VFormField& function = group.FindField(String(u"function"));
    const bool update = function.GetValue().CompareIgnoringCase(String(u"update")) == 0;
    if (!update && function.GetValue().CompareIgnoringCase(String(u"delete")) != 0)
        return String();
    const VFormField& table = group.FindField(String(u"infotable"));
    const VFormField& index = group.FindField(String(u"infoindex"));
    if (!table.IsPresent() || !index.IsPresent())
        return String();
    // The entity and field number name a table and a column: only the page's own.
    const Entity* entity = FindEntity(table.GetValue());
    int n = 0;
    if (!entity || !index.GetInt(n) || n < 1 || n > entity->fields)
        return Answer(host, String(u"infoindex"), String(u"Invalid entry in field."));
    ISQLDatabase& database = *host.GetDatabase();
    VSystemContext& context = *host.GetSystemContext();
    const VBLInfoFieldStore::UnitRoots roots = Roots(context);
    if (!update) {
        VBLInfoFieldStore::Clear(database, roots, *entity, n);
        context.ClearPreferenceCache();
        return String();
    }
    auto flag = [&](const char16_t* name, const char16_t* refusal) {
        const VFormField& field = group.FindField(String(name));
        uint8_t value = 0;
        if (field.IsPresent() && !field.GetBool(value))
            VAdminModule::Refuse(String(refusal));
        return value != 0;
    };
    const bool typeChange = flag(u"info.typechange", u"Invalid info.typechange");
    const bool availabilityChange =
        flag(u"info.fieldavailchange", u"Invalid info.fieldavailchange");
    Definition definition;
    try {
        definition = ReadDefinition(group, host, *entity, n);
    } catch (const InvalidEntry& invalid) {
        return Answer(host, invalid.field, String(invalid.message));
    }
    VBLInfoFieldStore::Replacement how;
    how.typeChanged = typeChange;
    if (availabilityChange) {
        const VFormField& before = group.FindField(String(u"info.fieldavailablebefore"));
        const VFormField& after = group.FindField(String(u"info.fieldavailablenew"));
        if (!before.IsPresent())
            VAdminModule::Refuse(String(u"info.fieldavailablebefore expected"));
        if (!after.IsPresent())
            VAdminModule::Refuse(String(u"info.fieldavailablenew expected"));
        how.availability = std::make_pair(before.GetValue(), after.GetValue());
    }
    const auto inUse = VBLInfoFieldStore::Replace(database, roots, *entity, n, definition, how);
    context.ClearPreferenceCache();
    // An option still in use is the administrator's to clear first: refused on its line.
    if (inUse)
        return Answer(host, OptionNameField(host, *inUse),
                      u"Cannot delete drop-down option " + *inUse);
    return String();
}

} // namespace VInfoFields
