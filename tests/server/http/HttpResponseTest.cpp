/*
 * Checks, mostly byte for byte, the HTTP answers written by VHttpRequest and VResponseStream, from
 * single date strings up to whole file downloads. Requests are read from a FakeConnection and
 * answers gathered in a CaptureStream, so no network is involved, and a fixed clock makes the Date
 * and Expires lines predictable. The first tests call the writers directly. The StaticFiles
 * fixture builds a small folder tree on disk for each test and sends complete requests through
 * Serve. The VContentFiles cache is shared by the whole process, so the fixture empties it before
 * and after each test.
 */
#include "server/http/VContentFiles.h"
#include "server/http/VHttpRequest.h"
#include "server/http/VResponseStream.h"

#include "base/VFile.h"
#include "data/sql_date.h"

#include "HttpTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// 1994-11-06 08:49:37 UTC, a Sunday.
int64_t FixedClock() {
    return 784111777;
}

String Wide(const std::string& s) {
    return Vantrel::Utf8ToWide(s.c_str());
}

} // namespace

TEST(HttpDates, Rfc1123InGmt) {
    EXPECT_STREQ(FormatHttpDate(0).GetText(), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_STREQ(FormatHttpDate(784111777).GetText(), "Sun, 06 Nov 1994 08:49:37 GMT");
    // 2000 is divisible by 400, so it has a 29 February although it is a century year.
    EXPECT_STREQ(FormatHttpDate(951782400).GetText(), "Tue, 29 Feb 2000 00:00:00 GMT");
    // Times before 1970 are valid input: -1 is the last second of 1969.
    EXPECT_STREQ(FormatHttpDate(-1).GetText(), "Wed, 31 Dec 1969 23:59:59 GMT");
    // The result stays on the same GMT day: 784111777 is 31777 seconds past midnight, and the time
    // moves on to second 86399 of that day.
    EXPECT_STREQ(FormatHttpEndOfDay(784111777).GetText(), "Sun, 06 Nov 1994 23:59:59 GMT");
}

TEST(HttpResponse, StatusLinesByteForByte) {
    VHttpRequest request("VantrelOrvane/6.7", u"", u"");
    request.SetClock(FixedClock);
    CaptureStream stream;
    // Spelled out here rather than built by AppendSecurityHeaders, so a change to these headers
    // makes this test fail. The StaticFiles tests rely on that function for the same lines.
    const std::string security =
        "X-Content-Type-Options: nosniff\r\nReferrer-Policy: same-origin\r\n"
        "X-Frame-Options: SAMEORIGIN\r\n"
        "Content-Security-Policy: default-src 'self'; frame-ancestors 'self'\r\n";
    // This head ends without the blank line, so the caller can still add headers and must end the
    // block itself. The bare status below is complete, blank line included.
    request.WriteStatus(stream, "200 OK", 1, 1);
    EXPECT_EQ(stream.Text(), "HTTP/1.1 200 OK\r\nServer: VantrelOrvane/6.7\r\n"
                             "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                             "Expires: Sun, 06 Nov 1994 23:59:59 GMT\r\n"
                             "Connection: keep-alive\r\n" +
                                 security);
    stream.Clear();
    request.WriteBareStatus(stream, "400 Bad Request");
    EXPECT_EQ(stream.Text(), "HTTP/1.1 400 Bad Request\r\nServer: VantrelOrvane/6.7\r\n"
                             "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nConnection: close\r\n" +
                                 security + "\r\n");
    stream.Clear();
    // A refusal says why, in a few words, and closes; the answer to HEAD has no body.
    request.WriteRefusal(stream, "400 Bad Request", "A header line is folded");
    // The length counts the line break added after the reason: 23 characters and CR LF make 25.
    const std::string refusal = "HTTP/1.1 400 Bad Request\r\nServer: VantrelOrvane/6.7\r\n"
                                "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nConnection: close\r\n" +
                                security +
                                "Content-Type: text/plain; charset=utf-8\r\n"
                                "Content-Length: 25\r\n\r\n";
    EXPECT_EQ(stream.Text(), refusal + "A header line is folded\r\n");
    stream.Clear();
    {
        // The connection holds just the header lines, because Read gets the request line as its
        // second argument. The request remembers the method after the connection is gone, which
        // the next refusal depends on.
        FakeConnection head("Host: h\r\n\r\n");
        request.Read(head, "HEAD / HTTP/1.1");
    }
    request.WriteRefusal(stream, "400 Bad Request", "A header line is folded");
    // The answer to HEAD still announces the 25 bytes that it leaves out.
    EXPECT_EQ(stream.Text(), refusal);
    stream.Clear();
    // Control characters from a request text never reach the header block.
    request.Redirect(stream, "/acme\r\nSet-Cookie: x=1/");
    // CR and LF are dropped and the rest is kept, so the would-be cookie header ends up as
    // harmless text inside the one Location line.
    EXPECT_EQ(stream.Text(), "HTTP/1.1 301 Moved Permanently\r\nServer: VantrelOrvane/6.7\r\n"
                             "Location: /acmeSet-Cookie: x=1/\r\nContent-Length: 0\r\n"
                             "Connection: close\r\n" +
                                 security + "\r\n");
    stream.Clear();
    request.SendNotFound(stream, "/nothing");
    // The length is 8 for "/nothing" plus 26 for the fixed words after it.
    EXPECT_EQ(stream.Text(), "HTTP/1.1 404 Not found\r\nServer: VantrelOrvane/6.7\r\n"
                             "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nConnection: close\r\n" +
                                 security +
                                 "Content-type: text/plain\r\nContent-length: 34\r\n\r\n"
                                 "/nothing not found on this server.");
}

// The head of an answer held back: what is written meanwhile follows the opener's lines, which
// are asked for only when the head goes out, with the content headers or by itself.
TEST(HttpResponse, AHeldHeadGoesOutWithTheStatusChosenLast) {
    CaptureStream stream;
    std::string status = "200 OK";
    // The status is captured by reference, so the opener sees the value it has when the head goes
    // out, not the one it has now.
    stream.HoldHead([&status] { return "HTTP/1.1 " + status + "\r\n"; });
    stream.WriteNarrow("Cache-Control: No-Cache\r\n");
    stream.SetCookie(u"a", u"1");
    // Text() flushes the stream first, so an empty result shows that the held lines have not even
    // reached Send.
    EXPECT_EQ(stream.Text(), "");
    status = "404 Not Found";
    stream.WriteContentHeaders("text/html", "utf-8", 2);
    stream.WriteNarrow("ok");
    EXPECT_FALSE(stream.IsHoldingHead());
    EXPECT_EQ(stream.Text(), "HTTP/1.1 404 Not Found\r\nCache-Control: No-Cache\r\n"
                             "Set-Cookie: a=1; HttpOnly; SameSite=Lax\r\n"
                             "Content-type: text/html; charset=utf-8\r\nContent-length: 2\r\n\r\n"
                             "ok");
    stream.Clear();
    // Sent by itself; a new connection holds nothing.
    stream.HoldHead([] { return std::string("Status: 500\r\n"); });
    stream.WriteNarrow("X: 1\r\n");
    stream.SendHead();
    // The second call must add nothing, or the opener's lines would appear twice.
    stream.SendHead();
    EXPECT_EQ(stream.Text(), "Status: 500\r\nX: 1\r\n");
    stream.HoldHead([] { return std::string("never\r\n"); });
    stream.Attach(VAppSocket());
    EXPECT_FALSE(stream.IsHoldingHead());
}

TEST(HttpResponse, ContentHeadersAndTextModes) {
    CaptureStream stream;
    // An empty type falls back to text/html, while an empty charset and a length of 0 leave their
    // parts out. The blank line is written all the same.
    stream.WriteContentHeaders("", "", 0);
    EXPECT_EQ(stream.Text(), "Content-type: text/html\r\n\r\n");
    EXPECT_EQ(stream.IsUtf8Mode(), 0);
    stream.WriteText(u"A\u00e9");
    // The header block above is 27 bytes long. Without a UTF-8 charset, text goes out as UTF-16
    // with the low byte first, and the explicit count of 4 keeps the zero bytes in the expected
    // string.
    EXPECT_EQ(stream.Text().substr(27), std::string("A\0\xe9\0", 4));
    stream.Clear();
    stream.WriteContentHeaders("text/xml", "UTF-8", 12);
    EXPECT_EQ(stream.Text(), "Content-type: text/xml; charset=UTF-8\r\nContent-length: 12\r\n\r\n");
    EXPECT_EQ(stream.IsUtf8Mode(), 1);
    stream.Clear();
    stream.WriteText(u"A\u00e9");
    stream.WriteChar(u'\u20ac');
    stream.WriteBytes("xy", 2);
    // In UTF-8 mode the e with acute takes two bytes and the euro sign three, while WriteBytes
    // passes its bytes through unchanged.
    EXPECT_EQ(stream.Text(), "A\xc3\xa9\xe2\x82\xac"
                             "xy");
    stream.WriteContentHeaders("text/html", "iso-8859-1", 0);
    // The mode follows the charset of the latest content headers, so an earlier UTF-8 answer does
    // not linger.
    EXPECT_EQ(stream.IsUtf8Mode(), 0);
}

TEST(HttpResponse, CookiesCarryRealGmtDates) {
    CaptureStream stream;
    // Every cookie is out of scripts' reach and stays home from other sites' posts.
    stream.SetCookie(u"zqVantrelCookie0A", u"AB12");
    EXPECT_EQ(stream.Text(), "Set-Cookie: zqVantrelCookie0A=AB12; HttpOnly; SameSite=Lax\r\n");
    stream.Clear();
    // Separators and line breaks in a value are escaped, never written as they are.
    stream.SetCookie(u"n", u"a b;c\r\nd\u00e9");
    EXPECT_EQ(stream.Text(),
              "Set-Cookie: n=a%20b%3Bc%u000D%u000Ad%C3%A9; HttpOnly; SameSite=Lax\r\n");
    stream.Clear();
    // Friday 18 December 2026, given as local time five hours behind GMT.
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
    // later used just to tell whether TZ was set at all.
    std::string saved = oldTz ? oldTz : "";
    // In TZ notation a positive number means west of Greenwich, and EST5 names no summer time. So
    // 22:30 on the 18th becomes 03:30 GMT on Saturday the 19th.
    setenv("TZ", "EST5", 1);
    tzset();
    sql_datetime expiry(2026, 12, 18, 22, 30, 0);
    stream.SetCookie(u"login", u"x", &expiry);
    // The time zone belongs to the whole process, so it is put back before the check, and a
    // variable that was unset becomes unset again rather than empty.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(stream.Text(), "Set-Cookie: login=x; expires=Sat, 19 Dec 2026 03:30:00 GMT; "
                             "HttpOnly; SameSite=Lax\r\n");
    stream.Clear();
    // Over HTTPS they go back over HTTPS only, until the stream serves another connection.
    stream.SetSecureCookies(1);
    // The time is given here in seconds since 1970, so no local time zone enters into it: 0 gives
    // the first second of 1970.
    stream.SetCookieAt(u"d", u"k", 0);
    EXPECT_EQ(stream.Text(), "Set-Cookie: d=k; expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; "
                             "SameSite=Lax; Secure\r\n");
    stream.Clear();
    stream.Attach(VAppSocket());
    stream.SetCookie(u"d", u"k");
    EXPECT_EQ(stream.Text(), "Set-Cookie: d=k; HttpOnly; SameSite=Lax\r\n");
}

class StaticFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        m_root = fs::temp_directory_path() /
                 ("zq-static-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "html" / "img");
        fs::create_directories(m_root / "custom");
        // A sibling whose name begins with "html" catches a check that compares the path's
        // beginning without its closing slash.
        fs::create_directories(m_root / "htmlx");
        Write("html/logo.gif", "GIF89a-bytes");
        Write("html/report.csv", "a,b\n");
        Write("html/favicon.ico", "ico");
        Write("html/empty.txt", "");
        Write("custom/site.css", "body{}");
        Write("htmlx/outside.txt", "OUTSIDE-BYTES");
        // Lies beside the served folders, one step up from each, where a path with ".." would
        // reach it.
        Write("secret.txt", "SECRET-BYTES");
        VContentFiles::Instance().Clear();
    }
    void TearDown() override {
        VContentFiles::Instance().Clear();
        fs::remove_all(m_root);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the next request. The folder must already exist.
        std::ofstream(m_root / name, std::ios::binary) << bytes;
    }
    // The answer to a request with the given request line and headers.
    std::string Serve(const std::string& line, const std::string& headers = "") {
        // Each call uses a new request, so nothing but the file cache carries over between calls.
        // Both folders are passed with a closing slash.
        VHttpRequest request("VantrelOrvane/6.7", Wide((m_root / "html").string() + "/"),
                             Wide((m_root / "custom").string() + "/"));
        request.SetClock(FixedClock);
        // Each line in headers must bring its own CR LF; the one added here is the blank line that
        // ends the block.
        FakeConnection connection(headers + "\r\n");
        request.Read(connection, NarrowString(line.c_str()));
        CaptureStream stream;
        request.ServeStaticFile(stream, 0);
        return stream.Text();
    }
    // The modification time is set when SetUp writes the file, so the expected date has to be read
    // back from disk.
    std::string Modified(const std::string& name) {
        VFile file;
        file.Open(Wide((m_root / name).string()), VFile::modeRead);
        return std::string(FormatHttpDate(file.GetModifiedTime()).GetText());
    }
    static std::string Status(const std::string& answer) {
        return answer.substr(0, answer.find("\r\n"));
    }
    static std::string Security() {
        std::string lines;
        AppendSecurityHeaders(lines);
        return lines;
    }

    fs::path m_root;
};

