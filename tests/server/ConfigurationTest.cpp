/*
 * Loads ini files into a VWebServer and compares its getters with the text: defaults, bounds,
 * folders, and the inputs that make loading fail. A test writes zqserver.ini into a temporary
 * folder standing in for the program directory, calls OpenIniFile to create the ini object, and
 * then LoadConfiguration, which returns 0 when that object is missing. Further configurations in
 * one test mostly go to another server over the same folder, with the file overwritten each time.
 * Socket time-outs are read through free functions, so they outlast the server that loaded them.
 */
#include "base/TempFolder.h"
#include "base/VFile.h"
#include "server/VWebServer.h"
#include "server/http/SocketTimeouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Vantrel;

namespace {

// A web server whose ini file and program directory are a test folder.
class TestServer : public VWebServer {
public:
    // An empty iniName reaches the fallback in which the file is named after the program.
    explicit TestServer(const TempFolder& folder, const char16_t* iniName = u"zqserver.ini")
        : VWebServer(1), m_directory(folder.WidePath()), m_iniName(iniName) {}

    String GetIniFileName() override { return m_iniName; }
    String GetProgramDirectory() override { return m_directory; }

private:
    String m_directory;
    String m_iniName;
};

// The framework builds a new fixture for each test, so the folder and the server start empty every
// time.
class Configuration : public testing::Test {
protected:
    // Writes zqserver.ini with a service name and the given lines, then loads it.
    TestServer& Load(const std::string& lines, int expected = 1) {
        // The given lines follow the [SERVICE] section, so they need a section header of their
        // own. The name is there because loading fails without one.
        dir.Write("zqserver.ini", "[SERVICE]\nNAME=zqtest\n" + lines);
        server.OpenIniFile();
        // A non-fatal check, because the ASSERT macros can only be used in functions that return
        // void.
        EXPECT_EQ(expected, server.LoadConfiguration());
        return server;
    }

    // Declared before the server, whose initializer reads the folder's path; members are built in
    // declaration order.
    TempFolder dir;
    TestServer server{dir};
};

} // namespace

TEST_F(Configuration, IniFileLivesInTheProgramDirectory) {
    EXPECT_EQ(nullptr, server.GetIniFile());
    EXPECT_EQ(0, server.LoadConfiguration()); // no ini object yet
    server.OpenIniFile();
    VIniFile* ini = server.GetIniFile();
    ASSERT_NE(nullptr, ini);
    EXPECT_EQ(dir.WidePathOf("zqserver.ini"), ini->GetFilePath());
    server.OpenIniFile(); // kept once made
    EXPECT_EQ(ini, server.GetIniFile());

    // With no ini name the file becomes the program's name plus ".ini". The folder's path already
    // ends in a slash, so the name is appended directly.
    TestServer unnamed(dir, u"");
    unnamed.OpenIniFile();
    EXPECT_EQ(dir.WidePath() + ProgramName() + u".ini", unnamed.GetIniFile()->GetFilePath());
}

TEST_F(Configuration, MissingFileOrServiceNameFails) {
    server.OpenIniFile();
    EXPECT_EQ(0, server.LoadConfiguration()); // no file

    // The ini object stays open while its file is rewritten, so each load has to see the new text.
    // A name made of blanks counts as missing.
    dir.Write("zqserver.ini", "[RECEPTION]\nPORT=80\n[SERVICE]\nNAME=   \n");
    EXPECT_EQ(0, server.LoadConfiguration());

    // Section and key names match in either case, while the value keeps its own.
    dir.Write("zqserver.ini", "[service]\nname=Main\n");
    EXPECT_EQ(1, server.LoadConfiguration());
    String name;
    server.GetServiceName(name);
    EXPECT_EQ(String(u"Main"), name);
}

