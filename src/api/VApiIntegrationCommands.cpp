// The commands through which an integration application keeps its own data here: the key
// mappings between its keys and the system's, and its profiles (named settings, of the
// application or of one user). Each works on the data of the application that the session's
// HelloAction named, and the commands that change data need the session user's
// "IntegrationSetup".
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "base/VStringPairSet.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLIntegrationProfile.h"
#include "business/people/VBLUser.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

#include <set>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

constexpr const char16_t* setupPermission = u"IntegrationSetup";

using ApiText::Named;

void WriteObjectKeyMapping(VXmlOutput& output, const VBLObjectKeyMapping& mapping) {
    output.StartElement(u"ObjectKeyMapping");
    output.OpenChildren();
    output.StartElement(u"ApplicationKey", mapping.GetApplicationKey().GetText());
    output.StartElement(u"ObjectType", mapping.GetObjectType().GetText());
    output.StartElement(u"ZVNObjectKey", mapping.GetZVNObjectKey().GetText());
    output.StartElement(u"ApplicationObjectKey", mapping.GetApplicationObjectKey().GetText());
    output.EndElement();
}

VSQLQuery OfApplication(const String& applicationName, const VSQLQuery& search) {
    const VSQLQuery application =
        WhereBound(WhereEqual(u"ApplicationName", VSQLChar::VSQLCharFromValue(applicationName)));
    return search.IsEmpty() ? application : WhereAnd(search, application);
}

// The first value of each setting name in the command: a later one of the same name is left.
void ReadIntegrationProfileSetting(VXmlCallbackDocument& document, VBLIntegrationProfile& profile,
                                   std::set<std::u16string>& named) {
    const String name = ReadSubText(document, u"Name", false);
    String value;
    document.ResetChild();
    if (document.FindChildElement(u"Value"))
        value = document.GetChildText();
    if (named.insert(std::u16string(name.ToLower().GetView())).second)
        profile.SetSetting(name, value);
}

// Name, Description, Enabled and the settings among the command's children, in order.
void ApplyProfileChildren(VXmlCallbackDocument& command, VBLIntegrationProfile& profile,
                          bool nameToo) {
    std::set<std::u16string> named;
    command.ResetCurrent();
    while (command.FindNextElement(nullptr)) {
        const String tag = command.GetName();
        if (nameToo && Named(tag, u"Name")) {
            profile.SetName(command.GetText());
        } else if (Named(tag, u"Description")) {
            profile.SetDescription(command.GetText());
        } else if (Named(tag, u"Enabled")) {
            VSQLBit enabled(SQL_NULLABLE);
            ReadElementValue(command, enabled, true, true);
            if (!enabled.IsNull())
                profile.SetDisabled(enabled.ValueBit() == 0);
        } else if (Named(tag, u"IntegrationProfileSettingMod")) {
            ReadIntegrationProfileSetting(command, profile, named);
        }
    }
}

void SaveProfile(VBLIntegrationProfile& profile) {
    try {
        profile.Save();
    } catch (const VBLObjectException& e) {
        TranslateObjectException(e);
        throw;
    }
}

} // namespace

// --- Object key mappings ---

VBLObjectKeyMapping VApiHandler::ReadObjectKeyMapping(VXmlCallbackDocument& command) {
    command.EnterElement();
    const String application = GetSessionApplicationName();
    HasPermission(String(setupPermission), true);
    // The four keys, each required and not empty, in any order.
    const String applicationKey = ReadChildText(command, u"ApplicationKey", false);
    const String objectType = ReadChildText(command, u"ObjectType", false);
    const String zvnObjectKey = ReadChildText(command, u"ZVNObjectKey", false);
    const String applicationObjectKey = ReadChildText(command, u"ApplicationObjectKey", false);
    return VBLObjectKeyMapping(m_request.database, application, applicationKey, objectType,
                               zvnObjectKey, applicationObjectKey);
}

void VApiHandler::ObjectKeyMappingAdd(VXmlCallbackDocument& command) {
    VBLObjectKeyMapping mapping = ReadObjectKeyMapping(command);
    try {
        mapping.Save();
    } catch (const VBLObjectException& e) {
        TranslateObjectException(e);
        throw;
    }
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteObjectKeyMapping(*m_output, mapping);
}

void VApiHandler::ObjectKeyMappingDel(VXmlCallbackDocument& command) {
    VBLObjectKeyMapping mapping = ReadObjectKeyMapping(command);
    try {
        mapping.Delete();
    } catch (const VException& e) {
        TranslateObjectException(e);
        // Reported by its number alone.
        throw Vantrel::Exception(e.GetCode());
    }
    WriteCommandResult(VApiStatus());
}

