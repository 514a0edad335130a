// Integration applications with their sealed passwords, integration profiles with their
// settings, and object key mappings, on a live database.
#include "base/Base64.h"
#include "base/VBuffer.h"
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLIntegrationApplication.h"
#include "business/configuration/VBLIntegrationProfile.h"
#include "business/configuration/VBLSecretBox.h"

#include <random>

namespace {

// Bytes not listed are zero, as in any partly initialised array. What matters to the tests is that
// the two keys differ.
const unsigned char firstKey[VBLSecretBox::KeySize] = {7, 1, 7, 1};
const unsigned char otherKey[VBLSecretBox::KeySize] = {9, 9};

// The stored form of older releases: a length byte, the password and random filling up to 51
// bytes, then 20 random key bytes; the 51 bytes XOR-ed with the key.
Vantrel::String Scrambled(const std::string& password, int lengthByte = -1) {
    // The seed is fixed, so the filling and the key bytes are the same in each run and a failure
    // can be repeated.
    std::mt19937 random(42);
    unsigned char bytes[71];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    for (int i = 1; i < 51; ++i) // letters as filling, so that a damaged length reads as text
        bytes[i] = static_cast<unsigned char>('a' + bytes[i] % 26);
    // A negative argument means the true length; any other value is written as given, which is how
    // a damaged block is made.
    bytes[0] = static_cast<unsigned char>(lengthByte < 0 ? password.size() : lengthByte);
    // The password starts at byte 1 and the key at byte 51, so at most 50 characters fit; a longer
    // one would overwrite the key.
    for (size_t i = 0; i < password.size(); ++i)
        bytes[1 + i] = static_cast<unsigned char>(password[i]);
    // Done last, when length, password and filling are in place. The 20 key bytes repeat over the
    // block: byte 0 is combined with byte 51, byte 19 with byte 70, and byte 20 with byte 51
    // again.
    for (int i = 0; i < 51; ++i)
        bytes[i] ^= bytes[51 + i % 20];
    return Vantrel::Utf8ToWide(Vantrel::Base64Encode(VBuffer(71, bytes)));
}

} // namespace

// Saves integration objects, then checks them through new objects and through the rows themselves.
// For passwords the route is SetPassword, Save, a sealed text in the row, and GetPassword on
// another object, which works while the key installed in the secret box is the one that sealed the
// text. SetUp therefore installs a key before each test and TearDown removes it. StoredPassword
// and InsertApplication go around the application class, to see or plant a stored text exactly as
// it is in the table.
class DbVBLIntegration : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        VBLSecretBox::InstallKey(firstKey);
    }
    // Undoes SetUp in reverse order. The key is set through a static call and belongs to no
    // fixture object, so it has to be removed explicitly.
    void TearDown() override {
        VBLSecretBox::RemoveKey();
        BusinessDb::TearDown();
    }
    std::u16string StoredPassword(const VSQLDatum& id) {
        VSQLRowSet rows(proxies[1].get(), u"IntegrationApplication");
        rows.Select(WhereEqual(u"Id", id));
        return rows.GetRowCount() ? Text(rows.GetRow(0).GetField(u"Password").Format()) : u"<none>";
    }
    // Plain SQL puts the text in the row unsealed, which Save would not do. The highest Id is that
    // of the new row as long as nothing else inserts in between.
    VSQLDatum InsertApplication(const char16_t* name, const Vantrel::String& stored) {
        Sql(u"INSERT INTO IntegrationApplication (Name, Password, Status) VALUES ('" +
            std::u16string(name) + u"', '" + Text(stored) + u"', 1)");
        return Ref(static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM IntegrationApplication")));
    }
    std::u16string Settings(VBLIntegrationProfile& profile) {
        VStringPairSet settings;
        profile.GetSettings(settings);
        std::u16string text;
        // First and Next move a position kept in the set itself, so the text follows the set's
        // order, and the tests compare that order too.
        for (VStringPair* pair = settings.First(); pair; pair = settings.Next())
            text += Text(pair->name) + u"=" + Text(pair->value) + u";";
        return text;
    }
};

