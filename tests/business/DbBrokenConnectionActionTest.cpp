// One public action (two roles edited as one) that meets a failure after which the driver no
// longer knows where its transaction stands: SQLite out of space, a PostgreSQL backend that goes
// away. The action fails whole and every object is as it was before it; the next action and a
// sign-in's usage row are saved on a connection made anew, and still all or nothing.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLRoleWriter.h"
#include "business/configuration/VBLUsageStatistics.h"
#include "data/Row.h"
#include "data/sources/VDSException.h"
#include "data/sql_date.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vantrel::String;

class DbBrokenConnectionAction : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        auditor = Make(u"Auditor", u"1003");
        clerk = Make(u"Clerk", u"1004");
    }

    long long Make(const char16_t* name, const char16_t* action) {
        VBLRoleWriter writer(db);
        writer.StartNew();
        writer.Column(u"Name").FromText(name);
        writer.Column(u"Description").FromText(u"as before");
        writer.Column(u"Disabled").SetValue(0u);
        EXPECT_EQ(VBLRoleWriter::Saved::Yes, writer.Save({String(action)}));
        return Sql(u"SELECT Id FROM Role WHERE Name = '" + std::u16string(name) + u"'");
    }
    // An edit of the role: its description and its actions.
    void Edit(long long id, const String& description, const std::vector<String>& actions) {
        VBLRoleWriter writer(db);
        ASSERT_TRUE(writer.Find(VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id))));
        writer.Column(u"Description").FromText(description.GetText());
        EXPECT_EQ(VBLRoleWriter::Saved::Yes, writer.Save(actions));
    }
    // The role's description and its actions, as committed.
    std::string State(long long id) {
        const std::u16string role = Wide(std::to_string(id));
        const std::vector<std::string> description =
            company->Kept().Rows(u"SELECT Description FROM Role WHERE Id = " + role);
        std::string state = description.empty() ? "(gone)" : description[0].substr(0, 20);
        for (const std::string& action : company->Kept().Rows(
                 u"SELECT ActionId FROM RolePermission WHERE RoleId = " + role + u" ORDER BY 1"))
            state += " " + action;
        return state;
    }
    static std::u16string Wide(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }
    static String Long() { return String(std::u16string(200000, u'x').c_str()); }

    // What breaks the connection the action runs on: SQLite's file may not grow any more (as on
    // a full file system), or the server ends its backend (of this test's database only).
    void Break() {
        VDataSource::Stmt& statement = db->GetStatement();
        if (GetParam() == Product::SQLite) {
            statement.Execute(String(u"PRAGMA page_count"));
            ASSERT_EQ(statement.Fetch(), 1);
            int32_t pages = 0;
            int64_t length = 0;
            statement.GetData(1, TYPE_INT, &pages, sizeof pages, &length);
            statement.CloseResults();
            const std::u16string limit = u"PRAGMA max_page_count = " + Wide(std::to_string(pages));
            statement.Execute(String(limit.c_str()));
            statement.CloseResults();
            return;
        }
        statement.Execute(String(u"SELECT pg_backend_pid()"));
        ASSERT_EQ(statement.Fetch(), 1);
        int32_t pid = 0;
        int64_t length = 0;
        statement.GetData(1, TYPE_INT, &pid, sizeof pid, &length);
        statement.CloseResults();
        AdminConnection admin = TestDatabase::Admin();
        admin.Exec(u"SELECT pg_terminate_backend(" + Wide(std::to_string(pid)) + u")");
        for (int wait = 0; wait < 200 && admin.Exec(u"SELECT COUNT(*) FROM pg_stat_activity "
                                                    u"WHERE pid = " +
                                                    Wide(std::to_string(pid))) != 0;
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    long long auditor = 0;
    long long clerk = 0;
};
INSTANTIATE_BUSINESS_DB(DbBrokenConnectionAction);

TEST_P(DbBrokenConnectionAction, TheActionFailsWholeAndTheNextOnesRunWhole) {
    const std::string auditorBefore = State(auditor);
    const std::string clerkBefore = State(clerk);
    ASSERT_EQ(auditorBefore, "as before 1003");
    try {
        VSQLTransaction action(db);
        Edit(auditor, String(u"changed"), {String(u"1003"), String(u"1005")});
        Break();
        // The second edit needs room in the file, or a server, that is not there.
        VBLRoleWriter writer(db);
        ASSERT_TRUE(
            writer.Find(VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(clerk))));
        writer.Column(u"Description").FromText(Long().GetText());
        writer.Save({String(u"1004"), String(u"1005")});
        action.Commit();
        action.End();
        ADD_FAILURE() << "the action was saved";
    } catch (const Vantrel::Database::VDSException&) {
    }
    EXPECT_EQ(State(auditor), auditorBefore);
    EXPECT_EQ(State(clerk), clerkBefore);

    // The next action runs on a new connection: saved whole.
    {
        VSQLTransaction action(db);
        Edit(auditor, String(u"changed"), {String(u"1005")});
        Edit(clerk, Long(), {String(u"1003"), String(u"1005")});
        action.Commit();
    }
    EXPECT_EQ(State(auditor), "changed 1005");
    EXPECT_EQ(State(clerk), std::string(20, 'x') + " 1003 1005");

    // And one that fails after its first edit leaves that one undone.
    try {
        VSQLTransaction action(db);
        Edit(auditor, String(u"again"), {String(u"1004")});
        EXPECT_EQ(State(auditor), "changed 1005") << "an edit was committed alone";
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    } catch (const Vantrel::Exception&) {
    }
    EXPECT_EQ(State(auditor), "changed 1005");

    // A sign-in's usage row: saved with its sign-in, and gone with one that fails after it.
    const long long usage = Sql(u"SELECT COUNT(*) FROM UsageStatistics");
    {
        VSQLTransaction signIn(db);
        VBLUsageStatistics::Record(*db, String(u"agent"), 1, sql_datetime::Now());
        signIn.Commit();
    }
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UsageStatistics"), usage + 1);
    try {
        VSQLTransaction signIn(db);
        VBLUsageStatistics::Record(*db, String(u"agent"), 1, sql_datetime::Now());
        EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UsageStatistics"), usage + 1);
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    } catch (const Vantrel::Exception&) {
    }
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UsageStatistics"), usage + 1);
}