TEST_F(Configuration, Defaults) {
    // Without a load the pool size is already 1 but the worker count is 0; the default of 8
    // workers comes only with reading.
    TestServer fresh(dir);
    EXPECT_EQ(1u, fresh.GetPoolSize()); // before reading
    EXPECT_EQ(0u, fresh.GetWorkerCount());

    Load("");
    EXPECT_EQ(0, server.GetPort());
    EXPECT_TRUE(server.GetAddress().IsEmpty());
    EXPECT_EQ(64u, server.GetQueueSize());
    EXPECT_EQ(8u, server.GetWorkerCount());
    EXPECT_EQ(1, server.GetBatchProcessing());
    EXPECT_STREQ("../html/english/databaseNotAvailable.html",
                 server.GetDatabaseNotAvailablePage().GetText());
    EXPECT_STREQ("../html/english/databaseNotAvailable.html",
                 server.GetDatabaseDisabledPage().GetText());
    EXPECT_STREQ("", server.GetRootRequestRedirectPage().GetText());
    EXPECT_EQ(0u, server.GetPassingTime());
    EXPECT_EQ(60u, server.GetLingeringTime());
    EXPECT_EQ(300u, server.GetDatabaseLingeringTime());
    EXPECT_EQ(1u, server.GetPoolSize());
    EXPECT_TRUE(server.GetDescriptorPath().IsEmpty());
    EXPECT_TRUE(server.GetDatabaseServer().IsEmpty());
    EXPECT_EQ(0, server.IsHttpConnectAllowed());
    // The two standard folders default to places under the program directory, with a closing
    // slash; the custom ones stay empty.
    EXPECT_EQ(dir.WidePath() + u"templates/", server.GetFileTemplatesFolder());
    EXPECT_EQ(dir.WidePath() + u"html/", server.GetHtmlFolder());
    EXPECT_TRUE(server.GetCustomTemplatesFolder().IsEmpty());
    EXPECT_TRUE(server.GetCustomHtmlFolder().IsEmpty());
}