TEST_P(DbVBLIntegration, PasswordIsSealedAfreshAtEverySaveAndReadsBack) {
    // No application has this name yet, so the object starts null; the name is kept and the save
    // registers it.
    VBLIntegrationApplication application(db, Vantrel::String(u"Payroll bridge"));
    EXPECT_TRUE(application.IsNull());
    EXPECT_EQ(VBLIntegrationApplication::Pending, application.GetStatus());
    application.SetPassword(u"Tr0ub4dor & pässe");
    application.Save();
    ASSERT_FALSE(application.IsNull()) << "a new name is registered by the save";

    // Kept as text to the end of the test: it is compared with the second stored form and then
    // opened once its row has been overwritten.
    const std::u16string first = StoredPassword(application.GetId());
    EXPECT_EQ(std::u16string::npos, first.find(u"Tr0ub4dor")) << "the row does not show it";
    EXPECT_TRUE(VBLSecretBox::IsSealed(Vantrel::String(first.c_str())));

    // The name is given in another letter case and still finds the same row, which is read at
    // once.
    VBLIntegrationApplication byName(db, Vantrel::String(u"payroll bridge"));
    EXPECT_EQ(application.GetId().Value(), byName.GetId().Value());
    EXPECT_TRUE(byName.IsLoaded());
    EXPECT_EQ(u"Tr0ub4dor & pässe", Text(byName.GetPassword()));

    byName.SetPassword(u"Tr0ub4dor & pässe");
    byName.SetStatus(VBLIntegrationApplication::Authorized);
    byName.Save();
    const std::u16string second = StoredPassword(application.GetId());
    EXPECT_NE(first, second) << "the same password stores another text";
    VBLIntegrationApplication stored(db, application.GetId());
    EXPECT_EQ(u"Tr0ub4dor & pässe", Text(stored.GetPassword()));
    EXPECT_EQ(VBLIntegrationApplication::Authorized, stored.GetStatus());
    Vantrel::String opened;
    // The row no longer holds this text, so opening it depends on nothing but the text and the
    // installed key.
    ASSERT_TRUE(VBLSecretBox::Open(Vantrel::String(first.c_str()), opened));
    EXPECT_EQ(u"Tr0ub4dor & pässe", Text(opened)) << "the first text still opens";
}

TEST_P(DbVBLIntegration, PasswordLengthAndDuplicateNames) {
    VBLIntegrationApplication application(db);
    const Vantrel::String fifty(50u, u'p');
    application.SetName(u"Payroll");
    application.SetPassword(fifty);
    // Fifty characters are accepted and the fifty-first is refused. The refused call leaves the
    // earlier password in place, as the save and read below show.
    ExpectFailure<VBLObjectSoftException>([&] { application.SetPassword(fifty + u"p"); }, 618,
                                          u"Password too long");
    application.Save();
    EXPECT_EQ(Text(fifty), Text(VBLIntegrationApplication(db, application.GetId()).GetPassword()));

    // The test adds the unique index itself before a second application takes the name. Names must
    // still be distinct here, or the index could not be created.
    Sql(u"CREATE UNIQUE INDEX ApplicationName ON IntegrationApplication (Name)");
    VBLIntegrationApplication twin(db);
    twin.SetName(u"Payroll");
    ExpectFailure<VBLObjectSoftException>(
        [&] { twin.Save(); }, 601, u"VBLIntegrationApplication::Save - Record already exists.");
    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLIntegrationApplication(db, Ref(999)).GetStatus(); }, 600,
        u"VBLIntegrationApplication::Load - Record does not exist.");
}

