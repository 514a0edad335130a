// Languages as a company database holds them: the English pack of a new database, lookups
// with fallbacks and placeholders, loading in batches, sharing between databases, and the
// format provider that speaks a language.
#include "AppTestSupport.h"

#include "base/VErrorCodes.h"
#include "business/language/VLanguage.h"
#include "business/language/VLanguageFormatProvider.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

// Checks how language texts are stored, loaded and looked up, from the rows of a company database
// to formatted dates and amounts. Tests usually write their language rows first and then call
// Start(), which brings up the context that reads them. Lookup goes through the context's registry
// with its fallbacks, while the static GetLanguage gives the loaded language itself, without them.
// Loaded languages are shared between databases, so most tests take an id of their own from
// UniqueLanguageId.
std::u16string Wide(const std::string& text) {
    const String wide = Vantrel::Utf8ToWide(text.c_str());
    return std::u16string(wide.GetText(), wide.GetLength());
}

std::u16string Number(int n) {
    return Wide(std::to_string(n));
}

// The id columns are read as unsigned references, hence the cast; a negative id would wrap to a
// large one.
VSQLDatum LanguageId(int id) {
    return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
}

class LanguageTest : public ContextTest {
protected:
    // Takes the path with fallbacks: the language, then the default language, then the key itself.
    // A text equal to its key therefore does not prove that an entry exists.
    std::string Lookup(int language, const std::string& key) {
        String out;
        context->GetLanguageRegistry()->GetLanguageText(out, LanguageId(language),
                                                        Vantrel::Utf8ToWide(key.c_str()));
        return Utf8(out);
    }
};

TEST_P(LanguageTest, ANewDatabaseSpeaksEnglish) {
    Start();
    const VLanguage* english = VLanguageRegistry::GetLanguage(LanguageId(1));
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(Utf8(english->GetName()), "English");
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // With the loops below this makes 45 keys: 7 here, 24 for the months and 14 for the weekdays.
    std::vector<std::string> keys = {"DecimalCharacter",
                                     "Yes",
                                     "No",
                                     "True",
                                     "False",
                                     "Error.Unspecified",
                                     "UnableToDeleteMultipleRecordWarning"};
    for (const char* m : months) {
        keys.push_back(std::string("Month") + m);
        keys.push_back(std::string("Month") + m + "Abbr");
    }
    for (const char* d : days) {
        keys.push_back(std::string("WeekDay") + d);
        keys.push_back(std::string("WeekDay") + d + "Abbr");
    }
    // Asks the English language directly, since Lookup would hide a gap by returning the key. With
    // false a missing key gives null instead of an exception, so the loop goes on and names every
    // gap.
    for (const std::string& key : keys)
        EXPECT_NE(english->GetLanguageEntry(Vantrel::Utf8ToWide(key.c_str()), false), nullptr)
            << key;

    // The error keys of the start-up tables (other errors have keys of their own too).
    for (int i = 0; i < kErrorCodeCount; ++i) {
        // The count must be exactly 1: 0 means that an error code has no text entry, 2 that its
        // key was entered twice.
        VSQLRowSet errors(db, u"LanguageTextEntry");
        const VSQLQuery isKey =
            WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(GetErrorCodeTable()[i].languageKey));
        EXPECT_EQ(errors.Count(&isKey), 1) << GetErrorCodeTable()[i].code;
    }

    EXPECT_EQ(Lookup(1, "MonthSep"), "September");
    // The abbreviation is a stored text and not the key's suffix: the key says Thu, the text is
    // "Thurs".
    EXPECT_EQ(Lookup(1, "WeekDayThuAbbr"), "Thurs");
    EXPECT_EQ(Lookup(1, "monthsep"), "September"); // keys ignore case
}

