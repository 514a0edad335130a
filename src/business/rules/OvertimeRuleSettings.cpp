/*
 * Keeps an overtime rule's settings as pairs of name and text, turning typed values into text on
 * the way in and back on the way out. The typed setters go through SetDatum and the typed getters
 * through GetDatum, where the type of the datum passed in decides how the text is read. The store
 * loads a rule's rows into a new map and saves a map as the rule's complete set of settings.
 */
#include "business/rules/OvertimeRuleSettings.h"

#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

bool OvertimeRuleSettingMap::GetString(const Vantrel::String& name, Vantrel::String& value) {
    const Vantrel::String* stored = FindValue(name);
    // A missing name clears the value, whereas the typed getters leave theirs untouched; a setting
    // stored empty also gives an empty value but returns true.
    value = stored != nullptr ? *stored : Vantrel::String();
    return stored != nullptr;
}

bool OvertimeRuleSettingMap::Contains(const Vantrel::String& name) {
    return FindValue(name) != nullptr;
}

bool OvertimeRuleSettingMap::GetDatum(const Vantrel::String& name, VSQLDatum& datum) {
    const Vantrel::String* stored = FindValue(name);
    if (stored == nullptr)
        return false;
    // Empty text is read by the datum's type. The text test comes before the nullable one, so a
    // nullable text datum gets an empty string, not null; the open date types return to their
    // bounds.
    if (!stored->IsEmpty()) {
        datum.FromText(stored->GetText());
    } else if (IsTextDatumType(datum.GetType())) {
        datum.SetValue(u"");
    } else if (datum.GetType() == TYPE_DATE_MIN) {
        datum.SetValue(VSQLDatum::MinDate().ValueDate());
    } else if (datum.GetType() == TYPE_DATE_MAX) {
        datum.SetValue(VSQLDatum::MaxDate().ValueDate());
    } else if (datum.IsNullable()) {
        datum.Null();
    } else {
        datum.FromText(u"");
    }
    return true;
}

bool OvertimeRuleSettingMap::GetBool(const Vantrel::String& name, bool& value) {
    // Nullable, so that a setting stored empty becomes null and reads as false while still being
    // reported as found.
    VSQLBit bit(SQL_NULLABLE);
    if (!GetDatum(name, bit))
        return false;
    value = !bit.IsNull() && bit.ValueBit() == 1;
    return true;
}

bool OvertimeRuleSettingMap::GetDouble(const Vantrel::String& name, double& value) {
    VSQLNumeric number;
    if (!GetDatum(name, number))
        return false;
    value = number.IsNull() ? 0 : number.ValueNumeric().Value();
    return true;
}

bool OvertimeRuleSettingMap::GetInt(const Vantrel::String& name, int& value) {
    VSQLInt number;
    if (!GetDatum(name, number))
        return false;
    value = number.IsNull() ? 0 : number.ValueInt();
    return true;
}

void OvertimeRuleSettingMap::SetString(const Vantrel::String& name, const Vantrel::String& value) {
    Insert(name, value);
}

void OvertimeRuleSettingMap::SetDatum(const Vantrel::String& name, const VSQLDatum& datum) {
    SetString(name, datum.ToString());
}

void OvertimeRuleSettingMap::SetBool(const Vantrel::String& name, bool value) {
    SetDatum(name, VSQLBit::VSQLBitFromValue(value));
}

void OvertimeRuleSettingMap::SetDouble(const Vantrel::String& name, double value) {
    SetDatum(name, VSQLNumeric::VSQLNumericFromValue(sql_numeric(value)));
}

void OvertimeRuleSettingMap::SetInt(const Vantrel::String& name, int value) {
    SetDatum(name, VSQLInt::VSQLIntFromValue(value));
}

std::unique_ptr<OvertimeRuleSettingMap> OvertimeRuleSettingStore::Load(const VSQLDatum& ruleId) {
    auto map = std::make_unique<OvertimeRuleSettingMap>();
    VSQLRowSet rows(m_database, u"OvertimeRuleSettings");
    rows.Select(WhereEqual(u"OvertimeRuleId", ruleId));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDatum& value = row.GetField(u"SettingValue");
        // A null SettingValue enters the map as an empty string, so Contains still finds its name.
        map->Insert(row.GetField(u"Name").ValueString(),
                    value.IsNull() ? Vantrel::String() : value.ValueString());
    }
    return map;
}

void OvertimeRuleSettingStore::Save(const VSQLDatum& ruleId, OvertimeRuleSettingMap& map) {
    VSQLRowSet rows(m_database, u"OvertimeRuleSettings");
    VBLTransaction transaction(m_database);
    // Deleting the rule's rows first makes names dropped from the map disappear; an empty map
    // leaves the rule with no settings.
    m_database->DeleteWhere(u"OvertimeRuleSettings", WhereEqual(u"OvertimeRuleId", ruleId));
    for (VStringPair* pair = map.First(); pair != nullptr; pair = map.Next()) {
        Row& row = *rows.AddRow();
        row.GetField(u"OvertimeRuleId").Assign(ruleId);
        row.GetField(u"Name").Assign(VSQLChar::VSQLCharFromValue(pair->name));
        row.GetField(u"SettingValue").Assign(VSQLText::VSQLTextFromValue(pair->value));
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    transaction.Commit();
}
