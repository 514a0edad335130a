/*
 * Keeps a theme's settings in memory as name and value pairs beside the row that VBLObject
 * manages. Loading the row also reads the settings, and saving it deletes and reinserts them all.
 * The methods that touch settings therefore load first, so that a save does not drop stored
 * settings that were never read.
 */
#include "business/configuration/VBLTheme.h"

#include "business/base/VBLStringPairs.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

const VBLObjectDescription kind{u"VBLTheme", u"Themes", u"Object is null.", true};

} // namespace

VBLTheme::VBLTheme(ISQLDatabase* database) : VBLObject(kind, database) {
    // Marks the new theme as changed, so that it is stored even if nothing is set on it.
    MarkDirty();
}

VBLTheme::VBLTheme(ISQLDatabase* database, const VSQLDatum& id) : VBLObject(kind, database, id) {}

VBLTheme::VBLTheme(const VBLTheme& other) : VBLObject(other) {
    CopyStringPairs(m_settings, other.m_settings);
}

VBLTheme& VBLTheme::operator=(const VBLTheme& other) {
    // Without this test, assigning a theme to itself would empty m_settings before copying from
    // it.
    if (this != &other) {
        VBLObject::operator=(other);
        m_settings.DeleteAll();
        CopyStringPairs(m_settings, other.m_settings);
    }
    return *this;
}

void VBLTheme::ReadRow(const Row&) {
    if (IsNull())
        return;
    VSQLRowSet rows(GetDatabase(), u"ThemeSettings");
    rows.Select(WhereEqual(u"ThemeId", GetId()));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        m_settings.Set(row.GetField(u"SettingName").Format(),
                       row.GetField(u"SettingValue").Format());
    }
}

void VBLTheme::SaveParts() {
    // Deleting first also removes settings the theme no longer holds and keeps the insert from
    // doubling the others.
    GetDatabase()->DeleteWhere(u"ThemeSettings", WhereEqual(u"ThemeId", GetId()));
    VSQLRowSet rows(GetDatabase(), u"ThemeSettings");
    // First and Next keep their position in the set itself, so the loop must not start another
    // walk over m_settings.
    for (VStringPair* pair = m_settings.First(); pair; pair = m_settings.Next()) {
        Row& row = *rows.AddRow();
        row.GetField(u"ThemeId").Assign(GetId());
        row.GetField(u"SettingName").SetValue(pair->name);
        row.GetField(u"SettingValue").SetValue(pair->value);
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
}

Vantrel::String VBLTheme::GetName() {
    return Field(u"Name").Format();
}

void VBLTheme::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

Vantrel::String VBLTheme::GetSetting(const Vantrel::String& name) {
    Load();
    const Vantrel::String* value = m_settings.FindValue(name);
    return value ? *value : Vantrel::String();
}

void VBLTheme::SetSetting(const Vantrel::String& name, const Vantrel::String& value) {
    // Loaded before the change: a later load would put the stored value back over the new one.
    Load();
    m_settings.Set(name, value);
    // The settings are not fields of the theme's row, so the change has to be marked here by hand.
    MarkDirty();
}

void VBLTheme::GetSettings(VStringPairSet& settings) {
    Load();
    settings.DeleteAll();
    CopyStringPairs(settings, m_settings);
}
