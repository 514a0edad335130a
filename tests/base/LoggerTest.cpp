/*
 * Checks log files by writing through the loggers and reading the bytes back from disk. The
 * constructor deals with an old log according to its mode, and the first write creates the new
 * file, so tests look at the folder between those two steps. Thread loggers put a name column in
 * front of the text and pass it on to one shared server log, whose lines must stay whole under
 * concurrent use. Other tests cover masking of passwords, escaping of control characters, file
 * permissions and files that cannot be opened.
 */
#include "base/LocalTime.h"
#include "base/TextUtil.h"
#include "base/VLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Vantrel;
namespace fs = std::filesystem;

namespace {

// The stamp is 19 characters long and is followed by a bar and a blank. Tests that skip it
// therefore cut a line at index 21.
const std::string stamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)";

// Gives each test an empty folder and the path of a log in it. The log itself is not created here,
// so a test decides whether an old one exists.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running at the same time apart, and the counter does
        // so for tests within one process. A folder left behind under a reused id is removed
        // first.
        m_dir = fs::temp_directory_path() /
                ("zq-log-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_file = m_dir / "zqserver.log";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    String Path() const { return Utf8ToWide(m_file.string().c_str()); }

    // Binary mode keeps CR LF as it stands in the file. A missing file reads as the empty text.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next step of the test.
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // The file's lines; each must end with CR LF.
    std::vector<std::string> Lines() const {
        std::string text = Read(m_file);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            // For "a\r\nb\r\n" the first search ends at 1 and the next line starts at 3. A CR or
            // LF standing alone is not taken as a line end and fails the check below.
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "unterminated line: " << text.substr(start);
                break;
            }
            std::string line = text.substr(start, end - start);
            EXPECT_EQ(std::string::npos, line.find_first_of("\r\n")) << line;
            lines.push_back(line);
            start = end + 2;
        }
        return lines;
    }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(LoggerTest, HeaderIsTwoLinesWithoutTimeStamp) {
    VServerLog log(Path(), 1);
    log.WriteHeader();
    // The comparison covers the whole file, so a time stamp or an extra line would show.
    EXPECT_EQ("Date\t\t     Source      Message\r\n" + std::string(87, '-') + "\r\n", Read(m_file));
}

TEST_F(LoggerTest, ThreadLinesCarryStampAndNamePaddedOrCutToNine) {
    struct Case {
        const char16_t* name;
        const char* column;
    };
    const Case cases[] = {
        {u"main", "main     "},      {u"monitor", "monitor  "},     {u"dbmonitor", "dbmonitor"},
        {u"reception", "reception"}, {u"worker12345", "worker123"}, {u"", "         "},
        {u"a%d", "a%d      "}, // a name is never a directive
    };
    // The thread loggers get the address of this log, so it has to outlive them.
    VServerLog log(Path(), 1);
    for (const Case& c : cases)
        VThreadLogger(&log, c.name).PrintfW(u"Interval work starting (%d)", 3);

    std::vector<std::string> lines = Lines();
    // This has to stop the test on a mismatch, since the loop below uses the line number as an
    // index into the cases.
    ASSERT_EQ(std::size(cases), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(stamp + R"(\| )" + cases[i].column +
                                                          R"( \| Interval work starting \(3\))")))
            << lines[i];
}

TEST_F(LoggerTest, StampIsTheLocalTimeOfTheWrite) {
    VFileLogger log(Path(), 0);
    // The clock may move on during the write, so the stamp of every second from before to after is
    // accepted. One expected text would fail now and then.
    std::time_t before = std::time(nullptr);
    log.PrintfW(u"x");
    std::time_t after = std::time(nullptr);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    std::set<std::string> expected;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local = ToLocalTime(t);
        char text[40];
        std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S| x", &local);
        expected.insert(text);
    }
    EXPECT_TRUE(expected.count(lines[0])) << lines[0];
}

// Narrow text, wide text and string objects may each be given for %s, whichever width the format
// has. The file holds UTF-8 in every case.
TEST_F(LoggerTest, NarrowAndWideFormatsBothTakeAnyTextForPercentS) {
    VServerLog log(Path(), 1);
    VThreadLogger t(&log, u"reception");
    t.Printf("listening on address %s:%i", u"[All IPs]", 80);
    t.Printf("caf\xC3\xA9 %s %s", "narrow", u"\u00FCber");
    t.PrintfW(u"* Exception %u [%s]", 301u, String(u"closed"));
    t.PrintfW(u"%s", u"100%d"); // argument text is never a directive
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(4u, lines.size());
    // The literal is split before "ber" because a hex escape takes in all hex digits that follow
    // and would swallow the b and the e.
    const char* texts[] = {"listening on address [All IPs]:80",
                           "caf\xC3\xA9 narrow \xC3\xBC"
                           "ber",
                           "* Exception 301 [closed]", "100%d"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string("reception | ") + texts[i], lines[i].substr(21)) << lines[i];
}

