// The user, file and server concepts read and written through row sets: a user with login edited
// as one record (passwords only in their stored form, never read back), file lists and text
// files confined to the system's folders, and a random enabled server.
#include "base/TempFolder.h"
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "business/ConceptTestRows.h"
#include "business/people/VBLPassword.h"
#include "data/VFormatProvider.h"
#include "data/VSQLException.h"
#include "data/VSQLWhereParser.h"
#include "data/catalogue/FileConceptFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

// Drives the concepts through VSQLRowSet against a live database and three temporary folders, and
// checks the outcome in the underlying tables or by the code of the exception thrown. Before each
// test the fixture gives ConceptHandlers the folders, the answer about log access and the function
// that makes stored passwords; afterwards it takes them back. These settings are shared beyond the
// fixture object, so a test that changes one relies on the next SetUp to restore it.
std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

// Gives 0 when the call returns normally, so one comparison covers both success and refusal. The
// two exception families are caught separately; an exception of another type passes through and
// fails the test.
int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VException& e) {
        return e.GetCode();
    } catch (const Vantrel::Exception& e) {
        return static_cast<int>(e.GetCode());
    }
    return 0;
}

VSQLDatum Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

} // namespace

// The temporary folders are members, so they exist before SetUp passes on their paths and are
// destroyed only after TearDown has withdrawn them.
class DbSystemConcepts : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        ConceptHandlers::SetFileConceptFolders(
            {templates.WidePath(), html.WidePath(), logs.WidePath()});
        // The flag is read at each question, so a test can open or close the log folder by
        // changing mayReadLogs alone.
        ConceptHandlers::SetLogFolderAccess([this] { return mayReadLogs; });
        ConceptHandlers::SetPasswordForm(
            [](const String& password) { return MakeStoredPassword(password); });
    }
    void TearDown() override {
        const ConceptHandlers::FileConceptFolders closed;
        ConceptHandlers::SetFileConceptFolders(closed);
        // The installed function holds a pointer to this fixture and must be gone before the
        // fixture is destroyed.
        ConceptHandlers::SetLogFolderAccess(nullptr);
        ConceptHandlers::SetPasswordForm(nullptr);
        BusinessDb::TearDown();
    }

    // Fills a UserLogin row of a new user.
    static void FillUser(Row& row, const char16_t* login, const char16_t* password) {
        const auto text = [&](const char16_t* field, const char16_t* value) {
            row.GetField(field).SetValue(value);
        };
        text(u"FirstName", u"Ann");
        text(u"LastName", login);
        text(u"Email", u"");
        text(u"ExternalEmail", u"");
        text(u"ExternalId", u"");
        text(u"LoginName", login);
        text(u"Password", password);
        text(u"Domain", u"");
        // This value lands in the Info1 column of Login, where the tests look for it to show that
        // it was not mixed up with the password.
        text(u"LoginInfo1", u"badge 7");
        row.GetField(u"Disabled").SetBit(0);
        row.GetField(u"ForcePasswordChange").SetBit(0);
        row.GetField(u"DisablePasswordChange").SetBit(0);
        row.GetField(u"LanguageId").SetValue(1u);
        row.GetField(u"StartDate").SetValue(sql_date(2026, 1, 1));
        row.GetField(u"EndDate").SetValue(sql_date(2100, 1, 1));
        row.GetField(u"AccountExpiry").SetValue(sql_date(2100, 1, 1));
        row.GetField(u"PasswordExpiry").SetValue(sql_date(2100, 1, 1));
    }
    // Insert leaves the new user's Id in the row, so it can be read from the same row set without
    // another select.
    uint32_t InsertUser(const char16_t* login, const char16_t* password) {
        VSQLRowSet rows(db, u"UserLogin");
        FillUser(*rows.AddRow(), login, password);
        rows.Insert(1);
        return rows.GetRow(0).GetField(u"Id").Value();
    }
    String StoredLogin(uint32_t id, const char16_t* field) {
        VSQLRowSet rows(db, u"Login");
        rows.Select(WhereEqual(u"UserId", Ref(id)));
        return rows.GetRowCount() ? rows.GetRow(0).GetField(field).Format() : String(u"<none>");
    }
    // Every result but Wrong counts as a match, so this does not tell the kinds of match apart.
    bool Verifies(uint32_t id, const char16_t* login, const char16_t* password) {
        return VerifyStoredPassword(StoredLogin(id, u"Password"), login, password) !=
               VBLPasswordMatch::Wrong;
    }
    // The rows of the concept for the conditions' equality terms, field "field" of each.
    std::vector<std::string> Column(const char16_t* name, const VSQLQuery& condition,
                                    const char16_t* field, int first = 0, int count = -1) {
        VSQLRowSet rows(db, name);
        // The defaults read from the first row without a limit. With A.jpg, b.gif and c.gif, first
        // 1 and count 1 give b.gif alone.
        rows.Select(&condition, nullptr, first, count);
        std::vector<std::string> out;
        for (int r = 0; r < rows.GetRowCount(); ++r)
            out.push_back(U8(rows.GetRow(r).GetField(field).Format()));
        return out;
    }
    // The file concepts take such equality terms as arguments rather than as filters: a FileName
    // equal to *.txt finds a.txt.
    static VSQLQuery Text(const char16_t* field, const std::u16string& value) {
        return WhereEqual(field, VSQLChar::VSQLCharFromValue(value.c_str()));
    }

    TempFolder templates;
    TempFolder html;
    TempFolder logs;
    // What the session of the request would answer for the log folder.
    bool mayReadLogs = true;
};

