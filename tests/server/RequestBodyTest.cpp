// Request bodies at the worker: a large one is refused unread unless its request names a
// signed-in session, and a large form goes through a nameless temporary file, not memory,
// arriving whole. In the worker's own loop, a large body and a long head that come slowly
// wait for the rest away from the worker, which answers others meanwhile.
#include "RequestWorkerSupport.h"

#include "base/MonotonicClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

std::string FieldValue(TestPageWorker& worker, const char16_t* name) {
    const String* value = worker.GetFormData().GetValue(String(name));
    return value ? Utf8(*value) : std::string("<none>");
}

// The session cookie line naming the ids, as a browser sends it back.
std::string CookieLine(const std::vector<String>& ids) {
    std::string line = "Cookie: ";
    for (const String& id : ids)
        line += "Svc0A=" + Utf8(id.SwapLetters()) + "; ";
    return line + "\r\n";
}

std::string Post(const std::string& cookieLine, const std::string& type, size_t length) {
    return "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookieLine + "Content-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Where the descriptors of this process that hold a request's body file point.
std::vector<std::string> BodyFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.find("/ZQB") != std::string::npos)
            files.push_back(target);
    }
    return files;
}

int OpenBodyFiles() {
    return static_cast<int>(BodyFiles().size());
}

// The test worker that notes the form of each request as it is bound to its session: the
// fields' values, and for an uploaded file the file's bytes.
class NotingWorker : public TestPageWorker {
public:
    using TestPageWorker::TestPageWorker;

    void OnSessionBound() override {
        std::string noted;
        for (const char16_t* name : {u"note", u"x"})
            if (const String* value = GetFormData().GetValue(String(name)))
                noted += Utf8(*value) + "|";
        if (const String* path = GetFormData().GetValue(String(u"file"))) {
            std::ifstream file(Utf8(*path), std::ios::binary);
            noted.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_forms.push_back(noted);
        }
        TestPageWorker::OnSessionBound();
    }
    std::vector<std::string> Forms() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_forms;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_forms;
};

// One worker running its loop, with the connections put in its queue as the reception would.
struct WorkerLoop {
    explicit WorkerLoop(WorkerTestServer& server) : worker(&server) {
        server.CreateRequestQueue();
        started = worker.Start();
        queue = server.GetRequestQueue();
    }
    ~WorkerLoop() {
        worker.SetStopFlag();
        worker.Wait(3000);
    }
    // A new client whose connection the worker will serve.
    VAppSocket Connect() {
        VAppSocket client = ConnectLoopback(listener.GetPort());
        EXPECT_TRUE(
            queue->Put(VRequestQueue::Item(listener.Accept(), Vantrel::MonotonicSeconds())));
        return client;
    }
    // The status line of an ordinary page request's answer, given within a few seconds.
    std::string AnswerOther() {
        VAppSocket other = Connect();
        const std::string request = "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        other.SendDirect(request.data(), static_cast<int>(request.size()));
        return StatusOf(other);
    }
    static std::string StatusOf(VAppSocket& client) {
        if (!client.WaitReadable(5, 0))
            return "<no answer>";
        std::string line = LineText(client.ReadLine());
        return line.substr(0, line.find('\r'));
    }

    LoopbackListener listener;
    NotingWorker worker;
    VRequestQueue* queue = nullptr;
    bool started = false;
};

} // namespace

