// The "_System." values, their writing and the static-file functions of a company database's
// context, rendered through templates.
#include "AppTestSupport.h"

#include "app/VHTMLDatabaseRowSetSource.h"
#include "base/VStringStream.h"
#include "serverpages/VHTMLEngine.h"

#include <atomic>

using Vantrel::String;
using namespace Vantrel::ServerPages;

namespace {

// Both tests that render call Start() first, because Render() uses the context and the database,
// and those belong to a started server. Date() needs neither.
class SystemTemplateValuesTest : public ContextTest {
protected:
    // The template text rendered with the context as the only provider, default formats.
    std::string Render(const std::string& text) {
        // The counter is static, so page names do not repeat between tests in one process: page0,
        // page1 and so on. A fresh name keeps a rendering from meeting a page compiled earlier
        // from other text.
        static std::atomic<int> pages{0};
        const std::string name = "page" + std::to_string(pages++);
        server.templates.Write(name + ".vhtml", text);
        VHTMLProviderChain chain(0);
        chain.AddProvider(context.get());
        VHTMLDatabaseRowSetSource source(db);
        VHTMLEngine engine(chain, &source);
        // Name, folder and extension go in separately, so the name has no ".vhtml". EXPECT is used
        // because a fatal ASSERT cannot stand in a function that returns a value; Run() is
        // therefore reached even after a failed Open().
        EXPECT_TRUE(engine.Open(String(), server.templates.WidePath(),
                                Vantrel::Utf8ToWide(name.c_str()), u".vhtml"));
        Vantrel::NarrowString out;
        VNarrowStringStream stream(&out);
        engine.Run(stream);
        return out.GetText();
    }
    // Formats an expected date with the default formats, so the cases need not spell out a
    // pattern.
    static std::string Date(const VSQLDatum& date) {
        VFormatProvider formats;
        return Utf8(date.Format(formats.GetFormat(TYPE_DATE)));
    }
};

TEST_P(SystemTemplateValuesTest, VariablesReportTheServerAndTheDatabase) {
    // The three counts differ, so a name that answers with another's count fails its case.
    server.sessions = 5;
    server.loggedInSessions = 2;
    server.queuedRequests = 3;
    server.clustered = 1;
    Start();
    context->SetSystemPreference(*db, u"SaveUserIdAndPassword", u"1");
    context->SetSystemPreference(*db, u"Colour", u"blue");
    VSQLDatum buildDate = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    buildDate.SetDate(2007, 3, 20);
    VSQLDatum today = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    today.SetValue(sql_date::Today());
    // A null id becomes empty text, the same as the page is expected to show for it; an id of 7
    // becomes "7".
    auto id = [](const VSQLDatum& datum) {
        return datum.IsNull() ? std::string() : std::to_string(datum.Value());
    };

    struct Case {
        const char* name;
        std::string expected;
    };
    // Two kinds of miss are kept apart: a preference that does not exist renders as empty text,
    // while an unknown name leaves its reference in the page as written. Names are matched in any
    // letter case.
    const Case cases[] = {
        {"ProductName", "Orvane"},
        {"PRODUCTNAME", "Orvane"},
        {"ProductVersion", "6.7"},
        {"BuildVersion", "6.7.0.8"},
        {"BuildDate", Date(buildDate)},
        {"MinDate", Date(VSQLDatum::MinDate())},
        {"MaxDate", Date(VSQLDatum::MaxDate())},
        {"SavePassword", "1"},
        {"Preference.Colour", "blue"},
        {"preference.colour", "blue"},
        {"Preference.NoSuchPreference", ""},
        {"RootId", "1"},
        {"RootUserId", "1"},
        {"DefaultLanguageId", "1"},
        {"ClientRootId", id(context->GetClientRootId(0))},
        {"DepartmentRootId", id(context->GetDepartmentRootId(0))},
        {"LoggedInUsersCount", "2"},
        {"TotalSessionCount", "5"},
        {"RequestsInQueue", "3"},
        {"DbPoolWaitIndicator", "0"},
        {"windows", "1"},
        {"windowsnt", "0"},
        {"ntdomain", Utf8(VNetApiLibrary::GetWorkstationDomain())},
        {"TemplatesPath", server.templates.Path()},
        {"HtmlPath", server.html.Path()},
        {"IsClustered", "1"},
        {"IsProfiling", "0"},
        {"NoSuchName", "#_System.NoSuchName#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Render(std::string("#_System.") + c.name + "#"), c.expected);
    }
    // The date is today's, unless the day changed between the two readings.
    const std::string date = Render("#_System.Date#");
    // Read after the rendering, so the rendered day lies between the two readings: a page rendered
    // just before midnight matches the first, one just after it matches this one.
    VSQLDatum after = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    after.SetValue(sql_date::Today());
    EXPECT_TRUE(date == Date(today) || date == Date(after)) << date;
    EXPECT_FALSE(Render("#_System.Time#").empty());
    // An unanswered reference renders as itself, so any other text shows that the name was
    // answered.
    EXPECT_NE(Render("#_System.DateTime#"), "#_System.DateTime#");
    // Milliseconds since the system started: a number that does not go back.
    const std::string first = Render("#_System.tickcount#");
    const std::string second = Render("#_System.TickCount#");
    // Must stop the test here, since std::stoull throws on empty text.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos) << first;
    // Equal values are allowed, as both renderings may fall within one tick.
    EXPECT_LE(std::stoull(first), std::stoull(second));
}

TEST_P(SystemTemplateValuesTest, OnlyPreferencesCanBeWritten) {
    Start();
    Render("<V_ASSIGN NAME=\"_System.Preference.Colour\" VALUE=\"green\">"
           "<V_ASSIGN NAME=\"_System.ProductName\" VALUE=\"Other\">");
    EXPECT_EQ(StoredPreference(u"Colour"), "green");
    // A fresh page reads both names back: the preference took its write, and the product name kept
    // its value.
    EXPECT_EQ(Render("#_System.Preference.Colour#|#_System.ProductName#"), "green|Orvane");
    // An empty value removes the preference.
    Render("<V_ASSIGN NAME=\"_System.Preference.Colour\" VALUE=\"\">");
    // The stored state is checked because a page cannot tell a removed preference from an empty
    // one; both render as nothing.
    EXPECT_EQ(StoredPreference(u"Colour"), "<none>");
}

TEST_P(SystemTemplateValuesTest, StaticFilesAreInlinedFromTheStaticPageFolderOnly) {
    Start();
    std::filesystem::create_directories(server.html.PathOf("scripts"));
    server.html.Write("scripts/app.js", "var a = 'x';\r\n");
    server.html.Write("styles/main.css", "a { font: 'Sans'; }\r\nb { }\n");
    // An empty file must give empty text, unlike a missing one, which leaves the call in the page.
    server.html.Write("empty.css", "");
    server.program.Write("secret.js", "secret");
    // Links: one out of the folder, one that stays inside.
    std::filesystem::create_symlink(server.program.PathOf("secret.js"),
                                    server.html.PathOf("scripts/leak.js"));
    // A relative link target is resolved from the link's own folder, so this means scripts/app.js.
    std::filesystem::create_symlink("app.js", server.html.PathOf("scripts/alias.js"));
    // If the program path is /tmp/prog/, parent_path() drops only the last slash and filename()
    // gives "prog", so the result is "../prog/secret". The function adds the ".js" itself.
    const std::string climb =
        "../" + std::filesystem::path(server.program.Path()).parent_path().filename().string() +
        "/secret";

    struct Case {
        std::string call;
        std::string expected;
    };
    // The functions append the extension, and a refused call stays in the page unchanged. The
    // script form of a style sheet escapes quotes and drops line breaks, so its two lines join as
    // "}b".
    const Case cases[] = {
        {"jsfile:'scripts/app'", "var a = 'x';\r\n"},
        {"JSFILE:'scripts/app'", "var a = 'x';\r\n"},
        {"cssfile:'styles/main'", "a { font: 'Sans'; }\r\nb { }\n"},
        {"cssfiletojs:'styles/main'", "a { font: \\'Sans\\'; }b { }"},
        {"cssfile:'empty'", ""},
        // Absolute paths, drive letters, climbing paths and missing files are not answered.
        {"jsfile:'/etc/passwd'", "#fn:jsfile:'/etc/passwd'#"},
        {"jsfile:'\\scripts\\app'", "#fn:jsfile:'\\scripts\\app'#"},
        {"jsfile:'c:scripts/app'", "#fn:jsfile:'c:scripts/app'#"},
        {"jsfile:'" + climb + "'", "#fn:jsfile:'" + climb + "'#"},
        {"jsfile:'scripts/../../x'", "#fn:jsfile:'scripts/../../x'#"},
        {"jsfile:'scripts/none'", "#fn:jsfile:'scripts/none'#"},
        {"jsfile:'scripts/leak'", "#fn:jsfile:'scripts/leak'#"},
        {"jsfile:'scripts/alias'", "var a = 'x';\r\n"},
        {"jsfile:''", "#fn:jsfile:''#"},
        {"jsfile", "#fn:jsfile#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Render("#fn:" + c.call + "#"), c.expected);
    }
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so the name must be that
// of the fixture.
INSTANTIATE_PRODUCTS(SystemTemplateValuesTest);

} // namespace