TEST_P(LanguageTest, TextsComeFromTheLanguageThenTheDefaultThenTheKey) {
    // An id of its own keeps this language apart from those that other tests have loaded in the
    // same process.
    const int user = UniqueLanguageId();
    AddLanguage(*database, user, "Pirate");
    AddText(*database, user, "Yes", 0, "Aye");
    AddText(*database, user, "Test.OnlyPirate", 0, "Arr");
    Start();
    struct Case {
        int language;
        const char* key;
        const char* text;
    } cases[] = {
        {user, "Yes", "Aye"},                      // the user's language
        {user, "No", "No"},                        // only the default language has it
        {user, "Test.OnlyPirate", "Arr"},          // only the user's language has it
        {1, "Test.OnlyPirate", "Test.OnlyPirate"}, // the default language lacks it: the key
        {user, "Test.Nowhere", "Test.Nowhere"},    // neither has it
        {999999, "Yes", "Yes"},                    // a language no database lists: the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lookup(c.language, c.key), c.text) << c.language << " " << c.key;
}

TEST_P(LanguageTest, ArgumentsFillThePlaceholdersAndMustMatchTheirCount) {
    const int language = UniqueLanguageId();
    AddLanguage(*database, language, "Counting");
    AddText(*database, language, "Test.Range", 2, "{0} of {1}");
    // The stored count of 1 disagrees with the two placeholders on purpose. Arguments are checked
    // against the stored count, so one argument is accepted and {1} stays in the text.
    AddText(*database, language, "Test.Unfilled", 1, "{0} and {1}");
    Start();
    VLanguageRegistry& registry = *context->GetLanguageRegistry();
    String out;
    registry.GetLanguageText(out, LanguageId(language), u"Test.Range", u"3", u"5");
    EXPECT_EQ(Utf8(out), "3 of 5");
    registry.GetLanguageText(out, LanguageId(language), u"Test.Unfilled", u"x");
    EXPECT_EQ(Utf8(out), "x and {1}");
    try {
        // The entry's count is 2, so a single argument has to throw; FAIL() is reached only if it
        // does not.
        registry.GetLanguageText(out, LanguageId(language), u"Test.Range", u"3");
        FAIL() << "one argument for two placeholders";
    } catch (const Vantrel::LanguageException& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::LANGUAGE_ERROR_ARGUMENT_COUNT);
    }
    const VLanguage* loaded = VLanguageRegistry::GetLanguage(LanguageId(language));
    try {
        // The flag true turns a missing key into an exception, where false gives null.
        loaded->GetLanguageEntry(u"Test.Missing", true);
        FAIL() << "a missing key with the throw flag";
    } catch (const Vantrel::LanguageException& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::LANGUAGE_ERROR_ENTRY_NOT_FOUND);
        EXPECT_EQ(Utf8(e.GetMessage()),
                  "VLanguage::GetLanguageEntry - Can't find language entry for key "
                  "'Test.Missing'.");
    }
}

TEST_P(LanguageTest, ALanguageWithMoreTextsThanOneBatchLoadsWhole) {
    const int language = UniqueLanguageId();
    AddLanguage(*database, language, "Large");
    // Gives the new language a text for each entry that exists so far. It must run before the
    // Test.K entries are added, or the last insert would give those a second text.
    database->Exec(u"INSERT INTO LanguageContent (LanguageId, LanguageTextEntryId, TextValue) "
                   u"SELECT " +
                   Number(language) + u", Id, Name FROM LanguageTextEntry");
    // The recursion counts from 0 to 1099, which adds 1100 entries, Test.K0 to Test.K1099.
    database->Exec(u"INSERT INTO LanguageTextEntry (Name, ParameterCount) WITH RECURSIVE n(i) AS "
                   u"(SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                   u"SELECT 'Test.K' || i, 0 FROM n");
    database->Exec(u"INSERT INTO LanguageContent (LanguageId, LanguageTextEntryId, TextValue) "
                   u"SELECT " +
                   Number(language) +
                   u", Id, Name FROM LanguageTextEntry WHERE Name LIKE 'Test.K%'");
    Start();
    const VLanguage* loaded = VLanguageRegistry::GetLanguage(LanguageId(language));
    ASSERT_NE(loaded, nullptr);
    VSQLRowSet entries(db, u"LanguageTextEntry");
    // The language has one text for each entry in the table, so both counts must agree; a batch
    // left out or read twice would show here.
    EXPECT_EQ(loaded->GetEntryCount(), entries.Count());
    EXPECT_EQ(Lookup(language, "Test.K1099"), "Test.K1099");
    EXPECT_NE(loaded->GetLanguageEntry(u"Test.K0", false), nullptr);
}

TEST_P(LanguageTest, DatabasesShareTheLanguageLoadedFirst) {
    const int shared = UniqueLanguageId();
    AddLanguage(*database, shared, "First");
    AddText(*database, shared, "Test.Which", 0, "first database");
    // The first database has to be loaded before the second one is, because the order of loading
    // decides whose texts are kept.
    Start();

    NewCompanyDatabase second(GetParam());
    second.AddSystemInformation();
    AddLanguage(second, shared, "Second");
    AddText(second, shared, "Test.Which", 0, "second database");
    // Declared after the database it connects to, and so destroyed before it. It uses the same
    // server as the first context.
    VServerSystemContext other(u"second", &server);
    other.ConnectWithString(u"", second.ConnectionString().GetText(), 2);
    other.SetTableCatalogue(GetTableCatalogue());
    ASSERT_EQ(other.Load(0, &server.log), 1);
    String out;
    other.GetLanguageRegistry()->GetLanguageText(out, LanguageId(shared), u"Test.Which");
    // The second database has its own text for the same id and key, yet its registry answers with
    // the one loaded first.
    EXPECT_EQ(Utf8(out), "first database");
}

TEST_P(LanguageTest, ALanguageWithoutItsRowIsNotFound) {
    Start();
    // Built directly and not through the registry. The constructor accepts an id that has no row;
    // Load is what throws.
    VLanguage missing(LanguageId(UniqueLanguageId()));
    try {
        missing.Load(*db);
        FAIL() << "no row";
    } catch (const Vantrel::LanguageException& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::LANGUAGE_ERROR_NOT_FOUND);
    }
}

