#include "notify/NotificationTemplateQuery.h"

#include "base/VLogger.h"
#include "notify/EmailUserIterator.h"
#include "notify/RawEmailContentAdapter.h"

using Vantrel::String;

namespace {

// The one source element of a single notice, "timesheet" with "notify" = "true", whose
// children its factory makes.
class NoticeSource : public VXmlElement {
public:
    explicit NoticeSource(std::unique_ptr<NotificationRecipientFactory> factory)
        : VXmlElement(u"timesheet", factory.get()), m_factory(std::move(factory)) {
        SetAttribute(u"notify", u"true");
    }

private:
    std::unique_ptr<NotificationRecipientFactory> m_factory;
};

} // namespace

NotificationRecipientFactory::NotificationRecipientFactory(std::shared_ptr<VXmlElement> properties,
                                                           ISQLDatabase* database, int templateId,
                                                           const VSQLDatum& userId,
                                                           bool templateAttachesTimesheet,
                                                           VLogger* log)
    : m_properties(std::move(properties)), m_database(database), m_templateId(templateId),
      m_userId(userId), m_templateAttachesTimesheet(templateAttachesTimesheet), m_log(log) {}

NotificationRecipientFactory::~NotificationRecipientFactory() = default;

VCountedPtr<VXmlIterator> NotificationRecipientFactory::GetChildIterator(const VXmlElement&) {
    if (m_templateAttachesTimesheet &&
        m_properties->GetAttribute(u"olt-requested").GetView() == u"true") {
        if (HasOfflineTimesheetRenderer())
            return VCountedPtr<VXmlIterator>(
                new EmailUserIterator(m_database, m_userId, m_templateId,
                                      m_properties->GetAttribute(u"report-period-id").ToInt(),
                                      m_properties->GetAttribute(u"file-templates-dir"),
                                      m_properties->GetAttribute(u"custom-templates-dir")));
        if (m_log)
            m_log->PrintfW(u"Notification %i: no offline timesheet is attached, this server "
                           u"cannot render one",
                           m_templateId);
    }
    return VCountedPtr<VXmlIterator>(new EmailUserIterator(m_database, m_userId, m_templateId));
}

NotificationTemplateQuery::NotificationTemplateQuery(
    std::shared_ptr<VXmlElement> properties, ISQLDatabase* database, int templateId,
    const VSQLDatum& userId, std::shared_ptr<const VNotificationVariables> variables, VLogger* log)
    : EmailTemplateQuery(std::move(properties), database, static_cast<uint32_t>(templateId)),
      m_templateId(templateId), m_userId(userId), m_variables(std::move(variables)), m_log(log) {}

NotificationTemplateQuery::~NotificationTemplateQuery() = default;

VCountedPtr<VXmlIterator> NotificationTemplateQuery::GetChildren() {
    const bool attaches = GetAttribute(u"offline-timesheet").GetView() == u"1";
    auto factory = std::make_unique<NotificationRecipientFactory>(
        GetProperties(), GetDatabase(), m_templateId, m_userId, attaches, m_log);
    return VCountedPtr<VXmlIterator>(new SingleEventEmailContentAdapter(
        VCountedPtr<VXmlIterator>(new NoticeSource(std::move(factory))), m_templateId,
        m_variables));
}
