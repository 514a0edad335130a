// The installer library as the system's symbol lister reads it from the file: its actions and
// the class SQL leave it, nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

const std::set<std::string> kActions{"AddSQLServerDependency",
                                     "CheckDBInstallation",
                                     "CheckODBCVersion",
                                     "CheckProperDBMS",
                                     "CreateAccessDb",
                                     "CreateAccessDSN",
                                     "CreateSQLServerDSN",
                                     "DefaultSysRPType",
                                     "DeleteDSN",
                                     "DstDbTest",
                                     "ExtractPath",
                                     "FileCopy",
                                     "GetPorts",
                                     "GetPreviousIniValues",
                                     "GetThisComputerName",
                                     "HideWizard",
                                     "IsTempPortUsed",
                                     "IsVantrelMSDEInstalled",
                                     "ManipTrustedZone",
                                     "MigrateNow",
                                     "PopulateDB",
                                     "RemoveService",
                                     "RunSQLScript",
                                     "SampleDbShouldEnableNext",
                                     "ShowWizard",
                                     "SrcDbTest",
                                     "StartVantrelMSDE",
                                     "StopXitami",
                                     "StopZQServer",
                                     "UnselectSampleDbOptions",
                                     "VerifyDSN"};

TEST(SetupLibraryExports, OnlyTheActionsAndTheClassSQL) {
    const std::string library =
        (std::filesystem::path(ZQSETUP_RUN).parent_path() / "libzqsetup.so").string();
    FILE* pipe = ::popen(("nm -D --defined-only -C '" + library + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> actions;
    int others = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        text.erase(text.find_last_not_of("\r\n") + 1);
        // "address kind name", the name possibly with blanks (demangled).
        const size_t at = text.find(' ', text.find(' ') + 1);
        const std::string name = at == std::string::npos ? text : text.substr(at + 1);
        if (kActions.count(name))
            actions.insert(name);
        else if (name.rfind("SQL::", 0) != 0 && name != "typeinfo for SQL" &&
                 name != "typeinfo name for SQL" && name != "vtable for SQL")
            ADD_FAILURE() << "exported: " << name << (++others > 20 ? " (and more)" : "");
        if (others > 20)
            break;
    }
    ::pclose(pipe);
    EXPECT_EQ(actions, kActions);
}

} // namespace
