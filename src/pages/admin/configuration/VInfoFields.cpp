#include "pages/admin/configuration/VInfoFields.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VException.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "pages/admin/configuration/VSystemConfiguration.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormFieldGroup.h"

#include <cstdio>
#include <utility>
#include <vector>

using Vantrel::String;

namespace VInfoFields {

namespace {

const char16_t* const dateFormat = u"DMY:%d/%m/%Y";

struct Entity {
    const char16_t* name;
    const char16_t* table;
    int fields;
    // Departments and clients are units under their own root.
    enum Root { None, Departments, Clients } root;
};

// The entities of the page: their names come from the request, so only these are used.
const Entity entities[] = {
    {u"User", u"UserInfo", 5, Entity::None},
    {u"Department", u"Unit", 12, Entity::Departments},
    {u"Client", u"Unit", 12, Entity::Clients},
    {u"EmployeeType", u"EmployeeType", 5, Entity::None},
    {u"ReportPeriod", u"ReportPeriod", 5, Entity::None},
    {u"TaskTimesheet", u"TaskTimesheet", 5, Entity::None},
    {u"TimesheetEntry", u"TimesheetEntry", 5, Entity::None},
    {u"ExpenseEntry", u"ExpenseEntry", 5, Entity::None},
    {u"Task", u"Task", 10, Entity::None},
    {u"TimeOffTimesheet", u"TimeOffTimesheet", 5, Entity::None},
    {u"TimeOffEntry", u"TimeOffEntry", 5, Entity::None},
};

const Entity* FindEntity(const String& name) {
    for (const Entity& entity : entities)
        if (name.CompareIgnoringCase(String(entity.name)) == 0)
            return &entity;
    return nullptr;
}

// Time-off rows and cells keep their values under the definitions of task rows and cells.
String DefinitionEntity(const Entity& entity) {
    if (String(entity.name).EqualsText(u"TimeOffTimesheet"))
        return String(u"TaskTimesheet");
    if (String(entity.name).EqualsText(u"TimeOffEntry"))
        return String(u"TimesheetEntry");
    return String(entity.name);
}

// The rows of the entity's table that the condition picks, under the entity's root.
VSQLQuery InEntity(VSystemContext& context, const Entity& entity, const VSQLQuery& condition) {
    if (entity.root == Entity::None)
        return condition;
    const VSQLDatum root = entity.root == Entity::Departments ? context.GetDepartmentRootId(0)
                                                              : context.GetClientRootId(0);
    VSQLReference rootId(SQL_NULLABLE);
    if (!root.IsNull())
        rootId.SetValue(root.Value());
    return WhereAnd(WhereEqual(u"RootId", rootId), condition);
}

// Sets the field to the value (null: no value) in every row whose field matches.
void RewriteValues(ISQLDatabase& database, VSystemContext& context, const Entity& entity,
                   const String& column, const VSQLQuery& match, const String* value) {
    VSQLRowSet rows(&database, entity.table);
    rows.Select(InEntity(context, entity, match));
    if (rows.GetRowCount() == 0)
        return;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        VSQLDatum& field = rows.GetRow(i).GetField(column.GetText());
        if (value)
            field.SetValue(*value);
        else
            field.Null();
    }
    rows.Update();
}

void DeleteInfoFieldPreferences(ISQLDatabase& database, const String& entity, int n) {
    VSQLTransaction transaction(&database);
    const String field = entity + u".info" + Vantrel::DecimalText(n);
    database.DeleteWhere(
        u"SystemPreferences",
        WhereOr(WhereOr(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(entity + u".enableinfo" +
                                                                        Vantrel::DecimalText(n))),
                        WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(field))),
                WhereLike(u"Name", VSQLChar::VSQLCharFromValue(field + u".%"))));
    transaction.Commit();
}

struct Option {
    String label;
    String formerLabel;
    bool updated = false;
    bool disabled = false;
    bool deleted = false;
};

struct Definition {
    String label;
    String type;
    bool enabled = false;
    bool required = false;
    String availableFor;
    String minimum;
    String maximum;
    String decimalPlaces;
    String defaultValue;
    String position;
    std::vector<Option> options;
};

