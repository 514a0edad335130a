// The one road from a notification template to a company database's outgoing mail. A service
// is made for each use (one notice, or one hourly run) with the server's two template folders;
// SendTemplate composes the e-mails of one template for one user (and the substitutes who take
// them), in each recipient's language, heeding the recipient's switch, and hands each message
// to the current e-mail service.
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"
#include "base/VXmlIterator.h"
#include "data/VSQLDatum.h"
#include "notify/VVariableListAdapter.h"

#include <memory>

class IDatabaseContext;
class ISQLDatabase;
class VEmailService;
class VLogger;

// The settings of one notification template, as its reminder reads them. Outputs that the row
// does not give keep the values the caller put in.
struct NotificationTemplateSettings {
    int enabled = 1; // 0 when the row is missing or disabled
    int offset = 0;  // days added to today for the due-date bound
    Vantrel::String senderAddress;
    Vantrel::String replyTo;
    int hour = 0; // the hour of the time of day; 0 without one
    VSQLDatum lastProcessed;
    int attachOfflineSheet = 0;
};

// The children factory of the root of one notice: the NotificationTemplateQuery of its
// template, user and variables.
class VNotificationSource : public VXmlIteratorOwner {
public:
    // The database and the log (null: none) outlive the source.
    VNotificationSource(ISQLDatabase* database, int templateId, const VSQLDatum& userId,
                        std::shared_ptr<const VNotificationVariables> variables,
                        std::shared_ptr<VXmlElement> properties, VLogger* log);
    virtual ~VNotificationSource();

    virtual VCountedPtr<VXmlIterator> CreateNode();
    VCountedPtr<VXmlIterator> GetChildIterator(const VXmlElement& element) override;

private:
    ISQLDatabase* m_database;
    int m_templateId;
    VSQLDatum m_userId;
    std::shared_ptr<const VNotificationVariables> m_variables;
    std::shared_ptr<VXmlElement> m_properties;
    VLogger* m_log;
};

class VNotificationService {
public:
    // The log (null: none; not owned) hears what a notice leaves out.
    VNotificationService(const Vantrel::String& fileTemplatesFolder,
                         const Vantrel::String& customTemplatesFolder, VLogger* log = nullptr);
    VNotificationService(const VNotificationService&) = delete;
    VNotificationService& operator=(const VNotificationService&) = delete;
    virtual ~VNotificationService();

    // Makes the e-mail service (not owned) current, where it stays, and sends the template.
    virtual int SendWithService(VEmailService* service, ISQLDatabase& database, int templateId,
                                const VSQLDatum& userId, const VStringPairSet* textVariables,
                                const VStringPairSet* htmlVariables);
    // The e-mails of the template for the user, each handed to the current e-mail service; a
    // null set counts as an empty one. Always 1. Without a current service VTsHardException
    // 555 "Missing email service"; errors of the database or of the composition pass on, and
    // the messages handed on before stay handed on.
    virtual int SendTemplate(ISQLDatabase& database, int templateId, const VSQLDatum& userId,
                             const VStringPairSet* textVariables,
                             const VStringPairSet* htmlVariables);

    // The hourly work of the database: the template e-mails due in the hour (0 to 23), then the
    // reminder batch with the e-mail service (not owned) current. A template that fails is
    // logged and the next one still runs.
    virtual void Run(VEmailService* service, ISQLDatabase& database, int hour);

    // The reminders of the enabled templates in the batch order, then the stamp of the
    // templates of the hour. The service is the one the reminders send through.
    void RunReminderBatch(IDatabaseContext* context, ISQLDatabase& database,
                          VNotificationService& service, int hour);

    // The settings of the template; a missing row reads as not enabled.
    static void ReadTemplateSettings(ISQLDatabase& database, int templateId,
                                     NotificationTemplateSettings& settings);

    // The sender of the company's notices: "Orvane <" + POP3.EmailAddress + ">".
    static Vantrel::String SenderOf(ISQLDatabase& database);

private:
    std::shared_ptr<VXmlElement> TemplateFolders() const;
    // Hands every e-mail of the root to the service.
    void SendAll(VXmlIterator& root, ISQLDatabase& database, VEmailService& service);
    void LogFailure(const char16_t* what, int templateId, const Vantrel::String& message);

    Vantrel::String m_fileTemplatesFolder;
    Vantrel::String m_customTemplatesFolder;
    VLogger* m_log;
    VEmailService* m_service = nullptr;
};
