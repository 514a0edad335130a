// The sample company on the server program, on each product: after PopulateDB a sample person
// signs in with the documented password, sees this week's timesheet filled and saves it.
#include "pages/E2eFormAsShown.h"
#include "server/E2eServerSupport.h"
#include "setup/SetupExports.h"
#include "setup/SetupTestBlock.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class E2eDbSampleCompany : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
};

} // namespace

TEST_P(E2eDbSampleCompany, ASamplePersonSignsInAndSeesThisWeeksTimesheetFilled) {
    const Product product = GetParam();
    const std::string serviceName = UniqueServiceName();
    ServerProcess server(serviceName, "", "[FOLDERS]\nFILETEMPLATES=" ZQ_SOURCE_DIR "/templates\n");
    server.AddCompany(product, "acme");
    TestBlock block;
    if (product == Product::SQLite) {
        block.Set("DBTYPE", "SQLITE").Set("DLL_DBNAME", (server.GetFolder() / "acme.db").string());
    } else {
        const std::vector<std::string> name =
            server.CompanyConnection("acme").Rows(u"SELECT current_database()");
        ASSERT_EQ(name.size(), 1u);
        block.Set("SQLTYPE", "POSTGRESQL")
            .Set("DLL_SVRNAME",
                 EnvOr("ZQ_PG_HOST", "127.0.0.1") + ":" + EnvOr("ZQ_PG_PORT", "5432"))
            .Set("DLL_DBNAME", name[0])
            .Set("DLL_UID", EnvOr("ZQ_PG_USER", "postgres"));
    }
    ASSERT_EQ(PopulateDB(&block), 1) << block.Get("DLL_ERRMSG") << "\n" << block.Get("DLL_ERRLINE");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    WarmUp(server.GetPort(), "/acme/zq.exe");

    FormTokens tokens("/acme/zq.exe?nextpage=setup/passwords&donotremember=1");
    auto send = [&](const std::string& form, const std::string& headers) {
        return Post(server.GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                    tokens.Sign(server.GetPort(), form, headers), headers);
    };
    const std::string cookie = CookieName(serviceName) + "0A";
    auto visitor = Fetch(server.GetPort(), "/acme/zq.exe").Cookie(cookie);
    ASSERT_TRUE(visitor);
    const std::string line = "Cookie: " + cookie + "=" + visitor->first + "\r\n";
    send("module=setup&passwords=1&%2AAdminPassword=Secret-1", line);
    Response answer = send("module=login&userid=sam&userpass=demo", line);
    auto session = answer.Cookie(cookie);
    ASSERT_TRUE(session) << answer;
    const std::string signedIn = "Cookie: " + cookie + "=" + session->first + "\r\n";

    // Sam's period of this week is the sample's last (1000 + 4 x 10 + 1).
    const Response sheet =
        Fetch(server.GetPort(), "/acme/zq.exe?nextpage=timesheets%2Fsheet&period=1041", signedIn);
    EXPECT_NE(sheet.status.find("200"), std::string::npos) << sheet;
    EXPECT_NE(sheet.body.find("Website Relaunch"), std::string::npos) << sheet.body;
    EXPECT_NE(sheet.body.find("Harbour Bridge Survey"), std::string::npos);
    // Monday to Wednesday of this week, eight hours each.
    EXPECT_NE(sheet.body.find("value=\"5.00\""), std::string::npos);
    EXPECT_NE(sheet.body.find("24.00"), std::string::npos);

    // Saved as shown, the week is taken as it was: its billable lines are billed at a rate the
    // sample's projects have (a line billed at its person's own rate would be refused, since
    // the sample gives its people no rates of their own), and nothing of it is written again
    // or told to its history.
    auto stored = [&] {
        std::vector<std::string> rows = server.CompanyConnection("acme").Rows(
            u"SELECT l.Id, l.TaskId, l.Billable, l.TaskRateId, e.Id, e.EntryDate, "
            u"CAST(ROUND(e.Duration * 100) AS INTEGER), e.Comments, e.TimeIn, e.TimeOut "
            u"FROM TaskTimesheet l LEFT JOIN TimesheetEntry e ON e.TaskTimesheetId = l.Id "
            u"WHERE l.ReportPeriodId = 1041 ORDER BY l.Id, e.Id");
        for (const std::string& count : server.CompanyConnection("acme").Rows(
                 u"SELECT COUNT(*) FROM TSHistory WHERE ReportPeriodId = 1041"))
            rows.push_back("history " + count);
        return rows;
    };
    const std::vector<std::string> before = stored();
    ASSERT_EQ(before.size(), 7u);
    const std::string form = FormAsShown(sheet.body, "id=\"entry\"");
    ASSERT_FALSE(form.empty()) << sheet.body;
    const Response saved = send(form, signedIn);
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_EQ(stored(), before);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.Log();
}

INSTANTIATE_LIVE(E2eDbSampleCompany);