TEST_F(StaticFiles, ServesFilesWithTypesLengthsAndDates) {
    std::string answer = Serve("GET /html/logo.gif HTTP/1.1");
    EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nServer: VantrelOrvane/6.7\r\n"
                      "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                      "Expires: Sun, 06 Nov 1994 23:59:59 GMT\r\nConnection: close\r\n" +
                          Security() + "Last-Modified: " + Modified("html/logo.gif") +
                          "\r\n"
                          "Content-type: image/gif\r\nContent-length: 12\r\n\r\nGIF89a-bytes");
    std::string head = Serve("HEAD /html/logo.gif HTTP/1.1");
    // HEAD must give the same head, Content-length: 12 included, without the 12 bytes of the body.
    EXPECT_EQ(head, answer.substr(0, answer.size() - 12));

    // In order: the folder name matches in either case, favicon.ico at the top comes from the html
    // folder, a query is ignored in finding the file, leading ".." steps are dropped, and %6C is
    // decoded to "l".
    struct Case {
        const char* line;
        const char* type;
        const char* body;
    } cases[] = {
        {"GET /HTML/report.csv HTTP/1.1", "text/plain", "a,b\n"},
        {"GET /favicon.ico HTTP/1.1", "image/x-icon", "ico"},
        {"GET /customhtml/site.css?v=2 HTTP/1.1", "text/css", "body{}"},
        {"GET ../html/logo.gif HTTP/1.1", "image/gif", "GIF89a-bytes"},
        {"GET /../html/logo.gif HTTP/1.1", "image/gif", "GIF89a-bytes"},
        {"GET /html/%6Cogo.gif HTTP/1.1", "image/gif", "GIF89a-bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string got = Serve(c.line);
        EXPECT_EQ(Status(got), "HTTP/1.1 200 OK");
        EXPECT_NE(got.find(std::string("Content-type: ") + c.type + "\r\n"), std::string::npos);
        EXPECT_EQ(got.substr(got.size() - std::strlen(c.body)), c.body);
    }
    // An empty file still tells its length.
    EXPECT_NE(Serve("GET /html/empty.txt HTTP/1.1")
                  .find("Content-type: text/plain\r\nContent-length: 0\r\n\r\n"),
              std::string::npos);
}

