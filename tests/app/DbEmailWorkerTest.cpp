// The e-mail worker on a company database: replies stored as IncomingEmail rows are handed to
// the operation their subject names with the form data found in them, unwanted ones are
// deleted, failed ones are kept for a day, a visit reads 256 rows, and rows go to one server.
#include "AppServerTestSupport.h"
#include "AppTestSupport.h"

#include "app/VEmailWorkerThread.h"
#include "base/Base64.h"
#include "base/VTsException.h"
#include "data/VSQLTransaction.h"
#include "email/VMailStore.h"
#include "server/VDatabaseList.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <thread>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

std::u16string Number(long long n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

NarrowString Bytes(const std::string& bytes) {
    return Vantrel::NarrowStringFromChars(static_cast<unsigned int>(bytes.size()), bytes.data());
}

// A worker whose reply operations record what they are given, and fail when told to.
class RecordingWorker : public VEmailWorkerThread {
public:
    RecordingWorker(VServer* server, int threadIndex) : VEmailWorkerThread(server, threadIndex) {
        SetReplyTable(table);
    }

    struct Call {
        std::string code;
        std::string subject;
        std::map<std::string, std::string> fields; // the fields of interest that were posted
    };
    void RecordOts(ISQLDatabase& database) { Record("OTS", database); }
    void RecordOex(ISQLDatabase& database) { Record("OEX", database); }

    std::vector<Call> calls;
    bool fail = false;

private:
    void Record(const char* code, ISQLDatabase&) {
        Call call{code, Utf8(m_currentMessage->GetSubject()), {}};
        for (const char* name : {"user", "hours", "comment", "name", "second"})
            if (const String* value = m_query.GetValue(String(Vantrel::Utf8ToWide(name))))
                call.fields[name] = Utf8(*value);
        calls.push_back(call);
        if (fail)
            throw VTsHardException(91, u"sheet refused");
    }

    static const EmailReplyHandler table[];
};

const EmailReplyHandler RecordingWorker::table[] = {
    {u"OTS", static_cast<EmailReplyHandler::Operation>(&RecordingWorker::RecordOts)},
    {u"OEX", static_cast<EmailReplyHandler::Operation>(&RecordingWorker::RecordOex)},
    {nullptr, nullptr},
};

class EmailWorkerTest : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        database = std::make_unique<NewCompanyDatabase>(GetParam());
        database->AddSystemInformation();
        StartServer(std::string());
    }
    // The server (its ini after the SERVICE section), its context and its worker.
    void StartServer(const std::string& sections) {
        worker.reset();
        server = std::make_unique<TestApplicationServer>(sections);
        ASSERT_EQ(server->loaded, 1);
        auto made = Connect();
        context = made.get();
        server->GetDatabaseList()->SetDefaultDatabase(made.release());
        index = static_cast<int>(server->GetWorkerCount()) + 1;
        worker = std::make_unique<RecordingWorker>(server.get(), index);
    }
    void TearDown() override {
        worker.reset();
        server.reset();
    }

    // A started context of the server on the test's database.
    std::unique_ptr<VServerSystemContext> Connect() {
        auto made = std::make_unique<VServerSystemContext>(u"company", server.get());
        made->ConnectWithString(u"", database->ConnectionString().GetText(), 4);
        made->SetTableCatalogue(GetTableCatalogue());
        EXPECT_EQ(made->Load(0, nullptr), 1);
        return made;
    }

    // A reply from Ana whose root part is a plain text body in the encoding.
    static VMimeMessagePtr Reply(const char16_t* subject, const std::string& body = "user=ana",
                                 int encoding = MimeEncoding::None) {
        VMimeMessagePtr message = NewMimeMessage();
        message->SetSubject(subject);
        message->SetFrom(VMailAddress(u"Ana Núñez", "ana@example.com"));
        message->To().Add(VMailAddress(String(), "sheets@example.com"));
        message->GetRootPart().SetContentType("text/plain");
        message->GetRootPart().SetEncoding(encoding);
        message->GetRootPart().SetBody(Bytes(body));
        return message;
    }
    void Store(const VMimeMessagePtr& message) {
        VSQLDatum now = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        now.SetFromTimeT(std::time(nullptr));
        SaveMailMessage(String(u"IncomingEmail"), message, now, *context->GetProxy(0));
    }
    long long Stored() { return database->Exec(u"SELECT COUNT(*) FROM IncomingEmail"); }
    std::vector<std::string> Subjects() const {
        std::vector<std::string> subjects;
        for (const RecordingWorker::Call& call : worker->calls)
            subjects.push_back(call.subject);
        return subjects;
    }
    // Where the line occurs in the log (npos when it does not).
    size_t LogAt(const std::string& text) { return server->LogText().find(text); }

    std::unique_ptr<NewCompanyDatabase> database;
    std::unique_ptr<TestApplicationServer> server;
    std::unique_ptr<RecordingWorker> worker;
    VServerSystemContext* context = nullptr;
    int index = 0;
};