void VApiHandler::ObjectKeyMappingQuery(VXmlCallbackDocument& command) {
    IsDetailedInformation(command);
    const String application = GetSessionApplicationName();
    command.EnterElement();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return;
    }
    VSearchFieldMap fields;
    for (const char16_t* tag :
         {u"ApplicationKey", u"ObjectType", u"ZVNObjectKey", u"ApplicationObjectKey"})
        fields.Add(tag, TYPE_CHAR, nullptr, tag);
    VSQLQuery search;
    BuildSearchCondition(search, GetContextRef(), command, fields, String(u"and"));
    VSQLRowSet rows(m_request.database, u"XMLAPI_ObjectKeyMapping");
    rows.Select(OfApplication(application, search));
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        WriteObjectKeyMapping(*m_output,
                              VBLObjectKeyMapping(m_request.database, application,
                                                  row.GetField(u"ApplicationKey").Format(),
                                                  row.GetField(u"ObjectType").Format(),
                                                  row.GetField(u"ZVNObjectKey").Format(),
                                                  row.GetField(u"ApplicationObjectKey").Format()));
    }
}

// --- Integration profiles ---

void VApiHandler::WriteIntegrationProfile(VBLIntegrationProfile& profile, bool detailed) {
    VXmlOutput& output = *m_output;
    output.StartElement(u"IntegrationProfile");
    output.OpenChildren();
    if (!profile.IsNull())
        output.WriteElement(u"Id", profile.GetId());
    if (detailed) {
        output.StartElement(u"Name", profile.GetName().GetText());
        output.StartElement(u"Description", profile.GetDescription().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!profile.IsDisabled()));
        if (profile.HasUser())
            output.WriteElement(u"UserId", profile.GetUser().GetId());
        VStringPairSet settings;
        profile.GetSettings(settings);
        for (VStringPair* pair = settings.First(); pair != nullptr; pair = settings.Next()) {
            output.StartElement(u"IntegrationProfileSetting");
            output.OpenChildren();
            output.StartElement(u"Name", pair->name.GetText());
            output.StartElement(u"Value", pair->value.GetText());
            output.EndElement();
        }
    }
    output.EndElement();
}

void VApiHandler::IntegrationProfileAdd(VXmlCallbackDocument& command) {
    command.EnterElement();
    const String application = GetSessionApplicationName();
    HasPermission(String(setupPermission), true);
    VSQLDatum user = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    command.ResetCurrent();
    if (command.FindNextElement(u"UserRef")) {
        ReadUserRef(GetContextRef(), user, command, true);
        // The user must exist.
        if (!user.IsNull())
            VBLUser(m_request.database, user).Load();
    }
    VBLIntegrationProfile profile =
        user.IsNull() ? VBLIntegrationProfile(m_request.database, application)
                      : VBLIntegrationProfile(m_request.database,
                                              VBLUserRef(m_request.database, user), application);
    profile.SetName(ReadChildText(command, u"Name", false));
    ApplyProfileChildren(command, profile, false);
    SaveProfile(profile);
    RecordAssignedId(profile.GetId());
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteIntegrationProfile(profile, true);
}

VBLIntegrationProfile VApiHandler::LoadApplicationProfile(VXmlCallbackDocument& command) {
    command.EnterElement();
    const String application = GetSessionApplicationName();
    HasPermission(String(setupPermission), true);
    RequireChildElement(command, u"IntegrationProfileRef");
    VSQLDatum id;
    ReadIntegrationProfileRef(GetContextRef(), id, command, false);
    VBLIntegrationProfile profile(m_request.database, id);
    try {
        profile.LoadIntegrationProfile();
    } catch (const VBLObjectException& e) {
        TranslateObjectException(e);
        throw;
    }
    // Another application's profiles are not this one's to change.
    if (profile.GetApplicationName().CompareIgnoringCase(application) != 0)
        ThrowTagError(API_OTHER_APPLICATION, String(u"IntegrationProfileRef"));
    return profile;
}

void VApiHandler::IntegrationProfileMod(VXmlCallbackDocument& command) {
    VBLIntegrationProfile profile = LoadApplicationProfile(command);
    ApplyProfileChildren(command, profile, true);
    SaveProfile(profile);
    RecordAssignedId(profile.GetId());
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteIntegrationProfile(profile, true);
}

void VApiHandler::IntegrationProfileDel(VXmlCallbackDocument& command) {
    VBLIntegrationProfile profile = LoadApplicationProfile(command);
    try {
        profile.Delete();
    } catch (const VException& e) {
        TranslateObjectException(e);
        // Reported by its number alone.
        throw Vantrel::Exception(e.GetCode());
    }
    WriteCommandResult(VApiStatus());
}

void VApiHandler::IntegrationProfileQuery(VXmlCallbackDocument& command) {
    const bool detailed = IsDetailedInformation(command);
    const String application = GetSessionApplicationName();
    command.EnterElement();
    if (command.FindNextElement(u"DefaultInformation")) {
        VBLIntegrationProfile profile(m_request.database, application);
        WriteCommandResult(VApiStatus());
        m_output->OpenChildren();
        WriteIntegrationProfile(profile, true);
        return;
    }
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return;
    }
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    VSQLQuery search;
    BuildSearchCondition(search, GetContextRef(), command, fields, String(u"and"));
    VSQLRowSet rows(m_request.database, u"XMLAPI_IntegrationProfile");
    rows.Select(OfApplication(application, search));
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        VBLIntegrationProfile profile(m_request.database, rows.GetRow(i).GetField(u"Id"));
        WriteIntegrationProfile(profile, detailed);
    }
}
