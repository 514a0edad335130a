// The configuration pages through the server program on both products: a setting refused and
// then stored, the posted system settings out of an employee's reach, the report logo, the
// information field options renamed and deleted, the information fields listed, edited and
// cleared on their page, the base currency switched, a holiday
// calendar replaced at once or not at all, and the login plug-in swapped between the tests'
// plug-ins, and the mail settings with the mailbox password stored sealed.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include <algorithm>
#include <iterator>

using namespace e2e;

// Plays the administrator's browser against a running server and checks the outcome in the
// answered page, in the database, or in both. A test signs in first; Get, Send and UploadLogo then
// act in the session that m_headers carries, so clearing or replacing m_headers changes who is
// asking. Forms are either written out as encoded strings or taken from a shown page with
// FormAsShown, have single values swapped, and are posted back. Count and HasPreference read the
// stored state through Db(), past the server, which catches a page that reports one thing and
// stores another. The suite runs on SQLite and on PostgreSQL, so the SQL written here has to suit
// both.
class E2eConfigurationPages : public E2eCompanyPages {
protected:
    // The argument starts at FROM and may go on with a WHERE clause; the single number that the
    // query yields is the result.
    long long Count(const std::string& from) { return Db().Exec(Wide("SELECT COUNT(*) " + from)); }
    // True for exactly one matching row, so a missing setting and a setting stored twice both
    // fail. Name and value are put between quotes as they are, so neither may hold an apostrophe.
    bool HasPreference(const std::string& name, const std::string& value) {
        return Count("FROM SystemPreferences WHERE Name = '" + name + "' AND PreferenceValue = '" +
                     value + "'") == 1;
    }
    // Searches the body only, as a case-sensitive piece of text; the status line and headers need
    // checks of their own.
    static bool Has(const Response& page, const std::string& text) {
        return page.body.find(text) != std::string::npos;
    }
    // The system configuration form with the file as the company logo.
    Response UploadLogo(const std::string& fileName, const std::string& content) {
        // The boundary must not occur in the file content, or the server would see the part end
        // early.
        const std::string boundary = "zqboundary";
        // The parts are the module, the form token and the file. Each part opens with two dashes
        // and the boundary, and two more dashes after the last boundary close the body. The file
        // part says image/png whatever the file is, so a GIF sent through here is wrongly declared
        // on purpose of the request's shape, not of its name.
        const std::string body =
            "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"module\"\r\n\r\nsysconfig\r\n"
            "--" +
            boundary + "\r\nContent-Disposition: form-data; name=\"formtoken\"\r\n\r\n" +
            m_tokens.For(m_server->GetPort(), m_headers) + "\r\n--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"CustomerLogo\"; "
            "filename=\"" +
            fileName + "\"\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--" + boundary +
            "--\r\n";
        // The header gives the boundary without the leading dashes that the body puts before it.
        return Post(m_server->GetPort(), "/acme/zq.exe",
                    "multipart/form-data; boundary=" + boundary, body, m_headers);
    }
    // The logo that the setting names now; empty without one.
    std::string LogoName() {
        // A setting that was never stored is answered before the folder is read, so the empty
        // result means no logo and nothing else.
        if (Count("FROM SystemPreferences WHERE Name = 'Report.CustomerLogo'") == 0)
            return std::string();
        // Tries each file name in the folder against the setting, so a name that comes back is
        // both stored and present on disk. The html folder has to exist by now, because the
        // iterator throws on a missing one.
        for (const fs::directory_entry& entry :
             fs::directory_iterator(m_server->GetFolder() / "html"))
            if (HasPreference("Report.CustomerLogo", entry.path().filename().string()))
                return entry.path().filename().string();
        // A setting that names no file gives this marker rather than an empty name, so a caller
        // comparing it with an earlier file name or with "no logo" sees a difference.
        return "<not in the folder>";
    }
};

// Opens each configuration page once, then posts one number field twice: -5 must leave no row
// behind and 25 must be both stored and shown.
TEST_P(E2eConfigurationPages, ANegativeNumberIsRefusedThenTheNumberIsStored) {
    SignInAsAdministrator();
    const Response menu = Get("nextpage=admin%2Fmenu");
    // The links in the menu carry a plain slash, while the requests below encode it as %2F. The
    // currency and holiday pages are not looked for here; the next loop opens them directly,
    // without an id.
    for (const char* page : {"sysconfig", "loginplugin", "infofields", "currencies", "holidays"})
        EXPECT_TRUE(Has(menu, std::string("nextpage=admin/") + page)) << page << menu.body;
    for (const char* page : {"sysconfig", "loginplugin", "infofields", "currencies", "currency",
                             "holidays", "holiday"}) {
        const Response shown = Get(std::string("nextpage=admin%2F") + page);
        EXPECT_EQ(shown.status, "HTTP/1.1 200 OK") << page;
        EXPECT_TRUE(Has(shown, "<h1>")) << page << shown.body;
    }

    // The string ends at the equals sign, so each post appends its own number. The error page is
    // the same as the next page, so a refusal comes back on the form itself.
    const std::string form =
        "module=sysconfig&nextpage=admin%2Fsysconfig&errorpage=admin%2Fsysconfig"
        "&System.Preference.PositiveNumber.MaxRows=";
    const Response refused = Send(form + "-5");
    EXPECT_TRUE(Has(refused, "Number cannot be negative.")) << refused.body;
    // The setting has no row at all after the refusal; a stored -5 or a stored replacement such as
    // 0 would both count as 1.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name = 'MaxRows'"), 0);
    const Response stored = Send(form + "25");
    EXPECT_FALSE(Has(stored, "class=\"error\"")) << stored.body;
    EXPECT_TRUE(HasPreference("MaxRows", "25"));
    EXPECT_TRUE(Has(stored, "value=\"25\"")) << stored.body;
}

// The list-size setting is the number of rows a list page shows; without a positive one the
// lists show 20.
TEST_P(E2eConfigurationPages, ListPagesShowTheRowsOfTheListSizeSetting) {
    SignInAsAdministrator();
    // 25 rows are more than the fallback of 20, so even the longest page shown has a next page to
    // link to. The names run from Pay 100 to Pay 124, all with three digits.
    for (int i = 0; i < 25; ++i)
        Db().Exec(Wide("INSERT INTO PaymentMethod (Name, Description, Disabled) VALUES ('Pay " +
                       std::to_string(100 + i) + "', '', 0)"));
    // Counted rather than written as 25, because the table may hold payment methods before the
    // test adds its own.
    const std::string total = std::to_string(Count("FROM PaymentMethod"));
    const std::string form =
        "module=sysconfig&nextpage=admin%2Fsysconfig&errorpage=admin%2Fsysconfig"
        "&System.Preference.PositiveNumber.MaxRows=";
    // The order matters. The null entry has to come first, while no size is stored yet, and 0
    // comes after 5 so that a page of 20 proves the fallback and not the previous size. The next
    // link starts one row after the last shown: size 5 shows 1-5 and links to firstrow=21 only
    // when the fallback of 20 applies, otherwise to firstrow=6.
    const struct {
        const char* setting;
        const char* shown;
        const char* next;
    } sizes[] = {{nullptr, "1-20 / ", "firstrow=21"},
                 {"5", "1-5 / ", "firstrow=6"},
                 {"0", "1-20 / ", "firstrow=21"},
                 {"7", "1-7 / ", "firstrow=8"}};
    for (const auto& size : sizes) {
        // A null setting posts nothing, so the first round sees the lists as they are before any
        // size is stored.
        if (size.setting) {
            const Response stored = Send(form + size.setting);
            EXPECT_FALSE(Has(stored, "class=\"error\"")) << stored.body;
        }
        const Response page = Get("nextpage=admin%2Fpaymentmethods");
        EXPECT_TRUE(Has(page, size.shown + total)) << size.shown << page.body;
        EXPECT_TRUE(Has(page, size.next)) << size.next << page.body;
    }
}