TEST_P(LanguageTest, TheFormatProviderSpeaksTheLanguage) {
    const int german = UniqueLanguageId();
    AddLanguage(*database, german, "German");
    // The pack is left incomplete: April, "No" and the decimal places' neighbours in the other
    // months have no German text, so the checks below can show the default language filling in.
    AddText(*database, german, "MonthMar", 0, "März");
    AddText(*database, german, "WeekDayMon", 0, "Montag");
    AddText(*database, german, "WeekDayMonAbbr", 0, "Mo");
    AddText(*database, german, "DecimalCharacter", 0, ",");
    AddText(*database, german, "Yes", 0, "Ja");
    AddText(*database, german, "True", 0, "Wahr");
    Start();
    IDatabaseContext* contextInterface = db->GetContext();
    VLanguageFormatProvider provider(contextInterface, LanguageId(german));
    // Months count from 0, so 2 is March and 12 is already past the end and gives an empty text.
    // Weekdays count from 0 at Sunday, so 1 is Monday and 4 is Thursday.
    EXPECT_EQ(Utf8(provider.GetMonthName(2)), "März");
    EXPECT_EQ(Utf8(provider.GetMonthName(3)), "April"); // from the default language
    EXPECT_EQ(Utf8(provider.GetWeekDayName(1)), "Montag");
    EXPECT_EQ(Utf8(provider.GetWeekDayAbbreviation(1)), "Mo");
    EXPECT_EQ(provider.GetDecimalCharacter(), u',');
    EXPECT_EQ(Utf8(provider.GetYesNoText(true)), "Ja");
    EXPECT_EQ(Utf8(provider.GetYesNoText(false)), "No");
    EXPECT_EQ(Utf8(provider.GetTrueFalseText(true)), "Wahr");
    EXPECT_EQ(Utf8(provider.GetMonthName(12)), "");

    // The words reach formatted values.
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    // SetDate counts months from 1, unlike GetMonthName: 3 here and 2 there both mean March.
    date.SetDate(2026, 3, 2);
    EXPECT_EQ(Utf8(date.FormatWithProvider(provider)), "März 2, 2026");
    VSQLDatum amount = VSQLDatum::VSQLDatumOfType(TYPE_MONEY);
    amount = 1.5;
    // The provider changes the decimal character while the money format keeps its two places: 1.5
    // becomes "1,50".
    EXPECT_EQ(Utf8(amount.FormatWithProvider(provider)), "1,50");

    // A clone speaks the same language; another language starts over.
    std::unique_ptr<VFormatProvider> clone(provider.Clone());
    EXPECT_EQ(Utf8(clone->GetWeekDayName(1)), "Montag");
    // March and the decimal point must now be English, so nothing looked up for the German
    // language may remain in use after the change.
    provider.SetLanguageId(LanguageId(1));
    EXPECT_EQ(Utf8(provider.GetMonthName(2)), "March");
    EXPECT_EQ(provider.GetDecimalCharacter(), u'.');

    // Without a language: the database's default.
    VLanguageFormatProvider byDefault(contextInterface, VSQLReference(SQL_NULLABLE));
    EXPECT_EQ(byDefault.GetLanguageId().Value(), 1u);
    EXPECT_EQ(Utf8(byDefault.GetWeekDayAbbreviation(4)), "Thurs");
}

INSTANTIATE_PRODUCTS(LanguageTest);

} // namespace