TEST(RequestBody, ALargeBodyWithoutASignedInSessionIsRefusedBeforeItIsRead) {
    TempFolder folder;
    // A worker that waited for a body that never comes would answer "408" after a second.
    WorkerTestServer server(folder, "ANONYMOUSBODYKB=4\nBODYTIMEOUT=1\n");
    TestPageWorker worker(&server);
    VSessionManager* manager = server.GetSessionManager();
    String visitor;
    String member;
    String gone(u"0123456789ABCDEF0123456789ABCDEF");
    manager->CreateSession(visitor);
    manager->CreateSession(member)->SetLoggedIn(1);

    const std::string form = "application/x-www-form-urlencoded";
    const std::string multipart = "multipart/form-data; boundary=XyZ";
    const std::string body = "note=" + std::string(4096, 'n') + "&x=1";
    struct Case {
        const char* what;
        std::string cookie;
        std::string type;
        bool refused;
    };
    const Case cases[] = {
        {"no cookie", "", form, true},
        {"no cookie, an upload", "", multipart, true},
        {"a session that has not signed in", CookieLine({visitor}), form, true},
        {"a session that has gone", CookieLine({gone}), form, true},
        {"a signed-in session", CookieLine({member}), form, false},
        {"a signed-in session named second", CookieLine({gone, member}), form, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A refused body is never sent: the answer comes without it.
        Exchange done = RunRequest(
            worker, Post(c.cookie, c.type, body.size()) + (c.refused ? "" : body), false);
        if (c.refused) {
            EXPECT_FALSE(done.read);
            EXPECT_EQ(done.answer.rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u)
                << done.answer;
            EXPECT_NE(done.answer.find("Connection: close\r\n"), std::string::npos);
        } else {
            ASSERT_TRUE(done.read) << done.answer;
            EXPECT_EQ(FieldValue(worker, u"note"), std::string(4096, 'n'));
            EXPECT_EQ(FieldValue(worker, u"x"), "1");
        }
    }
    // A body within the limit needs no session.
    const std::string small = "note=" + std::string(4000, 'n');
    Exchange anonymous = RunRequest(worker, Post("", form, small.size()) + small, false);
    ASSERT_TRUE(anonymous.read) << anonymous.answer;
    EXPECT_EQ(FieldValue(worker, u"note"), std::string(4000, 'n'));

    // Relayed, the cookie line that came before the body counts the same way.
    const auto relayed = [&](const std::string& cookie, const std::string& rest) {
        return RunRequest(worker,
                          "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n" + cookie + "[ContentType]" +
                              form + "\r\n[QueryLength]" + std::to_string(body.size()) +
                              "\r\n[Query]\r\n" + rest,
                          false);
    };
    Exchange refused = relayed("[Cookie]Svc0A=" + Utf8(visitor.SwapLetters()) + "\r\n", "");
    EXPECT_FALSE(refused.read);
    EXPECT_NE(refused.answer.find("Status: 413 Payload Too Large\r\n"), std::string::npos)
        << refused.answer;
    Exchange admitted =
        relayed("[Cookie]Svc0A=" + Utf8(member.SwapLetters()) + "\r\n", body + "[End]\r\n");
    ASSERT_TRUE(admitted.read) << admitted.answer;
    EXPECT_EQ(FieldValue(worker, u"x"), "1");
}

TEST(RequestBody, ALargeFormGoesThroughANamelessFileAndArrivesWhole) {
    TempFolder folder;
    WorkerTestServer server(folder, "BODYFILEKB=1\n");
    TestPageWorker worker(&server);
    String member;
    server.GetSessionManager()->CreateSession(member)->SetLoggedIn(1);
    const std::string cookie = CookieLine({member});

    // Escapes of every length cut by the seams of the pieces the file is read back in, and
    // the passive marker across one of them.
    std::string body = "a=";
    while (body.size() < 250000)
        body += "x%C3%A9%uD83D%uDE00+";
    body += "&pad=";
    body.append(VHttpRequest::kBodyChunk - 5 - body.size() % VHttpRequest::kBodyChunk, 'p');
    body += "&DoNotRemember=1&b=2";
    std::string expected;
    for (size_t at = 2; at < body.find("&pad="); at += 20)
        expected += "x\xC3\xA9\xF0\x9F\x98\x80 ";
    const int before = OpenBodyFiles();

    Exchange done = RunRequest(
        worker, Post(cookie, "application/x-www-form-urlencoded", body.size()) + body, false);
    ASSERT_TRUE(done.read) << done.answer;
    EXPECT_EQ(FieldValue(worker, u"a"), expected);
    EXPECT_EQ(FieldValue(worker, u"DoNotRemember"), "1");
    EXPECT_EQ(FieldValue(worker, u"b"), "2");
    EXPECT_EQ(done.passive, 1);
    // Parsed from the file, which went with it: nothing was gathered in memory.
    EXPECT_EQ(worker.GetRawBody().GetSize(), 0u);
    EXPECT_FALSE(worker.GetBodyFile().IsOpen());
    EXPECT_EQ(OpenBodyFiles(), before);

    // Without the marker the large form is not passive.
    const std::string plain = "c=" + std::string(5000, 'c');
    done = RunRequest(
        worker, Post(cookie, "application/x-www-form-urlencoded", plain.size()) + plain, false);
    ASSERT_TRUE(done.read);
    EXPECT_EQ(done.passive, 0);
    EXPECT_EQ(FieldValue(worker, u"c").size(), 5000u);

    // A large XML body stays in the file for the request, nameless.
    const std::string xml = "<Request>" + std::string(3000, ' ') + "</Request>";
    done = RunRequest(worker, Post(cookie, "text/xml", xml.size()) + xml, false);
    ASSERT_TRUE(done.read);
    EXPECT_EQ(worker.GetRequestKind(), VRequestWorker::REQUEST_API);
    EXPECT_EQ(worker.GetRawBody().GetSize(), 0u);
    VBodyFile& file = worker.GetBodyFile();
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), xml.size());
    std::string back(xml.size() + 1, '\0');
    file.Rewind();
    back.resize(file.Read(back.data(), back.size()));
    EXPECT_EQ(back, xml);
    ASSERT_EQ(OpenBodyFiles(), before + 1);
    // The system shows a file without a name as the name it had, marked deleted.
    const std::string held = BodyFiles().back();
    const std::string mark = " (deleted)";
    ASSERT_GT(held.size(), mark.size());
    EXPECT_EQ(held.substr(held.size() - mark.size()), mark);
    EXPECT_FALSE(std::filesystem::exists(held.substr(0, held.size() - mark.size()))) << held;
    // The next request lets it go.
    RunRequest(worker, "GET /zq.exe HTTP/1.1\r\n\r\n", false);
    EXPECT_EQ(OpenBodyFiles(), before);
}