// Unlike a thread logger, this one writes no name column: the text follows the stamp directly.
TEST_F(LoggerTest, FileLoggerWritesStampAndTextOnly) {
    VFileLogger log(Path(), 0);
    log.Printf("service %s installed", u"zqserver");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + R"(\| service zqserver installed)")))
        << lines[0];
}

// A log names users, companies and what they did: a new file is its owner's alone, whatever
// the umask would allow.
TEST_F(LoggerTest, NewLogIsReadableByItsOwnerAloneWhateverTheUmask) {
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        // The permissions are set when the file is created, so the log of the previous round has
        // to go first.
        fs::remove(m_file);
        // The umask belongs to the whole process. It is put back before the check so that a
        // failure cannot carry it into later tests.
        const mode_t old = ::umask(mask);
        {
            VFileLogger log(Path(), 0);
            log.Printf("first");
        }
        ::umask(old);
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(m_file).permissions());
    }
}

TEST_F(LoggerTest, ModeOneKeepsOnlyThePreviousLogAsBak) {
    fs::path bak = m_file;
    bak += ".bak";
    // Each constructor moves the log of the run before to the .bak name. The third run replaces
    // the .bak that held "first", so "second" is left there and "third" in the log.
    for (const char* run : {"first", "second", "third"}) {
        VServerLog log(Path(), 1);
        EXPECT_FALSE(fs::exists(m_file)) << "the first write creates the file";
        // Raw writes add the line end but no stamp. The run name is narrow text, hence %hs in the
        // wide format.
        log.WriteRawW(u"%hs", run);
    }
    EXPECT_EQ("third\r\n", Read(m_file));
    EXPECT_EQ("second\r\n", Read(bak));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++files;
    // The log and one .bak: older runs leave nothing else in the folder.
    EXPECT_EQ(2u, files);
}

TEST_F(LoggerTest, ModeZeroDeletesTheOldLog) {
    Write(m_file, "old\r\n");
    VFileLogger log(Path(), 0);
    // The old log goes in the constructor, before anything is written.
    EXPECT_FALSE(fs::exists(m_file));
    log.WriteRawW(u"new");
    EXPECT_EQ("new\r\n", Read(m_file));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
}

TEST_F(LoggerTest, ModeTwoMovesTheOldLogToATimeStampedName) {
    Write(m_file, "old\r\n");
    VFileLogger log(Path(), 2);
    EXPECT_FALSE(fs::exists(m_file));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(m_dir))
        copies.push_back(entry.path());
    // With no write yet, the moved log has to be the single entry in the folder.
    ASSERT_EQ(1u, copies.size());
    EXPECT_TRUE(
        std::regex_match(copies[0].filename().string(),
                         std::regex(R"(zqserver\.log\.\d\d-[A-Z][a-z][a-z]-\d{4}(-\d\d){3})")))
        << copies[0];
    EXPECT_EQ("old\r\n", Read(copies[0]));
}

TEST_F(LoggerTest, ModeTwoKeepsEveryOldLogStartedWithinOneSecond) {
    // Three logs in a row, far quicker than the one-second stamp changes: each old one stays.
    Write(m_file, "first\r\n");
    {
        VFileLogger log(Path(), 2);
        log.WriteRawW(u"second");
    }
    {
        VFileLogger log(Path(), 2);
        log.WriteRawW(u"third");
    }
    // This logger writes nothing; constructing it is enough to move "third" out of the way.
    VFileLogger log(Path(), 2);
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(m_dir))
        kept.push_back(Read(entry.path()));
    // A folder is listed in no particular order, so the texts are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first\r\n", "second\r\n", "third\r\n"}));
}

// Escaping covers the format as well as the arguments. CR and LF become \r and \n, other control
// characters a hex form such as \x1B, while tabs and U+2028 pass through unchanged. Text from a
// user can then not start a line that looks like a real entry.
TEST_F(LoggerTest, ControlCharactersNeverBreakTheLine) {
    struct Case {
        const char16_t* format;
        const char16_t* argument;
        const char* text;
    };
    const Case cases[] = {
        {u"a\nb", u"", "a\\nb"},
        {u"%s", u"c\r\nd", "c\\r\\nd"},
        {u"user %s", u"x\n12/13/2026 05:08:48| main      | forged", // a forged second line
         "user x\\n12/13/2026 05:08:48| main      | forged"},
        {u"%s", u"\x1B[31mred\x08\x7F\x85\u2028", "\\x1B[31mred\\x08\\x7F\\x85\xE2\x80\xA8"},
        {u"tab\t%s", u"kept\t", "tab\tkept\t"},
        {u"trailing%s", u"\n", "trailing\\n"},
    };
    VServerLog log(Path(), 1);
    VThreadLogger t(&log, u"worker0");
    for (const Case& c : cases)
        t.PrintfW(c.format, c.argument);
    t.PrintfW(u"next");
    std::vector<std::string> lines = Lines();
    // One more than the cases, for the closing "next" line. It shows that an escaped line feed at
    // the end of a text does not replace the real line end.
    ASSERT_EQ(std::size(cases) + 1, lines.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::string("worker0   | ") + cases[i].text, lines[i].substr(21));
    EXPECT_EQ("worker0   | next", lines.back().substr(21));
}

