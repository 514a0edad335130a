#include "business/configuration/VBLInfoFieldStore.h"

#include "base/TextUtil.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <utility>

using Vantrel::String;

namespace VBLInfoFieldStore {

namespace {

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

// The rows of the entity's table that the condition picks, under the entity's root.
VSQLQuery InEntity(const UnitRoots& roots, const Entity& entity, const VSQLQuery& condition) {
    if (entity.root == Entity::None)
        return condition;
    const VSQLDatum& root = entity.root == Entity::Departments ? roots.departments : roots.clients;
    VSQLReference rootId(SQL_NULLABLE);
    if (!root.IsNull())
        rootId.SetValue(root.Value());
    return WhereAnd(WhereEqual(u"RootId", rootId), condition);
}

// Sets the field to the value (null: no value) in every row whose field matches.
void RewriteValues(ISQLDatabase& database, const UnitRoots& roots, const Entity& entity,
                   const String& column, const VSQLQuery& match, const String* value) {
    VSQLRowSet rows(&database, entity.table);
    rows.Select(InEntity(roots, entity, match));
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

void AddPreferences(ISQLDatabase& database, const std::vector<std::pair<String, String>>& rows) {
    VSQLRowSet preferences(&database, u"SystemPreferences");
    for (const auto& [name, value] : rows) {
        Row* row = preferences.AddRow();
        row->GetField(u"Name").SetValue(name);
        row->GetField(u"PreferenceValue").SetValue(value);
    }
    preferences.Insert();
}

} // namespace

const Entity* FindEntity(const String& name) {
    for (const Entity& entity : entities)
        if (name.CompareIgnoringCase(String(entity.name)) == 0)
            return &entity;
    return nullptr;
}

String DefinitionEntity(const Entity& entity) {
    if (String(entity.name).EqualsText(u"TimeOffTimesheet"))
        return String(u"TaskTimesheet");
    if (String(entity.name).EqualsText(u"TimeOffEntry"))
        return String(u"TimesheetEntry");
    return String(entity.name);
}

void DeletePreferences(ISQLDatabase& database, const String& entity, int n) {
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

void Clear(ISQLDatabase& database, const UnitRoots& roots, const Entity& entity, int n) {
    if (n < 1 || n > entity.fields)
        return;
    VSQLTransaction transaction(&database);
    DeletePreferences(database, DefinitionEntity(entity), n);
    const String column = u"Info" + Vantrel::DecimalText(n);
    RewriteValues(database, roots, entity, column, WhereIsNotNull(column), nullptr);
    transaction.Commit();
}

std::optional<String> SaveDefinition(ISQLDatabase& database, const UnitRoots& roots,
                                     const Entity& entity, int n, const Definition& definition) {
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
            const VSQLQuery used = InEntity(roots, entity, former);
            if (values.Count(&used) > 0)
                return option.formerLabel; // rolled back
            continue;
        }
        // An option shown again under its own label changes no value.
        if (option.updated && !option.label.Equals(option.formerLabel))
            RewriteValues(database, roots, entity, column, former, &option.label);
        const String optionKey =
            key + u".option" + (kept == 0 ? String() : Vantrel::DecimalText(kept));
        rows.emplace_back(optionKey, option.label);
        if (option.disabled)
            rows.emplace_back(optionKey + u".disabled", String(u"1"));
        ++kept;
    }
    AddPreferences(database, rows);
    transaction.Commit();
    return std::nullopt;
}

void ShowExpenseColumn(ISQLDatabase& database, int n) {
    const String key = u"ExpenseColumn.Info" + Vantrel::DecimalText(n);
    VSQLTransaction transaction(&database);
    database.DeleteWhere(u"SystemPreferences",
                         WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(key)));
    AddPreferences(database, {{key, String(u"1")}});
    transaction.Commit();
}

std::optional<String> Replace(ISQLDatabase& database, const UnitRoots& roots, const Entity& entity,
                              int n, const Definition& definition, const Replacement& how) {
    VSQLTransaction transaction(&database);
    if (how.typeChanged)
        Clear(database, roots, entity, n);
    else
        DeletePreferences(database, DefinitionEntity(entity), n);
    if (how.availability) {
        const auto& [was, now] = *how.availability;
        const String name(entity.name);
        if (was.CompareIgnoringCase(now) != 0 &&
            (was.EqualsText(u"Both") || !now.EqualsText(u"Both"))) {
            if (now.EqualsText(u"Time Off"))
                Clear(database, roots, entity, n);
            else if (name.EqualsText(u"TaskTimesheet"))
                Clear(database, roots, *FindEntity(u"TimeOffTimesheet"), n);
            else if (name.EqualsText(u"TimesheetEntry"))
                Clear(database, roots, *FindEntity(u"TimeOffEntry"), n);
        }
    }
    if (auto inUse = SaveDefinition(database, roots, entity, n, definition))
        return inUse; // rolled back
    if (String(entity.name).EqualsText(u"ExpenseEntry"))
        ShowExpenseColumn(database, n);
    transaction.Commit();
    return std::nullopt;
}

} // namespace VBLInfoFieldStore