TEST_P(EmailWorkerTest, TheSubjectsCodeChoosesTheReplyOperationAndEveryMessageGoes) {
    struct Case {
        const char16_t* subject;
        const char* handledBy; // null: no operation
        const char* logged;    // the line logged about it, null for none
    };
    const Case cases[] = {
        {u"'ZVN-OTS: week 12", "OTS", nullptr},
        {u"  zvn-oex : trip to Lyon", "OEX", nullptr},
        {u"ZVN-OTSX: a", nullptr,
         "No handler found for e-mail 'ZVN-OTSX: a' received from '\"Ana Núñez\" "
         "<ana@example.com>'"},
        {u"Timesheet for week 12", nullptr, nullptr},
        {u"Re: ZVN-OTS: week 12", nullptr, nullptr},
        // As a mail program writes a subject that is not plain ASCII.
        {u"=?utf-8?Q?ZVN-OEX=3A=20Caf=C3=A9?=", "OEX", nullptr},
    };
    for (const Case& c : cases)
        Store(Reply(c.subject));
    VMimeMessagePtr empty = Reply(u"ZVN-OTS: nothing in it", " \r\n");
    empty->SetFrom(VMailAddress(String(), "bo@example.com"));
    Store(empty);
    // Base64 that gives no bytes has no query either.
    Store(Reply(u"ZVN-OTS: no bytes", "====\r\n", MimeEncoding::Base64));

    worker->ProcessDatabase(*context);

    EXPECT_EQ(Stored(), 0);
    std::vector<std::string> handled;
    for (const Case& c : cases)
        if (c.handledBy)
            handled.push_back(Utf8(String(c.subject)));
    EXPECT_EQ(Subjects(), handled);
    ASSERT_EQ(worker->calls.size(), 3u);
    EXPECT_EQ(worker->calls[0].code, "OTS");
    EXPECT_EQ(worker->calls[1].code, "OEX");
    EXPECT_EQ(worker->calls[2].code, "OEX");
    EXPECT_EQ(worker->calls[1].fields["user"], "ana");
    const std::string log = server->LogText();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(String(c.subject)));
        if (c.logged)
            EXPECT_NE(log.find(std::string("eworker   | ") + c.logged + "\r\n"), std::string::npos)
                << log;
        else
            EXPECT_EQ(log.find(Utf8(String(c.subject).Trim())), std::string::npos) << log;
    }
    EXPECT_NE(log.find("eworker   | Could not find query in e-mail 'ZVN-OTS: nothing in it' "
                       "received from 'bo@example.com'\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("eworker   | Could not find query in e-mail 'ZVN-OTS: no bytes' received "
                       "from '\"Ana Núñez\" <ana@example.com>'\r\n"),
              std::string::npos)
        << log;
}

