// Templates that pass a request's values to the file concepts, on the server program: the log
// lives in a folder of its own that only an administrator reads, and neither the server's own
// folder nor its ini and key files are reachable through any folder, whoever asks.
#include "pages/E2eCompanyPages.h"

#include "base/TempFolder.h"

#include <fstream>
#include <set>

using namespace e2e;

namespace {

const char kFilePage[] = "<html><head><title>file</title></head><body>\n"
                         "<V_SELECT NAME=\"ViewTextFile\" WHERE=\"[FileName] = '#file#'\"><V_ROW>"
                         "<pre>#html:FileContents#</pre></V_ROW></V_SELECT>\n</body></html>\n";
const char kFolderPage[] =
    "<html><head><title>folder</title></head><body><ul>\n"
    "<V_SELECT NAME=\"DirectoryListing\" WHERE=\"([Path] = '#path#')&([FileName] = "
    "'#pattern#')\"><V_ROW><li>#html:FileName#</li>\n</V_ROW></V_SELECT></ul></body></html>\n";

} // namespace

class E2eFileConcepts : public E2eCompanyPages {
protected:
    // The file and folder pages in place of two pages every signed-in user may see.
    void WriteTestPages(const std::filesystem::path& templates) override {
        std::ofstream(templates / "substitutes.vhtml") << kFilePage;
        std::ofstream(templates / "password.vhtml") << kFolderPage;
    }
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ini = ReadFile(m_server->GetFolder() / "zqserver.ini");
        key = ReadFile(m_server->GetFolder() / "zqserver.key");
        ASSERT_NE(ini.find("DBNAME="), std::string::npos);
        ASSERT_FALSE(key.empty());
    }
    std::string File(const std::string& path) {
        return Get("nextpage=substitutes&file=" + path).body;
    }
    std::string Folder(const std::string& path, const std::string& pattern = "*") {
        return Get("nextpage=password&path=" + path + "&pattern=" + pattern).body;
    }
    // Nothing of the server's own folder, ini or key file is in the answers to any of these.
    void ExpectHomeOutOfReach() {
        const std::string files[] = {"log/../zqserver.ini",     "log/../zqserver.key",
                                     "log%2F..%2Fzqserver.ini", "templates/../zqserver.ini",
                                     "html/../zqserver.ini",    "log/zqserver.ini"};
        for (const std::string& path : files) {
            SCOPED_TRACE(path);
            const std::string body = File(path);
            EXPECT_EQ(body.find("DBNAME="), std::string::npos);
            EXPECT_EQ(body.find(key), std::string::npos);
        }
        const std::pair<std::string, std::string> folders[] = {
            {"log/..", "*"}, {"log", "../*"}, {"templates", "../*"}, {"templates/..", "*"}};
        for (const auto& [path, pattern] : folders) {
            SCOPED_TRACE(path + " " + pattern);
            const std::string body = Folder(path, pattern);
            EXPECT_EQ(body.find("zqserver.ini"), std::string::npos);
            EXPECT_EQ(body.find("zqserver.key"), std::string::npos);
        }
    }

    std::string ini;
    std::string key;
};

TEST_P(E2eFileConcepts, AnEmployeeReadsNeitherTheLogNorTheServersFolder) {
    SignIn("olga", "Secret-3");
    EXPECT_EQ(File("log/zqserver.log").find("listening on address"), std::string::npos);
    EXPECT_EQ(Folder("log").find("<li>zqserver.log"), std::string::npos);
    ExpectHomeOutOfReach();
    // The folders meant for pages still answer.
    EXPECT_NE(Folder("templates").find("<li>login.vhtml"), std::string::npos);
}

TEST_P(E2eFileConcepts, AnAdministratorReadsTheLogFolderWhichHoldsOnlyLogs) {
    SignInAsAdministrator();
    EXPECT_NE(File("log/zqserver.log").find("listening on address"), std::string::npos);
    const std::string listing = Folder("log");
    std::set<std::string> entries;
    for (size_t at = listing.find("<li>"); at != std::string::npos;
         at = listing.find("<li>", at + 1))
        entries.insert(listing.substr(at + 4, listing.find("</li>", at) - at - 4));
    EXPECT_EQ(entries, (std::set<std::string>{".", "..", "zqserver.log"})) << listing;
    ExpectHomeOutOfReach();
}