TEST_P(DbSystemConcepts, UserLoginWritesPasswordsOnlyInTheirStoredFormAndNeverReadsThem) {
    const uint32_t id = InsertUser(u"ann", u"secret1");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(Verifies(id, u"ann", u"secret1"));
    EXPECT_NE(U8(StoredLogin(id, u"Password")), "secret1");
    // The login's first value is the row's own, not the password.
    EXPECT_EQ(U8(StoredLogin(id, u"Info1")), "badge 7");

    // Read back through the WHERE language, without the password.
    VSQLRowSet rows(db, u"UserLogin");
    VFormatProvider provider;
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), provider);
    rows.Select(parser.Parse(u"[LoginName] = 'ann'"));
    ASSERT_EQ(rows.GetRowCount(), 1);
    EXPECT_EQ(rows.GetRow(0).GetField(u"Id").Value(), id);
    EXPECT_EQ(U8(rows.GetRow(0).GetField(u"Password").Format()), "");
    EXPECT_EQ(U8(rows.GetRow(0).GetField(u"LoginInfo1").Format()), "badge 7");
    String table;
    // The row set answers with the concept's name, though its values are stored in UserInfo and
    // Login.
    rows.GetTableName(table);
    EXPECT_EQ(U8(table), "UserLogin");

    // Writing the row back as read keeps the password; a new one replaces it.
    rows.GetRow(0).GetField(u"LoginName").SetValue(u"annie");
    // The Password field still holds the blank that was read. Update must take that as no change,
    // or each edit of another field would wipe the password.
    rows.Update();
    EXPECT_EQ(U8(StoredLogin(id, u"LoginName")), "annie");
    EXPECT_TRUE(Verifies(id, u"annie", u"secret1"));
    EXPECT_EQ(U8(StoredLogin(id, u"Info1")), "badge 7");
    rows.GetRow(0).GetField(u"Password").SetValue(u"changed2");
    rows.Update();
    EXPECT_TRUE(Verifies(id, u"annie", u"changed2"));
    // The old password has to fail as well; the check above alone would not prove that it was
    // replaced.
    EXPECT_FALSE(Verifies(id, u"annie", u"secret1"));

    // Without the password function no password is written at all.
    ConceptHandlers::SetPasswordForm(nullptr);
    EXPECT_EQ(CodeOf([&] { InsertUser(u"bob", u"secret1"); }), Vantrel::ERROR_NOTIMPLEMENTED);
    // The refusal must come before the login is stored, or bob would be left with a login without
    // a usable password.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Login WHERE LoginName = 'bob'"), 0);
}