// Each project kind is allowed from one field of the form; it cannot be turned off while a
// project of the kind exists.
TEST_P(E2eConfigurationPages, ProjectKindsAreAllowedFromTheFormWhileNoProjectNeedsThem) {
    SignInAsAdministrator();
    const Response form = Get("nextpage=admin%2Fsysconfig");
    for (const char* field :
         {"System.Preference.AllowCostAllocationProjects", "System.Preference.AllowBucketProjects"})
        EXPECT_TRUE(Has(form, std::string("name=\"") + field + "\"")) << field << form.body;

    // Both kinds are switched in posts that share this beginning; a field left out of the part
    // added later is simply not posted.
    const std::string post =
        "module=sysconfig&nextpage=admin%2Fsysconfig&errorpage=admin%2Fsysconfig"
        "&System.Preference.PositiveNumber.MaxRows=20";
    const Response allowed = Send(post + "&System.Preference.AllowCostAllocationProjects=1"
                                         "&System.Preference.AllowBucketProjects=1");
    EXPECT_FALSE(Has(allowed, "class=\"error\"")) << allowed.body;
    EXPECT_TRUE(HasPreference("AllowCostAllocationProjects", "1"));
    EXPECT_TRUE(HasPreference("AllowBucketProjects", "1"));
    EXPECT_TRUE(Has(allowed, "<option value=\"1\" selected>")) << allowed.body;

    // The rate goes in first because the project takes its TaskRateId from the newest TaskRate
    // row.
    Db().Exec(u"INSERT INTO TaskRate (Description) VALUES ('allocated')");
    // This one project, with allocation method 3, is what makes the server refuse to turn cost
    // allocation off below.
    Db().Exec(u"INSERT INTO Project (TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
              u"SELECT MAX(Id), 1, 3 FROM TaskRate");
    // Both kinds are switched off in one post, and the one that is still needed is enough for the
    // refusal.
    const Response refused = Send(post + "&System.Preference.AllowCostAllocationProjects=0"
                                         "&System.Preference.AllowBucketProjects=0");
    EXPECT_TRUE(Has(refused, "Cost Allocated projects have already been created.")) << refused.body;
    EXPECT_TRUE(HasPreference("AllowCostAllocationProjects", "1"));
    // Without the cost allocation field the same post goes through, which shows that the refusal
    // was about that kind alone and that a project of one kind does not hold the other.
    const Response bucketOff = Send(post + "&System.Preference.AllowBucketProjects=0");
    EXPECT_FALSE(Has(bucketOff, "class=\"error\"")) << bucketOff.body;
    EXPECT_TRUE(HasPreference("AllowBucketProjects", "0"));
}

// Posts settings as a user who may not configure the system, by three routes, and looks in the
// table afterwards instead of trusting the answers.
TEST_P(E2eConfigurationPages, PostedSystemSettingsAreWrittenOnlyByTheConfigurationModule) {
    SignIn("olga", "Secret-3");
    // Outside the module, and through it without its action: nothing is written.
    Send("nextpage=main&_System.Preference.LoginDllFilename=%2Ftmp%2Fx.so");
    Send("module=sysconfig&nextpage=main&_System.Preference.LoginDllFilename=%2Ftmp%2Fx.so"
         "&System.Preference.PositiveNumber.MaxRows=3");
    // The third route names the module that stores the mail server for an administrator, with the
    // same starred fields its form uses.
    Send("module=updatesmtprecord&function=edit&nextpage=main"
         "&%2ASystem.Preference.SMTP.Server=mail.example.test&%2ASystem.Preference.SMTP.Port=25");
    // One count covers all three posts: none of these names has a row beforehand, so a single
    // setting that slipped through makes it more than 0.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name IN ('LoginDllFilename', 'MaxRows', "
                    "'SMTP.Server')"),
              0);
}

