/*
 * Composes notification e-mails from database templates and hands each one to an email service.
 * Run serves one hour: it first sends the templates due then, and afterwards calls the reminders
 * in their batch order. SendTemplate sends a single template to one user with the caller's
 * variables. Both ways end in SendAll, which draws messages from an XML iterator tree.
 * SendTemplate takes its service from m_service, so Run or SendWithService must have set it
 * before.
 */
#include "notify/VNotificationService.h"

#include "base/TextEncoding.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObject.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "email/VMimeMessage.h"
#include "notify/ComposeNotificationMessage.h"
#include "notify/EmailMessageIterator.h"
#include "notify/EmailRootElement.h"
#include "notify/EmailTemplateQuery.h"
#include "notify/NotificationTemplateQuery.h"
#include "notify/TemplateContentReader.h"
#include "notify/VEmailService.h"
#include "notify/VReminderTable.h"

#include <vector>

using Vantrel::String;

namespace {

constexpr int missingEmailService = 555;
constexpr int reminderPageSize = 256;
constexpr const char16_t* templateTable = u"EmailNotifyTmplt";

VSQLQuery TemplateOfId(int templateId) {
    return WhereEqual(u"Id",
                      VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(templateId)));
}

// Null counts as not set and is tested first, before the bit is read.
bool IsSet(const VSQLDatum& value) {
    return !value.IsNull() && value.ValueBit() != 0;
}

// The pointer form of the cast gives null for an exception of another type, which is then
// described by its code name.
String MessageOf(const Vantrel::Exception& error) {
    const auto* described = dynamic_cast<const VException*>(&error);
    return described ? described->GetMessage() : String(error.GetCodeName());
}

} // namespace

VNotificationSource::VNotificationSource(ISQLDatabase* database, int templateId,
                                         const VSQLDatum& userId,
                                         std::shared_ptr<const VNotificationVariables> variables,
                                         std::shared_ptr<VXmlElement> properties, VLogger* log)
    : m_database(database), m_templateId(templateId), m_userId(userId),
      m_variables(std::move(variables)), m_properties(std::move(properties)), m_log(log) {}

VNotificationSource::~VNotificationSource() = default;

// Each call makes a fresh query, while the properties and variables are shared and not copied.
VCountedPtr<VXmlIterator> VNotificationSource::CreateNode() {
    return VCountedPtr<VXmlIterator>(new NotificationTemplateQuery(
        m_properties, m_database, m_templateId, m_userId, m_variables, m_log));
}

// The parent element is ignored: whichever element asks gets the notifications of this source's
// one template and user.
VCountedPtr<VXmlIterator> VNotificationSource::GetChildIterator(const VXmlElement&) {
    return CreateNode();
}

VNotificationService::VNotificationService(const String& fileTemplatesFolder,
                                           const String& customTemplatesFolder, VLogger* log)
    : m_fileTemplatesFolder(fileTemplatesFolder), m_customTemplatesFolder(customTemplatesFolder),
      m_log(log) {}

VNotificationService::~VNotificationService() = default;

// Run builds this once and gives the same element to the template query and to every root.
std::shared_ptr<VXmlElement> VNotificationService::TemplateFolders() const {
    auto properties = std::make_shared<VXmlElement>(u"properties");
    properties->SetAttribute(u"file-templates-dir", m_fileTemplatesFolder.GetText());
    properties->SetAttribute(u"custom-templates-dir", m_customTemplatesFolder.GetText());
    properties->Next();
    return properties;
}

// Each message is composed from the iterator's current position and handed over before the next is
// read. When a later one throws, the earlier ones have already gone to the service.
void VNotificationService::SendAll(VXmlIterator& root, ISQLDatabase& database,
                                   VEmailService& service) {
    String charset;
    database.GetContext()->GetSystemPreference(charset, u"Charset");
    TemplateContentReader reader(&database);
    EmailMessageIterator emails(root, reader);
    while (emails.Next()) {
        VMimeMessagePtr message = NewMimeMessage();
        ComposeNotificationMessage(*message, Vantrel::WideToAnsi(charset), emails);
        service.Send(message);
    }
}

// The log is optional; without one a failure passes unrecorded and the run still goes on.
void VNotificationService::LogFailure(const char16_t* what, int templateId, const String& message) {
    if (m_log)
        m_log->PrintfW(u"%s of notification template %i failed [%s]; the next one goes on", what,
                       templateId, message);
}