TEST_P(DbSystemConcepts, UserLoginDeleteSparesTheRootUserAndRefusesCurrentSupervisors) {
    const uint32_t root = InsertUser(u"root", u"");
    const uint32_t boss = InsertUser(u"boss", u"secret1");
    const uint32_t worker = InsertUser(u"worker", u"secret1");
    // The root user is whoever RootUserId names, so earlier rows go first and leave the new one as
    // the only answer.
    Sql(u"DELETE FROM SystemInformation");
    InsertRow(db, u"SystemInformation", {{u"RootUserId", Ref(root)}});
    const auto idText = [](uint32_t id) {
        const std::string text = std::to_string(id);
        return std::u16string(text.begin(), text.end());
    };
    // The dates span today, which makes boss a current supervisor and not a past one.
    Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (" +
        idText(worker) + u", " + idText(boss) + u", '1899-12-31', '2100-01-01')");

    // Rows that carry nothing but an Id are enough for Delete.
    const auto remove = [&](std::initializer_list<uint32_t> ids) {
        VSQLRowSet rows(db, u"UserLogin");
        for (uint32_t id : ids)
            rows.AddRow()->GetField(u"Id").SetValue(id);
        rows.Delete();
    };
    try {
        // The worker, who could be deleted alone, stands before boss. Deleting row by row up to
        // the refusal would lose the worker, which the check after the catch would notice.
        remove({worker, boss});
        ADD_FAILURE() << "a current supervisor was deleted";
    } catch (const VSQLSoftException& e) {
        EXPECT_EQ(e.GetCode(), 207);
        EXPECT_EQ(U8(e.GetMessage()), "User is currently a Supervisor.");
    }
    EXPECT_EQ(U8(StoredLogin(worker, u"LoginName")), "worker"); // nothing was deleted
    // The root user is passed over without an error, and the rest of the same call still takes
    // effect.
    remove({root, worker});
    EXPECT_EQ(U8(StoredLogin(root, u"LoginName")), "root");
    EXPECT_EQ(U8(StoredLogin(worker, u"LoginName")), "<none>");
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserInfo WHERE Id = " + idText(worker)), 0);
}