// The SMTP server is set on its own form of the system configuration; a refused value is shown
// back, named by its label, and leaves the stored settings as they were.
TEST_P(E2eConfigurationPages, TheSmtpServerIsSetOnTheConfigurationPage) {
    SignInAsAdministrator();
    const Response page = Get("nextpage=admin%2Fsysconfig");
    for (const char* field : {"*System.Preference.SMTP.Server", "*System.Preference.SMTP.Port",
                              "System.Preference.SMTP.RetryHours"})
        EXPECT_TRUE(Has(page, std::string("name=\"") + field + "\"")) << field << page.body;
    // The page holds several forms; the module name picks the one for the mail server. An empty
    // result means that no form matched, and the rest of the test would have nothing to post.
    std::string form = FormAsShown(page.body, "updatesmtprecord");
    ASSERT_FALSE(form.empty()) << page.body;
    // Builds a post from the form as first shown. It works on a fresh copy each time, so a value
    // from one refused post does not carry over into the next.
    auto with = [&](const std::string& server, const std::string& port, const std::string& hours,
                    const std::string& sender = "orvane@example.test") {
        std::string body = form;
        // The first pair is spelled out in full so that the compiler can deduce the type of the
        // whole list.
        for (const auto& [field, value] :
             {std::pair<std::string, std::string>{"*System.Preference.SMTP.Server", server},
              {"*System.Preference.SMTP.Port", port},
              {"System.Preference.SMTP.RetryHours", hours},
              {"System.Preference.POP3.EmailAddress", sender}}) {
            // The name is encoded in the same way as the body, since a name with a star would not
            // be found in its plain form.
            const std::string name = FormEncoded(field) + "=";
            const size_t at = body.find(name);
            EXPECT_NE(at, std::string::npos) << field << body;
            // The piece replaced runs from the field name up to the next ampersand, or to the end
            // for the last field. In "a=1&b=2" a new value 9 for a gives at 0 and end 3, so three
            // characters are replaced and the result is "a=9&b=2".
            const size_t end = body.find('&', at);
            body.replace(at, (end == std::string::npos ? body.size() : end) - at,
                         name + FormEncoded(value));
        }
        return Send(body);
    };
    const Response stored = with("mail.example.test", "2525", "12");
    EXPECT_FALSE(Has(stored, "class=\"error\"")) << stored.body;
    EXPECT_TRUE(HasPreference("SMTP.Server", "mail.example.test"));
    EXPECT_TRUE(HasPreference("SMTP.Port", "2525"));
    // The hours may be stored as a whole number or with a decimal, so either spelling counts.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name = 'SMTP.RetryHours' AND PreferenceValue "
                    "IN ('12', '12.0')"),
              1);
    EXPECT_TRUE(Has(stored, "value=\"mail.example.test\"")) << stored.body;
    // The sender address is on the same form: mail goes out from it.
    EXPECT_TRUE(HasPreference("POP3.EmailAddress", "orvane@example.test"));
    EXPECT_TRUE(Has(stored, "value=\"orvane@example.test\"")) << stored.body;

    // Each row breaks one field and keeps the others valid. The valid values differ from those
    // stored above (port 25 against 2525, another server, another sender), so a partly saved form
    // shows up in the checks below. The messages are searched for letter by letter, including the
    // double space in the one about the port.
    const struct {
        const char* server;
        const char* port;
        const char* hours;
        const char* sender;
        const char* message;
        const char* label;
    } refusals[] = {
        {"other.example.test", "25x", "1", "a@example.test", "Invalid type of entry in the field.",
         "(SMTP port)"},
        {"other.example.test", "-1", "1", "a@example.test", "Negative Retry  Port Number.",
         "(SMTP port)"},
        {"other.example.test", "25", "-2", "a@example.test", "Negative Retry Hours.",
         "(Hours to retry a message that could not be sent)"},
        {"", "25", "1", "a@example.test", "All required fields have not been entered.",
         "(SMTP server)"},
        {"other.example.test", "25", "1", "", "A sender address is needed to send mail.",
         "(E-mail address of the server)"},
        {"other.example.test", "25", "1", "orvane@example", "Please enter a valid e-mail address.",
         "(E-mail address of the server)"},
    };
    for (const auto& refusal : refusals) {
        const Response refused = with(refusal.server, refusal.port, refusal.hours, refusal.sender);
        EXPECT_TRUE(Has(refused, refusal.message)) << refusal.message << refused.body;
        EXPECT_TRUE(Has(refused, refusal.label)) << refusal.label << refused.body;
        // The page must show the posted port and not the stored one. The closing quote is part of
        // the search, so a posted 25 is not mistaken for the stored 2525.
        EXPECT_TRUE(Has(refused, std::string("value=\"") + refusal.port + "\""))
            << refusal.port << refused.body;
        // Checked after each refusal, so the entry that let a value through is named in the
        // output.
        EXPECT_TRUE(HasPreference("SMTP.Server", "mail.example.test")) << refusal.message;
        EXPECT_TRUE(HasPreference("SMTP.Port", "2525")) << refusal.message;
        EXPECT_TRUE(HasPreference("POP3.EmailAddress", "orvane@example.test")) << refusal.message;
    }
}

// The mailbox settings are saved with the rest of the configuration; the password is stored
// sealed, never shown back, and kept when its field is left empty.
TEST_P(E2eConfigurationPages, TheMailboxPasswordIsStoredSealedAndNeverShown) {
    SignInAsAdministrator();
    // The plain-text field is posted twice, 0 and then 1, and the later value is the one expected
    // in the table. The string ends at the address field, so each post appends its own address
    // and, where wanted, a password.
    const std::string form =
        "module=sysconfig&nextpage=admin%2Fsysconfig&errorpage=admin%2Fsysconfig"
        "&System.Preference.PositiveNumber.MaxRows=20&System.Preference.POP3.Server=pop.example."
        "test"
        "&System.Preference.POP3.Port=995&System.Preference.POP3.Login=box"
        "&System.Preference.POP3.PlainTextPassword=0&System.Preference.POP3.PlainTextPassword=1"
        "&System.Preference.POP3.EmailAddress=";
    const Response saved =
        Send(form + "box%40example.test&System.Preference.POP3.Password=Box-Secret-9");
    EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
    EXPECT_FALSE(Has(saved, "Box-Secret-9")) << saved.body;
    for (const auto& [name, value] :
         {std::pair<const char*, const char*>{"POP3.Server", "pop.example.test"},
          {"POP3.Port", "995"},
          {"POP3.Login", "box"},
          {"POP3.PlainTextPassword", "1"},
          {"POP3.EmailAddress", "box@example.test"}})
        EXPECT_TRUE(HasPreference(name, value)) << name;
    // Runs the query anew at each call, which lets the value be compared before and after a later
    // post.
    const auto sealed = [&] {
        return Db().Rows(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                         u"'POP3.Password'");
    };
    const std::vector<std::string> first = sealed();
    // Stops here when there is no row, because the lines below read the first one.
    ASSERT_EQ(first.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the value begins with the prefix.
    EXPECT_EQ(first[0].rfind("$sb1$", 0), 0u) << first[0];
    EXPECT_EQ(first[0].find("Box-Secret-9"), std::string::npos) << first[0];
    const Response shown = Get("nextpage=admin%2Fsysconfig");
    // The sealed text must stay off the page as well, not just the password itself.
    EXPECT_FALSE(Has(shown, first[0])) << shown.body;
    EXPECT_TRUE(Has(shown, "value=\"pop.example.test\"")) << shown.body;

    // Left empty, the stored password stays; a bad address is refused by its label.
    EXPECT_FALSE(
        Has(Send(form + "box%40example.test&System.Preference.POP3.Password="), "class=\"error\""));
    // The whole sealed text is compared, so an empty field must neither clear the password nor
    // replace it with a newly sealed value.
    EXPECT_EQ(sealed(), first);
    // %40%40 puts two @ signs into the address. The password field is not posted at all this time.
    const Response refused = Send(form + "box%40%40example.test");
    EXPECT_TRUE(Has(refused, "(E-mail address of the server)")) << refused.body;
    EXPECT_TRUE(HasPreference("POP3.EmailAddress", "box@example.test"));
}

// Follows a logo from the upload to the sign-in page and from there to the bytes that the server
// hands out.
TEST_P(E2eConfigurationPages, AnUploadedLogoIsPublishedAndShownAtSignIn) {
    SignInAsAdministrator();
    // The static page folder of an installed server.
    fs::create_directories(m_server->GetFolder() / "html");
    // The length is given by hand: 8 bytes of PNG signature and 6 of text make 14. Only the
    // signature is genuine, so acceptance here rests on the first bytes and not on a complete
    // picture.
    const std::string png("\x89PNG\r\n\x1a\n-logo-", 14);
    const Response saved = UploadLogo("our.logo.png", png);
    EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
    // The file is stored under a name of the server's making that keeps just the ending:
    // our.logo.png becomes customerlogo, something, and .png.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name = 'Report.CustomerLogo' AND "
                    "PreferenceValue LIKE 'customerlogo%.png'"),
              1);
    // Drops the session, so the sign-in page and the logo are both requested as by someone who has
    // not signed in.
    m_headers.clear();
    const Response signIn = Get("nextpage=login");
    const size_t at = signIn.body.find("<img src=\"/html/customerlogo");
    ASSERT_NE(at, std::string::npos) << signIn.body;
    // The 10 skips the characters of <img src=" and leaves at + 10 on the first slash of the path.
    // The length is the place of the closing quote less that start.
    const std::string path = signIn.body.substr(at + 10, signIn.body.find('"', at + 10) - at - 10);
    const Response image = Fetch(m_server->GetPort(), path);
    EXPECT_EQ(image.body, png) << path;
    EXPECT_EQ(image.Header("Content-type"), "image/png") << image;
}

