#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vantrel::Platform;

namespace {

class RegistryStore : public testing::Test {
protected:
    void SetUp() override { Registry::Clear(); }
    void TearDown() override { Registry::Clear(); }

    Registry::Key Create(const char16_t* path,
                         uint32_t access = Registry::kKeyRead | Registry::kKeyWrite,
                         bool* created = nullptr) {
        Registry::Key key = 0;
        EXPECT_EQ(Registry::kSuccess,
                  Registry::CreateKey(Registry::kLocalMachine, path, access, &key, created));
        return key;
    }
};

} // namespace

TEST_F(RegistryStore, PathsIgnoreCaseAndEmptyParts) {
    bool created = false;
    Registry::Key a = Create(u"System\\CurrentControlSet\\Services", Registry::kKeyRead, &created);
    EXPECT_TRUE(created);
    Registry::Key b =
        Create(u"SYSTEM\\currentcontrolset\\SERVICES\\", Registry::kKeyRead, &created);
    EXPECT_FALSE(created); // the same key
    EXPECT_NE(a, b);       // but a handle of its own

    Registry::Key opened = 0;
    for (const char16_t* path :
         {u"system\\CURRENTCONTROLSET\\services", u"System\\CurrentControlSet\\Services\\",
          u"System\\\\CurrentControlSet"}) {
        EXPECT_EQ(Registry::kSuccess,
                  Registry::OpenKey(Registry::kLocalMachine, path, Registry::kKeyRead, &opened));
        EXPECT_EQ(Registry::kSuccess, Registry::CloseKey(opened));
    }
    // Parts of a path are whole names, and the roots are separate trees.
    for (Registry::Key root : {Registry::kLocalMachine, Registry::kCurrentUser}) {
        const char16_t* path = root == Registry::kLocalMachine ? u"System\\Current" : u"System";
        EXPECT_EQ(Registry::kErrorFileNotFound,
                  Registry::OpenKey(root, path, Registry::kKeyRead, &opened));
        EXPECT_EQ(0u, opened);
    }
    Registry::CloseKey(a);
    Registry::CloseKey(b);
}

TEST_F(RegistryStore, ValuesAreKeptPerKeyAndReplaced) {
    Registry::Key key = Create(u"Software\\Zq");
    const uint8_t one[] = {1, 0, 0, 0}, two[] = {2, 0, 0, 0};
    const char16_t text[] = u"abc";
    EXPECT_EQ(Registry::kSuccess, Registry::SetValue(key, u"Count", Registry::kTypeDword, one, 4));
    EXPECT_EQ(Registry::kSuccess, Registry::SetValue(key, u"COUNT", Registry::kTypeDword, two, 4));
    EXPECT_EQ(Registry::kSuccess, Registry::SetValue(key, nullptr, Registry::kTypeString, text, 8));

    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(Registry::kSuccess, Registry::QueryValue(key, u"count", &type, &data));
    EXPECT_EQ(Registry::kTypeDword, type);
    EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 0}), data);
    ASSERT_EQ(Registry::kSuccess,
              Registry::QueryValue(key, u"", &type, &data)); // the default value
    EXPECT_EQ(Registry::kTypeString, type);
    EXPECT_EQ(8u, data.size());
    EXPECT_EQ(Registry::kErrorFileNotFound, Registry::QueryValue(key, u"Other", &type, &data));

    // A subkey has values of its own.
    Registry::Key child = Create(u"Software\\Zq\\Child");
    EXPECT_EQ(Registry::kErrorFileNotFound, Registry::QueryValue(child, u"Count", &type, &data));
    Registry::CloseKey(child);
    Registry::CloseKey(key);
}

TEST_F(RegistryStore, HandlesAllowOnlyTheirAccess) {
    Registry::Key writer = Create(u"Software\\Zq");
    Registry::Key reader = 0;
    ASSERT_EQ(Registry::kSuccess, Registry::OpenKey(Registry::kLocalMachine, u"Software\\Zq",
                                                    Registry::kKeyRead, &reader));
    const uint8_t one[] = {1, 0, 0, 0};
    EXPECT_EQ(Registry::kErrorAccessDenied,
              Registry::SetValue(reader, u"Count", Registry::kTypeDword, one, 4));
    Registry::Key child = 0;
    EXPECT_EQ(Registry::kErrorAccessDenied,
              Registry::CreateKey(reader, u"Child", Registry::kKeyRead, &child, nullptr));

    // A write-only handle cannot read back.
    Registry::Key writeOnly = 0;
    ASSERT_EQ(Registry::kSuccess,
              Registry::CreateKey(writer, u"Child", Registry::kKeyWrite, &writeOnly, nullptr));
    EXPECT_EQ(Registry::kSuccess,
              Registry::SetValue(writeOnly, u"Count", Registry::kTypeDword, one, 4));
    EXPECT_EQ(Registry::kErrorAccessDenied,
              Registry::QueryValue(writeOnly, u"Count", nullptr, nullptr));

    // A closed handle is gone; the roots are never closed.
    EXPECT_EQ(Registry::kSuccess, Registry::CloseKey(reader));
    EXPECT_EQ(Registry::kErrorInvalidHandle, Registry::CloseKey(reader));
    EXPECT_EQ(Registry::kErrorInvalidHandle,
              Registry::SetValue(reader, u"Count", Registry::kTypeDword, one, 4));
    EXPECT_EQ(Registry::kErrorInvalidHandle,
              Registry::OpenKey(reader, u"", Registry::kKeyRead, &child));
    EXPECT_EQ(Registry::kSuccess, Registry::CloseKey(Registry::kLocalMachine));
    EXPECT_EQ(Registry::kSuccess,
              Registry::OpenKey(Registry::kLocalMachine, u"Software", Registry::kKeyRead, &child));
    Registry::CloseKey(child);
    Registry::CloseKey(writeOnly);
    Registry::CloseKey(writer);
}

TEST_F(RegistryStore, ClearEmptiesTheStore) {
    Registry::Key key = Create(u"Software\\Zq");
    Registry::Clear();
    Registry::Key opened = 0;
    EXPECT_EQ(Registry::kErrorFileNotFound,
              Registry::OpenKey(Registry::kLocalMachine, u"Software", Registry::kKeyRead, &opened));
    EXPECT_EQ(Registry::kErrorInvalidHandle, Registry::CloseKey(key));
}
