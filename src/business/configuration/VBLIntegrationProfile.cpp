#include "business/configuration/VBLIntegrationProfile.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLStringPairs.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"

namespace {

const VBLObjectDescription profileKind{u"VBLIntegrationProfile",  u"IntegrationProfile",
                                       u"Object is null.",        true,
                                       u"LoadIntegrationProfile", u"SaveIntegrationProfile"};

VSQLChar CharOf(const Vantrel::String& text) {
    return VSQLChar::VSQLCharFromValue(text);
}

} // namespace

// --- VBLIntegrationProfile ---

VBLIntegrationProfile::VBLIntegrationProfile(ISQLDatabase* database,
                                             const Vantrel::String& applicationName)
    : VBLObject(profileKind, database), m_user(database, VSQLReference(SQL_NULLABLE)),
      m_applicationName(applicationName) {}

VBLIntegrationProfile::VBLIntegrationProfile(ISQLDatabase* database, const VBLUserRef& user,
                                             const Vantrel::String& applicationName)
    : VBLObject(profileKind, database), m_user(user), m_applicationName(applicationName) {}

VBLIntegrationProfile::VBLIntegrationProfile(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(profileKind, database, id), m_user(database, VSQLReference(SQL_NULLABLE)) {}

VBLIntegrationProfile::VBLIntegrationProfile(const VBLIntegrationProfile& other)
    : VBLObject(other), m_user(other.m_user), m_applicationName(other.m_applicationName),
      m_settingsLoaded(other.m_settingsLoaded) {
    CopyStringPairs(m_storedSettings, other.m_storedSettings);
    CopyStringPairs(m_pendingSettings, other.m_pendingSettings);
}

VBLIntegrationProfile& VBLIntegrationProfile::operator=(const VBLIntegrationProfile& other) {
    if (this == &other)
        return *this;
    VBLObject::operator=(other);
    m_user = other.m_user;
    m_applicationName = other.m_applicationName;
    m_settingsLoaded = other.m_settingsLoaded;
    m_storedSettings.DeleteAll();
    m_pendingSettings.DeleteAll();
    CopyStringPairs(m_storedSettings, other.m_storedSettings);
    CopyStringPairs(m_pendingSettings, other.m_pendingSettings);
    return *this;
}

void VBLIntegrationProfile::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"ApplicationName").SetValue(m_applicationName);
    if (m_user.IsNull())
        row.GetField(u"UserId") = VSQLReference(SQL_NULLABLE);
    else
        row.GetField(u"UserId").Assign(m_user.GetId());
}

void VBLIntegrationProfile::ReadRow(const Row& row) {
    m_user = VBLUserRef(GetDatabase(), row.GetField(u"UserId"));
    m_applicationName = row.GetField(u"ApplicationName").Format();
}

void VBLIntegrationProfile::WriteRow(Row& row) {
    if (!IsDirty())
        return;
    // Another profile of the same application, user and name makes this one a duplicate.
    VSQLQuery same = WhereAnd(WhereEqual(u"ApplicationName", CharOf(m_applicationName)),
                              WhereEqual(u"Name", CharOf(row.GetField(u"Name").Format())));
    same = WhereAnd(same, m_user.IsNull() ? WhereIsNull(u"UserId")
                                          : WhereEqual(u"UserId", m_user.GetId()));
    if (!IsNull())
        same = WhereAnd(same, WhereNotEqual(u"Id", GetId()));
    VSQLRowSet others(GetDatabase(), u"IntegrationProfile");
    if (others.Count(&same) > 0)
        Fail(VBLErrorCode::ALREADY_EXISTS, u"SaveIntegrationProfile", u"Record already exists.");
}

void VBLIntegrationProfile::PrepareInsert(Row& row) {
    row.GetField(u"ApplicationName").SetValue(m_applicationName);
}

Vantrel::String VBLIntegrationProfile::GetApplicationName() {
    Load();
    return m_applicationName;
}

Vantrel::String VBLIntegrationProfile::GetName() {
    return Field(u"Name").Format();
}

void VBLIntegrationProfile::SetName(const Vantrel::String& name) {
    SetField(u"Name", CharOf(name));
}

Vantrel::String VBLIntegrationProfile::GetDescription() {
    return Field(u"Description").Format();
}

void VBLIntegrationProfile::SetDescription(const Vantrel::String& description) {
    SetField(u"Description", CharOf(description));
}

bool VBLIntegrationProfile::IsDisabled() {
    return Field(u"Disabled").ValueBit() != 0;
}

void VBLIntegrationProfile::SetDisabled(bool disabled) {
    SetField(u"Disabled", VSQLBit::VSQLBitFromValue(disabled));
}

bool VBLIntegrationProfile::HasUser() {
    Load();
    return !m_user.IsNull();
}

VBLUserRef VBLIntegrationProfile::GetUser() {
    Load();
    return m_user;
}

void VBLIntegrationProfile::SetSetting(const Vantrel::String& name, const Vantrel::String& value) {
    m_pendingSettings.Set(name, value);
}