// A symbolic link in a folder of the file concepts is followed only as far as the folder
// reaches: a file or folder whose link leads out of it is neither shown nor listed, as if it were
// not there, while a link that stays inside works.
TEST_P(E2eFileConcepts, LinksThatLeadOutOfTheirFolderAreNeitherShownNorListed) {
    const fs::path& home = m_server->GetFolder();
    TempFolder elsewhere;
    elsewhere.Write("private.txt", "elsewhere private\n");
    const fs::path outside(elsewhere.Path());
    WriteBytes(home / "html" / "notes.txt", "html notes\n");
    const struct {
        const char* link;
        fs::path target;
    } links[] = {
        {"templates/ini.vhtml", "../zqserver.ini"},
        {"templates/key.txt", home / "zqserver.key"},
        {"templates/private.txt", outside / "private.txt"},
        {"templates/away", outside},
        {"templates/home", ".."},
        {"html/ini.txt", home / "zqserver.ini"},
        {"html/etc", "/etc"},
        {"html/templates", "../templates"},
        // Inside.
        {"templates/again.vhtml", "login.vhtml"},
        {"html/same", "."},
        {"html/also.txt", "notes.txt"},
    };
    for (const auto& link : links)
        fs::create_symlink(link.target, home / link.link);
    SignInAsAdministrator();

    const char* hidden[] = {"templates/ini.vhtml",
                            "templates/key.txt",
                            "templates/private.txt",
                            "templates/away/private.txt",
                            "templates/home/zqserver.ini",
                            "html/ini.txt",
                            "html/etc/passwd",
                            "html/templates/login.vhtml"};
    for (const char* path : hidden) {
        SCOPED_TRACE(path);
        const std::string body = File(path);
        EXPECT_EQ(body.find("<pre>"), std::string::npos) << body;
        for (const std::string& leak :
             {std::string("DBNAME="), key, std::string("elsewhere private"), std::string("root:")})
            EXPECT_EQ(body.find(leak), std::string::npos) << leak;
    }
    // The same answer as a file that is not there at all.
    std::string none = File("templates/none.vhtml");
    ASSERT_NE(none.find("'templates/none.vhtml'"), std::string::npos) << none;
    none.replace(none.find("none.vhtml"), 10, "ini.vhtml");
    EXPECT_EQ(File("templates/ini.vhtml"), none);
    for (const char* folder : {"templates/away", "templates/home", "html/etc", "html/templates"}) {
        SCOPED_TRACE(folder);
        const std::string body = Folder(folder);
        EXPECT_EQ(body.find("<li>"), std::string::npos) << body;
    }

    EXPECT_NE(File("templates/again.vhtml").find("<pre>"), std::string::npos);
    EXPECT_NE(File("html/also.txt").find("<pre>html notes\n</pre>"), std::string::npos);
    EXPECT_NE(File("html/same/notes.txt").find("<pre>html notes\n</pre>"), std::string::npos);
    const std::string templates = Folder("templates");
    EXPECT_NE(templates.find("<li>login.vhtml</li>"), std::string::npos) << templates;
    EXPECT_NE(templates.find("<li>again.vhtml</li>"), std::string::npos) << templates;
    for (const char* name : {"ini.vhtml", "key.txt", "private.txt", "away", "home"})
        EXPECT_EQ(templates.find(std::string("<li>") + name + "</li>"), std::string::npos) << name;
    const std::string html = Folder("html");
    EXPECT_NE(html.find("<li>also.txt</li>"), std::string::npos) << html;
    EXPECT_NE(html.find("<li>same</li>"), std::string::npos) << html;
    for (const char* name : {"ini.txt", "etc", "templates"})
        EXPECT_EQ(html.find(std::string("<li>") + name + "</li>"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eFileConcepts,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
