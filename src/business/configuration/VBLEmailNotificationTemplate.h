// The settings of an e-mail notification (table EmailNotifyTmplt, one row per notification
// kind, never inserted here) and its subject and body per language (EmailNotifyTmpltContent),
// edited by the administration pages; the notification batch reads the same tables.
#pragma once

#include "business/base/VBLObject.h"

#include <optional>

class VBLEmailNotificationTemplate : public VBLObject {
public:
    VBLEmailNotificationTemplate(ISQLDatabase* database, const VSQLDatum& id);
    VBLEmailNotificationTemplate(const VBLEmailNotificationTemplate&) = default;
    VBLEmailNotificationTemplate& operator=(const VBLEmailNotificationTemplate&) = default;

    // Keeps the texts of a broadcast as posted in the Broadcast template of the language, so
    // that the page offers them again: its reply-to address, and the subject and body of its
    // stored content in that language (nothing when either is not stored). One transaction.
    static void RememberBroadcast(ISQLDatabase* database, const VSQLDatum& languageId,
                                  const Vantrel::String& replyTo,
                                  const std::optional<Vantrel::String>& subject,
                                  const std::optional<Vantrel::String>& body);

    bool IsDisabled();
    void SetDisabled(bool disabled);
    // The notification of the Id is stored and not disabled.
    static bool IsOn(ISQLDatabase* database, uint32_t id);
    // Whether the offline timesheet goes with the mail.
    bool GetAttachOfflineTS();
    void SetAttachOfflineTS(bool attach);
    Vantrel::String GetReplyTo();
    void SetReplyTo(const Vantrel::String& replyTo);
    // A TIME datum, null when the notification has no time of day.
    VSQLDatum GetTimeOfDay();
    void SetTimeOfDay(const VSQLDatum& timeOfDay);
    VSQLDatum GetNotificationOffset();
    void SetNotificationOffset(const VSQLDatum& offset);
};

class VBLEmailNotificationTemplateContent : public VBLObject {
public:
    // The template's content in the language; one not stored yet is made by its first save.
    VBLEmailNotificationTemplateContent(const VBLEmailNotificationTemplate& notification,
                                        const VSQLDatum& languageId);
    VBLEmailNotificationTemplateContent(const VBLEmailNotificationTemplateContent&) = default;
    VBLEmailNotificationTemplateContent&
    operator=(const VBLEmailNotificationTemplateContent&) = default;

    // Empty until set.
    Vantrel::String GetSubject();
    void SetSubject(const Vantrel::String& subject);
    Vantrel::String GetBody();
    void SetBody(const Vantrel::String& body);

protected:
    void SetDefaults(Row& row) override;

private:
    VSQLReference m_templateId;
    VSQLReference m_languageId;
};