TEST_P(EmailWorkerTest, TheQueryIsReadFromTheAttachmentOrTheTextPartInItsEncoding) {
    // The form data as an attachment beside a text part: the attachment's counts.
    VMimeMessagePtr attached = Reply(u"ZVN-OTS: attached", "user=wrong", MimeEncoding::None);
    VMimePart& root = attached->GetRootPart();
    root.SetContentType("multipart/mixed");
    root.SetBody(NarrowString());
    VMimePart& note = root.GetPart(root.AddPart());
    note.SetContentType("text/plain");
    note.SetEncoding(MimeEncoding::SevenBit);
    note.SetBody("user=note");
    VMimePart& form = root.GetPart(root.AddPart());
    form.SetContentType("application/x-www-form-urlencoded");
    form.SetFileName(u"sheet.txt");
    form.SetEncoding(MimeEncoding::Base64);
    // What follows a zero byte is not read.
    std::string data = "user=ana&name=%u00C5sa+N%C3%BA%C3%B1ez";
    data.append(1, '\0').append("&hours=9");
    NarrowString encoded =
        Vantrel::Base64Encode(VBuffer(static_cast<unsigned int>(data.size()), data.data()));
    encoded.AppendText("\r\n");
    form.SetBody(encoded);
    Store(attached);

    // Quoted-printable text below an alternative: soft line breaks inside a value vanish.
    VMimePart* plain = nullptr;
    VMimeMessagePtr printable = Reply(u"ZVN-OTS: printable");
    VMimePart& alternative = printable->GetRootPart();
    alternative.SetContentType("multipart/alternative");
    alternative.SetBody(NarrowString());
    VMimePart& html = alternative.GetPart(alternative.AddPart());
    html.SetContentType("text/html");
    html.SetBody("<p>user=html</p>");
    plain = &alternative.GetPart(alternative.AddPart());
    plain->SetContentType("TEXT/PLAIN; charset=utf-8");
    plain->SetEncoding(MimeEncoding::QuotedPrintable);
    plain->SetBody("user=3Dana&comment=3Dlong+wee=\r\nk+in+Ly=\r\non&hours=3D8=2C5\r\n");
    Store(printable);

    // 7bit: line ends and blanks go. An encoding the worker does not know (8bit): the body as
    // it is, of which the first line alone is read.
    Store(Reply(u"ZVN-OTS: seven bit", "  user=ana&\r\nhours=7 \r\n", MimeEncoding::SevenBit));
    Store(Reply(u"ZVN-OTS: as it is", "user=ana&hours=6\r\nsecond=line"));
    database->Exec(u"UPDATE IncomingEmailBlock SET ContentTransferEncoding = '8bit' WHERE "
                   u"IncomingEmailId = (SELECT MAX(Id) FROM IncomingEmail)");

    worker->ProcessDatabase(*context);

    using Fields = std::map<std::string, std::string>;
    std::map<std::string, Fields> bySubject;
    for (const RecordingWorker::Call& call : worker->calls)
        bySubject[call.subject] = call.fields;
    EXPECT_EQ(bySubject["ZVN-OTS: attached"], (Fields{{"user", "ana"}, {"name", "Åsa Núñez"}}));
    EXPECT_EQ(bySubject["ZVN-OTS: printable"],
              (Fields{{"user", "ana"}, {"comment", "long week in Lyon"}, {"hours", "8,5"}}));
    EXPECT_EQ(bySubject["ZVN-OTS: seven bit"], (Fields{{"user", "ana"}, {"hours", "7"}}));
    EXPECT_EQ(bySubject["ZVN-OTS: as it is"], (Fields{{"user", "ana"}, {"hours", "6"}}));
    EXPECT_EQ(worker->calls.size(), 4u);
    EXPECT_EQ(Stored(), 0);
}

TEST_P(EmailWorkerTest, AFailedReplyIsKeptForADayAndThenDeletedWithALogLine) {
    // The server's own table without the page layer's replies: their operations throw.
    worker->SetReplyTable(GetEmailReplyTable());
    struct Uninstalled {
        IOfflineSheetReplies* previous = SetOfflineSheetReplies(nullptr);
        ~Uninstalled() { SetOfflineSheetReplies(previous); }
    } uninstalled;
    Store(Reply(u"ZVN-OTS: week 12"));
    const std::string failure = "eworker   | * Exception 7 [Offline timesheets sent back by "
                                "e-mail are not available]\r\n";
    const std::string deleted =
        "eworker   | The e-mail \"ZVN-OTS: week 12\" from \"\"Ana Núñez\" <ana@example.com>\" "
        "could not be processed within the retry period and has been deleted.\r\n";

    // Fresh: logged and kept, also on the next visit.
    worker->ProcessDatabase(*context);
    worker->ProcessDatabase(*context);
    EXPECT_EQ(Stored(), 1);
    EXPECT_NE(LogAt(failure), std::string::npos) << server->LogText();
    EXPECT_EQ(LogAt(deleted), std::string::npos) << server->LogText();

    // 23 hours later it is still kept; 25 hours later the failure is logged, then the row
    // is deleted with its line.
    const std::time_t start = std::time(nullptr);
    worker->SetClock([start] { return start + 23 * 3600; });
    worker->ProcessDatabase(*context);
    EXPECT_EQ(Stored(), 1);
    const size_t before = server->LogText().size();
    worker->SetClock([start] { return start + 25 * 3600; });
    worker->ProcessDatabase(*context);
    EXPECT_EQ(Stored(), 0);
    const std::string pass = server->LogText().substr(before);
    const size_t failedAt = pass.find(failure), deletedAt = pass.find(deleted);
    ASSERT_NE(failedAt, std::string::npos) << pass;
    ASSERT_NE(deletedAt, std::string::npos) << pass;
    EXPECT_LT(failedAt, deletedAt);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmailBlock"), 0);
}