void VNotificationService::Run(VEmailService* service, ISQLDatabase& database, int hour) {
    if (!service)
        throw VTsHardException(missingEmailService, u"Missing email service");
    const std::shared_ptr<VXmlElement> properties = TemplateFolders();

    // The templates of the hour, each composed on its own: one that fails (a receiver that is
    // no user, a view that is missing) costs only its own e-mails.
    std::vector<int> due;
    {
        // The ids are collected first and the query ends with this block, so it is no longer open
        // while the e-mails are composed.
        EmailTemplateQuery templates(properties, &database, hour);
        while (templates.Next())
            due.push_back(static_cast<int>(templates.GetAttribute(u"templateid").ToInt()));
    }
    for (const int templateId : due) {
        try {
            EmailRootElement root(&database, static_cast<uint32_t>(templateId), properties);
            // Only Vantrel exceptions are kept to their template; any other kind leaves Run, and
            // the reminders are then not reached.
            SendAll(root, database, *service);
        } catch (const Vantrel::Exception& error) {
            LogFailure(u"The e-mails", templateId, MessageOf(error));
        }
    }

    // Set for the length of the batch, so that a reminder calling SendTemplate on this object
    // finds a service. It is cleared on both ways out, since the pointer is the caller's and must
    // not be kept after Run.
    m_service = service;
    try {
        RunReminderBatch(database.GetContext(), database, *this, hour);
    } catch (...) {
        m_service = nullptr;
        throw;
    }
    m_service = nullptr;
}

void VNotificationService::ReadTemplateSettings(ISQLDatabase& database, int templateId,
                                                NotificationTemplateSettings& settings) {
    settings.enabled = 1;
    settings.offset = 0;
    VSQLRowSet rows(&database, templateTable);
    rows.Select(TemplateOfId(templateId), nullptr, 0, 1);
    // A missing template reads as disabled with offset 0; the remaining settings keep whatever the
    // caller had in them.
    if (rows.GetRowCount() == 0) {
        settings.enabled = 0;
        return;
    }
    const Row& row = rows.GetRow(0);
    // A disabled template still has its other settings read, so the caller has to look at enabled
    // itself.
    if (IsSet(row.GetField(u"Disabled")))
        settings.enabled = 0;
    const VSQLDatum& offset = row.GetField(u"NotificationOffset");
    settings.offset = offset.IsNull() ? 0 : offset.ValueInt();
    database.GetContext()->GetSystemPreference(settings.senderAddress, u"POP3.EmailAddress");
    const VSQLDatum& replyTo = row.GetField(u"ReplyTo");
    settings.replyTo = replyTo.IsNull() ? String() : replyTo.ValueString();
    settings.attachOfflineSheet = IsSet(row.GetField(u"AttachOfflineTS")) ? 1 : 0;
    const VSQLDatum& timeOfDay = row.GetField(u"TimeOfDay");
    // Only the hour is kept, so 09:30 gives 9. A null time gives 0, the same as midnight.
    settings.hour = timeOfDay.IsNull() ? 0 : timeOfDay.ValueTime().hour;
    // A template never processed gets 1 January 1900, which lets callers compare dates without a
    // case for null.
    const VSQLDatum& lastProcessed = row.GetField(u"LastProcessedOn");
    settings.lastProcessed =
        lastProcessed.IsNull()
            ? VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(1900, 1, 1, 0, 0, 0))
            : lastProcessed;
}

