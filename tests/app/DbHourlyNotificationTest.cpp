// The notification service's hourly run through the hourly work of a company database, on both
// products with a fixed clock: a reminder runs in the hour of its template, the templates of
// the full hour are stamped, a second call of the hour sends nothing, and a template that
// fails does not stop the next one. The mail goes from the database's outgoing queue to a
// real SMTP server.
#include "AppTestSupport.h"

#include "app/VMidnightWork.h"
#include "app/VNotificationBatch.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "email/SmtpPeerProcess.h"
#include "email/VSMTPClient.h"
#include "notify/VNotificationService.h"
#include "notify/VReminderTable.h"

#include <map>

using Vantrel::String;
using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

class HourlyNotificationTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        for (const char16_t* preference : {u"('POP3.EmailAddress', 'orvane@example.test')",
                                           u"('OrvaneURL', 'https://orvane.example.test/zq.exe')"})
            database->Exec(
                std::u16string(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ") +
                preference);
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (40, "
                       u"'Ann', 'Lee', 'ann@example.test', '', '1899-12-31', '2100-01-01', '', "
                       u"0, 1)");
        // Template 1 at 08:00, 2 at 08:30, 21 at 08:00 but disabled; no template at 07:00.
        database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '08:30:00' WHERE Id = 2");
        database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '08:00:00', Disabled = 1 "
                       u"WHERE Id = 21");
        Start();
        for (int id : {1, 2, 21})
            VReminderTable::Register(id, [this, id](const VReminderRun& run) { Remind(id, run); });
    }
    void TearDown() override {
        for (int id : {1, 2, 21})
            VReminderTable::Register(id, VReminder());
        ContextTest::TearDown();
    }

    // What a reminder does: it notes the call and, in the hour of its template, sends the
    // template to Ann.
    void Remind(int templateId, const VReminderRun& run) {
        calls.push_back(templateId);
        if (failing == templateId)
            throw VTsHardException(555, u"the reminder failed");
        NotificationTemplateSettings settings;
        VNotificationService::ReadTemplateSettings(run.database, templateId, settings);
        if (settings.enabled && settings.hour == run.hour)
            run.service.SendTemplate(run.database, templateId,
                                     VSQLReference::VSQLReferenceFromValue(40), &run.text,
                                     &run.html);
    }

    // The hour's work at the clock's time; the queued mail goes to the peer.
    bool RunHour(int hour) {
        VNotificationBatch batch(server);
        VMidnightWork work(server, &server.log, nullptr, &batch);
        const bool ran = work.Run(1, *context->GetProxy(1), hour);
        VSMTPClient client(u"127.0.0.1", peer.Port(), "utf-8");
        VMimeMessagePtr message;
        while (context->TakeQueuedMail(message))
            client.Send(message);
        return ran;
    }

    std::string Stamp(int templateId) {
        VSQLRowSet rows(context->GetProxy(1), u"EmailNotifyTmplt");
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(templateId)));
        const VSQLDatum& stamp = rows.GetRow(0).GetField(u"LastProcessedOn");
        return stamp.IsNull()
                   ? "<null>"
                   : Vantrel::WideToUtf8(stamp.Format(u"%Y-%m-%d %H:%M:%S").GetText()).GetText();
    }

    std::vector<std::string> Subjects() {
        std::vector<std::string> subjects;
        for (const std::string& file : peer.Messages())
            for (const std::string& line : SmtpPeerProcess::Parse(file))
                if (line.rfind("subject: ", 0) == 0)
                    subjects.push_back(line.substr(9));
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }

    VBLFixedClock clock{sql_datetime(2026, 3, 11, 7, 0, 5)};
    VBLClockOverride installed{clock};
    SmtpPeerProcess peer;
    std::vector<int> calls;
    int failing = 0;
};