void VBLIntegrationProfile::LoadSettings() {
    if (m_settingsLoaded)
        return;
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), u"IntegrationProfileSettings");
        rows.Select(WhereEqual(u"IntegrationProfileId", GetId()));
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            m_storedSettings.Insert(row.GetField(u"Name").Format(),
                                    row.GetField(u"SettingValue").Format());
        }
    }
    m_settingsLoaded = true;
}

void VBLIntegrationProfile::GetSettings(VStringPairSet& settings) {
    LoadSettings();
    settings.DeleteAll();
    CopyStringPairs(settings, m_storedSettings);
    for (VStringPair* pair = m_pendingSettings.First(); pair; pair = m_pendingSettings.Next()) {
        if (pair->value.IsEmpty())
            settings.Delete(pair->name);
        else
            settings.Set(pair->name, pair->value);
    }
}

void VBLIntegrationProfile::SaveSettings() {
    if (m_pendingSettings.First() == nullptr)
        return;
    LoadSettings();
    VSQLRowSet added(GetDatabase(), u"IntegrationProfileSettings");
    for (VStringPair* pair = m_pendingSettings.First(); pair; pair = m_pendingSettings.Next()) {
        GetDatabase()->DeleteWhere(u"IntegrationProfileSettings",
                                   WhereAnd(WhereEqual(u"IntegrationProfileId", GetId()),
                                            WhereEqual(u"Name", CharOf(pair->name))));
        if (pair->value.IsEmpty())
            continue;
        Row& row = *added.AddRow();
        row.GetField(u"IntegrationProfileId").Assign(GetId());
        row.GetField(u"Name").SetValue(pair->name);
        row.GetField(u"SettingValue").SetValue(pair->value);
    }
    if (added.GetRowCount() > 0)
        added.Insert();
    for (VStringPair* pair = m_pendingSettings.First(); pair; pair = m_pendingSettings.Next()) {
        if (pair->value.IsEmpty())
            m_storedSettings.Delete(pair->name);
        else
            m_storedSettings.Set(pair->name, pair->value);
    }
    m_pendingSettings.DeleteAll();
}

void VBLIntegrationProfile::Save() {
    RunBusinessAction(GetDatabase(), [this] {
        VBLTransaction::Record(*this);
        VBLObject::Save();
        SaveSettings();
    });
}

std::vector<std::pair<Vantrel::String, Vantrel::String>>
VBLIntegrationProfile::PendingPairs() const {
    std::vector<std::pair<Vantrel::String, Vantrel::String>> pairs;
    auto& pending = const_cast<VStringPairSet&>(m_pendingSettings);
    for (VStringPair* pair = pending.First(); pair; pair = pending.Next())
        pairs.emplace_back(pair->name, pair->value);
    return pairs;
}

std::function<void()> VBLIntegrationProfile::CaptureState() {
    // The recorded settings and what is known of the stored ones come back with the object,
    // so a failed save can be tried again.
    return [this, base = VBLObject::CaptureState(), pending = PendingPairs(),
            loaded = m_settingsLoaded] {
        base();
        m_pendingSettings.DeleteAll();
        for (const auto& [name, value] : pending)
            m_pendingSettings.Set(name, value);
        if (!loaded) {
            m_storedSettings.DeleteAll();
            m_settingsLoaded = false;
        }
    };
}

// --- VBLObjectKeyMapping ---

VBLObjectKeyMapping::VBLObjectKeyMapping(ISQLDatabase* database,
                                         const Vantrel::String& applicationName,
                                         const Vantrel::String& applicationKey,
                                         const Vantrel::String& objectType,
                                         const Vantrel::String& zvnObjectKey,
                                         const Vantrel::String& applicationObjectKey)
    : m_database(database), m_applicationName(applicationName), m_applicationKey(applicationKey),
      m_objectType(objectType), m_zvnObjectKey(zvnObjectKey),
      m_applicationObjectKey(applicationObjectKey) {}

VBLObjectKeyMapping::~VBLObjectKeyMapping() = default;

void VBLObjectKeyMapping::FillRow(Row& row) const {
    row.GetField(u"ApplicationName").SetValue(m_applicationName);
    row.GetField(u"ApplicationKey").SetValue(m_applicationKey);
    row.GetField(u"ObjectType").SetValue(m_objectType);
    row.GetField(u"ZVNObjectKey").SetValue(m_zvnObjectKey);
    row.GetField(u"ApplicationObjectKey").SetValue(m_applicationObjectKey);
}

void VBLObjectKeyMapping::Save() {
    RunBusinessAction(m_database, [this] {
        VSQLRowSet rows(m_database, u"ObjectKeyMapping");
        FillRow(*rows.AddRow());
        try {
            rows.Insert();
        } catch (const Vantrel::Database::VDSSoftException& e) {
            if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
                throw;
            ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLObjectKeyMapping", u"Save",
                        u"Record already exists.");
        }
    });
}

void VBLObjectKeyMapping::Delete() {
    RunBusinessAction(m_database, [this] {
        VSQLRowSet rows(m_database, u"ObjectKeyMapping");
        FillRow(*rows.AddRow());
        rows.Delete();
    });
}
