// A page module's report session reads and writes the signed-in user's preferences, commits
// them to UserPreferences, and reaches the company's system preferences and language texts.
#include "app/AppTestSupport.h"
#include "app/VModuleContext.h"
#include "app/VUserContext.h"
#include "reporting/VModuleReportSession.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"

using Vantrel::String;

namespace {

// The module context of a page as the report code sees it: the test's user and database.
class ModuleStandIn : public VModuleContext {
public:
    ModuleStandIn(VUserContext& user, ISQLDatabase& database)
        : m_user(user), m_database(database) {}
    ISQLDatabase* GetDatabase() const override { return &m_database; }
    VUserContext* GetUserContext() const override { return &m_user; }
    String GetLanguageText(const char16_t* key) const override { return String(u"<") + key + u">"; }

private:
    VUserContext& m_user;
    ISQLDatabase& m_database;
};

class ModuleReportSession : public ContextTest {};

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

TEST_P(ModuleReportSession, ReportSettingsGoThroughTheSessionAndTheSystemContext) {
    Start();
    VUserContext user(nullptr, String(u"0123456789ABCDEF0123456789ABCDEF"), nullptr);
    user.BindDatabase(context.get(), 0);
    user.SetUserId(3);
    ModuleStandIn module(user, *db);
    VModuleReportSession session(module);
    VStringPairSet variables;
    VReportContext report(*db, session, variables);

    EXPECT_EQ(session.GetUserId(), 3u);
    session.SetPreference(String(u"R_12.fieldlist"), String(u"2"));
    EXPECT_EQ(Narrow(user.GetPreference(String(u"R_12.fieldlist"))), "2");
    EXPECT_EQ(Narrow(session.GetLanguageText(String(u"Total"))), "<Total>");
    // A copy commits the user's values and writes the saved settings of the target.
    CopyReportSettings(report, 3, VSQLReference::VSQLReferenceFromValue(12),
                       VSQLReference::VSQLReferenceFromValue(10001), true, {});
    EXPECT_EQ(StoredPreference(u"R_10001.fieldlist"), "2");
    EXPECT_EQ(Narrow(report.GetReportSystemPreference(String(u"R_10001.fieldlist"))), "2");
    session.SetSystemPreference(*db, String(u"R_10001.fieldlist"), String());
    EXPECT_EQ(StoredPreference(u"R_10001.fieldlist"), "<none>");
    VSQLRowSet rows(context->GetProxy(1), u"UserPreferences");
    rows.Select(WhereEqual(String(u"Name"), VSQLChar::VSQLCharFromValue(u"R_12.fieldlist")));
    EXPECT_EQ(rows.GetRowCount(), 1);
}

} // namespace

INSTANTIATE_PRODUCTS(ModuleReportSession);