TEST_P(HourlyNotificationTest, ATemplateRunsInItsHourAndOnlyTheFullHourIsStamped) {
    ASSERT_TRUE(RunHour(7));
    // The enabled templates' reminders are called in the batch order; none is due at 07:00.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(peer.Messages().empty());
    for (int id : {1, 2, 21})
        EXPECT_EQ(Stamp(id), "<null>") << id;

    calls.clear();
    clock.Set(sql_datetime(2026, 3, 11, 8, 0, 7));
    ASSERT_TRUE(RunHour(8));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    ASSERT_TRUE(peer.WaitForMessages(2, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects().size(), 2u);
    // 08:00 is stamped with the hour, the disabled one too; 08:30 never.
    EXPECT_EQ(Stamp(1), "2026-03-11 08:00:00");
    EXPECT_EQ(Stamp(21), "2026-03-11 08:00:00");
    EXPECT_EQ(Stamp(2), "<null>");

    // A second call of the hour sends nothing.
    calls.clear();
    clock.Set(sql_datetime(2026, 3, 11, 8, 20, 0));
    EXPECT_FALSE(RunHour(8));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(peer.Messages().size(), 2u);
}

TEST_P(HourlyNotificationTest, AFailingTemplateIsLoggedAndTheNextOneRuns) {
    failing = 1;
    clock.Set(sql_datetime(2026, 3, 11, 8, 0, 7));
    ASSERT_TRUE(RunHour(8));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(server.log.Has("The reminder of notification template 1 failed [the reminder "
                               "failed]; the next one goes on"));
    ASSERT_TRUE(peer.WaitForMessages(1, std::chrono::seconds(10)));
    EXPECT_EQ(Subjects(), std::vector<std::string>{"You have overdue timesheets"});
    EXPECT_EQ(Stamp(1), "2026-03-11 08:00:00");
}

TEST_P(HourlyNotificationTest, TheSettingsOfATemplate) {
    ISQLDatabase& proxy = *context->GetProxy(1);
    database->Exec(u"UPDATE EmailNotifyTmplt SET TimeOfDay = NULL, LastProcessedOn = NULL, "
                   u"NotificationOffset = 3, ReplyTo = 'desk@example.test', AttachOfflineTS = 1 "
                   u"WHERE Id = 1");
    database->Exec(
        u"UPDATE EmailNotifyTmplt SET LastProcessedOn = '2026-03-10 09:00:00' WHERE Id = 2");
    struct Case {
        int id;
        int enabled;
        int hour;
        const char* lastProcessed;
        int offset;
    };
    const Case cases[] = {
        {1, 1, 0, "1900-01-01 00:00:00", 3},
        {2, 1, 8, "2026-03-10 09:00:00", 0},
        {21, 0, 8, "1900-01-01 00:00:00", 0},
    };
    for (const Case& c : cases) {
        NotificationTemplateSettings settings;
        VNotificationService::ReadTemplateSettings(proxy, c.id, settings);
        EXPECT_EQ(settings.enabled, c.enabled) << c.id;
        EXPECT_EQ(settings.hour, c.hour) << c.id;
        EXPECT_EQ(settings.offset, c.offset) << c.id;
        EXPECT_EQ(Vantrel::WideToUtf8(settings.lastProcessed.Format(u"%Y-%m-%d %H:%M:%S").GetText())
                      .GetText(),
                  std::string(c.lastProcessed))
            << c.id;
        EXPECT_EQ(Vantrel::WideToUtf8(settings.senderAddress.GetText()).GetText(),
                  std::string("orvane@example.test"));
    }
    NotificationTemplateSettings first;
    VNotificationService::ReadTemplateSettings(proxy, 1, first);
    EXPECT_EQ(Vantrel::WideToUtf8(first.replyTo.GetText()).GetText(),
              std::string("desk@example.test"));
    EXPECT_EQ(first.attachOfflineSheet, 1);

    // A missing row is not enabled; what it cannot give stays as the caller had it.
    NotificationTemplateSettings missing;
    missing.hour = 17;
    VNotificationService::ReadTemplateSettings(proxy, 777, missing);
    EXPECT_EQ(missing.enabled, 0);
    EXPECT_EQ(missing.hour, 17);
}

} // namespace

INSTANTIATE_PRODUCTS(HourlyNotificationTest);
