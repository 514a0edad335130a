// The e-mail notification template page: templates posted as "EmailNotificationTemplate",
// key, "." and the field, each with its language versions under "Content", key, "."; a
// template and all its versions are saved in one transaction. Templates are only edited.
#include "business/configuration/VBLEmailNotificationTemplate.h"
#include "pages/admin/rules/VRulePages.h"
#include "pages/host/QueryProcessException.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VRulePages {

namespace {

// A posted value of the datum's type: 1300 when it does not parse, also when empty.
bool ReadValue(const VFormField& field, VSQLDatum& value) {
    if (!field.IsPresent())
        return false;
    if (field.IsBlank() || !field.GetDatum(value) || value.IsNull())
        throw QueryProcessException(1300, field.GetFullName());
    return true;
}

void SaveContent(VBLEmailNotificationTemplate& notification, const VFormFieldGroup& posted) {
    VSQLReference languageId(SQL_NULLABLE);
    ReadNullableId(posted.FindField(String(u"LanguageId")), languageId);
    VBLEmailNotificationTemplateContent content(notification, languageId);
    const VFormField& subject = posted.FindField(String(u"Subject"));
    if (subject.IsBlank())
        throw QueryProcessException(1304, subject.GetFullName());
    content.SetSubject(subject.GetValue());
    const VFormField& body = posted.FindField(String(u"Body"));
    if (body.IsPresent())
        content.SetBody(body.GetValue());
    content.Save();
}

void SaveTemplate(ISQLDatabase& database, const VFormFieldGroup& record) {
    const VFormField& idField = record.FindField(String(u"Id"));
    if (!idField.IsPresent())
        throw QueryProcessException(1301, idField.GetFullName());
    VSQLReference id;
    ReadValue(idField, id);
    VBLEmailNotificationTemplate notification(&database, id);
    // Read now, so that an Id with no template is refused before any content is written.
    notification.Load();

    bool flag = false;
    if (ReadFlag(record.FindField(String(u"Disabled")), flag))
        notification.SetDisabled(flag);
    if (ReadFlag(record.FindField(String(u"AttachOffline")), flag))
        notification.SetAttachOfflineTS(flag);
    const VFormField& replyTo = record.FindField(String(u"ReplyTo"));
    if (replyTo.IsPresent())
        notification.SetReplyTo(replyTo.GetValue());
    VSQLInt offset;
    if (ReadValue(record.FindField(String(u"Offset")), offset))
        notification.SetNotificationOffset(offset);
    VSQLTime timeOfDay(SQL_NULLABLE);
    if (ReadValue(record.FindField(String(u"TimeOfDay")), timeOfDay))
        notification.SetTimeOfDay(timeOfDay);
    notification.Save();

    VStringArray keys;
    record.ListKeys(keys, String(u"Content"), String(u"."), String(u"0123456789"));
    for (unsigned int i = 0; i < keys.GetCount(); ++i)
        SaveContent(notification, record.GetSubGroup(u"Content" + *keys.Get(i) + u"."));
}

} // namespace

String UpdateEmailNotificationTemplate(IAdminModuleHost& host) {
    const RulePage page{u"EmailNotificationTemplate", &SaveTemplate, 5, nullptr};
    return RunRulePage(host, page);
}

} // namespace VRulePages
