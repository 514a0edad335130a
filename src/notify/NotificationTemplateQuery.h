// The template of one notice as the root of its e-mails: the EmailNotifyTmplt row of the
// template id, whatever its time of day, whose recipients are the notice's user and the
// substitutes who take it, each with the two variable sets of the notice's caller.
//
// NotificationRecipientFactory makes those recipients: with the offline timesheet when the
// notice asks for one ("olt-requested" of the properties) and the template attaches it.
#pragma once

#include "base/VXmlIterator.h"
#include "data/VSQLDatum.h"
#include "notify/EmailTemplateQuery.h"
#include "notify/VVariableListAdapter.h"

#include <memory>

class VLogger;

class NotificationRecipientFactory : public VXmlIteratorOwner {
public:
    // The database and the log (null: none) outlive the factory.
    NotificationRecipientFactory(std::shared_ptr<VXmlElement> properties, ISQLDatabase* database,
                                 int templateId, const VSQLDatum& userId,
                                 bool templateAttachesTimesheet, VLogger* log);
    virtual ~NotificationRecipientFactory();

    VCountedPtr<VXmlIterator> GetChildIterator(const VXmlElement& element) override;

private:
    std::shared_ptr<VXmlElement> m_properties;
    ISQLDatabase* m_database;
    int m_templateId;
    VSQLDatum m_userId;
    bool m_templateAttachesTimesheet;
    VLogger* m_log;
};

class NotificationTemplateQuery : public EmailTemplateQuery {
public:
    // The database and the log (null: none) outlive the query.
    NotificationTemplateQuery(std::shared_ptr<VXmlElement> properties, ISQLDatabase* database,
                              int templateId, const VSQLDatum& userId,
                              std::shared_ptr<const VNotificationVariables> variables,
                              VLogger* log);
    ~NotificationTemplateQuery() override;

    // The recipients of the current template row, as a single notice's e-mail contents.
    VCountedPtr<VXmlIterator> GetChildren() override;

private:
    int m_templateId;
    VSQLDatum m_userId;
    std::shared_ptr<const VNotificationVariables> m_variables;
    VLogger* m_log;
};