// Uploads images and things that merely claim to be images, and follows the stored name to tell
// the two apart.
TEST_P(E2eConfigurationPages, ALogoIsStoredAndServedOnlyAsTheImageItIs) {
    SignInAsAdministrator();
    fs::create_directories(m_server->GetFolder() / "html");
    // Both lengths are counted by hand: 6 signature bytes and 6 of text for the GIF, 4 and 6 for
    // the JPEG.
    const std::string gif("GIF89a-logo-", 12);
    const std::string jpeg("\xff\xd8\xff\xe0-logo-", 10);
    // The two good images come first, so a logo is already in force when the refusals start and
    // each of them has something to leave untouched. The name photo.JPEG also shows that the case
    // of the ending does not matter.
    const struct {
        const char* fileName;
        std::string content;
        const char* type; // as served; null: not published
    } cases[] = {
        {"logo.gif", gif, "image/gif"},
        {"photo.JPEG", jpeg, "image/jpeg"},
        // The content must be the image its name says.
        {"logo.png", gif, nullptr},
        {"logo.jpg", gif, nullptr},
        {"page.png", "<html><script>alert(1)</script></html>", nullptr},
        {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
        {"logo.html", gif, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string before = LogoName();
        const Response saved = UploadLogo(c.fileName, c.content);
        // A refused upload is answered with 200 too, so the status does not tell whether the logo
        // was taken; the stored name does.
        EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
        const std::string name = LogoName();
        if (!c.type) {
            // The earlier logo has to stay in force, neither replaced nor removed.
            EXPECT_EQ(name, before);
            continue;
        }
        // The new name is not compared with the old one. Had the setting stayed as it was, this
        // would fetch the earlier image and the comparison of the bytes would fail.
        const Response image = Fetch(m_server->GetPort(), "/html/" + name);
        EXPECT_EQ(image.body, c.content);
        EXPECT_EQ(image.Header("Content-type"), c.type) << image;
        // A browser takes the type as said and does not guess another from the bytes.
        EXPECT_EQ(image.Header("X-Content-Type-Options"), "nosniff") << image;
    }
}

// Writes the posts for one drop-down field by hand, with the flags for each option set separately,
// to reach a rename, a deletion and a refused deletion.
TEST_P(E2eConfigurationPages, InformationFieldOptionsAreRenamedAndDeleted) {
    SignInAsAdministrator();
    // Gives one user record a value that is also an option, so that the rename has something to
    // carry along and the later deletion has a reason to be refused.
    Db().Exec(u"UPDATE UserInfo SET Info2 = 'Berlin' WHERE Id = 3");
    // The definition of the second information field for users, repeated in each post; %3A is the
    // colon in the field names.
    const std::string field =
        "module=infoconfig&nextpage=admin%2Finfofields&module%3Afunction=update"
        "&module%3Ainfotable=User&module%3Ainfoindex=2&module%3Ainfo.name=Office"
        "&module%3Ainfo.type=Drop-down&module%3Ainfo.enabled=1"
        "&module%3Ainfo.required=0";
    // Writes the fields of one option. The former name tells the server which stored option is
    // meant, and it is empty for a new one; updated=1 announces a rename and deleted=1 a removal.
    auto option = [](int i, const std::string& name, const std::string& former, int updated,
                     int deleted) {
        const std::string prefix = "&module%3Ainfo.option" + std::to_string(i) + ".";
        return prefix + "name=" + name + prefix + "originalname=" + former + prefix + "added=0" +
               prefix + "updated=" + std::to_string(updated) + prefix + "disabled=0" + prefix +
               "deleted=" + std::to_string(deleted);
    };
    Send(field + option(0, "Berlin", "", 0, 0) + option(1, "Paris", "", 0, 0));
    // The first option is stored without a number and the second as option1, so Paris, posted as
    // option 1, is found under this name.
    EXPECT_TRUE(HasPreference("User.info2.option1", "Paris"));
    // The page counts the options from 1.
    const Response page = Get("nextpage=admin%2Finfofields&infoentity=User&infofield=2");
    EXPECT_TRUE(Has(page, "<label for=\"ifopt0\">Option 1</label>")) << page.body;
    EXPECT_TRUE(Has(page, "<label for=\"ifopt1\">Option 2</label>")) << page.body;
    EXPECT_FALSE(Has(page, "Option 0<")) << page.body;
    // Berlin becomes Bonn (the stored value follows); Paris goes.
    Send(field + option(0, "Bonn", "Berlin", 1, 0) + option(1, "Paris", "Paris", 0, 1));
    EXPECT_TRUE(HasPreference("User.info2.option", "Bonn"));
    // The pattern would match the row of Paris as well, so a count of 1 means that only the first
    // option is left.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name LIKE 'User.info2.option%'"), 1);
    EXPECT_EQ(Count("FROM UserInfo WHERE Id = 3 AND Info2 = 'Bonn'"), 1);
    // Bonn is still used: its deletion is refused, nothing changes.
    const Response refused = Send(field + option(0, "Bonn", "Bonn", 0, 1));
    EXPECT_EQ(refused.status, "HTTP/1.1 200 OK") << refused;
    EXPECT_TRUE(Has(refused, "Cannot delete drop-down option Bonn")) << refused.body;
    EXPECT_FALSE(Has(refused, "Server Error")) << refused.body;
    EXPECT_TRUE(HasPreference("User.info2.option", "Bonn"));
}

// Takes a text field and a drop-down list through their whole life using the forms the page itself
// offers, so that the fields a form sends are tested along with the server's handling of them.
TEST_P(E2eConfigurationPages, TheInformationFieldPageShowsEditsAndClearsTheFieldsThatExist) {
    SignInAsAdministrator();
    // The form of the page holding marker, with the field's value replaced (or added).
    auto form = [](const Response& page, const std::string& marker,
                   const std::vector<std::pair<std::string, std::string>>& changes) {
        std::string body = FormAsShown(page.body, marker);
        for (const auto& [field, value] : changes) {
            const std::string name = FormEncoded(field) + "=";
            const size_t at = body.find(name);
            // A field that the shown form does not send is added at the end instead of being
            // replaced.
            if (at == std::string::npos) {
                body += "&" + name + FormEncoded(value);
                continue;
            }
            // Only the value is replaced here and the name stays. In "name=Old&x=1" the name with
            // its equals sign takes 5 characters and the ampersand is at 8, so 8 - 0 - 5 = 3
            // characters give way.
            const size_t end = body.find('&', at);
            body.replace(at + name.size(),
                         (end == std::string::npos ? body.size() : end) - at - name.size(),
                         FormEncoded(value));
        }
        return body;
    };
    // The page can hold an editing form and a clearing form together; this piece of markup is
    // found in the editing form.
    const std::string update = "name=\"module:function\" value=\"update\"";
    const std::string page = "nextpage=admin%2Finfofields&infoentity=User";

    // New fields start empty at the first free number: a text field, then a drop-down list.
    const Response empty = Get(page);
    EXPECT_TRUE(Has(empty, "name=\"module:infoindex\" value=\"1\"")) << empty.body;
    EXPECT_TRUE(Has(empty, "name=\"module:info.name\" value=\"\"")) << empty.body;
    // The type is left as the empty form shows it, which gives a text field with a maximum length.
    Send(form(empty, update, {{"module:info.name", "Badge"}, {"module:info.maximum", "20"}}));
    const Response second = Get(page);
    EXPECT_TRUE(Has(second, "name=\"module:infoindex\" value=\"2\"")) << second.body;
    // Three options in one post, the last of them disabled, so that the later steps can tell
    // whether the flag stays with its option.
    Send(form(second, update,
              {{"module:info.name", "Office"},
               {"module:info.type", "Drop-down"},
               {"module:info.option0.name", "Berlin"},
               {"module:info.option1.name", "Paris"},
               {"module:info.option2.name", "Rome"},
               {"module:info.option2.disabled", "1"}}));
    EXPECT_TRUE(HasPreference("User.info1.maximum", "20"));
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"User.info2.type", "Drop-down"},
                                                          {"User.info2.option", "Berlin"},
                                                          {"User.info2.option1", "Paris"},
                                                          {"User.info2.option2", "Rome"},
                                                          {"User.info2.option2.disabled", "1"}})
        EXPECT_TRUE(HasPreference(key, value)) << key;
    // The value in Info1 belongs to the other field and must survive the clearing of the second
    // field at the end.
    Db().Exec(u"UPDATE UserInfo SET Info1 = 'B-7', Info2 = 'Paris' WHERE Id = 3");

    // Both listed; another kind of record lists neither.
    const Response listed = Get(page);
    EXPECT_TRUE(Has(listed, "<td>1</td><td>Badge</td>")) << listed.body;
    EXPECT_TRUE(Has(listed, "<td>2</td><td>Office</td>")) << listed.body;
    EXPECT_TRUE(Has(listed, "infofield=2")) << listed.body;
    const Response clients = Get("nextpage=admin%2Finfofields&infoentity=Client");
    EXPECT_FALSE(Has(clients, "Office")) << clients.body;

    // The drop-down's form holds its stored definition; saved unchanged, nothing changes.
    const Response edit = Get(page + "&infofield=2");
    EXPECT_TRUE(Has(edit, "name=\"module:info.name\" value=\"Office\"")) << edit.body;
    EXPECT_TRUE(Has(edit, "<option value=\"Drop-down\" selected>")) << edit.body;
    const char* stored[] = {"Berlin", "Paris", "Rome"};
    for (int i = 0; i < 3; ++i) {
        const std::string prefix = "name=\"module:info.option" + std::to_string(i) + ".";
        EXPECT_TRUE(Has(edit, prefix + "name\" value=\"" + stored[i] + "\"")) << edit.body;
        // The former name has to be on the form for each option, or a later rename would reach the
        // server as an unrelated new option.
        EXPECT_TRUE(Has(edit, prefix + "originalname\" value=\"" + stored[i] + "\"")) << i;
    }
    EXPECT_TRUE(Has(edit, "name=\"module:info.option2.disabled\" value=\"1\" checked"));
    EXPECT_FALSE(Has(edit, "name=\"module:info.option1.disabled\" value=\"1\" checked"));
    // Both tables are kept whole and in a fixed order, so that any row added, lost or altered by
    // the next post makes the comparison fail.
    const auto preferences = Db().Rows(u"SELECT * FROM SystemPreferences ORDER BY Name");
    const auto users = Db().Rows(u"SELECT * FROM UserInfo ORDER BY Id");
    const Response same = Send(form(edit, update, {}));
    EXPECT_FALSE(Has(same, "class=\"error\"")) << same.body;
    EXPECT_EQ(Db().Rows(u"SELECT * FROM SystemPreferences ORDER BY Name"), preferences);
    EXPECT_EQ(Db().Rows(u"SELECT * FROM UserInfo ORDER BY Id"), users);
    const Response text = Get(page + "&infofield=1");
    EXPECT_TRUE(Has(text, "name=\"module:info.maximum\" value=\"20\"")) << text.body;
    // The text field goes through the same round trip, since its form carries a maximum in place
    // of options.
    Send(form(text, update, {}));
    EXPECT_EQ(Db().Rows(u"SELECT * FROM SystemPreferences ORDER BY Name"), preferences);

    // A renamed option takes the stored values with it.
    Send(form(Get(page + "&infofield=2"), update, {{"module:info.option1.name", "Lyon"}}));
    EXPECT_TRUE(HasPreference("User.info2.option1", "Lyon"));
    EXPECT_EQ(Count("FROM UserInfo WHERE Id = 3 AND Info2 = 'Lyon'"), 1);

    // An option still held is not deleted; one that no record holds is.
    const Response refused =
        Send(form(Get(page + "&infofield=2"), update, {{"module:info.option1.deleted", "1"}}));
    EXPECT_TRUE(Has(refused, "Cannot delete drop-down option Lyon")) << refused.body;
    EXPECT_TRUE(HasPreference("User.info2.option1", "Lyon"));
    // Berlin is the first option and no record holds it: the one user with a value has Lyon by
    // now.
    Send(form(Get(page + "&infofield=2"), update, {{"module:info.option0.deleted", "1"}}));
    // The options behind the deleted one move up by one place: Lyon goes from option1 to the
    // unnumbered first key, and Rome from option2 to option1.
    EXPECT_TRUE(HasPreference("User.info2.option", "Lyon"));
    EXPECT_TRUE(HasPreference("User.info2.option1", "Rome"));
    // Two names and the disabled flag of Rome make three rows; the flag has to move along with its
    // option and leave nothing under the old number.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name LIKE 'User.info2.option%'"), 3);

    // Clear: the field and its values go, its number is free again.
    const Response before = Get(page);
    EXPECT_TRUE(Has(before, "Clearing a field removes")) << before.body;
    // With numbers 1 and 2 taken, the form for a new field stands at 3, so this number picks the
    // clearing form of the second field.
    const std::string clear = "name=\"module:infoindex\" value=\"2\"";
    const std::string cleared = FormAsShown(before.body, clear);
    // Makes sure that the chosen form really deletes before it is posted.
    ASSERT_NE(cleared.find("module%3Afunction=delete"), std::string::npos) << cleared;
    Send(cleared);
    // The pattern is wider than the option keys, so the name, the type and the other settings of
    // the field have to be gone too.
    EXPECT_EQ(Count("FROM SystemPreferences WHERE Name LIKE 'User.%info2%'"), 0);
    EXPECT_EQ(Count("FROM UserInfo WHERE Info2 IS NOT NULL"), 0);
    EXPECT_EQ(Count("FROM UserInfo WHERE Id = 3 AND Info1 = 'B-7'"), 1);
    const Response after = Get(page);
    EXPECT_FALSE(Has(after, "Office")) << after.body;
    EXPECT_TRUE(Has(after, "name=\"module:infoindex\" value=\"2\"")) << after.body;
}