TEST_P(DbVBLIntegration, OlderScrambledPasswordsAreReadAndSealedByTheNextSave) {
    // The cases run from a normal password to the limits: an empty one with length 0, one of 50
    // characters that fills the block, and texts too short to be a block, which read as empty
    // instead of failing.
    const struct {
        Vantrel::String stored;
        std::u16string password;
    } cases[] = {
        {Scrambled("legacy-pass"), u"legacy-pass"},
        {Scrambled(""), u""},
        {Scrambled(std::string(50, 'x')), std::u16string(50, u'x')},
        {Vantrel::String(u"c2hvcnQ="), u""}, // decodes to 5 bytes
        {Vantrel::String(u""), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.password, Text(VBLIntegrationApplication::ReadScrambledPassword(c.stored)))
            << Narrow(c.stored);
    // The length byte says 200, but the block has room for 50 characters, so the result is "abc"
    // followed by 47 letters of filling.
    const Vantrel::String damaged =
        VBLIntegrationApplication::ReadScrambledPassword(Scrambled("abc", 200));
    EXPECT_EQ(50u, damaged.GetLength()) << "a damaged length stops at the block's end";
    EXPECT_EQ(u"abc", Text(damaged).substr(0, 3));

    const VSQLDatum id = InsertApplication(u"Old bridge", Scrambled("legacy-pass"));
    VBLIntegrationApplication application(db, id);
    EXPECT_EQ(u"legacy-pass", Text(application.GetPassword()));
    // Only the status is changed; the save seals the old password all the same, without
    // SetPassword being called.
    application.SetStatus(VBLIntegrationApplication::Denied);
    application.Save();
    EXPECT_TRUE(VBLSecretBox::IsSealed(Vantrel::String(StoredPassword(id).c_str())));
    EXPECT_EQ(u"legacy-pass", Text(VBLIntegrationApplication(db, id).GetPassword()));
}

TEST_P(DbVBLIntegration, APasswordSealedWithAnotherKeyIsNeitherShownNorLost) {
    VBLIntegrationApplication application(db);
    application.SetName(u"Payroll");
    application.SetPassword(u"secret");
    application.Save();
    const std::u16string stored = StoredPassword(application.GetId());

    // The key changes between the save and the read, as if the database were opened by an
    // installation with a different key.
    VBLSecretBox::InstallKey(otherKey);
    VBLIntegrationApplication elsewhere(db, application.GetId());
    // The record itself loads; the failure waits until the password is asked for.
    EXPECT_EQ(u"Payroll", Text(elsewhere.GetName()));
    ExpectFailure<VBLObjectHardException>(
        [&] { elsewhere.GetPassword(); }, 650,
        u"VBLIntegrationApplication::GetPassword - The password cannot be opened with the secret "
        u"key.");
    // A save after the failed read must leave the password column untouched. Writing an empty or
    // resealed value here would lose the password for good.
    elsewhere.SetStatus(VBLIntegrationApplication::Authorized);
    elsewhere.Save();
    EXPECT_EQ(stored, StoredPassword(application.GetId())) << "the stored password stays";

    VBLSecretBox::InstallKey(firstKey);
    EXPECT_EQ(u"secret", Text(VBLIntegrationApplication(db, application.GetId()).GetPassword()));
}

TEST_P(DbVBLIntegration, ProfilesAreUniqueByApplicationUserAndName) {
    // Made without a user, so the profile is shared, and its name competes with other shared
    // profiles of the same application.
    VBLIntegrationProfile shared(db, Vantrel::String(u"QuickBooks"));
    shared.SetName(u"Sync");
    shared.SetDescription(u"Nightly");
    shared.Save();
    ASSERT_FALSE(shared.IsNull());
    VBLIntegrationProfile stored(db, shared.GetId());
    EXPECT_EQ(u"QuickBooks", Text(stored.GetApplicationName()));
    EXPECT_EQ(u"Nightly", Text(stored.GetDescription()));
    EXPECT_FALSE(stored.HasUser());
    EXPECT_FALSE(stored.IsDisabled());

    VBLIntegrationProfile twin(db, Vantrel::String(u"QuickBooks"));
    twin.SetName(u"Sync");
    ExpectFailure<VBLObjectSoftException>(
        [&] { twin.Save(); }, 601,
        u"VBLIntegrationProfile::SaveIntegrationProfile - Record already exists.");
    // A refused save gives the object no Id, so it does not pose as the stored profile.
    EXPECT_TRUE(twin.IsNull());

    const VBLUserRef user(db, Ref(5));
    VBLIntegrationProfile mine(db, user, u"QuickBooks"), other(db, user, u"QuickBooks");
    // The name is already taken by the shared profile, yet this save succeeds because the user is
    // part of what must be unique.
    mine.SetName(u"Sync");
    mine.Save();
    other.SetName(u"Weekly");
    other.Save();
    VBLIntegrationProfile renamed(db, other.GetId());
    EXPECT_TRUE(renamed.HasUser());
    EXPECT_EQ(5u, renamed.GetUser().GetId().Value());
    // Uniqueness holds for changes too: the new name meets the same user's other profile.
    renamed.SetName(u"Sync");
    ExpectFailure<VBLObjectSoftException>(
        [&] { renamed.Save(); }, 601,
        u"VBLIntegrationProfile::SaveIntegrationProfile - Record already exists.");
    // The object stays usable after the refusal; with a free name the same row is saved.
    renamed.SetName(u"Daily");
    renamed.SetDisabled(true);
    renamed.Save();
    EXPECT_TRUE(VBLIntegrationProfile(db, other.GetId()).IsDisabled());

    VBLIntegrationProfile otherApplication(db, Vantrel::String(u"Payroll"));
    otherApplication.SetName(u"Sync");
    otherApplication.Save();
    // Two profiles named Sync for the first application, one shared and one of user 5, then Daily
    // and the Sync of the second application. The refused saves added no row.
    EXPECT_EQ(4, CountRows(u"IntegrationProfile"));
}

TEST_P(DbVBLIntegration, ProfileSettingsAreWrittenByName) {
    VBLIntegrationProfile profile(db, Vantrel::String(u"QuickBooks"));
    profile.SetName(u"Sync");
    profile.SetSetting(u"Company", u"Acme");
    profile.SetSetting(u"Interval", u"5");
    profile.SetSetting(u"Interval", u"15");
    EXPECT_EQ(u"Company=Acme;Interval=15;", Settings(profile)) << "a later value replaces";
    profile.Save();
    const VSQLDatum id = profile.GetId();

    VBLIntegrationProfile stored(db, id);
    EXPECT_EQ(u"Company=Acme;Interval=15;", Settings(stored));
    // An empty value takes the setting away. Its row is deleted and not stored blank, as the count
    // of 2 below confirms.
    stored.SetSetting(u"Company", u"");
    stored.SetSetting(u"Mode", u"full");
    EXPECT_EQ(u"Interval=15;Mode=full;", Settings(stored)) << "what is to be written shows";
    stored.Save();
    EXPECT_EQ(u"Interval=15;Mode=full;", Settings(stored));
    // Settings takes a reference that a temporary cannot bind to, so the fresh profile is made on
    // the heap; it lives until the whole check is done.
    EXPECT_EQ(u"Interval=15;Mode=full;",
              Settings(*std::make_unique<VBLIntegrationProfile>(db, id)));
    EXPECT_EQ(2, CountRows(u"IntegrationProfileSettings"));

    stored.Delete();
    EXPECT_TRUE(stored.IsNull());
    EXPECT_EQ(0, CountRows(u"IntegrationProfileSettings")) << "the settings go with the profile";
    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLIntegrationProfile(db, id).GetName(); }, 600,
        u"VBLIntegrationProfile::LoadIntegrationProfile - Record does not exist.");
}

