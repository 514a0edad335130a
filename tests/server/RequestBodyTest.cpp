// Request bodies at the worker: a large one is refused unread unless its request names a
// signed-in session, and a large form goes through a nameless temporary file, not memory,
// arriving whole.
#include "RequestWorkerSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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