// Adds a second currency, makes it the base, and checks that the rate of the former base has been
// turned round.
TEST_P(E2eConfigurationPages, TheBaseCurrencyIsSwitched) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    // The new company's base currency with its single rate.
    const std::string dollar = "1";
    // The rate travels inside the same post as the currency, with its own function saying that it
    // is to be added.
    Send("module=updatecurrency&nextpage=admin%2Fcurrencies&module%3Afunction=update"
         "&module%3ACurrency.Name=Euro&module%3ACurrency.Symbol=EUR"
         "&module%3ACurrency.ExchangeRate.function=add&module%3ACurrency.ExchangeRate."
         "ExchangeRate=0.5");
    // The database gives out the id, so it is looked up by name for the posts and queries that
    // follow.
    const std::string euro =
        std::to_string(db.Exec(u"SELECT Id FROM CurrencyInfo WHERE Name = 'Euro'"));
    const Response list = Send("module=updatecurrency&nextpage=admin%2Fcurrencies"
                               "&module%3Afunction=setbasecurrency&module%3ACurrencyId=" +
                               euro);
    EXPECT_TRUE(Has(list, "Euro")) << list.body;
    EXPECT_EQ(
        Count("FROM SystemInformation WHERE BaseCurrencySymbol = 'EUR' AND BaseCurrencyId = " +
              euro),
        1);
    // Measured in euros, the dollar's rate is the inverse of the old one: 1 / 0.5 = 2. The range
    // leaves room for rounding in how the value is stored.
    EXPECT_EQ(Count("FROM ExchangeRate WHERE ExchangeValue > 1.99 AND ExchangeValue < 2.01 AND "
                    "CurrencyId = " +
                    dollar),
              1);
}