// The key is matched in any case, and its value runs to the next semicolon. A value in braces may
// itself hold semicolons and a doubled closing brace, so it runs to the closing brace that stands
// alone, or to the end if there is none. An empty value is masked too, while a PWD without an
// equals sign is left as it is.
TEST(MaskPassword, MasksEveryPasswordValue) {
    struct Case {
        const char16_t* text;
        const char16_t* masked;
    };
    const Case cases[] = {
        {u"DRIVER={PostgreSQL Unicode};UID=u;PWD=secret;Port=5432",
         u"DRIVER={PostgreSQL Unicode};UID=u;PWD=***;Port=5432"},
        {u"dsn=x;pwd=secret", u"dsn=x;pwd=***"},
        {u"Pwd=a;PWD=b;", u"Pwd=***;PWD=***;"},
        {u"PWD={se;cr}}et};UID=u", u"PWD=***;UID=u"},
        {u"PWD={unterminated;UID=u", u"PWD=***"},
        {u"PWD=", u"PWD=***"},
        {u"no password here", u"no password here"},
        {u"PW=D=x;PWD", u"PW=D=x;PWD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideToUtf8(c.masked).GetText(),
                  std::string(WideToUtf8(MaskPassword(c.text)).GetText()))
            << WideToUtf8(c.text).GetText();
}

TEST_F(LoggerTest, PasswordsNeverReachTheLog) {
    VServerLog log(Path(), 1);
    VThreadLogger t(&log, u"main");
    t.Printf("connecting [%s]", u"DSN=zq;UID=sa;PWD=hunter2");
    // Here the key is in the format and the value in an argument. Masking has to work on the
    // finished text, as neither part shows the password pair by itself.
    t.PrintfW(u"DSN=zq;pWd=%s;UID=sa", u"hunter2");
    std::string text = Read(m_file);
    EXPECT_EQ(std::string::npos, text.find("hunter2")) << text;
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    // Without a ';' the value runs to the end of the line: better a lost ']' than a password.
    EXPECT_EQ("main      | connecting [DSN=zq;UID=sa;PWD=***", lines[0].substr(21));
    EXPECT_EQ("main      | DSN=zq;pWd=***;UID=sa", lines[1].substr(21));
}

TEST_F(LoggerTest, UnopenableFileIsSkippedSilently) {
    VServerLog log(Path(), 1);
    // The folder is made after the constructor has run, so it is the write that meets it, not the
    // handling of an old log.
    fs::create_directory(m_file); // a folder where the log should be: cannot be opened
    EXPECT_NO_THROW(log.PrintfW(u"lost"));
    // A thread logger without a log accepts writes and drops them.
    VThreadLogger noLog(nullptr, u"main");
    EXPECT_NO_THROW(noLog.PrintfW(u"nothing"));
    fs::remove(m_file);
    // The file is opened anew for this write, so logging recovers once the obstacle is gone. The
    // lost line is not kept for later, which leaves one line in the file.
    log.PrintfW(u"written");
    ASSERT_EQ(1u, Lines().size());
}

// Eight threads write 250 lines each through their own thread logger into the shared log, so 2000
// whole lines must arrive. Lengths vary with 60 + i % 40, from 60 to 99 letters, which makes mixed
// or cut lines fail the pattern.
TEST_F(LoggerTest, ConcurrentWritersProduceOnlyWholeLines) {
    constexpr int threads = 8;
    constexpr int perThread = 250;
    VServerLog log(Path(), 1);
    std::vector<std::thread> pool;
    for (int n = 0; n < threads; ++n)
        pool.emplace_back([&log, n] {
            String name(u"worker");
            name += String(n, 10);
            VThreadLogger t(&log, name.GetText());
            for (int i = 0; i < perThread; ++i)
                t.PrintfW(u"line %d of %d %s", i, n, String(60u + (i % 40), u'x'));
        });
    for (std::thread& t : pool)
        t.join();

    std::vector<std::string> lines = Lines();
    ASSERT_EQ(static_cast<size_t>(threads * perThread), lines.size());
    // Three blanks follow the digit: "worker3" is padded by two to nine characters, and one more
    // stands before the bar.
    std::regex form(stamp + R"(\| worker(\d)   \| line (\d+) of (\d) x{60,99})");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        // The thread number is both in the name column and in the text, so a text written under
        // another thread's name is noticed.
        EXPECT_EQ(m[1], m[3]);
        seen.insert({std::stoi(m[1]), std::stoi(m[2])});
    }
    // The set drops duplicates, so its size shows that each pair of thread and line number
    // arrived, not merely the right number of lines.
    EXPECT_EQ(static_cast<size_t>(threads * perThread), seen.size());
}

} // namespace
