#include "business/configuration/VBLEmailNotificationTemplate.h"

#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

namespace {

const VBLObjectDescription templateKind{u"VBLEmailNotificationTemplate", u"EmailNotifyTmplt",
                                        u"Object is null.", true};
const VBLObjectDescription contentKind{u"VBLEmailNotificationTemplateContent",
                                       u"EmailNotifyTmpltContent", u"Object is null.", true};

// The Id of the stored content of the template in the language; null when there is none.
VSQLDatum ContentId(ISQLDatabase* database, const VSQLDatum& templateId,
                    const VSQLDatum& languageId) {
    VSQLRowSet rows(database, u"EmailNotifyTmpltContent");
    rows.Select(
        WhereAnd(WhereEqual(u"TemplateId", templateId), WhereEqual(u"LanguageId", languageId)),
        nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return VSQLSequence(SQL_NULLABLE);
    return rows.GetRow(0).GetField(u"Id");
}

} // namespace

VBLEmailNotificationTemplate::VBLEmailNotificationTemplate(ISQLDatabase* database,
                                                           const VSQLDatum& id)
    : VBLObject(templateKind, database, id) {}

void VBLEmailNotificationTemplate::RememberBroadcast(ISQLDatabase* database,
                                                     const VSQLDatum& languageId,
                                                     const Vantrel::String& replyTo,
                                                     const std::optional<Vantrel::String>& subject,
                                                     const std::optional<Vantrel::String>& body) {
    VSQLRowSet templates(database, u"EmailNotifyTmplt");
    templates.Select(WhereEqual(u"NotifyTypeName", VSQLChar::VSQLCharFromValue(u"Broadcast")));
    if (templates.GetRowCount() == 0 || languageId.IsNull())
        return;
    const VSQLDatum templateId = templates.GetRow(0).GetField(u"Id");
    VSQLRowSet contents(database, u"EmailNotifyTmpltContent");
    contents.Select(
        WhereAnd(WhereEqual(u"TemplateId", templateId), WhereEqual(u"LanguageId", languageId)));
    if (contents.GetRowCount() == 0)
        return;
    VSQLTransaction transaction(database);
    templates.GetRow(0).GetField(u"ReplyTo").SetValue(replyTo.GetText());
    templates.Update();
    Row& content = contents.GetRow(0);
    content.GetField(u"Subject").SetValue(subject.value_or(Vantrel::String()).GetText());
    if (body)
        content.GetField(u"Body").SetValue(body->GetText());
    else
        content.GetField(u"Body").Null();
    contents.Update();
    transaction.Commit();
}

bool VBLEmailNotificationTemplate::IsDisabled() {
    return Field(u"Disabled").ValueBit() != 0;
}

bool VBLEmailNotificationTemplate::IsOn(ISQLDatabase* database, uint32_t id) {
    VSQLRowSet rows(database, u"EmailNotifyTmplt");
    rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(id)));
    return rows.GetRowCount() == 1 && !rows.GetRow(0).GetField(u"Disabled").ValueBit();
}

void VBLEmailNotificationTemplate::SetDisabled(bool disabled) {
    SetField(u"Disabled", VSQLBit::VSQLBitFromValue(disabled));
}

bool VBLEmailNotificationTemplate::GetAttachOfflineTS() {
    return Field(u"AttachOfflineTS").ValueBit() != 0;
}

void VBLEmailNotificationTemplate::SetAttachOfflineTS(bool attach) {
    SetField(u"AttachOfflineTS", VSQLBit::VSQLBitFromValue(attach));
}

Vantrel::String VBLEmailNotificationTemplate::GetReplyTo() {
    return Field(u"ReplyTo").Format();
}

void VBLEmailNotificationTemplate::SetReplyTo(const Vantrel::String& replyTo) {
    SetField(u"ReplyTo", VSQLVarchar::VSQLVarcharFromValue(replyTo));
}

VSQLDatum VBLEmailNotificationTemplate::GetTimeOfDay() {
    return Field(u"TimeOfDay");
}

void VBLEmailNotificationTemplate::SetTimeOfDay(const VSQLDatum& timeOfDay) {
    SetField(u"TimeOfDay", timeOfDay);
}

VSQLDatum VBLEmailNotificationTemplate::GetNotificationOffset() {
    return Field(u"NotificationOffset");
}

void VBLEmailNotificationTemplate::SetNotificationOffset(const VSQLDatum& offset) {
    SetField(u"NotificationOffset", offset);
}

VBLEmailNotificationTemplateContent::VBLEmailNotificationTemplateContent(
    const VBLEmailNotificationTemplate& notification, const VSQLDatum& languageId)
    : VBLObject(contentKind, notification.GetDatabase(),
                ContentId(notification.GetDatabase(), notification.GetId(), languageId)) {
    m_templateId = notification.GetId();
    m_languageId = languageId;
}

void VBLEmailNotificationTemplateContent::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"TemplateId").Assign(m_templateId);
    row.GetField(u"LanguageId").Assign(m_languageId);
}

Vantrel::String VBLEmailNotificationTemplateContent::GetSubject() {
    return Field(u"Subject").Format();
}

void VBLEmailNotificationTemplateContent::SetSubject(const Vantrel::String& subject) {
    SetField(u"Subject", VSQLVarchar::VSQLVarcharFromValue(subject));
}

Vantrel::String VBLEmailNotificationTemplateContent::GetBody() {
    return Field(u"Body").Format();
}

void VBLEmailNotificationTemplateContent::SetBody(const Vantrel::String& body) {
    // A browser ends every line it sends with CR LF; a body stored with lines ending in LF alone
    // keeps that ending, so that a template saved as it was keeps its row.
    const Vantrel::String stored = Field(u"Body").Format();
    unsigned int at = 0;
    const bool lineFeeds = stored.Find(u"\n", at) && !stored.Find(u"\r\n", at, 0);
    SetField(u"Body",
             VSQLText::VSQLTextFromValue(lineFeeds ? body.ReplaceAll(u"\r\n", u"\n") : body));
}
