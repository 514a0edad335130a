// A company database whose hourly work runs at a fixed clock, with the reminders of the batch
// registered; the mail either goes from the outgoing queue to a real SMTP server or is taken
// from the queue.
#pragma once

#include "AppTestSupport.h"

#include "app/VMidnightWork.h"
#include "app/VNotificationBatch.h"
#include "business/base/VBLClock.h"
#include "email/SmtpPeerProcess.h"
#include "email/VSMTPClient.h"
#include "notify/ApproverReminders.h"
#include "notify/TaskAssignmentNotices.h"
#include "notify/TimesheetReminders.h"
#include "notify/VReminderTable.h"

#include <set>
#include <string>
#include <vector>

inline std::u16string ReminderDecimal(int value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

inline std::string ReminderUtf8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

// The sender's address and the server's address that every notice needs.
template <class Database>
void AddMailPreferences(Database& database) {
    for (const char16_t* preference : {u"('POP3.EmailAddress', 'orvane@example.test')",
                                       u"('OrvaneURL', 'https://orvane.example.test/zq.exe')"})
        database.Exec(
            std::u16string(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ") +
            preference);
}

class ReminderHourTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        AddMailPreferences(*database);
        Start();
        TimesheetReminders::Register();
        ApproverReminders::Register();
        TaskAssignmentNotices::Register();
    }
    void TearDown() override {
        for (int id : {1, 2, 21, 20, 4, 5, 6, 7, 11, 12})
            VReminderTable::Register(id, VReminder());
        ContextTest::TearDown();
    }

    void AddUser(int id, const char16_t* first, const char16_t* last,
                 const char16_t* started = u"1899-12-31") {
        database->Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, "
                       u"StartDate, EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
                       ReminderDecimal(id) + u", '" + first + u"', '" + last + u"', 'u" +
                       ReminderDecimal(id) + u"@example.test', '', '" + started +
                       u"', '2100-01-01', '', 0, 1)");
    }
    // A period of the user, not submitted, due on its last day.
    void AddPeriod(int id, int user, const char16_t* start, const char16_t* end) {
        database->Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, "
                       u"ApprovalStatus, DueDate, Paid) VALUES (" +
                       ReminderDecimal(id) + u", " + ReminderDecimal(user) + u", '" + start +
                       u"', '" + end + u"', 0, '" + end + u"', 0)");
    }

    // The hour's work at the clock's time; with deliver, the queued mail goes to the peer,
    // otherwise it is taken from the queue and returned.
    std::vector<VMimeMessagePtr> RunHour(int year, int month, int day, int hour,
                                         bool deliver = true) {
        clock.Set(sql_datetime(year, month, day, hour, 0, 3));
        VNotificationBatch batch(server);
        VMidnightWork work(server, &server.log, nullptr, &batch);
        EXPECT_TRUE(work.Run(1, *context->GetProxy(1), hour));
        std::vector<VMimeMessagePtr> taken;
        VMimeMessagePtr message;
        while (context->TakeQueuedMail(message))
            taken.push_back(message);
        if (deliver) {
            VSMTPClient client(u"127.0.0.1", peer.Port(), "utf-8");
            for (VMimeMessagePtr& each : taken)
                client.Send(each);
            EXPECT_TRUE(peer.WaitForMessages(delivered + taken.size(), std::chrono::seconds(10)));
            delivered += taken.size();
        }
        return taken;
    }

    // The addresses the messages go to.
    static std::multiset<std::string> Receivers(const std::vector<VMimeMessagePtr>& messages) {
        std::multiset<std::string> receivers;
        for (const VMimeMessagePtr& message : messages)
            receivers.insert(message->To().GetAddress(0).GetAddress().GetText());
        return receivers;
    }

    std::string Stamp(const char16_t* table, const char16_t* field, int id) {
        VSQLRowSet rows(context->GetProxy(1), table);
        rows.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(id)));
        const VSQLDatum& stamp = rows.GetRow(0).GetField(field);
        return stamp.IsNull() ? "<null>" : ReminderUtf8(stamp.Format(u"%Y-%m-%d %H:%M"));
    }

    // The peer's messages of the subject, in arrival order.
    std::vector<std::string> WithSubject(const std::string& subject) {
        std::vector<std::string> found;
        for (const std::string& file : peer.Messages())
            for (const std::string& line : Vantrel::Email::Testing::SmtpPeerProcess::Parse(file))
                if (line == "subject: " + subject)
                    found.push_back(file);
        return found;
    }

    VBLFixedClock clock{sql_datetime(2026, 3, 10, 7, 0, 5)};
    VBLClockOverride installed{clock};
    Vantrel::Email::Testing::SmtpPeerProcess peer;
    size_t delivered = 0;
};