TEST_P(DbSystemConcepts, FilesAreListedAndReadOnlyInsideTheSystemsFolders) {
    std::filesystem::create_directories(html.PathOf("docs"));
    html.Write("docs/a.txt", std::string(120, 'a'));
    html.Write("docs/b.log", "b");
    std::string text;
    // Builds 125 lines of 80 characters, 10,000 in all, so the file needs several blocks. The
    // letter changes from line to line, so a lost or repeated piece shows when the blocks are
    // joined.
    for (int i = 0; i < 125; ++i)
        text += std::string(79, static_cast<char>('a' + i % 26)) + "\n";
    logs.Write("server.log", text);
    // Without a line feed there is nowhere to end a block: these 5000 characters are refused
    // below, while the 3000 of short.txt fit into one block.
    logs.Write("flat.txt", std::string(5000, 'x'));
    logs.Write("short.txt", std::string(3000, 'y'));

    const auto listing = [&](const char16_t* path, const char16_t* pattern) {
        return Column(u"DirectoryListing",
                      WhereAnd(Text(u"Path", path), Text(u"FileName", pattern)), u"FileName");
    };
    EXPECT_EQ(listing(u"html/docs", u"*.txt"), std::vector<std::string>{"a.txt"});
    VSQLRowSet rows(db, u"DirectoryListing");
    rows.Select(WhereAnd(Text(u"Path", u"html\\docs"), Text(u"FileName", u"a.txt")));
    ASSERT_EQ(rows.GetRowCount(), 1);
    EXPECT_EQ(rows.GetRow(0).GetField(u"Size").ValueInt(), 120);
    // The path comes back as it was asked for, backslash included, with a slash added at the end.
    EXPECT_EQ(U8(rows.GetRow(0).GetField(u"Path").Format()), "html\\docs/");
    EXPECT_FALSE(rows.GetRow(0).GetField(u"LastModified").IsNull());
    EXPECT_TRUE(listing(u"", u"*").empty());

    // The file's text in blocks that end before a line feed.
    VSQLRowSet file(db, u"ViewTextFile");
    file.Select(Text(u"FileName", u"log/server.log"));
    ASSERT_EQ(file.GetRowCount(), 3);
    std::string joined;
    for (int r = 0; r < 3; ++r)
        joined += U8(file.GetRow(r).GetField(u"FileContents").Format());
    // Joining the blocks must restore the file exactly, so the line feeds at the cuts may not be
    // dropped.
    EXPECT_EQ(joined, text);
    // The first block stops before a line feed, which therefore opens the second.
    EXPECT_EQ(U8(file.GetRow(1).GetField(u"FileContents").Format()).substr(0, 1), "\n");
    EXPECT_EQ(Column(u"ViewTextFile", Text(u"FileName", u"log/short.txt"), u"FileContents").size(),
              1u);

    // Paths outside the folders, and unreadable files, are the file error.
    for (const char16_t* path :
         {u"log/flat.txt", u"log/missing.txt", u"log/../etc/passwd", u"/etc/passwd",
          u"C:/windows/win.ini", u"secret/server.log", u"", u"html/docs/../../x"}) {
        SCOPED_TRACE(U8(path));
        // One code covers every cause, so a caller cannot tell a missing file from a forbidden
        // one. The path html/docs/../../x begins in a permitted folder but climbs out of it.
        EXPECT_EQ(CodeOf([&] { Column(u"ViewTextFile", Text(u"FileName", path), u"FileName"); }),
                  555);
    }
    for (const char16_t* path : {u"html/..", u"../", u"/tmp", u"nowhere/x"}) {
        SCOPED_TRACE(U8(path));
        EXPECT_EQ(CodeOf([&] { listing(path, u"*"); }), 555);
    }
    // The pattern names entries of the folder, never of another.
    for (const char16_t* pattern : {u"../*", u"..\\*", u"docs/*", u"/etc/*"}) {
        SCOPED_TRACE(U8(pattern));
        EXPECT_EQ(CodeOf([&] { listing(u"html", pattern); }), 555);
    }
    // The file concepts cannot be written.
    VSQLRowSet write(db, u"ViewTextFile");
    // Gives Insert a row to write, so that the refusal does not depend on an empty set.
    write.AddRow();
    EXPECT_EQ(CodeOf([&] { write.Insert(); }), Vantrel::ERROR_NOTIMPLEMENTED);
}

TEST_P(DbSystemConcepts, TheLogFolderOpensOnlyToTheAdministrationRight) {
    logs.Write("zqserver.log", "started\n");
    html.Write("page.txt", "page\n");
    mayReadLogs = false;
    const auto read = [&](const char16_t* path) {
        return CodeOf([&] { Column(u"ViewTextFile", Text(u"FileName", path), u"FileContents"); });
    };
    const auto list = [&](const char16_t* path) {
        return CodeOf([&] {
            Column(u"DirectoryListing", WhereAnd(Text(u"Path", path), Text(u"FileName", u"*")),
                   u"FileName");
        });
    };
    EXPECT_EQ(read(u"log/zqserver.log"), 555);
    EXPECT_EQ(list(u"log"), 555);
    // The answer about logs governs only the log folder; html stays readable while it is false.
    EXPECT_EQ(read(u"html/page.txt"), 0);
    mayReadLogs = true;
    EXPECT_EQ(read(u"log/zqserver.log"), 0);
    EXPECT_EQ(list(u"log"), 0);
    // Without an answer from the application the folder stays closed.
    ConceptHandlers::SetLogFolderAccess(nullptr);
    EXPECT_EQ(read(u"log/zqserver.log"), 555);
}

