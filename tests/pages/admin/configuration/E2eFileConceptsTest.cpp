// Templates that pass a request's values to the file concepts, on the server program: the log
// lives in a folder of its own that only an administrator reads, and neither the server's own
// folder nor its ini and key files are reachable through any folder, whoever asks.
#include "pages/E2eCompanyPages.h"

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

INSTANTIATE_TEST_SUITE_P(Products, E2eFileConcepts,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