// Replaces three dates by one, first with an unreadable date in the post and then without, and
// counts the rows after each attempt.
TEST_P(E2eConfigurationPages, ACalendarUpdateIsAllOrNothing) {
    SignInAsAdministrator();
    Send("module=updateholiday&function=update&nextpage=admin%2Fholidays&%2ACalendar.Name=Office"
         "&CalendarDetail1.DateInfo=2027-01-01&CalendarDetail2.DateInfo=2027-05-01"
         "&CalendarDetail3.DateInfo=2027-12-25");
    const std::string office =
        std::to_string(Db().Exec(u"SELECT Id FROM Calendar WHERE Name = 'Office'"));
    EXPECT_EQ(Count("FROM CalendarDetail WHERE CalendarId = " + office), 3);
    const Response form = Get("nextpage=admin%2Fholiday&id=" + office);
    EXPECT_TRUE(Has(form, "value=\"Office\"")) << form.body;

    // With the calendar's id in the post this updates the existing calendar. The string holds one
    // valid date, and a second can be appended.
    const std::string update = "module=updateholiday&function=update&nextpage=admin%2Fholidays"
                               "&errorpage=admin%2Fholidays&Calendar.Id=" +
                               office +
                               "&%2ACalendar.Name=Office&CalendarDetail1.DateInfo=2027-02-02";
    // The valid date comes before the bad one, so a save that worked date by date would already
    // have changed the rows when it met the error. All three old dates must still be there.
    Send(update + "&CalendarDetail2.DateInfo=not-a-date");
    EXPECT_EQ(Count("FROM CalendarDetail WHERE CalendarId = " + office), 3);
    Send(update);
    // The posted dates replace the stored ones and are not added to them; otherwise there would be
    // four.
    EXPECT_EQ(Count("FROM CalendarDetail WHERE CalendarId = " + office), 1);
    EXPECT_EQ(Count("FROM CalendarDetail WHERE DateInfo = '2027-02-02'"), 1);
}

// Offers plug-ins that load and some that do not, and checks after each refusal that the one
// chosen earlier is still in force.
TEST_P(E2eConfigurationPages, TheLoginPlugInIsSwappedOnlyForOneThatLoads) {
    SignInAsAdministrator();
    const fs::path plugins = m_server->GetFolder() / "plugins";
    fs::create_directories(plugins);
    // The files are copied below the server's folder because the setting names them by a path
    // relative to it.
    fs::copy_file(ZQ_TEST_LOGIN_FULL, plugins / "full.so");
    fs::copy_file(ZQ_TEST_LOGIN_NOINIT, plugins / "noinit.so");
    fs::copy_file(ZQ_TEST_LOGIN_NOLOGIN, plugins / "nologin.so");
    fs::copy_file(ZQ_TEST_LOGIN_NOVERIFY, plugins / "noverify.so");
    // The COM bridge's file: the whole test plug-in, whose Init refuses the object "refuse".
    fs::copy_file(ZQ_TEST_LOGIN_FULL, m_server->GetFolder() / "ZQLogin.dll");
    const std::string form = "module=advancedconfig&nextpage=admin%2Floginplugin&.logindll=1";
    // The file name goes into the post as it is, so a slash in it has to be written as %2F by the
    // caller.
    auto choose = [&](const std::string& file) {
        return Send(form + "&.loginpage=1&.logindllfilename=plugins%2F" + file);
    };
    // Both settings have to agree: the plug-in is switched on and the stored path is the expected
    // one.
    auto inForce = [&](const std::string& file) {
        return HasPreference("LoginDllEnabled", "1") &&
               HasPreference("LoginDllFilename", "plugins/" + file);
    };

    EXPECT_FALSE(Has(choose("full.so"), "class=\"error\""));
    EXPECT_TRUE(inForce("full.so"));
    // full.so is in force from the step before, so a refusal that cleared or overwrote the setting
    // would be noticed.
    for (const char* refused : {"noverify.so", "nologin.so", "missing.so", "..%2Ffull.so"}) {
        const Response answer = choose(refused);
        EXPECT_TRUE(Has(answer, "The authentication module is invalid, or failed to load."))
            << refused << answer.body;
        EXPECT_TRUE(inForce("full.so")) << refused;
    }
    // The bridge file itself can be loaded, but its Init turns this object down. That has a
    // message of its own and must leave the earlier choice alone as well.
    const Response initFails = Send(form + "&.useCOM=1&.COMObjectName=refuse");
    EXPECT_TRUE(Has(initFails, "The COM object is invalid, or failed to load.")) << initFails.body;
    EXPECT_TRUE(inForce("full.so"));

    // noinit.so is accepted where noverify.so and nologin.so were refused, so a plug-in may do
    // without what this one lacks.
    EXPECT_FALSE(Has(choose("noinit.so"), "class=\"error\""));
    EXPECT_TRUE(inForce("noinit.so"));
    EXPECT_TRUE(HasPreference("LoginPageEnabled", "1"));
    // The COM bridge with an object its Init accepts.
    EXPECT_FALSE(
        Has(Send(form + "&.loginpage=0&.useCOM=1&.COMObjectName=Realm.Login"), "class=\"error\""));
    // For a COM object the stored file is the bridge, and the name of the object goes into the
    // parameter.
    EXPECT_TRUE(HasPreference("LoginDllFilename", "ZQLogin.dll"));
    EXPECT_TRUE(HasPreference("LoginDllParam", "Realm.Login"));
    EXPECT_TRUE(HasPreference("LoginPageEnabled", "0"));
}