TEST_F(StaticFiles, NotModifiedOnlyForTheExactTime) {
    const std::string modified = Modified("html/logo.gif");
    std::string answer =
        Serve("GET /html/logo.gif HTTP/1.1", "If-Modified-Since: " + modified + "\r\n");
    EXPECT_EQ(answer, "HTTP/1.1 304 Not Modified\r\nServer: VantrelOrvane/6.7\r\n"
                      "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                      "Expires: Sun, 06 Nov 1994 23:59:59 GMT\r\nConnection: close\r\n" +
                          Security() + "Content-length: 0\r\n\r\n");
    VFile file;
    file.Open(Wide((m_root / "html/logo.gif").string()), VFile::modeRead);
    // One second later than the file's time. A rule of "not changed since" would answer 304 here,
    // but only an equal time counts.
    std::string other = FormatHttpDate(file.GetModifiedTime() + 1).GetText();
    EXPECT_EQ(Status(Serve("GET /html/logo.gif HTTP/1.1", "If-Modified-Since: " + other + "\r\n")),
              "HTTP/1.1 200 OK");
    // A date that cannot be read is treated as if the header were absent.
    EXPECT_EQ(Status(Serve("GET /html/logo.gif HTTP/1.1", "If-Modified-Since: garbage\r\n")),
              "HTTP/1.1 200 OK");
}

