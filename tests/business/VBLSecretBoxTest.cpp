// The secret key file and the sealed form of secrets.
#include "business/configuration/VBLSecretBox.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Runs each test on a key file path in a temporary folder of its own. The installed key is reached
// through static calls, so it is state of the process and not of the fixture: it would last into
// the next test if TearDown did not remove it, and the first HasKey check below needs a start
// without a key.
class VBLSecretBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // gtest's seed is 0 unless tests are shuffled, so a later run can meet the same folder
        // name. Removing the folder first drops a key file left by a run that ended before
        // TearDown.
        folder = std::filesystem::temp_directory_path() /
                 ("zq-secret-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        keyFile = folder / "zqserver.key";
    }
    void TearDown() override {
        VBLSecretBox::RemoveKey();
        std::filesystem::remove_all(folder);
    }
    Vantrel::String KeyPath() const { return Vantrel::Utf8ToWide(keyFile.string().c_str()); }

    std::filesystem::path folder, keyFile;
};

} // namespace

TEST_F(VBLSecretBoxTest, KeyFileIsMadeOnceForItsOwnerAndReadAfter) {
    EXPECT_FALSE(VBLSecretBox::HasKey());
    // Sealing without a key must throw, since returning the text unsealed would let a secret be
    // stored readable.
    ExpectFailure<VBLObjectHardException>([] { VBLSecretBox::Seal(u"x"); }, 650,
                                          u"VBLSecretBox::Seal - No secret key is installed.");

    // SetUp left the folder empty, so this call has to make the file as well as install its key.
    VBLSecretBox::InstallKeyFile(KeyPath());
    ASSERT_TRUE(VBLSecretBox::HasKey());
    ASSERT_EQ(32u, std::filesystem::file_size(keyFile));
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
              std::filesystem::status(keyFile).permissions())
        << "only the owner reads the key";
    const Vantrel::String sealed = VBLSecretBox::Seal(u"pässword");

    // The next start reads the same key.
    VBLSecretBox::RemoveKey();
    Vantrel::String plain;
    // Open reports failure by its return value, where Seal throws.
    EXPECT_FALSE(VBLSecretBox::Open(sealed, plain)) << "no key, nothing opens";
    VBLSecretBox::InstallKeyFile(KeyPath());
    ASSERT_TRUE(VBLSecretBox::Open(sealed, plain));
    EXPECT_EQ(u"pässword", Text(plain));

    // Another key opens nothing it did not seal.
    std::filesystem::remove(keyFile);
    // With the file gone a new key is made and takes the place of the installed one, so losing the
    // key file makes earlier sealed texts unreadable.
    VBLSecretBox::InstallKeyFile(KeyPath());
    EXPECT_FALSE(VBLSecretBox::Open(sealed, plain));
}

TEST_F(VBLSecretBoxTest, DamagedKeyFilesAreRefused) {
    // Empty, too short and one byte too long. An empty file counts as damaged, not as missing, so
    // no key is made for it.
    for (size_t size : {0, 16, 33}) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the file is read.
        std::ofstream(keyFile, std::ios::binary | std::ios::trunc) << std::string(size, 'k');
        ExpectFailure<VBLObjectHardException>(
            [&] { VBLSecretBox::InstallKeyFile(KeyPath()); }, 650,
            u"VBLSecretBox::InstallKeyFile - The key file does not hold a key.");
        EXPECT_EQ(size, std::filesystem::file_size(keyFile)) << "a damaged file is left alone";
    }
    // The path runs through key file itself, which is a plain file here, so nothing can be read or
    // made below it.
    ExpectFailure<VBLObjectHardException>(
        [&] { VBLSecretBox::InstallKeyFile(KeyPath() + u"/missing/folder/key"); }, 650,
        u"VBLSecretBox::InstallKeyFile - The key file cannot be read.");
}

TEST_F(VBLSecretBoxTest, SealedTextsDifferEachTimeAndRefuseChanges) {
    unsigned char key[VBLSecretBox::KeySize] = {1, 2, 3};
    VBLSecretBox::InstallKey(key);
    // A set drops duplicates, so five entries at the end prove five different sealed texts.
    std::set<std::u16string> texts;
    for (int i = 0; i < 5; ++i) {
        const Vantrel::String sealed = VBLSecretBox::Seal(u"same secret");
        EXPECT_TRUE(VBLSecretBox::IsSealed(sealed));
        EXPECT_EQ(std::u16string::npos, Text(sealed).find(u"secret"));
        texts.insert(Text(sealed));
    }
    EXPECT_EQ(5u, texts.size());

    Vantrel::String plain;
    // An empty secret seals and opens too, so callers must tell failure by Open's result and not
    // by an empty text.
    const Vantrel::String sealed = VBLSecretBox::Seal(u"");
    ASSERT_TRUE(VBLSecretBox::Open(sealed, plain));
    EXPECT_EQ(u"", Text(plain));
    std::u16string changed = Text(sealed);
    // Swapping A and B makes sure the character really changes. Index 10 lies past the five
    // characters of "$sb1$", so the prefix stays intact and the change falls in the sealed
    // content.
    changed[10] = changed[10] == u'A' ? u'B' : u'A';
    for (const std::u16string& bad : {changed, std::u16string(u"$sb1$"),
                                      std::u16string(u"$sb1$AAAA"), std::u16string(u"plain text")})
        EXPECT_FALSE(VBLSecretBox::Open(Vantrel::String(bad.c_str()), plain))
            << Narrow(bad.c_str());
}
