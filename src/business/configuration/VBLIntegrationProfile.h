// What connects outside applications to the system besides their registration:
// - VBLIntegrationProfile: a named set of settings of one application, of one user or of
//   none (tables IntegrationProfile and IntegrationProfileSettings);
// - VBLObjectKeyMapping: the key of a record here and the key of the same record in an
//   outside application (table ObjectKeyMapping).
#pragma once

#include "base/VStringPairSet.h"
#include "business/base/VBLObject.h"
#include "business/people/VBLUserRef.h"

#include <utility>
#include <vector>

class VBLIntegrationProfile : public VBLObject {
public:
    // A new profile of the application, of no user.
    VBLIntegrationProfile(ISQLDatabase* database, const Vantrel::String& applicationName);
    // A new profile of the application, of the user.
    VBLIntegrationProfile(ISQLDatabase* database, const VBLUserRef& user,
                          const Vantrel::String& applicationName);
    // A stored profile, loaded on first use.
    VBLIntegrationProfile(ISQLDatabase* database, const VSQLDatum& id);
    VBLIntegrationProfile(const VBLIntegrationProfile& other);
    VBLIntegrationProfile& operator=(const VBLIntegrationProfile& other);

    // 600 "VBLIntegrationProfile::LoadIntegrationProfile - Record does not exist." for a gone
    // profile.
    void LoadIntegrationProfile() { Load(); }
    Vantrel::String GetApplicationName();
    Vantrel::String GetName();
    void SetName(const Vantrel::String& name);
    Vantrel::String GetDescription();
    void SetDescription(const Vantrel::String& description);
    bool IsDisabled();
    void SetDisabled(bool disabled);
    bool HasUser();
    // The profile's user (a null Id: none).
    VBLUserRef GetUser();

    // Records a setting to write at the next save; a later value of the same name replaces an
    // earlier one, and the empty text removes the setting.
    void SetSetting(const Vantrel::String& name, const Vantrel::String& value);
    // The stored settings with the recorded ones over them.
    void GetSettings(VStringPairSet& settings);

    // Writes the profile's row when it changed; another profile of the same application and
    // user (or of no user) with the same name is 601
    // "VBLIntegrationProfile::SaveIntegrationProfile - Record already exists.".
    void SaveIntegrationProfile() { VBLObject::Save(); }
    // The row, then the recorded settings, in one action.
    void Save();
    // Deletes the profile's row (its settings go with it) and makes the object new.
    using VBLObject::Delete;

    std::function<void()> CaptureState() override;

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void PrepareInsert(Row& row) override;

private:
    void LoadSettings();
    void SaveSettings();
    std::vector<std::pair<Vantrel::String, Vantrel::String>> PendingPairs() const;

    VBLUserRef m_user;
    Vantrel::String m_applicationName;
    bool m_settingsLoaded = false;
    VStringPairSet m_storedSettings;
    VStringPairSet m_pendingSettings;
};

class VBLObjectKeyMapping {
public:
    VBLObjectKeyMapping(ISQLDatabase* database, const Vantrel::String& applicationName,
                        const Vantrel::String& applicationKey, const Vantrel::String& objectType,
                        const Vantrel::String& zvnObjectKey,
                        const Vantrel::String& applicationObjectKey);
    virtual ~VBLObjectKeyMapping();

    const Vantrel::String& GetApplicationKey() const { return m_applicationKey; }
    const Vantrel::String& GetObjectType() const { return m_objectType; }
    const Vantrel::String& GetZVNObjectKey() const { return m_zvnObjectKey; }
    const Vantrel::String& GetApplicationObjectKey() const { return m_applicationObjectKey; }

    // Stores the mapping; an identical stored one is 601 "VBLObjectKeyMapping::Save - Record
    // already exists.".
    void Save();
    // Deletes the stored mapping with the same five values.
    void Delete();

private:
    void FillRow(Row& row) const;

    ISQLDatabase* m_database;
    Vantrel::String m_applicationName;
    Vantrel::String m_applicationKey;
    Vantrel::String m_objectType;
    Vantrel::String m_zvnObjectKey;
    Vantrel::String m_applicationObjectKey;
};