// A large body of a signed-in client that comes slowly waits for the rest in a file kept with
// its connection, not in a worker: the one worker answers another request between its pieces.
// Once whole it is read from that file, arrives intact, and the file goes with the request.
TEST(RequestBody, ASlowLargeBodyWaitsInAFileWhileTheWorkerAnswersOthers) {
    TempFolder folder;
    WorkerTestServer server(folder, "BODYFILEKB=16\n");
    String member;
    server.GetSessionManager()->CreateSession(member)->SetLoggedIn(1);
    WorkerLoop loop(server);
    ASSERT_TRUE(loop.started);

    std::string payload;
    for (int i = 0; payload.size() < 300000; ++i)
        payload += std::to_string(i) + ",";
    const std::string boundary = "XyZ";
    const struct {
        const char* what;
        std::string type;
        std::string body;
        std::string noted;
    } cases[] = {
        {"a form", "application/x-www-form-urlencoded", "note=" + payload + "&x=1",
         payload + "|1|"},
        {"an upload", "multipart/form-data; boundary=" + boundary,
         "--" + boundary + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n2\r\n--" +
             boundary +
             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\n" +
             payload + "\r\n--" + boundary + "--\r\n",
         "2|" + payload},
    };
    const int before = OpenBodyFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t formsBefore = loop.worker.Forms().size();
        VAppSocket client = loop.Connect();
        const std::string request = Post(CookieLine({member}), c.type, c.body.size()) + c.body;
        // The head and a third of the body, then the rest in two pieces, each after another
        // client's request was answered.
        const size_t cuts[] = {request.size() - c.body.size() * 2 / 3,
                               request.size() - c.body.size() / 3, request.size()};
        size_t sent = 0;
        for (size_t cut : cuts) {
            client.SendDirect(request.data() + sent, static_cast<int>(cut - sent));
            sent = cut;
            if (sent == request.size())
                break;
            // The part that came is in the file, before the other request is answered.
            EXPECT_TRUE(WaitFor([&] { return OpenBodyFiles() == before + 1; }));
            EXPECT_EQ(loop.AnswerOther(), "HTTP/1.1 301 Moved Permanently");
            EXPECT_FALSE(client.WaitReadable(0, 0));
        }
        EXPECT_EQ(WorkerLoop::StatusOf(client), "HTTP/1.1 301 Moved Permanently");
        // The other requests' forms were noted too: the last one is the large body's.
        ASSERT_EQ(loop.worker.Forms().size(), formsBefore + 3);
        EXPECT_TRUE(loop.worker.Forms().back() == c.noted) << loop.worker.Forms().back().size();
        EXPECT_TRUE(WaitFor([&] { return OpenBodyFiles() == before; }));
    }
}

// A head that grows past its limit is refused as soon as it has, without the worker waiting
// for the rest of it; one within the limit waits away from the worker till it is whole. Either
// way the one worker answers another request while the head is coming.
TEST(RequestBody, ALongHeadNeverHoldsTheWorker) {
    TempFolder folder;
    WorkerTestServer server(folder);
    WorkerLoop loop(server);
    ASSERT_TRUE(loop.started);
    const unsigned int limit = loop.worker.GetRequest().GetLimits().maxHeadBytes;

    std::string lines;
    for (int i = 0; lines.size() < limit; ++i)
        lines += "X-Pad-" + std::to_string(i) + ": " + std::string(4000, 'h') + "\r\n";
    const std::string start = "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string within = lines.substr(0, lines.rfind("X-Pad", limit - start.size() - 2));
    const struct {
        const char* what;
        std::string rest; // sent after the first part and another client's answer
        const char* status;
    } cases[] = {
        {"within the limit", within.substr(limit / 2) + "\r\n", "HTTP/1.1 301 Moved Permanently"},
        // No blank line: a worker reading it would wait for the next line.
        {"past the limit", lines.substr(limit / 2), "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VAppSocket client = loop.Connect();
        const std::string first = start + lines.substr(0, limit / 2);
        client.SendDirect(first.data(), static_cast<int>(first.size()));
        EXPECT_EQ(loop.AnswerOther(), "HTTP/1.1 301 Moved Permanently");
        client.SendDirect(c.rest.data(), static_cast<int>(c.rest.size()));
        EXPECT_EQ(WorkerLoop::StatusOf(client), c.status);
        EXPECT_EQ(loop.AnswerOther(), "HTTP/1.1 301 Moved Permanently");
    }
}