// The sign-in settings are the sign-in settings module's alone: posted to the configuration
// form, under any prefix, they leave the stored ones as they were and the sign-in page works.
// Switched off there in favour of a plug-in, root still signs in from this machine.
TEST_P(E2eConfigurationPages, NoPostedSettingLocksEveryoneOut) {
    SignInAsAdministrator();
    const std::string form = "module=sysconfig&nextpage=admin%2Fsysconfig&errorpage=admin%2F"
                             "sysconfig&System.Preference.PositiveNumber.MaxRows=25";
    // The same setting under different spellings: plain, with an exclamation mark (%21) or an
    // underscore in front, in lower case, and behind the prefix for positive numbers. The last
    // entry tries to bring in a plug-in together with its parameter.
    const std::string posted[] = {
        "&System.Preference.LoginPageEnabled=0",
        "&%21System.Preference.LoginPageEnabled=0",
        "&_System.Preference.LoginPageEnabled=0",
        "&System.Preference.loginpageenabled=0",
        "&System.Preference.PositiveNumber.LoginPageEnabled=0",
        "&System.Preference.LoginDllEnabled=1&System.Preference.LoginDllFilename=%2Ftmp%2Fx.so"
        "&_System.Preference.LoginDllParam=p",
    };
    for (const std::string& keys : posted) {
        SCOPED_TRACE(keys);
        const Response answer = Send(form + keys);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_TRUE(HasPreference("LoginPageEnabled", "1"));
        // A row that says the plug-in is off is allowed to exist, so LoginDllEnabled counts only
        // with the value 1.
        EXPECT_EQ(Count("FROM SystemPreferences WHERE Name IN ('LoginDllFilename', "
                        "'LoginDllParam') OR (Name = 'LoginDllEnabled' AND PreferenceValue = "
                        "'1')"),
                  0);
    }
    // The harmless number in the same posts was stored, so the forms were really processed and
    // only the sign-in settings were passed over.
    EXPECT_TRUE(HasPreference("MaxRows", "25"));
    const Response page = Get("nextpage=login&donotremember=1");
    EXPECT_TRUE(Has(page, "name=\"userpass\"")) << page.body;
    // Signing in once more proves that the stored settings still work, beyond merely looking
    // unchanged.
    SignIn("admin", "Secret-1");
    EXPECT_TRUE(Has(Get("nextpage=admin%2Fsysconfig"), "<h1>"));

    // A plug-in that loads takes over and the page is switched off: only root from this
    // machine still comes in through it.
    const fs::path plugins = m_server->GetFolder() / "plugins";
    fs::create_directories(plugins);
    fs::copy_file(ZQ_TEST_LOGIN_NOINIT, plugins / "noinit.so");
    const Response off = Send("module=advancedconfig&nextpage=admin%2Floginplugin&.logindll=1"
                              "&.loginpage=0&.logindllfilename=plugins%2Fnoinit.so");
    EXPECT_FALSE(Has(off, "class=\"error\"")) << off.body;
    // If the page were still switched on, the two sign-ins below would say nothing about the
    // exception for root.
    ASSERT_TRUE(HasPreference("LoginPageEnabled", "0"));
    // Starts without a session, takes the cookie from the first answer and signs in with it; a
    // sign-in has worked when the answer sets the cookie again. This overwrites m_headers, so the
    // administrator's session is no longer used from here on.
    auto signsIn = [&](const std::string& login) {
        const Response first = e2e::Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        if (!session)
            return false;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        const Response in = Send("module=login&userid=" + login + "&userpass=Secret-1");
        return static_cast<bool>(in.Cookie(m_cookie));
    };
    EXPECT_TRUE(signsIn("root"));
    // The same password was good for admin before the page was switched off, so the refusal comes
    // from the account and not from what was typed.
    EXPECT_FALSE(signsIn("admin"));
}

