#include "notify/EmailRootElement.h"

#include "notify/EmailTemplateQuery.h"
#include "notify/VNotificationService.h"

EmailRootElement::EmailRootElement(ISQLDatabase* database, int hour,
                                   std::shared_ptr<VXmlElement> properties)
    : VXmlElement(u"email"), m_database(database), m_hour(hour),
      m_properties(std::move(properties)) {
    SetAttribute(u"zvn-email", VNotificationService::SenderOf(*database).GetText());
}

EmailRootElement::EmailRootElement(ISQLDatabase* database, uint32_t templateId,
                                   std::shared_ptr<VXmlElement> properties)
    : VXmlElement(u"email"), m_database(database), m_templateId(templateId),
      m_properties(std::move(properties)) {
    SetAttribute(u"zvn-email", VNotificationService::SenderOf(*database).GetText());
}

EmailRootElement::~EmailRootElement() = default;

VCountedPtr<VXmlIterator> EmailRootElement::GetChildren() {
    GetName();
    if (m_templateId)
        return VCountedPtr<VXmlIterator>(
            new EmailTemplateQuery(m_properties, m_database, *m_templateId));
    return VCountedPtr<VXmlIterator>(new EmailTemplateQuery(m_properties, m_database, m_hour));
}