void VNotificationService::RunReminderBatch(IDatabaseContext* context, ISQLDatabase& database,
                                            VNotificationService& service, int hour) {
    // The clock is read once, so date and time agree in all reminders even if the batch runs past
    // midnight.
    const sql_datetime clock = VBLClock::Now();
    const sql_date date(clock.year, clock.month, clock.day);
    const VSQLDatum today = VSQLDate::VSQLDateFromValue(date);
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(clock);
    // Joins today's date with the hour that was passed in, not with the clock's: a run for hour 9
    // at 09:40 gives 09:00.
    const VSQLDatum thisHour = VSQLDateTime::VSQLDateTimeFromValue(
        sql_datetime(date.year, date.month, date.day, hour, 0, 0));

    VStringPairSet text;
    VStringPairSet html;
    const String dateText = today.Format();
    const String timeText = now.Format();
    text.Set(String(u"$DATE"), dateText);
    text.Set(String(u"$TIME"), timeText);
    html.Set(String(u"$DATE"), Vantrel::EncodeTextW(dateText, Vantrel::TextKind::Html));
    html.Set(String(u"$TIME"), Vantrel::EncodeTextW(timeText, Vantrel::TextKind::Html));
    String url;
    // The context may be null here; the URL then stays empty and the HTML link has an empty
    // target.
    if (context)
        context->GetSystemPreference(url, u"OrvaneURL");
    text.Set(String(u"$URL"), url);
    const String htmlUrl = Vantrel::EncodeTextW(url, Vantrel::TextKind::Html);
    // The encoded address serves as both the link's target and its visible text.
    html.Set(String(u"$URL"), String(u"<a href=\"") + htmlUrl + u"\">" + htmlUrl + u"</a>");

    const VReminderRun run{context,  database, service, text, html,
                           thisHour, hour,     today,   now,  reminderPageSize};
    for (const int templateId : VReminderTable::BatchOrder()) {
        try {
            // Read just before each reminder rather than once for the batch, so a template
            // disabled while the batch runs is still left out.
            VSQLRowSet rows(&database, templateTable);
            rows.Select(TemplateOfId(templateId), nullptr, 0, 1);
            if (rows.GetRowCount() == 0 || IsSet(rows.GetRow(0).GetField(u"Disabled")))
                continue;
            // An id in the batch order without an entry in the table is passed over silently.
            if (const VReminder* reminder = VReminderTable::Find(templateId))
                (*reminder)(run);
        } catch (const Vantrel::Exception& error) {
            // Caught inside the loop, so one failing reminder does not hold up the rest or the
            // stamping below.
            LogFailure(u"The reminder", templateId, MessageOf(error));
        }
    }

    // The templates of this hour, disabled ones too, are stamped as processed now; one with a
    // time of day off the full hour never is.
    VSQLFieldList stampOnly;
    // Limits the row to one column, so the update changes nothing else in the template.
    stampOnly.AddField(u"LastProcessedOn");
    VSQLRowSet stamp(&database, templateTable, stampOnly);
    AssignConverted(stamp.AddRow()->GetField(u"LastProcessedOn"), thisHour);
    // The row added above only carries the value for the update. Stamping comes after the loop, so
    // the reminders still see the previous LastProcessedOn. For hour 9 a template at 09:00 matches
    // and one at 09:30 does not.
    database.UpdateWhere(stamp.GetRow(0), WhereEqual(u"TimeOfDay", VSQLTime::VSQLTimeFromValue(
                                                                       sql_time(hour, 0, 0))));
}

// Adds a display name to the address; ReadTemplateSettings gives the same preference bare.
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

// The result is 1 whenever the call returns, even if the template produced no message; failures
// come as exceptions.
int VNotificationService::SendTemplate(ISQLDatabase& database, int templateId,
                                       const VSQLDatum& userId, const VStringPairSet* textVariables,
                                       const VStringPairSet* htmlVariables) {
    if (!m_service)
        throw VTsHardException(missingEmailService, u"Missing email service");
    auto variables = std::make_shared<const VNotificationVariables>(textVariables, htmlVariables);

    // A notice of a timesheet period may carry the offline timesheet of the period.
    auto properties = std::make_shared<VXmlElement>(u"properties");
    // The period is looked for in the plain variables only. A missing or empty "$RPID" means that
    // no offline timesheet is requested.
    const String period = variables->plain.Contains(String(u"$RPID"))
                              ? variables->plain.GetValue(String(u"$RPID"))
                              : String();
    if (!period.IsEmpty()) {
        properties->SetAttribute(u"olt-requested", u"true");
        properties->SetAttribute(u"report-period-id", period.GetText());
        // The folders are set only in this branch, next to the period whose offline sheet is
        // requested.
        properties->SetAttribute(u"file-templates-dir", m_fileTemplatesFolder.GetText());
        properties->SetAttribute(u"custom-templates-dir", m_customTemplatesFolder.GetText());
    } else {
        properties->SetAttribute(u"olt-requested", u"false");
    }
    properties->Next();

    // Declared before root, which keeps a pointer to it: locals are destroyed in reverse order, so
    // the source outlives the element that reads from it.
    VNotificationSource source(&database, templateId, userId, variables, properties, m_log);
    VXmlElement root(u"notifications", &source);
    root.SetAttribute(u"zvn-email", SenderOf(database).GetText());
    SendAll(root, database, *m_service);
    return 1;
}
