/*
 * Checks VRegistryKey against the platform registry: the fixture empties the registry and makes
 * one parent key, a test drives the object through opening, moving and writing, and the stored
 * result is read back by separate registry calls. The object holds at most one key at a time, so
 * the order of calls decides where a value lands. Success of a call is not enough for the tests:
 * they also compare the type and raw bytes, or show that nothing was stored.
 */
#include "platform/Registry.h"
#include "server/VRegistryKey.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using Vantrel::String;
namespace Registry = Vantrel::Platform::Registry;

namespace {

class RegistryKey : public testing::Test {
protected:
    void SetUp() override {
        // The registry's content outlives a test's objects, so each test starts by emptying it;
        // otherwise a value left by one could satisfy another.
        Registry::Clear();
        Registry::Key key = 0;
        ASSERT_EQ(Registry::kSuccess, Registry::CreateKey(Registry::kLocalMachine, u"Software\\Zq",
                                                          Registry::kKeyRead, &key, nullptr));
        Registry::CloseKey(key);
    }

    // The value under HKEY_LOCAL_MACHINE\path, read through a handle of its own.
    static bool Read(const char16_t* path, const char16_t* name, uint32_t& type,
                     std::vector<uint8_t>& data) {
        Registry::Key key = 0;
        // Any nonzero result means the key did not open, so false stands for a missing key as well
        // as a missing value.
        if (Registry::OpenKey(Registry::kLocalMachine, path, Registry::kKeyRead, &key))
            return false;
        bool found = Registry::QueryValue(key, name, &type, &data) == Registry::kSuccess;
        Registry::CloseKey(key);
        return found;
    }
};

} // namespace

TEST_F(RegistryKey, WritesTextAndNumbersIntoANewSubkey) {
    VRegistryKey key(Registry::kLocalMachine, 1, u"Software\\Zq\\");
    ASSERT_TRUE(key.IsOpen());
    // The 1 moves the object onto the new subkey, so the values set below belong to Server and not
    // to Zq.
    ASSERT_TRUE(key.CreateSubKey(u"Server", 1));
    EXPECT_EQ(1, key.IsWritable());
    EXPECT_TRUE(key.SetString(u"Path", u"/opt/zq/zqserver"));
    EXPECT_TRUE(key.SetString(u"Empty", u""));
    EXPECT_TRUE(key.SetDword(u"Types", 0x01020307));

    uint32_t type = 0;
    std::vector<uint8_t> data;
    // The path is spelled in other case than it was created with: key names must match regardless
    // of case.
    ASSERT_TRUE(Read(u"software\\ZQ\\server", u"Path", type, data));
    EXPECT_EQ(Registry::kTypeString, type);
    std::u16string text = u"/opt/zq/zqserver";
    // 16 characters and the zero make 17 units of two bytes, 34 in all.
    ASSERT_EQ((text.size() + 1) * 2, data.size()); // the terminating zero is part of it
    EXPECT_EQ(0, std::memcmp(text.c_str(), data.data(), data.size()));
    ASSERT_TRUE(Read(u"Software\\Zq\\Server", u"Empty", type, data));
    EXPECT_EQ((std::vector<uint8_t>{0, 0}), data);
    ASSERT_TRUE(Read(u"Software\\Zq\\Server", u"Types", type, data));
    EXPECT_EQ(Registry::kTypeDword, type);
    // The number is stored lowest byte first: 0x01020307 gives 7, 3, 2, 1.
    EXPECT_EQ((std::vector<uint8_t>{7, 3, 2, 1}), data);

    EXPECT_TRUE(key.Close());
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(0, key.IsWritable());
    EXPECT_FALSE(key.Close());
}

TEST_F(RegistryKey, CreateWithoutOpeningStaysOnTheParent) {
    VRegistryKey key(Registry::kLocalMachine, 1, u"Software\\Zq");
    EXPECT_FALSE(key.CreateSubKey(u"", 1));
    // With 0 the subkey is made but the object keeps its parent, so Here must land in Zq.
    ASSERT_TRUE(key.CreateSubKey(u"Child", 0));
    EXPECT_TRUE(key.SetDword(u"Here", 1));
    uint32_t type;
    std::vector<uint8_t> data;
    EXPECT_TRUE(Read(u"Software\\Zq", u"Here", type, data));
    EXPECT_FALSE(Read(u"Software\\Zq\\Child", u"Here", type, data));
    // The subkey exists and can be moved onto.
    EXPECT_TRUE(key.OpenSubKey(0, u"Child"));
    EXPECT_EQ(0, key.IsWritable());
}

TEST_F(RegistryKey, ReadOnlyKeyTakesNoValues) {
    VRegistryKey key(Registry::kLocalMachine, 0, u"Software\\Zq");
    ASSERT_TRUE(key.IsOpen());
    EXPECT_FALSE(key.SetDword(u"Types", 7));
    EXPECT_FALSE(key.SetString(u"Path", u"x"));
    EXPECT_FALSE(key.CreateSubKey(u"Child", 1));
    uint32_t type;
    std::vector<uint8_t> data;
    // SetUp made the key itself, so a failed read here means that the value is absent.
    EXPECT_FALSE(Read(u"Software\\Zq", u"Types", type, data));
}

TEST_F(RegistryKey, MissingKeysLeaveNothingHeld) {
    VRegistryKey missing(Registry::kLocalMachine, 1, u"Software\\Nowhere");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.SetDword(u"Types", 7));
    EXPECT_FALSE(missing.SetString(u"Path", u"x"));
    EXPECT_FALSE(missing.CreateSubKey(u"Child", 1));
    EXPECT_FALSE(missing.OpenSubKey(1, u"Child"));

    // A subkey that does not exist closes the key that was held.
    VRegistryKey key(Registry::kLocalMachine, 1, u"Software\\Zq");
    ASSERT_TRUE(key.IsOpen());
    EXPECT_FALSE(key.OpenSubKey(1, u"Nothing"));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.SetDword(u"Types", 7));

    // Open moves the object to another key, and can bring it back.
    EXPECT_TRUE(key.Open(Registry::kLocalMachine, 1, u"Software"));
    EXPECT_TRUE(key.SetDword(u"Types", 7));
    // The path counts from the root given, not from the key held, and a failed Open still gives up
    // the old key.
    EXPECT_FALSE(key.Open(Registry::kLocalMachine, 1, u"Nowhere"));
    EXPECT_FALSE(key.IsOpen());
}