TEST_F(StaticFiles, CacheKeepsCacheableTypesOnly) {
    Serve("GET /html/logo.gif HTTP/1.1");
    Serve("GET /html/report.csv HTTP/1.1");
    // Counts just the gif, which holds because SetUp emptied the cache.
    EXPECT_EQ(VContentFiles::Instance().GetCount(), 1u);
    // The cached gif is served in its old form; the csv is read again.
    Write("html/logo.gif", "changed");
    Write("html/report.csv", "c,d\n");
    EXPECT_NE(Serve("GET /html/logo.gif HTTP/1.1").find("GIF89a-bytes"), std::string::npos);
    EXPECT_NE(Serve("GET /html/report.csv HTTP/1.1").find("c,d\n"), std::string::npos);
}

TEST_F(StaticFiles, MissingFilesAndEscapesAnswerNotFound) {
    // Covers ".." plain and in several encodings, with slash and backslash; a step from one served
    // folder into the other, though that file exists; a zero byte that would cut the name down to
    // logo.gif; and folders, which are not listed.
    const char* targets[] = {
        "/html/none.gif",
        "/other/logo.gif",
        "/html/../secret.txt",
        "/html/../../etc/passwd",
        "/html/%2e%2e/secret.txt",
        "/html/%2E%2E%2Fsecret.txt",
        "/html/%u002e%u002e/secret.txt",
        "/html/..%5csecret.txt",
        "/customhtml/../html/logo.gif",
        "/htmlx/outside.txt",
        "/html/logo.gif%00.txt",
        "/html/",
        "/html/img/",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        std::string answer = Serve(std::string("GET ") + target + " HTTP/1.1");
        EXPECT_EQ(Status(answer), "HTTP/1.1 404 Not found");
        // The 404 text quotes the target, file name included, so the search is for the files'
        // contents, which no target contains.
        EXPECT_EQ(answer.find("SECRET-BYTES"), std::string::npos);
        EXPECT_EQ(answer.find("OUTSIDE-BYTES"), std::string::npos);
    }
    std::string answer = Serve("GET /html/none.gif?x HTTP/1.1");
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4),
              "/html/none.gif?x not found on this server.");
}

TEST_F(StaticFiles, FolderWithoutSlashIsRedirected) {
    EXPECT_EQ(Serve("GET /html/img HTTP/1.1"),
              "HTTP/1.1 301 Moved Permanently\r\nServer: VantrelOrvane/6.7\r\n"
              "Location: /html/img/\r\nContent-Length: 0\r\nConnection: close\r\n" +
                  Security() + "\r\n");
    // The slash goes in before the query, which is kept.
    EXPECT_EQ(Serve("GET /html?a=1 HTTP/1.1"),
              "HTTP/1.1 301 Moved Permanently\r\nServer: VantrelOrvane/6.7\r\n"
              "Location: /html/?a=1\r\nContent-Length: 0\r\nConnection: close\r\n" +
                  Security() + "\r\n");
}

TEST_F(StaticFiles, AnUnsetFolderServesNothing) {
    // Without a custom folder the rest of the path must not become a path of its own.
    VHttpRequest request("VantrelOrvane/6.7", u"", u"");
    request.SetClock(FixedClock);
    // After "/customhtml" comes the full path of a file that exists, so putting an empty folder
    // name in front of it would open that file.
    const std::string line = "GET /customhtml" + (m_root / "secret.txt").string() + " HTTP/1.1";
    FakeConnection connection("\r\n");
    request.Read(connection, NarrowString(line.c_str()));
    CaptureStream stream;
    request.ServeStaticFile(stream, 0);
    std::string answer = stream.Text();
    EXPECT_EQ(Status(answer), "HTTP/1.1 404 Not found");
    EXPECT_EQ(answer.find("SECRET-BYTES"), std::string::npos);
    // With the folder set, the same path is looked up beneath html, where no such file exists.
    EXPECT_EQ(Status(Serve("GET /html" + (m_root / "secret.txt").string() + " HTTP/1.1")),
              "HTTP/1.1 404 Not found");
}
