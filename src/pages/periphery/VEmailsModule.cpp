#include "pages/periphery/VEmailsModule.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "business/configuration/VBLEmailNotificationTemplate.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "notify/VBroadcast.h"
#include "notify/VNotificationTypes.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"

#include <cstdlib>
#include <optional>

using Vantrel::String;

namespace VEmailsModule {

namespace {

// Mail to many people, and other users' switches, are the user administrators'.
constexpr const char16_t* administrationAction = u"AdminMenu";
// The highest type number whose switch the settings form may carry.
constexpr int lastSwitchType = 30;

std::optional<String> Starred(IAdminModuleHost& host, const char16_t* name) {
    const String* value = GetStarredFormValue(host, String(name));
    return value ? std::optional<String>(*value) : std::nullopt;
}

String StarredText(IAdminModuleHost& host, const char16_t* name) {
    return Starred(host, name).value_or(String());
}

// "Orvane" <the mailbox address of the system preferences>.
String Sender(ISQLDatabase& database) {
    String address;
    database.GetContext()->GetSystemPreference(address, u"POP3.EmailAddress");
    return u"\"Orvane\" <" + address + u">";
}

void TriggerMailer(IAdminModuleHost& host, int count) {
    if (count == 0)
        return;
    if (VSystemContext* context = host.GetSystemContext())
        context->TriggerOutgoingMail();
}

String RunBroadcast(IAdminModuleHost& host) {
    if (!VAdminModule::MayRun(host, administrationAction))
        return VAdminModule::Deny(host);
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());
    ISQLDatabase& database = *host.GetDatabase();

    VBroadcast::Message message;
    message.from = Sender(database);
    message.replyTo = StarredText(host, u"Broadcast.ReplyTo");
    if (!message.replyTo.IsEmpty()) {
        const String error = VFormValidation::CheckEmailAddress(&message.replyTo);
        if (!error.IsEmpty())
            return VAdminModule::FailWithFieldError(host, String(u"Broadcast.ReplyTo"), error);
    }
    const std::optional<String> subject = Starred(host, u"Broadcast.Subject");
    const std::optional<String> body = Starred(host, u"Broadcast.Body");
    const String unitText = StarredText(host, u"Broadcast.UnitId");
    const String subunitsText = StarredText(host, u"Broadcast.Subunits");

    VBLEmailNotificationTemplate::RememberBroadcast(
        &database, host.GetUserContext()->GetLanguageId(), message.replyTo, subject, body);

    String url;
    database.GetContext()->GetSystemPreference(url, u"OrvaneURL");
    message.subject = subject.value_or(String()).ReplaceAll(u"$URL", url.GetText());
    if (body) {
        message.plainBody = body->ReplaceAll(u"$URL", url.GetText());
        const String html = u"<html>\n" + body->ReplaceAll(u"\n", u"<br>\n") + u"\n</html>";
        const String link = u"<a href=\"" + url + u"\">" + url + u"</a>";
        message.htmlBody = html.ReplaceAll(u"$URL", link.GetText());
    }

    int count = 0;
    if (unitText.CompareIgnoringCase(String(u"all")) == 0) {
        VBroadcast::BroadcastToUnit(database, std::nullopt, false, count, message);
    } else {
        VSQLDatum key = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        if (!unitText.Trim().IsEmpty())
            key.FromText(unitText.Trim().GetText());
        VSQLDatum subunits = VSQLDatum::VSQLDatumOfType(TYPE_BIT | SQL_NULLABLE);
        if (!subunitsText.Trim().IsEmpty())
            subunits.FromText(subunitsText.Trim().GetText());
        const bool followSubunits = !subunits.IsNull() && subunits.Value() != 0;
        const String groupType = StarredText(host, u"Broadcast.GroupType");
        if (groupType.IsEmpty())
            VBroadcast::BroadcastToUnit(database, key, followSubunits, count, message);
        else
            VBroadcast::BroadcastToGroup(database, key, groupType, count, message);
    }
    TriggerMailer(host, count);
    host.SetVariable(String(u"Broadcast.Count"), String(count, 10));
    return String();
}

String RunRemindFromDataObject(IAdminModuleHost& host) {
    if (!VAdminModule::MayRun(host, administrationAction))
        return VAdminModule::Deny(host);
    ISQLDatabase& database = *host.GetDatabase();
    VBroadcast::Message message;
    message.from = Sender(database);
    message.replyTo = StarredText(host, u"ReplyTo");
    message.subject = StarredText(host, u"Subject");
    message.plainBody = Starred(host, u"Body");
    int count = 0;
    VBroadcast::RemindFromDataObject(database, *host.GetUserContext(),
                                     StarredText(host, u"DO_table"), StarredText(host, u"where"),
                                     StarredText(host, u"emailAddressField"), count, message);
    TriggerMailer(host, count);
    host.SetVariable(String(u"remindfromDO.Count"), String(count, 10));
    return String();
}

// The bit of one switch: true switches the type off; a type without a key is left alone.
void SaveNotifySetting(IAdminModuleHost& host, uint32_t userId, int type) {
    const String key = VNotificationTypes::GetNotifySettingName(type);
    if (key.IsEmpty())
        return;
    const String text = StarredText(host, key.GetText());
    bool off = false;
    if (!text.IsEmpty()) {
        VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_BIT | SQL_NULLABLE);
        bit.FromText(text.GetText());
        off = !bit.IsNull() && bit.Value() != 0;
    }
    VNotificationTypes::SetNotificationEnabled(*host.GetDatabase(), userId, type, !off);
}

String RunEditNotifySettings(IAdminModuleHost& host) {
    const String text = StarredText(host, u"Notify.UserId");
    const Vantrel::NarrowString digits = Vantrel::WideToAnsi(text);
    const unsigned long userId = text.IsEmpty() ? 0 : std::strtoul(digits.GetText(), nullptr, 10);
    if (userId == 0 || text.GetView().front() < u'0' || text.GetView().front() > u'9')
        throw VTsRequestException(555, u"Notify.UserId not known");
    VUserContext* session = host.GetUserContext();
    const bool own = session && session->GetUserId() == userId;
    if (!own && !VAdminModule::MayRun(host, administrationAction))
        return VAdminModule::Deny(host);
    VSQLTransaction transaction(host.GetDatabase());
    for (int type = 1; type <= lastSwitchType; ++type)
        SaveNotifySetting(host, static_cast<uint32_t>(userId), type);
    transaction.Commit();
    return String();
}

} // namespace

const String* GetStarredFormValue(IAdminModuleHost& host, const String& name) {
    if (const String* value = host.GetFormValue(name.GetText()))
        return value;
    return host.GetFormValue((u"*" + name).GetText());
}

String Emails(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function || function->IsEmpty())
        throw VTsRequestException(555, u"Function name not supplied for module 'emails'.");
    if (function->CompareIgnoringCase(String(u"broadcast")) == 0)
        return RunBroadcast(host);
    if (function->CompareIgnoringCase(String(u"remindfromDO")) == 0)
        return RunRemindFromDataObject(host);
    if (function->CompareIgnoringCase(String(u"editnotifysettings")) == 0)
        return RunEditNotifySettings(host);
    throw VTsRequestException(555, u"Function name not known by module 'emails'.");
}

} // namespace VEmailsModule