TEST_P(EmailWorkerTest, AVisitTakesThe256EarliestSentAndTheRestFollowOnTheNextPass) {
    constexpr int total = 300;
    std::vector<int> order(total);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(67));
    {
        VSQLTransaction transaction(context->GetProxy(0));
        for (int minute : order) {
            VMimeMessagePtr message = Reply(u"Timesheet");
            message->SetDate(sql_datetime(2026, 3, 2 + minute / 60, 8, minute % 60, 0));
            Store(message);
        }
        transaction.Commit();
    }
    worker->RunPass();
    EXPECT_EQ(Stored(), total - 256);
    EXPECT_EQ(database->Exec(u"SELECT COUNT(*) FROM IncomingEmail WHERE DateSent < "
                             u"'2026-03-06 08:16:00'"),
              0); // minute 256 is day 4, 08:16
    worker->RunPass();
    EXPECT_EQ(Stored(), 0);

    // Without new mail the database now waits for its countdown; a trigger ends the wait.
    Store(Reply(u"Timesheet"));
    worker->RunPass();
    EXPECT_EQ(Stored(), 1);
    context->TriggerIncomingReplies();
    worker->RunPass();
    EXPECT_EQ(Stored(), 0);
}

TEST_P(EmailWorkerTest, ARowHeldByALiveServerWaitsUntilThatServerHasGone) {
    database->Exec(u"INSERT INTO ServerStatus (LastUpdated) VALUES ('2100-01-01 00:00:00')");
    const long long other = database->Exec(u"SELECT MAX(Id) FROM ServerStatus");
    Store(Reply(u"ZVN-OTS: held"));
    database->Exec(u"UPDATE IncomingEmail SET ServerStatusId = " + Number(other));

    worker->ProcessDatabase(*context);
    EXPECT_TRUE(worker->calls.empty());
    EXPECT_EQ(Stored(), 1);

    database->Exec(u"UPDATE ServerStatus SET LastUpdated = '2000-01-01 00:00:00' WHERE Id = " +
                   Number(other));
    worker->ProcessDatabase(*context);
    EXPECT_EQ(Subjects(), std::vector<std::string>{"ZVN-OTS: held"});
    EXPECT_EQ(Stored(), 0);
}

TEST_P(EmailWorkerTest, TwoServersOnOneDatabaseNeverBothHandleAReply) {
    // The servers of a cluster share a PostgreSQL database; SQLite's one writer turns the race
    // into lock waits of many seconds.
    if (GetParam() == Product::SQLite)
        GTEST_SKIP() << "a cluster shares a PostgreSQL database";
    // Two servers of a cluster: each keeps the other's row as a live server's.
    StartServer("[SERVER]\nCLUSTER=1\n");
    std::unique_ptr<VServerSystemContext> otherContext = Connect();
    RecordingWorker other(server.get(), index);
    constexpr int total = 40;
    for (int i = 0; i < total; ++i)
        Store(Reply(Vantrel::Utf8ToWide("ZVN-OTS: " + std::to_string(i)).GetText()));

    // A visit that fails is logged by the pass; here it is simply repeated.
    auto drain = [](RecordingWorker& on, VServerSystemContext& by) {
        for (int pass = 0; pass < 5; ++pass) {
            try {
                on.ProcessDatabase(by);
            } catch (const Vantrel::Exception&) {
            }
        }
    };
    std::thread first(drain, std::ref(*worker), std::ref(*context));
    std::thread second(drain, std::ref(other), std::ref(*otherContext));
    first.join();
    second.join();

    EXPECT_EQ(Stored(), 0);
    // A server may take a reply again after a failure of its own; never both servers.
    std::map<std::string, std::set<const RecordingWorker*>> handlers;
    for (const RecordingWorker* w : {worker.get(), &other})
        for (const RecordingWorker::Call& call : w->calls)
            handlers[call.subject].insert(w);
    EXPECT_EQ(handlers.size(), static_cast<size_t>(total));
    for (const auto& [subject, by] : handlers)
        EXPECT_EQ(by.size(), 1u) << subject;
}

TEST_P(EmailWorkerTest, TheThreadVisitsTheDatabaseEachIntervalAndStopsWhenAsked) {
    Store(Reply(u"Timesheet"));
    worker->SetPassInterval(5);
    ASSERT_TRUE(worker->Start());
    for (int wait = 0; wait < 400 && Stored() > 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Stored(), 0);
    worker->SetStopFlag();
    EXPECT_TRUE(worker->Wait(6000));
}

INSTANTIATE_PRODUCTS(EmailWorkerTest);

} // namespace
