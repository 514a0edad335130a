// The tables the application dispatches by name: page modules, e-mail reply codes and error
// keys, and a few of the shared constants.
#include "AppServerTestSupport.h"

#include "app/VEmailReplyTable.h"
#include "app/VPageModuleRegistry.h"
#include "app/VStartupConstants.h"
#include "app/VUserStatus.h"
#include "base/VErrorCodes.h"
#include "base/VTsException.h"
#include "data/catalogue/InitialRows.h"

#include <set>
#include <string>

using Vantrel::String;

namespace {

template <typename Row, typename Name>
std::vector<std::string> Names(const Row* table, Name name) {
    std::vector<std::string> names;
    for (const Row* row = table; name(*row) != nullptr; ++row)
        names.push_back(Utf8(String(name(*row))));
    return names;
}

TEST(StartupTables, PageModulesAreAllListedOnceWithTheirOldNames) {
    std::vector<std::string> names;
    for (const VPageModuleRegistry::Module& module : VPageModuleRegistry::Get().GetModules())
        names.push_back(Utf8(module.name));
    ASSERT_EQ(names.size(), 88u);
    EXPECT_EQ(names.front(), "login");
    EXPECT_EQ(names.back(), "csvpreamble");
    std::set<std::string> lower;
    for (std::string name : names) {
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(lower.insert(name).second) << name;
    }
    // Names that stored pages post keep their spelling.
    for (const char* name : {"updatehiearchy", "usageststastics", "refreshkestrixobject",
                             "updatetimeoffrequestapprovalpath", "generatereport_directsend"})
        EXPECT_EQ(lower.count(name), 1u) << name;
    for (const VPageModuleRegistry::Module& module : VPageModuleRegistry::Get().GetModules())
        EXPECT_TRUE(module.handler != nullptr) << Utf8(module.name);
}

TEST(StartupTables, ModulesAreDispatchedByNameWhateverTheirCase) {
    TestApplicationServer server("");
    VUserStatus worker(&server, 0);
    String next;
    EXPECT_EQ(worker.DispatchModule(String(u"CREDITS"), next), 1);
    EXPECT_EQ(Utf8(next), "credits");

    next = u"kept";
    EXPECT_EQ(worker.DispatchModule(String(u"nosuchmodule"), next), 0);
    EXPECT_EQ(Utf8(next), "kept");

    // The offline sheets' module is there, whatever the case; without its function it refuses.
    try {
        worker.DispatchModule(String(u"SendOfflineTS"), next);
        ADD_FAILURE() << "dispatched SendOfflineTS without a function";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), "Function name not supplied for module 'sendoffline'.");
    }
    // The QuickBooks module is there, whatever the case, but refuses a visitor.
    next.Clear();
    EXPECT_EQ(worker.DispatchModule(String(u"QuickBooks"), next), 1);
    EXPECT_FALSE(next.IsEmpty());
    // The heap diagnostics are there, whatever the case, but not for a visitor.
    for (const char16_t* name : {u"CompareMemory", u"snapshot", u"PrintMemoryStats"}) {
        next.Clear();
        EXPECT_EQ(worker.DispatchModule(String(name), next), 1) << Utf8(String(name));
        EXPECT_NE(Utf8(next), "admin/heapdiagnostics");
    }
}

TEST(StartupTables, EmailRepliesAreFoundByTheCodeBeforeTheSubjectsColon) {
    struct Case {
        const char16_t* subject;
        bool reply;
        const char* code;
        bool handled;
    };
    const Case cases[] = {
        {u"ZVN-OTS: week 12", true, "OTS", true},
        {u"'ZVN-OTS: week 12", true, "OTS", true},
        {u"  zvn-oex : expenses", true, "oex", true},
        {u" ' ZVN-OTS:", true, "OTS", true},
        {u"''ZVN-OTS: a", false, "", false}, // one apostrophe is left out, not two
        {u"ZVN-OTSX: a", true, "OTSX", false},
        {u"ZVN-: a", true, "", false},
        {u"ZVN-OTS week 12", false, "", false},
        {u"Re: ZVN-OTS: week 12", false, "", false},
        {u"", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(String(c.subject)));
        String code;
        EXPECT_EQ(GetEmailReplyCode(String(c.subject), code), c.reply);
        EXPECT_EQ(Utf8(code), c.code);
        EXPECT_EQ(FindEmailReplyHandler(GetEmailReplyTable(), code) != nullptr, c.handled);
    }
}

TEST(StartupTables, ErrorCodesHaveLanguageKeysThatNewDatabasesHold) {
    struct Case {
        int code;
        const char* key;
    };
    for (const Case& c :
         {Case{0, "Error.InvalidEntry"}, Case{10, "Error.TS.AccessDenied"},
          Case{16, "Error.AlreadyApproved"}, Case{23, "Error.TSValidationRuleViolation"},
          Case{99, "Error.Unspecified"}, Case{-1, "Error.Unspecified"}})
        EXPECT_EQ(Utf8(GetErrorLanguageKey(c.code)), c.key) << c.code;

    const std::string rows = GetInitialRowsScript(SchemaDialect::SQLite);
    const ErrorCodeKey* table = GetErrorCodeTable();
    for (int i = 0; i < kErrorCodeCount; ++i) {
        EXPECT_EQ(table[i].code, i);
        const std::string key = Utf8(String(table[i].languageKey));
        EXPECT_NE(rows.find("'" + key + "'"), std::string::npos) << key;
    }
}

TEST(StartupTables, MonthAndWeekdayNamesByIndex) {
    EXPECT_EQ(Utf8(String(GetMonthName(0))), "January");
    EXPECT_EQ(Utf8(String(GetMonthName(11))), "December");
    EXPECT_EQ(Utf8(String(kMonthNamesFromOne[1])), "January");
    EXPECT_EQ(Utf8(String(GetWeekdayName(0))), "Sunday");
    EXPECT_EQ(Utf8(String(GetWeekdayName(6))), "Saturday");
    for (int outside : {-1, 12})
        EXPECT_EQ(String(GetMonthName(outside)).GetLength(), 0u) << outside;
    EXPECT_EQ(String(GetWeekdayName(7)).GetLength(), 0u);
}

TEST(StartupTables, StuckApprovalTableHeadsCloseTheirRow) {
    EXPECT_EQ(std::string(GetStuckApprovalTableHead(STUCK_EXPENSES).GetText()),
              "<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=2 NOWRAP>\n<TR>\n"
              "<TD NOWRAP BGCOLOR=\"B0C4DE\" ALIGN=CENTER>&nbsp;\n"
              "<FONT SIZE=\"-1\" FACE=\"MS Sans Serif,Arial,Helvetica\" COLOR=\"#000000\">\n"
              "<B>User Name</B>\n</FONT>&nbsp;\n</TD>\n"
              "<TD NOWRAP BGCOLOR=\"B0C4DE\" ALIGN=CENTER>&nbsp;\n"
              "<FONT SIZE=\"-1\" FACE=\"MS Sans Serif,Arial,Helvetica\" COLOR=\"#000000\">\n"
              "<B>Description</B>\n</FONT>&nbsp;\n</TD>\n</TR>\n");
    const std::string hours = GetStuckApprovalTableHead(STUCK_HOURS).GetText();
    EXPECT_NE(hours.find("<B>Non-Billable Hours</B>"), std::string::npos);
    EXPECT_TRUE(hours.ends_with("<B>Total Hours</B>\n</FONT>&nbsp;\n</TD>\n</TR>\n")) << hours;
}

} // namespace