TEST_P(DbSystemConcepts, AFolderThatHoldsTheIniOrKeyFileIsClosed) {
    std::filesystem::create_directories(logs.PathOf("deep/er"));
    // A template folder that is a link to the html folder holds what that one holds.
    const std::filesystem::path linked = logs.PathOf("linked");
    std::filesystem::create_directory_symlink(html.Path(), linked);
    // Each case pairs a file with the folder names it should close. A file deep below a folder
    // closes it, one in the parent closes none, and docs/../zqserver.key counts as lying in html
    // itself. None of these files is created, so the decision rests on the paths.
    const struct {
        std::string file;
        std::vector<std::string> closed;
    } cases[] = {
        {html.PathOf("zqserver.ini"), {"html"}},
        {logs.PathOf("deep/er/zqserver.key"), {"log"}},
        {logs.PathOf("../zqserver.ini"), {}},
        {html.PathOf("docs/../zqserver.key"), {"html"}},
        {templates.PathOf("x") + "/../../zqserver.ini", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The folders are built anew for each case because CloseFoldersHolding empties the closed
        // ones in place.
        ConceptHandlers::FileConceptFolders folders{templates.WidePath(), html.WidePath(),
                                                    logs.WidePath()};
        std::vector<std::string> closed;
        for (const String& name : ConceptHandlers::CloseFoldersHolding(
                 folders, {String(), Vantrel::Utf8ToWide(c.file.c_str())}))
            closed.push_back(U8(name));
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(folders.html.IsEmpty(), c.closed == std::vector<std::string>{"html"});
    }
    ConceptHandlers::FileConceptFolders folders{Vantrel::Utf8ToWide(linked.c_str()),
                                                html.WidePath(), String()};
    const auto closed = ConceptHandlers::CloseFoldersHolding(
        folders, {Vantrel::Utf8ToWide(html.PathOf("a.ini").c_str())});
    // The file is named only through html, yet the template folder closes too, since the link
    // leads to the same place.
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_TRUE(folders.templates.IsEmpty());
    EXPECT_TRUE(folders.html.IsEmpty());
}

TEST_P(DbSystemConcepts, IconsAreSortedWithoutCaseAndPaged) {
    std::filesystem::create_directories(html.PathOf("common/icons/holidays"));
    for (const char* name : {"b.gif", "A.jpg", "c.gif", "d.png"})
        html.Write(std::string("common/icons/holidays/") + name, "x");
    const VSQLQuery none;
    // The png is left out of the list, while the gif and jpg files stay.
    EXPECT_EQ(Column(u"HolidayIcons", none, u"IconName"),
              (std::vector<std::string>{"A.jpg", "b.gif", "c.gif"}));
    // Paging counts in the sorted list: skipping A.jpg and taking one entry gives b.gif.
    EXPECT_EQ(Column(u"HolidayIcons", none, u"IconName", 1, 1), std::vector<std::string>{"b.gif"});
    // No logo has been written in this test, and that gives an empty list, not an error.
    EXPECT_TRUE(Column(u"MenuLogos", none, u"LogoName").empty());
}

TEST_P(DbSystemConcepts, RandomServerPicksAnEnabledServer) {
    const VSQLQuery none;
    EXPECT_TRUE(Column(u"RandomServer", none, u"Address").empty());
    Sql(u"INSERT INTO Server (IPAddress, Port, Path, Disabled) VALUES ('10.0.0.1', 80, '/a', 1)");
    // A disabled server is no fallback, even when it is the only one.
    EXPECT_TRUE(Column(u"RandomServer", none, u"Address").empty());
    Sql(u"INSERT INTO Server (IPAddress, Port, Path, Disabled) VALUES ('10.0.0.2', 81, '/b', 0)");
    // The pick is random, so one draw proves little: an even choice between both servers would
    // pass five draws only once in 32 runs.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Column(u"RandomServer", none, u"Address"), std::vector<std::string>{"10.0.0.2"});
}

INSTANTIATE_BUSINESS_DB(DbSystemConcepts);
