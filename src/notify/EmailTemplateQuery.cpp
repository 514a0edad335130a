#include "notify/EmailTemplateQuery.h"

#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "notify/RawEmailContentAdapter.h"
#include "notify/StuckApprovalsService.h"

using Vantrel::String;

namespace {

// Every row at once.
constexpr int allRows = -1;

VSQLQuery TemplateOfId(uint32_t templateId) {
    return WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(templateId));
}

bool IsSet(const VSQLDatum& value) {
    return !value.IsNull() && value.ValueBit() != 0;
}

} // namespace

EmailTemplateQuery::EmailTemplateQuery(std::shared_ptr<VXmlElement> properties,
                                       ISQLDatabase* database, int hour)
    : VXmlQuery(u"template", database, u"EmailNotifyTmplt", nullptr, allRows),
      m_properties(std::move(properties)) {
    MapTemplateAttributes();
    SetService(std::make_shared<Service>(database, m_properties, hour, true));
}

EmailTemplateQuery::EmailTemplateQuery(std::shared_ptr<VXmlElement> properties,
                                       ISQLDatabase* database, uint32_t templateId)
    : VXmlQuery(u"template", database, u"EmailNotifyTmplt",
                std::make_unique<VSQLQuery>(TemplateOfId(templateId)).get(), allRows),
      m_properties(std::move(properties)) {
    MapTemplateAttributes();
    SetService(std::make_shared<Service>(database, m_properties, 0, false));
}

EmailTemplateQuery::~EmailTemplateQuery() = default;

void EmailTemplateQuery::MapTemplateAttributes() {
    MapAttribute(u"templateid", u"id");
    MapAttribute(u"enabled", u"disabled");
    MapAttribute(u"notification-offset", u"NotificationOffset");
    MapAttribute(u"offline-timesheet", u"AttachOfflineTS");
    MapAttribute(u"reply-to", u"ReplyTo");
}

// --- The service ---

EmailTemplateQuery::Service::Service(ISQLDatabase* database,
                                     std::shared_ptr<VXmlElement> properties, int hour,
                                     bool hourFilter)
    : m_actions(std::make_unique<EmailNotificationActions>(database)), m_database(database),
      m_properties(std::move(properties)), m_hour(hour), m_hourFilter(hourFilter) {}

EmailTemplateQuery::Service::~Service() = default;

bool EmailTemplateQuery::Service::Accept(VXmlQuery&, Row& row, VVariableList&) {
    if (!m_hourFilter)
        return true;
    const VSQLDatum& timeOfDay = row.GetField(u"TimeOfDay");
    if (timeOfDay.IsNull())
        return m_hour == 0;
    return timeOfDay.ValueTime().hour == m_hour;
}

void EmailTemplateQuery::Service::FormatValue(String& out, int, const String& name,
                                              const VSQLDatum& value) {
    if (name.CompareIgnoringCase(String(u"enabled")) == 0)
        out = String(IsSet(value) ? u"false" : u"true");
    else if (name.CompareIgnoringCase(String(u"offline-timesheet")) == 0)
        out = String(IsSet(value) ? u"1" : u"0");
    else
        out = value.IsNull() ? String() : value.ToString();
}

VCountedPtr<VXmlIterator> EmailTemplateQuery::Service::CreateChildren(VXmlQuery&, Row& row) {
    // Only the stuck-approval templates (28 timesheets, 29 expense sheets) find their own
    // recipients here, through their notice queries; every other template is sent as single
    // notices by the code that knows its recipients, and has no children.
    const int templateId = static_cast<int>(row.GetField(u"Id").Value());
    VCountedPtr<VXmlIterator> notices =
        CreateStuckApprovalNotices(*m_actions, m_database, templateId);
    if (!notices.Get())
        return {};
    return VCountedPtr<VXmlIterator>(new RawEmailContentAdapter(*m_actions, notices, templateId));
}