// A value outside its bounds takes the nearest one: QUEUE=2 gives 4 and QUEUE=100000 gives 65535.
// QUEUE=-1 also gives 4, so a negative number is not taken for a huge unsigned one, and
// PASSING=99999999999 stops at 4294967295 instead of wrapping. The lower bound of LINGERING equals
// its default, so 30 and "junk" both end at 60.
TEST_F(Configuration, NumbersAreClampedToTheirBounds) {
    using Getter = std::function<unsigned int(VServer&)>;
    // The getters are held as functions because the server of each row does not exist yet when the
    // table is built.
    Getter queue = [](VServer& s) { return s.GetQueueSize(); };
    Getter workers = [](VServer& s) { return s.GetWorkerCount(); };
    Getter pool = [](VServer& s) { return s.GetPoolSize(); };
    Getter passing = [](VServer& s) { return s.GetPassingTime(); };
    Getter lingering = [](VServer& s) { return s.GetLingeringTime(); };
    Getter dbLingering = [](VServer& s) { return s.GetDatabaseLingeringTime(); };
    struct Case {
        std::string lines;
        Getter get;
        unsigned int expected;
    } cases[] = {
        {"[RECEPTION]\nQUEUE=2\n", queue, 4},
        {"[RECEPTION]\nQUEUE=0\n", queue, 4},
        {"[RECEPTION]\nQUEUE=100000\n", queue, 65535},
        {"[RECEPTION]\nQUEUE=500\n", queue, 500},
        {"[RECEPTION]\nQUEUE=-1\n", queue, 4},
        {"[RECEPTION]\nWORKERS=100\n", workers, 64},
        {"[RECEPTION]\nWORKERS=0\n", workers, 1},
        {"[RECEPTION]\nWORKERS=12\n", workers, 12},
        {"[DATABASE]\nPOOL=0\n", pool, 1},
        {"[DATABASE]\nPOOL=99\n", pool, 50},
        {"[DATABASE]\nPOOL=5\n", pool, 5},
        {"[RECEPTION]\nPASSING=120\n", passing, 120},
        {"[RECEPTION]\nPASSING=99999999999\n", passing, 4294967295u},
        {"[RECEPTION]\nLINGERING=30\n", lingering, 60},
        {"[RECEPTION]\nLINGERING=3600\n", lingering, 3600},
        {"[RECEPTION]\nLINGERING=junk\n", lingering, 60},
        {"[SERVER]\nDATABASELINGERING=500\n", dbLingering, 500},
        {"[SERVER]\nDATABASELINGERING=100\n", dbLingering, 300},
        {"[DATABASE]\nDATABASELINGERING=500\n", dbLingering, 300}, // read from SERVER only
        {"[RECEPTION]\nDATABASELINGERING=500\n", dbLingering, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // A new server for each row, so that no value from the row before can satisfy the check.
        TestServer fresh(dir);
        dir.Write("zqserver.ini", "[SERVICE]\nNAME=zqtest\n" + c.lines);
        fresh.OpenIniFile();
        ASSERT_EQ(1, fresh.LoadConfiguration());
        EXPECT_EQ(c.expected, c.get(fresh));
    }
}

TEST_F(Configuration, DerivedServerChangesBounds) {
    // Bounds and defaults are virtual calls made while reading. WORKERS=40 would pass the usual
    // limit of 64 but is cut to 16 here, and the absent QUEUE becomes 10 instead of 64.
    class SmallServer : public TestServer {
    public:
        using TestServer::TestServer;
        unsigned int GetMaxWorkerCount() override { return 16; }
        unsigned int GetDefaultQueueSize() override { return 10; }
    } small(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=zqtest\n[RECEPTION]\nWORKERS=40\n");
    small.OpenIniFile();
    ASSERT_EQ(1, small.LoadConfiguration());
    EXPECT_EQ(16u, small.GetWorkerCount());
    EXPECT_EQ(10u, small.GetQueueSize());
}

TEST_F(Configuration, ReceptionValues) {
    Load("[RECEPTION]\nPORT=8080\nIPADDR=127.0.0.1\nBATCHPROCESSING=0\n"
         "DATABASENOTAVAILABLEPAGE=down.html\nDATABASEDISABLEDPAGE=off.html\n"
         "ROOTREQUESTREDIRECTPAGE=/main/\xC3\xA9t\xC3\xA9\nALLOWHTTPCONNECT=1\n");
    EXPECT_EQ(8080, server.GetPort());
    EXPECT_EQ(String(u"127.0.0.1"), server.GetAddress());
    EXPECT_EQ(0, server.GetBatchProcessing());
    EXPECT_STREQ("down.html", server.GetDatabaseNotAvailablePage().GetText());
    EXPECT_STREQ("off.html", server.GetDatabaseDisabledPage().GetText());
    // The UTF-8 bytes of the page come back unchanged.
    EXPECT_STREQ("/main/\xC3\xA9t\xC3\xA9", server.GetRootRequestRedirectPage().GetText());
    EXPECT_EQ(1, server.IsHttpConnectAllowed());

    // The value 5 reads as 1, so callers get a plain flag.
    TestServer other(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n[RECEPTION]\nBATCHPROCESSING=5\n");
    other.OpenIniFile();
    ASSERT_EQ(1, other.LoadConfiguration());
    EXPECT_EQ(1, other.GetBatchProcessing());
}

TEST_F(Configuration, DatabaseValues) {
    // The quotes around a value are removed, and the blank and semicolon inside them are kept. The
    // relative descriptor path is put under the program directory with its backslash turned into a
    // slash.
    Load("[DATABASE]\nDRIVER=PostgreSQL Unicode\nSERVER=dbhost\nDSN=ignored\nDBNAME=orvane\n"
         "UID=zq\nPWD=\"p w;d\"\nDESCRIPTOR=tables\\extra.xml\n");
    EXPECT_EQ(String(u"PostgreSQL Unicode"), server.GetDatabaseDriver());
    EXPECT_EQ(String(u"dbhost"), server.GetDatabaseServer()); // DSN ignored when SERVER is set
    EXPECT_EQ(String(u"orvane"), server.GetDatabaseName());
    EXPECT_EQ(String(u"zq"), server.GetDatabaseUser());
    EXPECT_EQ(String(u"p w;d"), server.GetDatabasePassword());
    EXPECT_EQ(dir.WidePath() + u"tables/extra.xml", server.GetDescriptorPath());

    TestServer dsn(dir);
    // An empty SERVER counts as not set, so DSN supplies the server's value.
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n[DATABASE]\nSERVER=\nDSN=OrvaneData\n");
    dsn.OpenIniFile();
    ASSERT_EQ(1, dsn.LoadConfiguration());
    EXPECT_EQ(String(u"OrvaneData"), dsn.GetDatabaseServer());
}

TEST_F(Configuration, SocketTimeoutsAreProcessWide) {
    Load("[SOCKETS]\nSENDTIMEOUT=1500\nRECVTIMEOUT=2500\n");
    EXPECT_EQ(1500, GetSocketSendTimeout());
    EXPECT_EQ(2500, GetSocketReceiveTimeout());
    // Loading a file without a [SOCKETS] section puts 30000 back; the 1500 and 2500 of the earlier
    // server do not survive it.
    TestServer other(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n");
    other.OpenIniFile();
    ASSERT_EQ(1, other.LoadConfiguration());
    // No time-out at all would let a silent client hold a worker for good.
    EXPECT_EQ(30000, GetSocketSendTimeout());
    EXPECT_EQ(30000, GetSocketReceiveTimeout());
    // An explicit 0 is treated like a missing value.
    TestServer zero(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n[SOCKETS]\nSENDTIMEOUT=0\nRECVTIMEOUT=0\n");
    zero.OpenIniFile();
    ASSERT_EQ(1, zero.LoadConfiguration());
    EXPECT_EQ(30000, GetSocketSendTimeout());
    EXPECT_EQ(30000, GetSocketReceiveTimeout());
}

// The 0 passed to Load is the expected result. The cut mentioned below is 65616 - 65536 = 80;
// 65535 is the last port accepted.
TEST_F(Configuration, PortAboveTheRangeFailsTheConfiguration) {
    // 65616 would otherwise be cut to 80 while the banner shows 65616.
    Load("[RECEPTION]\nPORT=65616\n", 0);
    TestServer highest(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n[RECEPTION]\nPORT=65535\n");
    highest.OpenIniFile();
    ASSERT_EQ(1, highest.LoadConfiguration());
    EXPECT_EQ(65535, highest.GetPort());
}

TEST_F(Configuration, Folders) {
    // Relative folders go under the program directory, and those starting with a slash or
    // backslash are taken as absolute. Backslashes become slashes and a closing slash is added, so
    // "custom\tpl" in the file ends as "custom/tpl/" below the directory.
    Load("[FOLDERS]\nFILETEMPLATES=tpl\nHTML=/srv/web\nCUSTOMTEMPLATES=custom\\tpl\n"
         "CUSTOMHTML=\\srv\\custom\n");
    EXPECT_EQ(dir.WidePath() + u"tpl/", server.GetFileTemplatesFolder());
    EXPECT_EQ(String(u"/srv/web/"), server.GetHtmlFolder());
    EXPECT_EQ(dir.WidePath() + u"custom/tpl/", server.GetCustomTemplatesFolder());
    EXPECT_EQ(String(u"/srv/custom/"), server.GetCustomHtmlFolder());
}

TEST_F(Configuration, CustomFolderEqualToTheProgramDirectoryIsEmpty) {
    std::string upper = dir.Path();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string withoutSlash = dir.Path().substr(0, dir.Path().size() - 1);
    // The same directory in three spellings: as it is, in capitals, and without its closing slash.
    // The comparison has to see through case and the slash.
    for (const std::string& value : {dir.Path(), upper, withoutSlash}) {
        SCOPED_TRACE(value);
        TestServer fresh(dir);
        dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n[FOLDERS]\nCUSTOMHTML=" + value +
                                      "\nCUSTOMTEMPLATES=" + value + "\nHTML=" + value + "\n");
        fresh.OpenIniFile();
        ASSERT_EQ(1, fresh.LoadConfiguration());
        EXPECT_TRUE(fresh.GetCustomHtmlFolder().IsEmpty());
        EXPECT_TRUE(fresh.GetCustomTemplatesFolder().IsEmpty());
        EXPECT_FALSE(fresh.GetHtmlFolder().IsEmpty()); // the rule is for the custom folders
    }
    // A folder below the program directory is kept, so the whole path is compared and not just its
    // beginning.
    Load("[FOLDERS]\nCUSTOMHTML=" + dir.Path() + "sub\n");
    EXPECT_EQ(dir.WidePath() + u"sub/", server.GetCustomHtmlFolder());
}

TEST_F(Configuration, DerivedReadingCanFail) {
    // The base class reads this file successfully, but its result is dropped; LoadConfiguration
    // goes by what the override returns.
    class FailingServer : public TestServer {
    public:
        using TestServer::TestServer;
        int ReadConfiguration() override {
            VWebServer::ReadConfiguration();
            return 0;
        }
    } failing(dir);
    dir.Write("zqserver.ini", "[SERVICE]\nNAME=x\n");
    failing.OpenIniFile();
    EXPECT_EQ(0, failing.LoadConfiguration());
}
