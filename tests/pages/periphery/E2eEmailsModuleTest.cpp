// The "emails" module through the server program on both products: a plain employee can send
// no broadcast or reminder and cannot change another user's notification switches, while his
// own switches and an administrator's broadcast go through.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

class E2eEmailsModule : public E2eCompanyPages {
protected:
    // The module's message and count, on a page every signed-in user may see.
    void WriteTestPages(const std::filesystem::path& templates) override {
        std::ofstream(templates / "substitutes.vhtml")
            << "[<V_IF NOTNULL=\"#_error#\">#_error#</V_IF>]"
               "[<V_IF NOTNULL=\"#Broadcast.Count#\">#Broadcast.Count#</V_IF>]";
    }
    long long Count(const std::string& query) { return Db().Exec(Wide(query)); }
    std::string Try(const std::string& form) {
        return Send(form + "&errorpage=substitutes&nextpage=substitutes").body;
    }
};

TEST_P(E2eEmailsModule, APlainEmployeeMailsNobodyAndKeepsToHisOwnSwitches) {
    SignInAsAdministrator();
    Db().Exec(u"UPDATE UserInfo SET Email = 'olga@example.com' WHERE Id = 3");
    SignIn("olga", "Secret-3");
    const std::string refused[] = {
        "module=emails&function=broadcast&%2ABroadcast.Subject=Hi&%2ABroadcast.Body=x"
        "&Broadcast.UnitId=all",
        "module=emails&function=remindfromDO&DO_table=UserInfo&where=&emailAddressField=Email"
        "&Body=x",
        "module=emails&function=editnotifysettings&Notify.UserId=2"
        "&Notify.Broadcast.Disabled=1",
    };
    for (const std::string& form : refused) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Try(form), "[Permission denied.][]");
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutgoingEmail"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM UserSettings WHERE UserId = 2"), 0);

    // Her own switches are hers to change.
    EXPECT_EQ(Try("module=emails&function=editnotifysettings&Notify.UserId=3"
                  "&Notify.Broadcast.Disabled=1"),
              "[][]");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM UserSettings WHERE UserId = 3 AND "
                    "Name = 'Notify.Broadcast.Disabled' AND SettingValue = '1'"),
              1);

    // The administrator reaches everyone with an address who has not switched broadcasts
    // off: nobody, now that Olga has.
    SignIn("admin", "Secret-1");
    EXPECT_EQ(Try("module=emails&function=broadcast&%2ABroadcast.Subject=Hi"
                  "&%2ABroadcast.Body=x&Broadcast.UnitId=all"),
              "[][0]");
    Db().Exec(u"DELETE FROM UserSettings WHERE UserId = 3");
    EXPECT_EQ(Try("module=emails&function=broadcast&%2ABroadcast.Subject=Hi"
                  "&%2ABroadcast.Body=x&Broadcast.UnitId=all"),
              "[][1]");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OutgoingEmail WHERE EmailTo LIKE '%olga@example.com%'"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eEmailsModule,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
