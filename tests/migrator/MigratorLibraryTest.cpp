// The shared library as an installer sees it: loaded by file name, its exports bound by name.
#include "migrator/engine/MigratorTypes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

class MigratorLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() {
        handle = dlopen(MIGRATOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    static void TearDownTestSuite() {
        if (handle)
            dlclose(handle);
    }
    template <typename Function>
    static Function Bind(const char* name) {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }
    static void* handle;
};

void* MigratorLibrary::handle = nullptr;

const std::set<std::string> kExports{"CanUpdateSrc",
                                     "CleanUp",
                                     "ErrorCallback",
                                     "FatalError",
                                     "GetDatabaseVersionInfo",
                                     "GetDstDBMS",
                                     "GetFirstDatabaseVersion",
                                     "GetLogFileName",
                                     "GetNextDatabaseVersion",
                                     "GetPrevDatabaseVersion",
                                     "GetSrcDBMS",
                                     "GetSrcVersion",
                                     "IsSrcDbReleaseVersion",
                                     "Migrate",
                                     "ProgressCallback",
                                     "SetupDSNlessDst",
                                     "SetupDSNlessSrc",
                                     "SetupDst",
                                     "SetupRawOdbcDst",
                                     "SetupRawOdbcSrc",
                                     "SetupSrc",
                                     "UpdateSrc"};

TEST_F(MigratorLibrary, AnswersItsTwentyTwoExports) {
    for (const std::string& name : kExports)
        EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << name;
}

// Read from the file by the system's own symbol lister: nothing else leaves the library, so a
// host's copies of the shared code never bind to the library's.
TEST_F(MigratorLibrary, ExportsNothingButItsInterface) {
    FILE* pipe = ::popen("nm -D --defined-only '" MIGRATOR_LIBRARY "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name)
            defined.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(defined, kExports);
}

TEST_F(MigratorLibrary, WalksTheVersionsWithoutASetUp) {
    auto first = Bind<int (*)()>("GetFirstDatabaseVersion");
    auto next = Bind<int (*)(int)>("GetNextDatabaseVersion");
    auto previous = Bind<int (*)(int)>("GetPrevDatabaseVersion");
    EXPECT_EQ(first(), 2);
    EXPECT_EQ(next(25), 26);
    EXPECT_EQ(next(26), 0);
    EXPECT_EQ(next(1), 0);
    EXPECT_EQ(previous(3), 2);
    EXPECT_EQ(previous(2), 0);
    EXPECT_EQ(previous(26), 25);
}

TEST_F(MigratorLibrary, CopiesVersionNamesIntoBuffersOfTheirLength) {
    auto info = Bind<bool (*)(int, char16_t*, int, char16_t*, int)>("GetDatabaseVersionInfo");
    char16_t name[16] = u"xxxxxxxxxxxxxxx";
    char16_t label[16] = u"yyyyyyyyyyyyyyy";
    ASSERT_TRUE(info(26, name, 3, label, 16));
    EXPECT_EQ(std::u16string(name), u"So");
    EXPECT_EQ(std::u16string(label), u"6.7.");
    char16_t untouched[4] = u"abc";
    EXPECT_TRUE(info(11, untouched, 0, label, 16));
    EXPECT_EQ(std::u16string(untouched), u"abc");
    EXPECT_EQ(std::u16string(label), u"(3.3)");
    EXPECT_FALSE(info(0, name, 16, label, 16));
    EXPECT_FALSE(info(1, name, 16, label, 16));
    EXPECT_FALSE(info(27, name, 16, label, 16));
}

TEST_F(MigratorLibrary, WithoutASourceNothingIsSetUpOrUpdatable) {
    EXPECT_FALSE(Bind<bool (*)(const char16_t*)>("SetupRawOdbcDst")(u"DRIVER=SQLite3;Database=x"));
    EXPECT_FALSE(Bind<bool (*)(int)>("CanUpdateSrc")(26));
    EXPECT_EQ(Bind<int (*)()>("GetSrcVersion")(), 1);
    EXPECT_EQ(Bind<int (*)()>("GetSrcDBMS")(), 0);
    EXPECT_EQ(Bind<int (*)()>("GetDstDBMS")(), 0);
    EXPECT_FALSE(Bind<bool (*)()>("IsSrcDbReleaseVersion")());
    EXPECT_FALSE(Bind<bool (*)(int)>("Migrate")(26));
    EXPECT_FALSE(Bind<bool (*)()>("FatalError")());
    Bind<void (*)()>("CleanUp")();
}

} // namespace