// The shared record editor and the module gate answer each refusal for what it is, on the page
// that posted it with what was typed, and store nothing.
TEST_P(E2eConfigurationPages, RecordEditorRefusalsSayWhatIsWrong) {
    SignInAsAdministrator();
    const std::string before = std::to_string(Count("FROM PaymentMethod"));
    const std::string form =
        FormAsShown(Get("nextpage=admin%2Fpaymentmethod").body, "value=\"updatepaymentmethod\"");
    ASSERT_FALSE(form.empty());
    // Returns a changed copy and leaves the form itself alone; a field that the form lacks is
    // added at the end. For the last field there is no further ampersand, and replace limits the
    // resulting huge length to the end of the string.
    auto with = [&](const std::string& field, const std::string& value) {
        const std::string name = FormEncoded(field) + "=";
        const size_t at = form.find(name);
        std::string body = form;
        if (at == std::string::npos)
            return body + "&" + name + FormEncoded(value);
        return body.replace(at + name.size(), body.find('&', at) - at - name.size(),
                            FormEncoded(value));
    };
    // 300 characters are well above the limit of 255 that the message names.
    const std::string longName(300, 'k');
    // The first entry goes through the shown form and must come back with the long name still in
    // its field. The second is a deletion with an empty list, which has nothing typed to show, so
    // only the heading is looked for.
    const struct {
        std::string post;
        const char* status;
        std::string message;
        std::string kept; // what the page shows of what was typed
    } cases[] = {
        {with("*PaymentMethod.Name", longName) + "&PaymentMethod.Description=Card", "200 OK",
         "The text is too long: at most 255 characters.", "value=\"" + longName + "\""},
        {"module=updatepaymentmethod&function=delete&deletelist=&nextpage=admin%2Fpaymentmethods"
         "&errorpage=admin%2Fpaymentmethods",
         "200 OK", "Please select records to delete.", "<h1>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Response answer = Send(c.post);
        EXPECT_EQ(answer.status, std::string("HTTP/1.1 ") + c.status) << answer;
        EXPECT_TRUE(Has(answer, c.message)) << answer.body;
        EXPECT_TRUE(Has(answer, c.kept)) << answer.body;
        // A refusal for another reason must not be reported as a duplicate.
        EXPECT_FALSE(Has(answer, "Record already exists.")) << answer.body;
        EXPECT_EQ(std::to_string(Count("FROM PaymentMethod")), before);
    }
    // The too-long name is the input marked.
    const Response tooLong = Send(cases[0].post);
    EXPECT_TRUE(Has(tooLong, "aria-describedby=\"pmname-error\"")) << tooLong.body;

    // A module that the session's rights do not reach is refused as a page is.
    SignIn("olga", "Secret-3");
    // The name is valid and the form is the one the administrator was given, so the missing right
    // is what stands in the way.
    const Response denied = Send(with("*PaymentMethod.Name", "Voucher"));
    EXPECT_EQ(denied.status, "HTTP/1.1 403 Forbidden") << denied;
    EXPECT_TRUE(Has(denied, "Permission denied.")) << denied.body;
    EXPECT_EQ(std::to_string(Count("FROM PaymentMethod")), before);
}

// Records as older companies hold them (columns left NULL, line ends of one kind, settings
// never stored), each opened and saved as shown, as a browser posts it (a text area's lines
// end in CR LF): not one row of any table changes.
TEST_P(E2eConfigurationPages, ARecordSavedAsShownChangesNoRow) {
    SignInAsAdministrator();
    AdminConnection db = Db();
    // The columns not named here keep their defaults or NULL, and these are what the save must not
    // fill in.
    db.Exec(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled) VALUES ('Jury duty', 0, 0)");
    db.Exec(u"INSERT INTO ExpenseType (Name, Disabled) VALUES ('Parking', 0)");
    db.Exec(u"INSERT INTO EmployeeType (Name) VALUES ('Contractor')");
    db.Exec(u"INSERT INTO Calendar (Name, Type) VALUES ('Office', 0)");
    const std::string calendar =
        std::to_string(Db().Exec(u"SELECT Id FROM Calendar WHERE Name = 'Office'"));
    db.Exec(Wide("INSERT INTO CalendarDetail (CalendarId, DateInfo, Description, Icon) VALUES (" +
                 calendar + ", '2026-12-25', 'Christmas', '')"));
    // The stored lines end in a bare line feed, while the posted ones end in CR LF, so the server
    // has to recognise the text as unchanged.
    db.Exec(u"UPDATE EmailNotifyTmpltContent SET Body = 'Dear user,\nplease submit.\n' WHERE "
            u"TemplateId = 5");
    auto id = [&](const char* select) { return std::to_string(Db().Exec(Wide(select))); };
    // Each entry gives the page to open and a piece of markup that picks its editing form, in case
    // the page holds other forms too.
    const struct {
        const char* what;
        std::string page;
        const char* marker;
    } cases[] = {
        {"time-off code",
         "admin%2Ftimeoffcode&id=" + id("SELECT Id FROM Timeoff WHERE Name = 'Jury duty'"),
         "value=\"updatetimeoffcode\""},
        {"expense type",
         "admin%2Fexpensetype&id=" + id("SELECT Id FROM ExpenseType WHERE Name = 'Parking'"),
         "value=\"updateexpensetype\""},
        {"employee type",
         "admin%2Femployeetype&id=" + id("SELECT Id FROM EmployeeType WHERE Name = 'Contractor'"),
         "value=\"updateemployeetype\""},
        {"notification template", "admin%2Fnotificationtemplate&id=5",
         "value=\"updateemailnotificationtemplate\""},
        {"holiday calendar", "admin%2Fholiday&id=" + calendar, "value=\"updateholiday\""},
        {"system configuration", "admin%2Fsysconfig", "value=\"sysconfig\""},
    };
    // The list goes beyond the edited records to tables that a save might touch along the way,
    // such as rates, entries and settings.
    const std::vector<std::string> tables = {"Timeoff",
                                             "ExpenseType",
                                             "EmployeeType",
                                             "EmailNotifyTmplt",
                                             "EmailNotifyTmpltContent",
                                             "Calendar",
                                             "CalendarDetail",
                                             "SystemPreferences",
                                             "SystemInformation",
                                             "TaskRate",
                                             "TaskRateEntry",
                                             "EmployeeTypeRPType",
                                             "TaskExpenseAllowed"};
    auto dump = [&] {
        std::vector<std::vector<std::string>> all;
        for (const std::string& table : tables) {
            std::vector<std::string> rows;
            try {
                rows = Db().Rows(Wide("SELECT * FROM " + table));
            } catch (...) {
                // A table that cannot be read gives the same marker before and after, so it counts
                // as unchanged and does not stop the test.
                rows = {"<no table " + table + ">"};
            }
            // Without ORDER BY the database may return rows in any order, and set_difference needs
            // both sides sorted.
            std::sort(rows.begin(), rows.end());
            all.push_back(rows);
        }
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Response shown = Get("nextpage=" + c.page);
        std::string form = FormAsShown(shown.body, c.marker);
        ASSERT_FALSE(form.empty()) << shown.body;
        // A browser sends a text area's line ends as CR LF.
        for (size_t at = form.find("%0A"); at != std::string::npos; at = form.find("%0A", at + 6))
            if (at < 3 || form.compare(at - 3, 3, "%0D") != 0)
                form.insert(at, "%0D");
        // Taken after the page has been opened, so the comparison covers the post alone.
        const auto before = dump();
        const Response saved = Send(form);
        EXPECT_FALSE(Has(saved, "class=\"error\"")) << saved.body;
        const auto after = dump();
        for (size_t t = 0; t < tables.size(); ++t) {
            // A row that was altered appears in both lists, with its old content as gone and its
            // new content as added. Repeated rows are compared by number, so losing one of two
            // equal rows is noticed as well.
            std::vector<std::string> gone, added;
            std::set_difference(before[t].begin(), before[t].end(), after[t].begin(),
                                after[t].end(), std::back_inserter(gone));
            std::set_difference(after[t].begin(), after[t].end(), before[t].begin(),
                                before[t].end(), std::back_inserter(added));
            EXPECT_TRUE(gone.empty() && added.empty())
                << tables[t] << ": before " << testing::PrintToString(gone) << ", after "
                << testing::PrintToString(added);
        }
    }
}

// Every test above runs once for each product, and ProductName supplies the part of the test name
// that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Products, E2eConfigurationPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