void SaveInfoFieldDefinition(ISQLDatabase& database, VSystemContext& context, const Entity& entity,
                             int n, const Definition& definition) {
    const String key = String(entity.name) + u".info" + Vantrel::DecimalText(n);
    std::vector<std::pair<String, String>> rows = {
        {key, definition.label},
        {key + u".type", definition.type},
        {String(entity.name) + u".enableinfo" + Vantrel::DecimalText(n),
         String(definition.enabled ? u"1" : u"0")},
        {key + u".required", String(definition.required ? u"1" : u"0")},
    };
    const std::pair<const char16_t*, const String*> settings[] = {
        {u".minimum", &definition.minimum},
        {u".maximum", &definition.maximum},
        {u".defaultvalue", &definition.defaultValue},
        {u".decimalplaces", &definition.decimalPlaces},
        {u".position", &definition.position},
        {u".fieldavailablefor", &definition.availableFor},
    };
    for (const auto& [suffix, value] : settings)
        if (!value->IsEmpty())
            rows.emplace_back(key + suffix, *value);

    VSQLTransaction transaction(&database);
    const String column = u"Info" + Vantrel::DecimalText(n);
    int kept = 0;
    for (const Option& option : definition.options) {
        const VSQLQuery former =
            WhereEqual(column, VSQLText::VSQLTextFromValue(option.formerLabel));
        if (option.deleted) {
            VSQLRowSet values(&database, entity.table);
            const VSQLQuery used = InEntity(context, entity, former);
            if (values.Count(&used) > 0)
                VAdminModule::Refuse(u"Cannot delete drop-down option " + option.formerLabel);
            continue;
        }
        if (option.updated)
            RewriteValues(database, context, entity, column, former, &option.label);
        const String optionKey =
            key + u".option" + (kept == 0 ? String() : Vantrel::DecimalText(kept));
        rows.emplace_back(optionKey, option.label);
        if (option.disabled)
            rows.emplace_back(optionKey + u".disabled", String(u"1"));
        ++kept;
    }
    VSQLRowSet preferences(&database, u"SystemPreferences");
    for (const auto& [name, value] : rows) {
        Row* row = preferences.AddRow();
        row->GetField(u"Name").SetValue(name);
        row->GetField(u"PreferenceValue").SetValue(value);
    }
    preferences.Insert();
    transaction.Commit();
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

} // namespace

int FieldCount(const String& entity) {
    const Entity* found = FindEntity(entity);
    return found ? found->fields : 0;
}

void ClearInfoField(ISQLDatabase& database, VSystemContext& context, const String& name, int n) {
    const Entity* entity = FindEntity(name);
    if (!entity || n < 1 || n > entity->fields)
        return;
    VSQLTransaction transaction(&database);
    DeleteInfoFieldPreferences(database, DefinitionEntity(*entity), n);
    const String column = u"Info" + Vantrel::DecimalText(n);
    RewriteValues(database, context, *entity, column, WhereIsNotNull(column), nullptr);
    transaction.Commit();
}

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
    if (!update) {
        ClearInfoField(database, context, table.GetValue(), n);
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
    const String name(entity->name);
    VSQLTransaction transaction(&database);
    if (typeChange)
        ClearInfoField(database, context, name, n);
    else
        DeleteInfoFieldPreferences(database, DefinitionEntity(*entity), n);
    context.ClearPreferenceCache();
    if (availabilityChange) {
        const VFormField& before = group.FindField(String(u"info.fieldavailablebefore"));
        const VFormField& after = group.FindField(String(u"info.fieldavailablenew"));
        if (!before.IsPresent())
            VAdminModule::Refuse(String(u"info.fieldavailablebefore expected"));
        if (!after.IsPresent())
            VAdminModule::Refuse(String(u"info.fieldavailablenew expected"));
        const String was = before.GetValue();
        const String now = after.GetValue();
        if (was.CompareIgnoringCase(now) != 0 &&
            (was.EqualsText(u"Both") || !now.EqualsText(u"Both"))) {
            if (now.EqualsText(u"Time Off"))
                ClearInfoField(database, context, name, n);
            else if (name.EqualsText(u"TaskTimesheet"))
                ClearInfoField(database, context, String(u"TimeOffTimesheet"), n);
            else if (name.EqualsText(u"TimesheetEntry"))
                ClearInfoField(database, context, String(u"TimeOffEntry"), n);
            context.ClearPreferenceCache();
        }
    }
    SaveInfoFieldDefinition(database, context, *entity, n, definition);
    context.ClearPreferenceCache();
    if (name.EqualsText(u"ExpenseEntry")) {
        const String key = u"ExpenseColumn.Info" + Vantrel::DecimalText(n);
        database.DeleteWhere(u"SystemPreferences",
                             WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(key)));
        VSQLRowSet preferences(&database, u"SystemPreferences");
        Row* row = preferences.AddRow();
        row->GetField(u"Name").SetValue(key);
        row->GetField(u"PreferenceValue").SetValue(u"1");
        preferences.Insert();
        context.ClearPreferenceCache();
    }
    transaction.Commit();
    return String();
}

} // namespace VInfoFields