TEST_P(DbVBLIntegration, KeyMappingsAreStoredOnceAndDeleted) {
    VBLObjectKeyMapping mapping(db, u"QuickBooks", u"company-1", u"Client", u"42", u"80000001");
    EXPECT_EQ(u"Client", Text(mapping.GetObjectType()));
    mapping.Save();
    // Differs from the first mapping in its last two keys, which is enough for it to be stored
    // beside it.
    VBLObjectKeyMapping(db, u"QuickBooks", u"company-1", u"Client", u"43", u"80000002").Save();
    ExpectFailure<VBLObjectSoftException>(
        [&] {
            VBLObjectKeyMapping(db, u"QuickBooks", u"company-1", u"Client", u"42", u"80000001")
                .Save();
        },
        601, u"VBLObjectKeyMapping::Save - Record already exists.");
    EXPECT_EQ(2, CountRows(u"ObjectKeyMapping"));
    mapping.Delete();
    EXPECT_EQ(1, CountRows(u"ObjectKeyMapping"));
    // The object keeps its keys after Delete, so saving it again writes the mapping anew and is
    // not refused as a duplicate.
    mapping.Save();
    EXPECT_EQ(2, CountRows(u"ObjectKeyMapping"));
}

INSTANTIATE_BUSINESS_DB(DbVBLIntegration);
