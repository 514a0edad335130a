#include "notify/VNotificationService.h"

#include "base/VTsException.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "email/VMimeMessage.h"
#include "notify/ComposeNotificationMessage.h"
#include "notify/EmailMessageIterator.h"
#include "notify/NotificationTemplateQuery.h"
#include "notify/TemplateContentReader.h"
#include "notify/VEmailService.h"

using Vantrel::String;

namespace {

constexpr int missingEmailService = 555;

} // namespace

VNotificationSource::VNotificationSource(ISQLDatabase* database, int templateId,
                                         const VSQLDatum& userId,
                                         std::shared_ptr<const VNotificationVariables> variables,
                                         std::shared_ptr<VXmlElement> properties, VLogger* log)
    : m_database(database), m_templateId(templateId), m_userId(userId),
      m_variables(std::move(variables)), m_properties(std::move(properties)), m_log(log) {}

VNotificationSource::~VNotificationSource() = default;

VCountedPtr<VXmlIterator> VNotificationSource::CreateNode() {
    return VCountedPtr<VXmlIterator>(new NotificationTemplateQuery(
        m_properties, m_database, m_templateId, m_userId, m_variables, m_log));
}

VCountedPtr<VXmlIterator> VNotificationSource::GetChildIterator(const VXmlElement&) {
    return CreateNode();
}

VNotificationService::VNotificationService(const String& fileTemplatesFolder,
                                           const String& customTemplatesFolder, VLogger* log)
    : m_fileTemplatesFolder(fileTemplatesFolder), m_customTemplatesFolder(customTemplatesFolder),
      m_log(log) {}

VNotificationService::~VNotificationService() = default;

String VNotificationService::SenderOf(ISQLDatabase& database) {
    String address;
    database.GetContext()->GetSystemPreference(address, u"POP3.EmailAddress");
    return String(u"Orvane <") + address + u">";
}

int VNotificationService::SendWithService(VEmailService* service, ISQLDatabase& database,
                                          int templateId, const VSQLDatum& userId,
                                          const VStringPairSet* textVariables,
                                          const VStringPairSet* htmlVariables) {
    m_service = service;
    return SendTemplate(database, templateId, userId, textVariables, htmlVariables);
}

int VNotificationService::SendTemplate(ISQLDatabase& database, int templateId,
                                       const VSQLDatum& userId, const VStringPairSet* textVariables,
                                       const VStringPairSet* htmlVariables) {
    if (!m_service)
        throw VTsHardException(missingEmailService, u"Missing email service");
    auto variables = std::make_shared<const VNotificationVariables>(textVariables, htmlVariables);

    // A notice of a timesheet period may carry the offline timesheet of the period.
    auto properties = std::make_shared<VXmlElement>(u"properties");
    const String period = variables->plain.Contains(String(u"$RPID"))
                              ? variables->plain.GetValue(String(u"$RPID"))
                              : String();
    if (!period.IsEmpty()) {
        properties->SetAttribute(u"olt-requested", u"true");
        properties->SetAttribute(u"report-period-id", period.GetText());
        properties->SetAttribute(u"file-templates-dir", m_fileTemplatesFolder.GetText());
        properties->SetAttribute(u"custom-templates-dir", m_customTemplatesFolder.GetText());
    } else {
        properties->SetAttribute(u"olt-requested", u"false");
    }
    properties->Next();

    VNotificationSource source(&database, templateId, userId, variables, properties, m_log);
    VXmlElement root(u"notifications", &source);
    root.SetAttribute(u"zvn-email", SenderOf(database).GetText());

    String charset;
    database.GetContext()->GetSystemPreference(charset, u"Charset");
    TemplateContentReader reader(&database);
    EmailMessageIterator emails(root, reader);
    while (emails.Next()) {
        VMimeMessagePtr message = NewMimeMessage();
        ComposeNotificationMessage(*message, Vantrel::WideToAnsi(charset), emails);
        m_service->Send(message);
    }
    return 1;
}
